// The buffers' pixels under wx 3.2: alpha kept by graphics contexts, clearing to transparent,
// and composing one buffer over another.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "toolkit/qzAlphaBuffer.h"

using namespace painttest;

TEST(AlphaBuffer, IsAlphaMarkedAndFullyTransparentWhenCreated)
{
    wxBitmap buffer;
    ASSERT_TRUE(createAlphaBuffer(buffer, wxSize(40, 30)));
    EXPECT_TRUE(buffer.HasAlpha());
    EXPECT_EQ(32, buffer.GetDepth());
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(buffer, 0, 0));
    // The last pixel is looked at as well as the first, so a buffer cleared only in part is
    // noticed.
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(buffer, 39, 29));
}

TEST(AlphaBuffer, ZeroSizeGivesOnePixelBuffer)
{
    wxBitmap buffer;
    // An empty size still has to give a usable bitmap, so both sides are raised to 1.
    ASSERT_TRUE(createAlphaBuffer(buffer, wxSize(0, 0)));
    EXPECT_EQ(1, buffer.GetWidth());
    EXPECT_EQ(1, buffer.GetHeight());
}

TEST(AlphaBuffer, GraphicsContextKeepsUntouchedPixelsTransparent)
{
    wxBitmap buffer;
    createAlphaBuffer(buffer, wxSize(40, 30));
    fillRect(buffer, wxRect(10, 10, 10, 10), wxColour(255, 0, 0, 128));
    // The buffer stores premultiplied colours: red 255 at alpha 128 is kept as about 128 in the
    // red channel.
    EXPECT_TRUE(isNear(premultiplied(wxColour(255, 0, 0, 128)), pixelAt(buffer, 15, 15)))
        << describe(pixelAt(buffer, 15, 15));
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(buffer, 2, 2)) << "the context made the buffer opaque";
}

TEST(AlphaBuffer, ClearToTransparentZeroesOnlyTheRegionAndStaysInsideTheBitmap)
{
    wxBitmap buffer;
    createAlphaBuffer(buffer, wxSize(40, 30));
    fillRect(buffer, wxRect(0, 0, 40, 30), wxColour(0, 255, 0, 255));
    wxRegion area(wxRect(30, 20, 50, 50));  // reaches past the bitmap's corner
    area.Union(wxRect(0, 0, 5, 5));
    ASSERT_TRUE(clearToTransparent(buffer, area));

    // The probes stand on both sides of the borders: (4, 4) is the last pixel of the small square
    // and (5, 5) the first outside it, and (29, 19) lies just before the large one.
    const struct
    {
        int x, y;
        bool cleared;
    } cases[] = {{0, 0, true}, {4, 4, true}, {5, 5, false}, {29, 19, false}, {30, 20, true}, {39, 29, true},
                 {20, 10, false}};
    for (const auto& c : cases) {
        Pixel pixel = pixelAt(buffer, c.x, c.y);
        // The fill was opaque green, so a cleared pixel must have lost both its alpha and its
        // green.
        EXPECT_EQ(c.cleared, pixel.a == 0 && pixel.g == 0) << c.x << "," << c.y << " " << describe(pixel);
    }
}

TEST(AlphaBuffer, BlendComposesSourceOverDestinationInsideClipOnly)
{
    wxBitmap dest, source;
    createAlphaBuffer(dest, wxSize(20, 20));
    createAlphaBuffer(source, wxSize(10, 10));
    fillRect(dest, wxRect(0, 0, 20, 20), wxColour(0, 0, 255, 255));
    fillRect(source, wxRect(0, 0, 10, 10), wxColour(255, 0, 0, 128));
    // Source (0,0)-(10,10) lands at (5,5); only its left half is inside the clip.
    ASSERT_TRUE(blendInto(dest, wxRegion(wxRect(0, 0, 10, 20)), wxPoint(5, 5), source, wxRect(0, 0, 10, 10)));

    Pixel blended = pixelAt(dest, 7, 7);
    // The source covers 128 of 255, which leaves 255 - 128 = 127 of the blue and adds 128 of red;
    // the alpha stays 255.
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, blended, 3)) << describe(blended);
    // Pixel (12, 7) lies under the source, which spans x 5 to 14, but past the clip's edge at x =
    // 10. Pixels are written blue, green, red, alpha, so this is the untouched blue.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), pixelAt(dest, 12, 7)) << "painted outside the clip";
    // This one is inside the clip, but the source does not reach it.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), pixelAt(dest, 2, 2));
}
