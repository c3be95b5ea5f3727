// The wallpaper reader inside the shell: the layouts deskhub and other programs write are read, every malformed
// file is refused without reading past what the file holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "share/DeskMessages.h"
#include "shelltap/BmpFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Builds small bitmap files byte by byte, stores them in a test environment and reads them back
// through loadBmpFile. A Layout holds the header fields and the deliberate deviations; bitmapFile
// turns it into bytes, and the fixture's load writes those bytes out and passes on the reader's
// result. The default Layout is a readable file of 4 by 3 pixels at 24 bits, so a test changes
// just the field it is about. Results are 0 for a picture, one error for a malformed file and
// another for a picture above the byte cap.
struct Layout
{
    LONG width = 4;
    LONG height = 3;
    WORD bitCount = 24;
    DWORD compression = BI_RGB;
    DWORD headerSize = sizeof(BITMAPINFOHEADER);
    bool masksAfterHeader = false;  // a 40-byte header with BI_BITFIELDS carries its masks after it
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    LONG extraOffset = 0;           // added to the true pixel offset
    LONG pixelBytesDelta = 0;       // pixels written beyond (or short of) what the header needs
};

// Copies the value's memory as it stands, so the struct must have the file's exact layout.
// BITMAPFILEHEADER is packed to 14 bytes by the Windows headers, which is what the offsets below
// count on.
template <typename T>
void append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A bitmap file whose pixel n holds the byte n & 0xFF, with the header fields of `layout`.
std::string bitmapFile(const Layout& layout)
{
    // Where the pixels start when nothing is shifted: 14 + 40 = 54 for the plain header, 66 with
    // the twelve bytes of masks after it, 14 + 124 = 138 for a V5 header.
    const DWORD headerEnd = sizeof(BITMAPFILEHEADER) + layout.headerSize + (layout.masksAfterHeader ? 12 : 0);
    const LONG rows = layout.height < 0 ? -layout.height : layout.height;
    // Rows are padded to four bytes. The default width gives 4 * 24 / 8 = 12 bytes, already a
    // multiple; 1366 pixels give 4098, padded to 4100. The long long keeps the huge test
    // dimensions from overflowing.
    const long long rowBytes = ((long long)layout.width * layout.bitCount / 8 + 3) / 4 * 4;
    long long pixelBytes = rowBytes * rows + layout.pixelBytesDelta;
    if (pixelBytes < 0 || pixelBytes > 65536)
        pixelBytes = 4096;  // huge headers come with few pixels
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The offset moves without the pixel data moving: extraOffset 6 gives 60 while the data still
    // begins at 54, and -20 gives 34, inside the info header.
    file.bfOffBits = static_cast<DWORD>(headerEnd + layout.extraOffset);
    file.bfSize = static_cast<DWORD>(headerEnd + pixelBytes);
    // The V5 header begins with the fields of the 40-byte header, so writing only its first
    // headerSize bytes yields either kind. Cut at 40 bytes it loses its masks, which is why they
    // can be written separately.
    BITMAPV5HEADER info{};
    info.bV5Size = layout.headerSize;
    info.bV5Width = layout.width;
    info.bV5Height = layout.height;
    info.bV5Planes = 1;
    info.bV5BitCount = layout.bitCount;
    info.bV5Compression = layout.compression;
    info.bV5RedMask = layout.masks[0];
    info.bV5GreenMask = layout.masks[1];
    info.bV5BlueMask = layout.masks[2];
    std::string bytes;
    append(bytes, file);
    bytes.append(reinterpret_cast<const char*>(&info), layout.headerSize);
    if (layout.masksAfterHeader)
        bytes.append(reinterpret_cast<const char*>(layout.masks), 12);
    // The counting bytes make a wrong start visible: reading six bytes too early or too late
    // changes the first value.
    for (long long i = 0; i < pixelBytes; ++i)
        bytes.push_back(static_cast<char>(i & 0xFF));
    return bytes;
}

class BmpFileTest : public ::testing::Test
{
protected:
    // Each call writes the same w.bmp, so a loaded picture is compared with the bytes passed in
    // and not with the file afterwards.
    int load(const std::string& bytes, BmpImage& image, ULONGLONG cap = wallpaperByteCap())
    {
        return loadBmpFile(env_.writeFile(L"w.bmp", bytes), image, cap);
    }
    qztest::TestEnvironment env_;
};

TEST_F(BmpFileTest, RowsArePaddedToFourBytes)
{
    EXPECT_EQ(bmpRowBytes(1280, 24), DWORD(3840));
    EXPECT_EQ(bmpRowBytes(1366, 24), DWORD(4100));
    EXPECT_EQ(bmpRowBytes(1366, 32), DWORD(5464));
    EXPECT_EQ(bmpRowBytes(1, 24), DWORD(4));
    // Zero is the answer for a width or bit count that has no usable row, here an empty row and
    // 8-bit pixels.
    EXPECT_EQ(bmpRowBytes(0, 24), DWORD(0));
    EXPECT_EQ(bmpRowBytes(5, 8), DWORD(0));
}

TEST_F(BmpFileTest, ReadsTheLayoutsWallpapersComeIn)
{
    struct Case
    {
        const char* name;
        Layout layout;
    };
    Layout plain;
    Layout wide;
    wide.width = 1366;
    wide.height = 2;
    Layout argb;
    argb.bitCount = 32;
    Layout fields = argb;
    fields.compression = BI_BITFIELDS;
    fields.masksAfterHeader = true;
    Layout v5 = fields;  // what a GDI+ or Wine encoder may write for 32-bit pictures
    v5.headerSize = sizeof(BITMAPV5HEADER);
    v5.masksAfterHeader = false;
    Layout gap = plain;  // pixels further on than the headers' end: the offset is what counts
    gap.extraOffset = 6;
    gap.pixelBytesDelta = 6;
    const Case cases[] = {{"24-bit", plain}, {"24-bit, odd width", wide}, {"32-bit", argb},
                          {"32-bit bit fields", fields}, {"32-bit, V5 header", v5}, {"gap before pixels", gap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bitmapFile(c.layout);
        BmpImage image;
        ASSERT_EQ(load(bytes, image), 0);
        EXPECT_EQ(image.header.biSize, DWORD(40));
        EXPECT_EQ(image.header.biCompression, DWORD(BI_RGB)) << "a clean header for the DIB section";
        EXPECT_EQ(image.header.biWidth, c.layout.width);
        EXPECT_EQ(image.header.biHeight, c.layout.height);
        // For the odd width this is 4100 * 2 = 8200 bytes: the padding stays in the loaded pixels.
        const size_t expected = size_t(bmpRowBytes(c.layout.width, c.layout.bitCount)) * c.layout.height;
        ASSERT_EQ(image.pixels.size(), expected);
        EXPECT_EQ(image.header.biSizeImage, DWORD(expected));
        // The first pixel byte is the one at the file's offset, not the byte after the 40-byte header.
        BITMAPFILEHEADER file{};
        std::memcpy(&file, bytes.data(), sizeof file);
        // In the gap case the offset is 60, six bytes into the pixel data, so the first loaded
        // byte is 6 and not 0.
        EXPECT_EQ(image.pixels[0], BYTE(bytes[file.bfOffBits]));
    }
}

TEST_F(BmpFileTest, RefusesEveryMalformedFile)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Starts from the readable default and applies one change, so a refusal can be put down to
    // that change.
    const auto with = [](auto change) {
        Layout layout;
        change(layout);
        return bitmapFile(layout);
    };
    const std::string good = bitmapFile(Layout());
    std::string notBitmap = good;
    notBitmap[0] = 'X';
    std::string twoPlanes = good;
    // The file header takes 14 bytes, then size, width and height take four each, which puts the
    // planes field at 26. Its low byte comes first, so one byte turns 1 into 2.
    twoPlanes[14 + 12] = 2;  // biPlanes
    const Case cases[] = {
        {"zero size", ""},
        {"file header only", good.substr(0, 14)},
        {"truncated info header", good.substr(0, 30)},
        {"truncated pixels", good.substr(0, good.size() - 5)},
        {"not a bitmap", notBitmap},
        {"two planes", twoPlanes},
        {"huge dimensions", with([](Layout& l) { l.width = 100000; l.height = 100000; })},
        {"huge rows in a small file", with([](Layout& l) { l.width = 30000; l.height = 30000; l.bitCount = 32; })},
        {"negative height", with([](Layout& l) { l.height = -3; })},
        {"zero width", with([](Layout& l) { l.width = 0; })},
        {"8 bits", with([](Layout& l) { l.bitCount = 8; })},
        {"16 bits", with([](Layout& l) { l.bitCount = 16; })},
        {"run-length compression", with([](Layout& l) { l.compression = BI_RLE8; })},
        {"bit fields on 24 bits", with([](Layout& l) { l.compression = BI_BITFIELDS; l.masksAfterHeader = true; })},
        {"unusual masks", with([](Layout& l) {
             // Red and blue trade places against the default masks, while the bit count and the
             // mask position stay as in the accepted bit-field file.
             l.bitCount = 32;
             l.compression = BI_BITFIELDS;
             l.masksAfterHeader = true;
             l.masks[0] = 0xFF;
             l.masks[2] = 0x00FF0000;
         })},
        {"short info header", with([](Layout& l) { l.headerSize = 12; })},
        {"offset past the end", with([](Layout& l) { l.extraOffset = 100000; })},
        {"offset inside the header", with([](Layout& l) { l.extraOffset = -20; })},
        {"pixels short of the header's size", with([](Layout& l) { l.pixelBytesDelta = -1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpImage image;
        EXPECT_EQ(load(c.bytes, image), DESK_ERR_WALLPAPER_FILE);
        // A refusal must leave no partial picture behind, even where the headers were readable and
        // only the pixels fell short.
        EXPECT_TRUE(image.pixels.empty());
    }
    BmpImage image;
    EXPECT_EQ(loadBmpFile(env_.path(L"missing.bmp"), image, wallpaperByteCap()), DESK_ERR_WALLPAPER_FILE);
}

TEST_F(BmpFileTest, AWallpaperLargerThanTheCapIsNotHeld)
{
    Layout layout;
    // Twelve bytes per row times three rows is 36, so a cap of 36 loads the picture and 35 refuses
    // it. The cap counts pixel bytes, not the file's 90.
    const ULONGLONG pixels = ULONGLONG(bmpRowBytes(layout.width, layout.bitCount)) * ULONGLONG(layout.height);
    BmpImage image;
    EXPECT_EQ(load(bitmapFile(layout), image, pixels), 0) << "exactly the cap";
    BmpImage refused;
    EXPECT_EQ(load(bitmapFile(layout), refused, pixels - 1), DESK_ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(refused.pixels.empty());
}

}  // namespace
