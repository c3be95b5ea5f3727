// The renderer: where pictures and labels land, what an ellipsis keeps, measuring with the drawing font,
// the composed buttons and the skin paths.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "share/GlobalPath.h"
#include <wx/graphics.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"

using namespace painttest;
using namespace controltest;

namespace {

// Opaque, so premultiplying leaves it as it is and any visible drawing differs from it.
const wxColour kBackground(255, 255, 255, 255);

// A white window whose paint handler draws what the test asks into its own buffer.
class DrawingWindow : public TestTopWindow
{
public:
    // The callback is kept for the window's life and runs on every paint, so whatever it captures
    // by reference must outlive the window's last paint.
    explicit DrawingWindow(std::function<void(qzPaintDC&)> draw)
        : TestTopWindow(wxSize(300, 120), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR, kBackground),
          m_draw(std::move(draw))
    {
        Bind(qzEVT_PAINT_ACTION, &DrawingWindow::onDraw, this);
    }

private:
    void onDraw(qzPaintActionEvent&)
    {
        qzPaintDC dc(this, this);
        // Puts the drawing origin at the buffer's corner, so coordinates used in a test are the
        // ones inkBox reports.
        dc.setBufferOrigin(0, 0);
        {
            // The inner block destroys the graphics context, which completes the white fill before
            // the test draws over it through dc. Each paint starts from white, so repeated paints
            // do not add up.
            std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(kBackground));
            gc->DrawRectangle(0, 0, 300, 120);
        }
        m_draw(dc);
    }
    std::function<void(qzPaintDC&)> m_draw;
};

// The ink of a label drawn by draw into a fresh window.
wxRect inkOf(std::function<void(qzPaintDC&)> draw)
{
    DrawingWindow* window = new DrawingWindow(std::move(draw));
    window->Show();
    window->refreshRect(wxRect(0, 0, 300, 120), true, false);
    // Read before Destroy, since the buffer belongs to the window.
    const wxRect ink = inkBox(window->buffer(), wxRect(0, 0, 300, 120), differsFrom(premultiplied(kBackground)));
    window->Destroy();
    runPendingEvents();
    return ink;
}

wxFont labelFont()
{
    wxFont font = getDefaultFont();
    font.SetPointSize(12);
    return font;
}

}  // namespace

namespace {

// One name in the system's list of font substitutes while it lives.
class FontSubstitute
{
public:
    // Writing under the local machine key needs elevated rights. If the key cannot be opened,
    // m_key stays null and set returns false, which is where the test stops.
    explicit FontSubstitute(const std::wstring& name) : m_name(name)
    {
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &m_key, nullptr);
    }
    // Runs even when an ASSERT leaves the test early, so the entry does not stay in the system's
    // list. The value has to be deleted while the key is still open.
    ~FontSubstitute()
    {
        ::RegDeleteValueW(m_key, m_name.c_str());
        ::RegCloseKey(m_key);
    }
    bool set(const std::wstring& face)
    {
        // The registry wants the length in bytes with the closing zero: a face of 12 letters is
        // stored as 13 * 2 = 26 bytes.
        return ::RegSetValueExW(m_key, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(face.c_str()),
                                static_cast<DWORD>((face.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
    std::wstring m_name;
    HKEY m_key = nullptr;
};

// Identifies a face by the width of narrow and wide letters together, since the renderer returns
// only a size. Two faces can be told apart this way only if their widths differ, so the test
// checks that first.
wxSize extentInFace(const wxString& face)
{
    // Made from its description: wxFont::SetFaceName refuses a face that GDI does not list.
    const wxFont font(wxFontInfo(12).FaceName(face));
    return qzGetRenderer().getTextExtent(wxT("iiiiWWWW"), font, 36, qzMargins());
}

}  // namespace

TEST(RendererTest, FaceTheDrawingCannotFindTakesItsSubstituteReadOnceElseTheToolkitFace)
{
    const wxSize mono = extentInFace(wxT("DejaVu Sans Mono"));
    const wxSize serif = extentInFace(wxT("DejaVu Serif"));
    ASSERT_NE(mono.x, serif.x) << "the two faces tell themselves apart";
    FontSubstitute substitute(L"QzLabelFace");
    // The part from the comma on is not the face name; it has to be dropped for the widths to
    // match.
    ASSERT_TRUE(substitute.set(L"DejaVu Sans Mono,0"));
    EXPECT_EQ(mono, extentInFace(wxT("QzLabelFace"))) << "the substitute's face";
    ASSERT_TRUE(substitute.set(L"DejaVu Serif"));
    // The answer for this name was kept from the first lookup, so the new value has no effect. For
    // the same reason no earlier test in the process may measure with this name.
    EXPECT_EQ(mono, extentInFace(wxT("QzLabelFace"))) << "the list is read once per name";
    EXPECT_EQ(extentInFace(getDefaultFont().GetFaceName()), extentInFace(wxT("QzNoSuchFaceAnywhere")))
        << "no substitute: the toolkit's own face";
}

TEST(RendererTest, ImagePathIsTheSkinFolderBesideShareModule)
{
    const wxString module(GlobalPath::getShareModulePath());
    // The path is plain concatenation, so the module path must already end in a separator.
    EXPECT_EQ(module + wxT("./Images/checkBox.png"), getImagePath(false, wxT("checkBox.png")));
    EXPECT_EQ(module, getImagePath(false, wxString())) << "an empty name gives the folder alone";
    // With true the name is taken as a full path and returned unchanged.
    EXPECT_EQ(wxT("C:\\pictures\\a.png"), getImagePath(true, wxT("C:\\pictures\\a.png")));
}

TEST(RendererTest, DefaultFontHasTheToolkitFaceAtNormalWeight)
{
    const wxFont font = getDefaultFont();
    EXPECT_TRUE(font.IsOk());
    EXPECT_EQ(wxString(L"\u5B8B\u4F53"), font.GetFaceName());
    EXPECT_EQ(wxFONTWEIGHT_NORMAL, font.GetWeight());
}

// The flags combine one horizontal and one vertical choice: 1 is left, 2 right, 8 top, 0x10
// bottom, 0x20 vertically centred, and 36 centres both ways. A direction without a flag gets
// coordinate 0 of the target, not the edge of the rectangle.
TEST(RendererTest, BitmapPlacementFollowsTheAlignmentFlags)
{
    const wxRect rect(10, 20, 100, 50);
    // Worked numbers: right is 10 + 100 - 20 - 1 = 89 and bottom 20 + 50 - 10 - 1 = 59. Centred is
    // 10 + 80 / 2 = 50 and 20 + 40 / 2 = 40. A 21 by 11 bitmap leaves 79 and 39, whose halves 39.5
    // and 19.5 round up to 40 and 20, giving the same corner. A bitmap of 200 by 80 would start
    // left of and above the rectangle, so it is held at (10, 20).
    const struct
    {
        const char* name;
        wxSize bitmap;
        int alignment;
        bool stretch;
        wxRect expected;
    } cases[] = {
        {"left top", wxSize(20, 10), 1 | 8, false, wxRect(10, 20, 20, 10)},
        {"right bottom, one pixel further in than text", wxSize(20, 10), 2 | 0x10, false, wxRect(89, 59, 20, 10)},
        {"centred", wxSize(20, 10), 36, false, wxRect(50, 40, 20, 10)},
        {"no flag draws at the target's origin", wxSize(20, 10), 0, false, wxRect(0, 0, 20, 10)},
        {"left without a vertical flag", wxSize(20, 10), 1, false, wxRect(10, 0, 20, 10)},
        {"larger than the rect stays at its edge", wxSize(200, 80), 2 | 0x20, false, wxRect(10, 20, 200, 80)},
        {"stretched from the corner fills the rect", wxSize(20, 10), 9, true, wxRect(10, 20, 100, 50)},
        {"stretched and centred keeps its size", wxSize(20, 10), 36, true, wxRect(50, 40, 20, 10)},
        {"odd leftover rounds away from zero", wxSize(21, 11), 36, false, wxRect(50, 40, 21, 11)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, qzRenderer::placeBitmap(rect, c.bitmap, c.alignment, c.stretch)) << c.name;
}

// The number given is how many characters fit. At 20 or more the whole text of 20 stays; at 10 the
// first 8 are kept and three dots follow. From 2 down nothing is left but the dots.
TEST(RendererTest, EllipsisKeepsTwoCharactersFewerThanFit)
{
    const wxString text(wxT("abcdefghijklmnopqrst"));
    const struct
    {
        int fitted;
        const wxChar* expected;
    } cases[] = {
        {20, wxT("abcdefghijklmnopqrst")},
        {25, wxT("abcdefghijklmnopqrst")},
        {10, wxT("abcdefgh...")},
        {2, wxT("...")},
        {1, wxT("...")},  // never the whole text again
        {0, wxT("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.expected), qzRenderer::ellipsisText(text, c.fitted)) << c.fitted << " fit";
}

TEST(RendererTest, TextExtentIsTheMeasuredBoxGrownByTheMargins)
{
    qzRenderer& renderer = qzGetRenderer();
    const wxSize plain = renderer.getTextExtent(wxT("abc"), labelFont(), 36, qzMargins());
    EXPECT_GT(plain.x, 0) << "the toolkit face must map to an installed font";
    EXPECT_GT(plain.y, 0);
    // The first and third margins widen the box and the second and fourth heighten it: 2 + 4 = 6
    // and 3 + 5 = 8. The alignment also changes from 36 to 1 here, which must not affect the size.
    EXPECT_EQ(plain + wxSize(6, 8), renderer.getTextExtent(wxT("abc"), labelFont(), 1, qzMargins(2, 3, 4, 5)));
    // An empty text measures nothing, so only the margins remain.
    EXPECT_EQ(wxSize(6, 8), renderer.getTextExtent(wxString(), labelFont(), 36, qzMargins(2, 3, 4, 5)));
    const wxSize chinese = renderer.getTextExtent(L"\u4E2D\u6587\u6807\u7B7E", labelFont(), 36, qzMargins());
    EXPECT_GT(chinese.x, plain.x) << "four wide characters against three narrow ones";
}

// Checks that measuring and drawing agree on the font: if one fell back to another face, the ink
// would outgrow the measured box or fill too little of it.
TEST(RendererTest, LabelsAreDrawnWhereTheyWereMeasured)
{
    const struct
    {
        const char* name;
        std::wstring text;
    } cases[] = {{"latin", L"Widgets"}, {"chinese", L"\u684C\u9762\u7BA1\u7406"}};
    for (const auto& c : cases) {
        const wxSize extent = qzGetRenderer().getTextExtent(c.text, labelFont(), 9, qzMargins());
        // Left and top alignment puts the text box exactly at (20, 30), so the limits below follow
        // from the extent alone, with one pixel allowed for smoothed edges.
        const wxRect ink = inkOf([&](qzPaintDC& dc) {
            qzGetRenderer().drawText(dc, c.text, wxRect(20, 30, 260, 80), labelFont(), *wxBLACK, 1 | 8, qzMargins(),
                                     false);
        });
        ASSERT_FALSE(ink.IsEmpty()) << c.name << ": nothing drawn";
        EXPECT_GE(ink.x, 20) << c.name;
        EXPECT_LE(ink.GetRight(), 20 + extent.x + 1) << c.name << ": ink beyond the measured width";
        EXPECT_GT(ink.width, extent.x / 2) << c.name;
        EXPECT_GE(ink.y, 30) << c.name;
        EXPECT_LE(ink.GetBottom(), 30 + extent.y + 1) << c.name;
    }
}

TEST(RendererTest, PlacedLabelsFollowTheAlignmentAndMargins)
{
    const wxRect rect(20, 20, 260, 80);
    const wxString text(wxT("Gallery"));
    const wxSize extent = qzGetRenderer().getTextExtent(text, labelFont(), 36, qzMargins());
    // Draws the same label in a fresh window on each call, so the ink of one placement cannot mix
    // with another.
    auto draw = [&](int alignment, const qzMargins& margins) {
        return inkOf([&](qzPaintDC& dc) {
            qzGetRenderer().drawText(dc, text, rect, labelFont(), *wxBLACK, alignment, margins, false);
        });
    };
    const wxRect right = draw(2 | 8, qzMargins());
    // The rectangle's last pixel column is 20 + 260 - 1 = 279; three pixels are allowed for the
    // blank space a letter carries at its side.
    EXPECT_NEAR(rect.GetRight() + 1, right.GetRight() + 1, 3) << "right aligned text ends at the rect's edge";

    const wxRect centred = draw(36, qzMargins());
    // Margins of 6 make the measured box 12 wider and 12 higher, so centring moves its corner by 6
    // each way, and the text is drawn from that corner without stepping in by the margin.
    const wxRect centredWithMargins = draw(36, qzMargins(6));
    EXPECT_NEAR(centred.x - 6, centredWithMargins.x, 1) << "margins m move a centred label m to the left";
    EXPECT_NEAR(centred.y - 6, centredWithMargins.y, 1) << "and m up";
    EXPECT_NEAR(rect.x + (rect.width - extent.x) / 2.0, centred.x, 3);

    const wxRect noVerticalFlag = draw(1, qzMargins());
    // The rectangle does not clip the label here: its ink starts above y 20.
    EXPECT_LT(noVerticalFlag.y, rect.y) << "without a vertical flag the label sits at y 0 of the target";
}

TEST(RendererTest, EllipsisLabelsStayInsideTheirRectangle)
{
    const wxRect rect(20, 30, 90, 20);
    const wxString longText(wxT("A label far longer than its little box"));
    const wxRect ink = inkOf([&](qzPaintDC& dc) {
        qzGetRenderer().drawText(dc, longText, rect, labelFont(), *wxBLACK, 36, qzMargins(), true);
    });
    // Stops here when nothing was drawn, since empty ink has no position to judge.
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_TRUE(wxRect(rect).Inflate(1).Contains(ink)) << "ink at " << ink.x << "," << ink.y << " " << ink.width
                                                       << "x" << ink.height;
    // Alignment 36 would centre a label that fits; this one must begin within 4 pixels of the left
    // edge.
    EXPECT_LT(ink.x, rect.x + 4) << "an ellipsis label starts at the left, whatever the alignment";
}

TEST(RendererTest, EmptyLabelDrawsNothing)
{
    // Neither text nor picture is given, so the button must leave its whole rectangle untouched,
    // without a fill or a frame.
    const wxRect ink = inkOf([&](qzPaintDC& dc) {
        qzGetRenderer().drawButton(dc, wxString(), wxNullBitmap, wxRect(0, 0, 300, 120), labelFont(), *wxBLACK, 36,
                                   qzMargins(), 36, false, false);
    });
    EXPECT_TRUE(ink.IsEmpty());
}

TEST(RendererTest, ComposedBitmapCentresTheOverlayAndKeepsTheBackground)
{
    const wxBitmap background = skinBitmap(wxT("btnBgNormal.png"));
    const wxBitmap label = skinBitmap(wxT("btnTextAdd_normal.png"));
    // skinBitmap only records a missing file, so the test has to stop here before it composes
    // invalid bitmaps.
    ASSERT_TRUE(background.IsOk() && label.IsOk());
    // An image holds its own copy of the pixels, so it still shows the old state if composing were
    // to draw into the background.
    const wxImage before = background.ConvertToImage();
    const wxBitmap composed = qzGetRenderer().composeBitmap(background, label, 36, false);
    ASSERT_TRUE(composed.IsOk());
    EXPECT_EQ(background.GetSize(), composed.GetSize());
    EXPECT_TRUE(composed.HasAlpha());
    const wxImage after = background.ConvertToImage();
    EXPECT_EQ(0, memcmp(before.GetData(), after.GetData(), before.GetWidth() * before.GetHeight() * 3))
        << "the background itself is unchanged";
    const wxImage result = composed.ConvertToImage();
    EXPECT_NE(0, memcmp(before.GetData(), result.GetData(), before.GetWidth() * before.GetHeight() * 3))
        << "the label shows on the copy";
}

// This has to be the first loadButtonImages call on the renderer in the process: had another test
// loaded the skin before, nothing would be logged and btnAddNormal would already hold a picture.
TEST(RendererTest, ButtonImagesAreTriedOnceAndAMissingBackgroundIsLogged)
{
    // A module folder without the skin: the first call fails and logs, the second does nothing.
    LogCapture log;
    qztest::TestEnvironment empty;
    // The trailing backslash matters, because image names are appended to this path as it stands.
    GlobalPath::setShareModulePathForTest(empty.makeFolder(L"module") + L"\\");
    qzRenderer& renderer = qzGetRenderer();
    renderer.loadButtonImages();
    // Copied before the second call; comparing the whole log afterwards shows that not one line
    // was added.
    const std::string afterFirst = log.text();
    EXPECT_NE(std::string::npos, afterFirst.find("Init some button images failed, Image not found")) << afterFirst;
    EXPECT_FALSE(btnAddNormal.IsOk());

    GlobalPath::setShareModulePathForTest(std::wstring());
    renderer.loadButtonImages();
    EXPECT_EQ(afterFirst, log.text()) << "a second call neither loads nor logs";
    EXPECT_FALSE(btnAddNormal.IsOk());
}
