// What the handle bar, the grips and the colour dialogs do to a widget window: the colour key and its
// records, the crop and grow of a corner drag, the choice of the page's scrolling element, and the
// conversion of a position between workstations.
#include "BrowserTestSupport.h"
#include "ColourKey.h"

#include "tilehost/qzOpenWidgetManager.h"

#include "tests/share_data/LibraryFixture.h"

#include "share/CShareInfo.h"

#include <commctrl.h>

#include <vector>


namespace {

// Incremented by countBox and shared by the whole process, so a test sets it back to zero before
// counting.
int g_boxes = 0;
// Stands in for a message box: it counts the call and answers IDOK at once, so no dialog waits for
// a user during the run.
int countBox(int, int, const wchar_t*, void*)
{
    ++g_boxes;
    return IDOK;
}

// Gives each test a saved embed widget, one shown instance of it and a hosting browser window that
// knows both. The tests act on the browser and then compare three places: the window itself, the
// objects in memory and the database rows.
class WidgetWindowTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the widget, its instance and the browser all depend on the
        // library it sets up.
        LibraryTest::SetUp();
        widget.attach(savedEmbed("clock", "<i>tick</i>"));
        instance.attach(shownInstance(widget));
        ASSERT_TRUE(instance);
        browser = new TestBrowser(&deleted, false);
        ASSERT_TRUE(browser->make(300, 200, 200, 150));
        browser->setLibrary(library.get());
        browser->setShowWidget(&shower);
        browser->setWidget(widget);
        browser->setObjectIns(instance);
    }
    void TearDown() override
    {
        // A test may have ended the window already; the flag handed to the constructor keeps
        // Destroy from being called on it a second time.
        if (!deleted)
            browser->Destroy();
        LibraryTest::TearDown();
    }

    // Reads the row in the database rather than the object in memory, so a value set but not yet
    // saved does not show up here.
    long long instanceField(const char* column) const
    {
        return committed(fieldQuery("instance", column, instance->getDatabaseID()));
    }
    long long widgetField(const char* column) const
    {
        return committed(fieldQuery("widget", column, widget->getDatabaseID()));
    }
    bool layered() const { return (GetWindowLongPtrW(browser->GetHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }
    COLORREF colourKey() const { return colourKeyOf(browser->GetHwnd()); }

    AutoCleanComInterface<qzEmbedWidget> widget;
    AutoCleanComInterface<qzObjectIns> instance;
    TestBrowser* browser = nullptr;
    bool deleted = false;
};

TEST_F(WidgetWindowTest, TheDefaultFilterIsWrittenToBothRecordsAndKeysTheWindow)
{
    EXPECT_FALSE(layered());
    EXPECT_EQ(browser->getStatus(), 0);
    browser->applyDefault();
    EXPECT_EQ(instanceField("filter_status"), 1);
    // A COLORREF holds blue, green and red from the high byte down: 0x47, 0x4B, 0x49 are 71, 75,
    // 73, the same colour as RGB(73, 75, 71) below.
    EXPECT_EQ(instanceField("filter_color"), 0x474B49);
    EXPECT_EQ(widgetField("filter_status"), 1);
    EXPECT_EQ(widgetField("filter_color"), 0x474B49);
    EXPECT_TRUE(layered());
    EXPECT_EQ(colourKey(), RGB(73, 75, 71));
    EXPECT_EQ(browser->getColor(), RGB(73, 75, 71));
}

// Whether each change of the window's extended style left it layered, in order.
std::vector<bool> g_layeredAfterChange;
// Installed as a window subclass. WM_STYLECHANGED arrives after the change with the new bits in a
// STYLESTRUCT. GWL_EXSTYLE is negative, hence the cast before it is compared with the unsigned
// wParam. Every message is passed on, so the window behaves as it would without the recorder.
LRESULT CALLBACK recordLayeredStyle(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_STYLECHANGED && wParam == static_cast<WPARAM>(GWL_EXSTYLE))
        g_layeredAfterChange.push_back((reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew & WS_EX_LAYERED) != 0);
    return DefSubclassProc(wnd, message, wParam, lParam);
}

// A layered window fed by UpdateLayeredWindow refuses SetLayeredWindowAttributes until
// WS_EX_LAYERED has been cleared and set again. Setting the bit when it is already there would
// change nothing, so the test checks the sequence of style changes as well as the resulting key.
TEST_F(WidgetWindowTest, AWindowDrawnAsALayeredPictureTakesTheKeyAfterItsLayeredStyleIsSetAnew)
{
    // The loading frame: the window is given a picture of its own with UpdateLayeredWindow.
    const HWND hwnd = browser->GetHwnd();
    // The old bits are kept and only the layered one is added; UpdateLayeredWindow fails on a
    // window without it.
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, 200, 150);
    HGDIOBJ old = SelectObject(memory, picture);
    SIZE size{200, 150};
    POINT origin{0, 0};
    // Constant alpha 255 and no per-pixel alpha: the picture is shown fully opaque.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    UpdateLayeredWindow(hwnd, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The list is global and may hold entries from an earlier run. The style change made above is
    // not in it, as the recorder is installed only after that.
    g_layeredAfterChange.clear();
    ASSERT_TRUE(SetWindowSubclass(hwnd, &recordLayeredStyle, 1, 0));
    browser->applyDefault();
    RemoveWindowSubclass(hwnd, &recordLayeredStyle, 1);
    EXPECT_EQ(g_layeredAfterChange, (std::vector<bool>{false, true})) << "cleared, then set again before the key";
    EXPECT_EQ(colourKey(), static_cast<COLORREF>(0x474B49));
}

// Status 2 marks a picked colour, 1 the default one and 0 no filter. Restoring resets the status
// in both records and takes the layered style off the window, but leaves the stored colour.
TEST_F(WidgetWindowTest, APickedColourKeysTheWindowAndRestoreKeepsIt)
{
    browser->setCustom(RGB(10, 20, 30));
    EXPECT_EQ(browser->getStatus(), 2);
    EXPECT_EQ(instanceField("filter_status"), 2);
    EXPECT_EQ(widgetField("filter_color"), RGB(10, 20, 30));
    EXPECT_EQ(colourKey(), RGB(10, 20, 30));

    browser->restore();
    EXPECT_EQ(instanceField("filter_status"), 0);
    EXPECT_EQ(widgetField("filter_status"), 0);
    EXPECT_EQ(instanceField("filter_color"), RGB(10, 20, 30)) << "the colour stays for the next time";
    EXPECT_FALSE(layered());
}

TEST_F(WidgetWindowTest, RestoreWithoutAFilterWritesNothing)
{
    // A change made elsewhere and not yet written stays unwritten.
    instance->setX(4321);
    browser->restore();
    EXPECT_NE(instanceField("x"), 4321);
    EXPECT_FALSE(layered());
}

// The browser asks the instance first, then the widget, and reports 0 with neither. An instance
// whose own status is 0 still wins over the widget's 2, so zero counts as an answer and not as a
// missing value.
TEST_F(WidgetWindowTest, TheFilterFallsBackFromInstanceToWidget)
{
    widget->setColorFilterStatus(2);
    widget->setFilterColor(RGB(1, 2, 3));
    auto* bare = new TestBrowser(nullptr, false);
    ASSERT_TRUE(bare->make());
    EXPECT_EQ(bare->getStatus(), 0);
    EXPECT_EQ(bare->getColor(), 0u);
    bare->setWidget(widget);
    EXPECT_EQ(bare->getStatus(), 2);
    EXPECT_EQ(bare->getColor(), RGB(1, 2, 3));
    bare->setObjectIns(instance);
    EXPECT_EQ(bare->getStatus(), 0);
    bare->Destroy();
}

TEST_F(WidgetWindowTest, TheCodeAndAddressComeFromTheShownRecords)
{
    EXPECT_EQ(browser->getCode(), widget->getInstanceCode(instance).str());
    EXPECT_FALSE(browser->getCode().empty());
    EXPECT_TRUE(browser->getURL().empty()) << "an embed widget has no address";

    AutoCleanComInterface<qzWebWidget> web(library->createNewWebWidget());
    web->setName("page");
    web->setURL("http://widgets.test/page.html");
    web->save(false);
    auto* page = new TestBrowser(nullptr, false);
    ASSERT_TRUE(page->make());
    page->setLibrary(library.get());
    EXPECT_TRUE(page->getURL().empty());
    EXPECT_TRUE(page->getCode().empty());
    page->setWidget(web);
    // With no instance set, the address is the one the widget gives for a null instance.
    EXPECT_EQ(page->getURL(), web->getInstanceURL(nullptr).str());
    EXPECT_NE(page->getURL().find("widgets.test"), std::string::npos);
    wchar_t title[32] = {};
    GetWindowTextW(page->GetHwnd(), title, 32);
    EXPECT_STREQ(title, L"page");
    page->Destroy();
}

TEST_F(WidgetWindowTest, WithoutAPageTheScrollOperationsFindNothing)
{
    // Seeded with 7 so that a zero afterwards proves the call wrote it.
    int size[2] = {7, 7};
    browser->storeScroll(true, size);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(size[1], 0);
    int bars[2] = {7, 7};
    browser->getScrollBarSizes(bars[0], bars[1]);
    EXPECT_EQ(bars[0], 0);
    EXPECT_EQ(bars[1], 0);
    const RECT before = browser->GetScreenRect();
    browser->resizeTopLeft(20, 20);
    const RECT after = browser->GetScreenRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_FALSE(browser->isChanged());
}

// The fixture's window is 200 x 150, so a drag of (40, -30) must give 240 x 120, in the window and
// in the instance alike.
TEST_F(WidgetWindowTest, GrowingByTheBottomRightGripKeepsTheCornerAndMarksTheInstance)
{
    const RECT before = browser->GetScreenRect();
    browser->resizeBottomRight(40, -30);
    const RECT after = browser->GetScreenRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, 240);
    EXPECT_EQ(after.bottom - after.top, 120);
    EXPECT_EQ(instance->getWidth(), 240);
    EXPECT_EQ(instance->getHeight(), 120);
    EXPECT_TRUE(browser->isChanged());
}

// Right and bottom stay put while left and top move, and the scroll position moves by the same
// amount. Inwards, one pixel must remain: dx 500 on a window from 100 to 300 stops at 299, scroll
// 199. Outwards, the stored scroll is the limit: dx -50 with 30 scrolled stops at 70, scroll 0.
TEST(WidgetWindowCrop, TheTopLeftGripCropsWithinThePage)
{
    const RECT window{100, 100, 300, 250};  // 200 x 150
    struct Case
    {
        const char* name;
        int dx, dy, storedLeft, storedTop;
        RECT expected;
        int scrollLeft, scrollTop;
    };
    const Case cases[] = {
        {"inwards", 20, 10, 0, 0, {120, 110, 300, 250}, 20, 10},
        {"past the right edge", 500, 0, 0, 0, {299, 100, 300, 250}, 199, 0},
        {"past the bottom edge", 0, 151, 0, 0, {100, 249, 300, 250}, 0, 149},
        {"outwards at the page's edge", -50, -5, 0, 0, {100, 100, 300, 250}, 0, 0},
        {"outwards into the scrolled part", -50, -5, 30, 40, {70, 95, 300, 250}, 0, 35},
        {"outwards within the scrolled part", -10, 0, 30, 0, {90, 100, 300, 250}, 20, 0},
    };
    for (const Case& c : cases) {
        const WebBrowser::Crop crop = WebBrowser::cropTopLeft(window, c.dx, c.dy, c.storedLeft, c.storedTop);
        EXPECT_TRUE(EqualRect(&crop.window, &c.expected))
            << c.name << ": " << crop.window.left << "," << crop.window.top << "," << crop.window.right << ","
            << crop.window.bottom;
        EXPECT_EQ(crop.scrollLeft, c.scrollLeft) << c.name;
        EXPECT_EQ(crop.scrollTop, c.scrollTop) << c.name;
    }
}

// The result is 1 for the document element, 2 for the body and 0 when there is neither. The body
// is taken when it alone scrolls, or when the document element is absent or empty; otherwise the
// document element is kept, even if nothing scrolls.
TEST(WidgetWindowScroll, ThePageScrollsThroughTheElementThatDoes)
{
    ScrollBox still;  // client = scroll = offset
    still.clientWidth = still.scrollWidth = 300;
    still.offsetWidth = 300;
    still.clientHeight = still.scrollHeight = still.offsetHeight = 200;
    ScrollBox scrolling;  // a scroll bar on both axes
    scrolling.clientWidth = 283;
    scrolling.scrollWidth = 900;
    scrolling.offsetWidth = 300;
    scrolling.clientHeight = 183;
    scrolling.scrollHeight = 1200;
    scrolling.offsetHeight = 200;
    ScrollBox empty;  // client size 0

    struct Case
    {
        const char* name;
        const ScrollBox* document;
        const ScrollBox* body;
        int horizontal, vertical;
    };
    const Case cases[] = {
        {"the document element scrolls", &scrolling, &scrolling, 1, 1},
        {"only the body scrolls", &still, &scrolling, 2, 2},
        {"neither scrolls", &still, &still, 1, 1},
        {"an empty document element", &empty, &scrolling, 2, 2},
        {"no body", &still, nullptr, 1, 1},
        {"no document element", nullptr, &still, 2, 2},
        {"no page", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebBrowser::chooseScrollElement(c.document, c.body, true), c.horizontal) << c.name;
        EXPECT_EQ(WebBrowser::chooseScrollElement(c.document, c.body, false), c.vertical) << c.name;
    }
    // One axis may scroll while the other does not.
    ScrollBox tall = still;
    // Only the height now overflows (1200 in 183), while the width is still 300 in 300, so the two
    // axes must give different answers.
    tall.clientHeight = 183;
    tall.scrollHeight = 1200;
    EXPECT_EQ(WebBrowser::chooseScrollElement(&still, &tall, true), 1);
    EXPECT_EQ(WebBrowser::chooseScrollElement(&still, &tall, false), 2);
}

// The shift is (to - from) times the virtual screen width, so 1 to 3 adds two widths and 3 to 1
// takes them off. A negative workstation on either side raises one box and leaves x as it was; y
// never changes.
TEST(WidgetWindowWorkstations, PositionsShiftByWholeScreenWidths)
{
    g_boxes = 0;
    CShareInfo::SetUiHook(&countBox);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    struct Case
    {
        int x, from, to;
        int expectedX;
        int boxes;
    };
    const Case cases[] = {
        {100, 1, 3, 100 + 2 * width, 0},
        {100, 3, 1, 100 - 2 * width, 0},
        {100, 2, 2, 100, 0},
        {100, -1, 2, 100, 1},
        {100, 2, -1, 100, 1},
    };
    for (const Case& c : cases) {
        g_boxes = 0;
        int x = c.x, y = 55;
        qzOpenWidgetManager::shiftBetweenWorkstations(x, y, c.from, c.to);
        EXPECT_EQ(x, c.expectedX) << c.from << "->" << c.to;
        EXPECT_EQ(y, 55);
        EXPECT_EQ(g_boxes, c.boxes);
    }
    // The hook is shared state, so it is taken out before other tests run. The checks in the loop
    // are EXPECTs, which do not leave the function, so a failed case still gets here.
    CShareInfo::SetUiHook(nullptr);
}

}  // namespace
