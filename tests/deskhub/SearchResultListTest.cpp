// The desktop search's result list as it is drawn and handled: rows painted on a memory DC (widget windows first
// in blue, desktop items in stripes that stay in step when scrolled), the cell tool tips and info tips, the hand
// and move cursors, and the keys that move the focus between the query box and the list.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DesktopSearchFixture.h"
#include "deskhub/resource.h"

namespace {

using dhtest::DesktopSearch;
using List = CDskSrchResListCtrl;

// What the list drew into a 32-bit memory bitmap of its client size.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<UINT32> pixels;

    COLORREF at(int x, int y) const
    {
        // A 32-bit bitmap holds red in bits 16 to 23 and blue in the lowest byte, a COLORREF the
        // other way round: the pixel 0x00112233 becomes the COLORREF 0x00332211. The coordinates
        // are not checked, so they must lie inside the picture.
        const UINT32 p = pixels[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Whether some pixel of the area is the colour, give or take the smoothing of text edges.
    bool holds(COLORREF colour, const RECT& area) const
    {
        // Compares one channel: 0 and 47 are alike, 0 and 48 are not.
        auto similar = [](int a, int b) { return std::abs(a - b) < 48; };
        // Right and bottom are exclusive, as usual for a RECT. An empty area holds no colour, so
        // the answer is false.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF c = at(x, y);
                if (similar(GetRValue(c), GetRValue(colour)) && similar(GetGValue(c), GetGValue(colour)) &&
                    similar(GetBValue(c), GetBValue(colour)))
                    return true;
            }
        return false;
    }
    // Whether every pixel of the area is one of the colours.
    bool only(const std::vector<COLORREF>& colours, const RECT& area) const
    {
        // Compares exactly, without the tolerance of holds(), so one smoothed text pixel makes it
        // false. An empty area gives true.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (std::find(colours.begin(), colours.end(), at(x, y)) == colours.end())
                    return false;
        return true;
    }
};

// Reads the list through rig.call(), because the list belongs to the rig's thread and its state
// must not be read while that thread changes it. The helpers return plain values that the test's
// own thread can compare.
class SearchResultList : public DesktopSearch
{
protected:
    HWND listView() { return search->List().Control().GetHwnd(); }
    List& control() { return search->List().Control(); }

    // The background as the list erases it, then the rows as it paints them.
    Picture paint()
    {
        Picture picture;
        rig.call([&] {
            RECT client = {};
            GetClientRect(listView(), &client);
            picture.width = client.right;
            picture.height = client.bottom;
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = picture.width;
            // A negative height makes the bitmap top-down, so the first pixels in memory are the
            // top row, as Picture::at() expects. At 32 bits per pixel the rows have no padding,
            // and width alone is the step from one row to the next.
            info.bmiHeader.biHeight = -picture.height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ previous = SelectObject(dc, bitmap);
            SendMessageW(listView(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            SendMessageW(listView(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            // GDI may hold drawing calls back in a batch; the bits must not be read before they
            // are carried out.
            GdiFlush();
            const auto* first = static_cast<const UINT32*>(bits);
            // Copied now, since the bits belong to the bitmap and go with it. The bitmap in turn
            // has to be taken out of the DC before it can be deleted.
            picture.pixels.assign(first, first + static_cast<size_t>(picture.width) * picture.height);
            SelectObject(dc, previous);
            DeleteObject(bitmap);
            DeleteDC(dc);
        });
        settle();  // the tool tip update the painting posted
        return picture;
    }
    RECT rowRect(int row)
    {
        RECT rect = {};
        rig.call([&] {
            // The message reads the wanted part of the row from left before it overwrites the
            // rectangle.
            rect.left = LVIR_BOUNDS;
            SendMessageW(listView(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        });
        return rect;
    }
    int columnRight(int column)
    {
        int right = 0;
        rig.call([&] {
            // Adds the widths from column 0 up to and including the given one, so the result is
            // also the left edge of the next column. It holds for columns shown in index order and
            // a list not scrolled sideways.
            for (int i = 0; i <= column; ++i)
                right += control().ColumnWidth(i);
        });
        return right;
    }
    int topIndex()
    {
        int top = 0;
        rig.call([&] { top = static_cast<int>(SendMessageW(listView(), LVM_GETTOPINDEX, 0, 0)); });
        return top;
    }
    int rowCount()
    {
        int count = 0;
        rig.call([&] { count = static_cast<int>(SendMessageW(listView(), LVM_GETITEMCOUNT, 0, 0)); });
        return count;
    }
    // The cell tool tips: tool id -> text.
    std::vector<std::pair<UINT_PTR, std::wstring>> cellTips()
    {
        std::vector<std::pair<UINT_PTR, std::wstring>> tips;
        rig.call([&] {
            HWND tooltip = control().ToolTipWindow();
            // The tool tip control is asked by running index until it answers that there is no
            // such tool.
            for (UINT index = 0;; ++index) {
                wchar_t text[300] = {};
                TOOLINFOW info = {};
                // The size without the last field, which came with version 6 of the common
                // controls; earlier versions refuse the larger one.
                info.cbSize = TTTOOLINFOW_V2_SIZE;
                info.lpszText = text;
                if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&info)))
                    break;
                tips.emplace_back(info.uId, text);
            }
        });
        // Ordered by tool id, so the order does not depend on when a tool was added.
        std::sort(tips.begin(), tips.end());
        return tips;
    }
    void keyUp(HWND window, WPARAM key)
    {
        // The value is that of a real key release: repeat count 1, with bits 30 and 31 set for a
        // key that was down and is now let go. It is posted, not sent, so that it passes through
        // the message loop as a typed key does.
        rig.call([&] { PostMessageW(window, WM_KEYUP, key, 0xC0000001); });
        // Each host passes the key on with one more post.
        for (int i = 0; i < 3; ++i)
            settle();
    }
    HWND focus()
    {
        HWND focused = nullptr;
        // GetFocus answers only for the calling thread's windows; on the test's thread it would
        // give null.
        rig.call([&] { focused = GetFocus(); });
        return focused;
    }
    UINT rowState(int row)
    {
        UINT state = 0;
        rig.call([&] {
            state = static_cast<UINT>(
                SendMessageW(listView(), LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
        });
        return state;
    }
};

TEST_F(SearchResultList, RowsAre37PixelsApartBesideAnIconColumnAsWideAsTheBuiltInRowBitmap)
{
    desktop.addFile(L"a" + id, 0);
    desktop.addFile(L"b" + id, 0);
    open();
    type(id);
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(rowRect(1).top - rowRect(0).top, List::RowHeight);
    EXPECT_EQ(rowRect(0).bottom - rowRect(0).top, List::RowHeight);
    // Loaded from the running module itself, so the resource must be linked into the test program
    // too.
    HBITMAP row = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SEARCH_ROW));
    ASSERT_TRUE(row) << "the row bitmap is built into the program";
    BITMAP size = {};
    GetObjectW(row, sizeof(size), &size);
    DeleteObject(row);
    EXPECT_EQ(columnRight(List::IconColumn), size.bmWidth);
    // The row is one pixel higher than its bitmap: at a row height of 37 the bitmap is 36 high.
    EXPECT_EQ(size.bmHeight + 1, List::RowHeight);
}

TEST_F(SearchResultList, WidgetRowsComeFirstInBlueAndTheStripesAfterThemStartDarkWhereverTheListIsScrolled)
{
    std::vector<std::wstring> files;
    // Enough rows that the list has to scroll; the check of the top row below fails if they all
    // fit.
    for (int i = 0; i < 24; ++i)
        files.push_back(desktop.addFile(id + L"f" + std::to_wstring(10 + i), 0));
    open();
    type(id);

    // Each count of widget windows in front, odd and even; then the list scrolled past them.
    for (int widgets = 0; widgets <= 3; ++widgets) {
        SCOPED_TRACE("widget windows: " + std::to_string(widgets));
        if (widgets > 0) {
            // The widget windows add up from round to round: each round adds one, so round 3 has
            // three of them. The list was filled before, hence the rebuild.
            desktop.addWidget(id + L"w" + std::to_wstring(widgets), sw / 2);
            rig.call([&] { control().Rebuild(); });
        }
        for (bool scrolled : {false, true}) {
            SCOPED_TRACE(scrolled ? "scrolled" : "at the top");
            const int target = scrolled ? rowCount() - 1 : 0;
            rig.call([&] { SendMessageW(listView(), LVM_ENSUREVISIBLE, target, FALSE); });
            const int top = topIndex();
            // Scrolled, the first visible row must lie behind the last widget row. Only then does
            // the picture show whether the stripes still count from the first desktop item.
            EXPECT_EQ(top > widgets, scrolled);
            const Picture picture = paint();
            const int nameRight = columnRight(List::NameColumn);
            for (int row = top; row < rowCount(); ++row) {
                const RECT r = rowRect(row);
                // Stops at the first row the lower edge cuts off, whose sample areas would reach
                // outside the picture.
                if (r.bottom > picture.height)
                    break;
                const bool widget = row < widgets;
                // The stripes count from the first desktop item, not from the top of the list or
                // of the view. With three widget windows row 3 is dark, row 4 light and row 5 dark
                // again, since (5 - 3) % 2 is 0.
                const COLORREF expected =
                    widget ? List::LightStripe : ((row - widgets) % 2 == 0 ? List::DarkStripe : List::LightStripe);
                EXPECT_EQ(picture.at(nameRight - 3, r.top + 3), expected) << "row " << row;
                const RECT name = {columnRight(List::IconColumn) + 2, r.top + 1, nameRight - 1, r.bottom - 1};
                EXPECT_TRUE(picture.holds(widget ? List::WidgetText : List::ItemText, name)) << "row " << row;
                // A widget window's icon cell stays empty; a desktop item shows its icon there.
                const RECT icon = {1, r.top + 3, columnRight(List::IconColumn) - 1, r.bottom - 2};
                // An equality, so it checks both ways: a widget row's icon cell must be plain
                // background, and a desktop item's must not be.
                EXPECT_EQ(picture.only({expected}, icon), widget) << "row " << row;
            }
        }
    }
}

// What the list held while the table was being made anew: the rebuild asks each widget window for its title, and
// the shell's calls on Windows Vista and 7 let messages through at such moments just the same.
struct DuringRefresh
{
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The title request is the moment to look: it comes from inside the rebuild, while the
        // table is not finished. Without a list set the procedure only passes messages on.
        if (message == WM_GETTEXT && list) {
            seen = true;
            results = list->Results().size();
            rows = static_cast<int>(SendMessageW(list->GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
        }
        // The request still gets its normal answer, so the rebuild sees the title and the widget
        // keeps its row.
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    // Static members, since a window procedure is given no object. The test sets them before the
    // rebuild and clears the list after it.
    static inline WNDPROC previous = nullptr;
    static inline const CDskSrchResListCtrl* list = nullptr;
    static inline bool seen = false;
    static inline size_t results = 0;
    static inline int rows = 0;
};

TEST_F(SearchResultList, NoRowPointsIntoTheTableWhileItIsMadeAnew)
{
    desktop.addFile(id + L"item", 0);
    const HWND widget = desktop.addWidget(id + L"widget", sw / 2);
    open();
    type(id);
    ASSERT_EQ(rowCount(), 2);
    // Replacing the procedure, rebuilding and putting it back happen in one call on the windows'
    // thread, so no other work of that thread falls in between.
    rig.call([&] {
        DuringRefresh::list = &control();
        DuringRefresh::previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(widget, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DuringRefresh::procedure)));
        control().Rebuild();
        SetWindowLongPtrW(widget, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DuringRefresh::previous));
        DuringRefresh::list = nullptr;
    });
    // Needed for the two checks after it: results and rows start at 0, so they would pass even if
    // the procedure had never been called.
    ASSERT_TRUE(DuringRefresh::seen);
    EXPECT_EQ(DuringRefresh::results, 0u);
    EXPECT_EQ(DuringRefresh::rows, 0);
    EXPECT_EQ(rowCount(), 2) << "and the rows are back once it is made";
}

TEST_F(SearchResultList, ANameCutShortGetsItsTipWhileShortOnesAndRowsScrolledAwayHaveNone)
{
    const std::wstring longName = L"long " + id + L" a name far too wide for its column.txt";
    desktop.addFile(longName, 0);
    desktop.addFile(id + L"short", 0);
    open();
    type(id);
    // A name just wider than the space its cell draws text in, though not as wide as the column.
    int nameColumn = 0;
    std::wstring edge = id + L"e";
    rig.call([&] {
        nameColumn = control().ColumnWidth(List::NameColumn);
        auto width = [&](const std::wstring& text) {
            return static_cast<int>(
                SendMessageW(listView(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
        };
        // Grows the name until one more "i" would pass the column's width less 2, then adds that
        // one unless the name is already exactly that wide. With a column of 200 and an "i" of 3,
        // a name of 196 stops the loop and becomes 199, while one of 198 stays.
        while (width(edge + L"i") <= nameColumn - 2)
            edge += L"i";
        if (width(edge) <= nameColumn - 3)
            edge += L"i";
    });
    desktop.addFile(edge, 0);
    rig.call([&] { control().Rebuild(); });
    // The tips are brought up to date by painting, so the list has to be painted before they are
    // read.
    paint();

    std::vector<std::wstring> tipped;
    for (const auto& tip : cellTips())
        tipped.push_back(tip.second);
    std::sort(tipped.begin(), tipped.end());
    std::vector<std::wstring> expected = {longName, edge};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tipped, expected);

    // Scrolled out of view, the long name's tip goes: its old place shows another row now.
    for (int i = 0; i < 20; ++i)
        desktop.addFile(id + L"more" + std::to_wstring(10 + i), 0);
    rig.call([&] { control().Rebuild(); });
    const int longRow = rowOf(longName);
    // Paints first on each call, so the answer fits the present scroll position and not an earlier
    // one.
    auto longNameTipped = [&] {
        paint();
        for (const auto& tip : cellTips())
            if (tip.second == longName)
                return true;
        return false;
    };
    rig.call([&] { SendMessageW(listView(), LVM_ENSUREVISIBLE, longRow, FALSE); });
    // The counterpart of the last check: the tip does exist while the row is in view, so its
    // absence later comes from scrolling.
    EXPECT_TRUE(longNameTipped());
    rig.call([&] { SendMessageW(listView(), LVM_ENSUREVISIBLE, 0, FALSE); });
    int perPage = 0;
    rig.call([&] { perPage = static_cast<int>(SendMessageW(listView(), LVM_GETCOUNTPERPAGE, 0, 0)); });
    // Strictly greater, because the row after the last full one may be partly visible. With row 0
    // on top and 5 full rows, rows 0 to 4 are whole and row 5 may be cut, so the name has to be in
    // row 6 or later.
    ASSERT_GT(longRow, topIndex() + perPage) << "the long name is out of view";
    EXPECT_FALSE(longNameTipped());
}

TEST_F(SearchResultList, InfoTipsAnswerTheCellsFullTextWithinTheBuffer)
{
    const std::wstring name = L"info" + id;
    desktop.addFile(name, 2);
    open();
    type(name);
    ASSERT_EQ(rowCount(), 1);
    struct Case
    {
        int subItem;
        int buffer;
        std::wstring expected;
    } cases[] = {
        {List::NameColumn, 300, name},
        {List::WorkstationColumn, 300, L"ws2"},
        {List::IconColumn, 300, L"kept"},
        {List::NameColumn, 4, name.substr(0, 3)},
    };
    for (const Case& c : cases) {
        std::wstring answer;
        rig.call([&] {
            // The memory is larger than the size the case announces, so text written past the
            // announced end shows up as a longer answer.
            std::vector<wchar_t> text(300, L'\0');
            wcscpy(text.data(), L"kept");
            NMLVGETINFOTIPW tip = {};
            tip.hdr.hwndFrom = listView();
            tip.hdr.code = LVN_GETINFOTIPW;
            tip.pszText = text.data();
            tip.cchTextMax = c.buffer;
            tip.iItem = 0;
            tip.iSubItem = c.subItem;
            // Sent to the list's host, which is where a list view sends its notifications, so no
            // mouse has to hover.
            SendMessageW(search->List().GetHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
            answer = text.data();
        });
        EXPECT_EQ(answer, c.expected) << "sub-item " << c.subItem << ", buffer " << c.buffer;
    }
}

TEST_F(SearchResultList, TheHandShowsOverTheCellsADoubleClickActsOnAndTheMoveCursorWhereTheFrameDrags)
{
    desktop.addFile(L"hand" + id, 0);
    open();
    type(L"hand" + id);
    const RECT row = rowRect(0);
    const int middle = (row.top + row.bottom) / 2;
    const POINT name = {columnRight(List::IconColumn) + 10, middle};
    const POINT typeCell = {columnRight(List::NameColumn) + 10, middle};
    const POINT workstation = {columnRight(List::TypeColumn) + 10, middle};
    // Well under the only row, where the list is empty.
    const POINT belowRows = {name.x, row.bottom + 3 * List::RowHeight};
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // The button changes the answer: while it is down, the name is a place to drag from and shows
    // no hand, although it does when the mouse merely moves there. A null means that no cursor is
    // chosen for the place.
    struct Case
    {
        const char* label;
        POINT at;
        UINT message;
        bool buttonDown;
        HCURSOR expected;
    } cases[] = {
        {"moving over the name", name, WM_MOUSEMOVE, false, hand},
        {"moving over the workstation", workstation, WM_MOUSEMOVE, false, hand},
        {"moving over the type", typeCell, WM_MOUSEMOVE, false, nullptr},
        {"dragging over the name", name, WM_MOUSEMOVE, true, nullptr},
        {"pressing on the workstation", workstation, WM_LBUTTONDOWN, true, hand},
        {"pressing on the name", name, WM_LBUTTONDOWN, true, nullptr},
        {"moving below the rows", belowRows, WM_MOUSEMOVE, false, nullptr},
    };
    for (const Case& c : cases) {
        HCURSOR shown = nullptr;
        // Asks for the choice directly, so the test does not depend on where the real mouse is.
        rig.call([&] { shown = control().CursorAt(c.at, c.message, c.buttonDown); });
        EXPECT_EQ(shown, c.expected) << c.label;
    }

    // The frame: the program's own move cursor over its body, none over the hosts and the close button.
    HCURSOR move = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_MOVE));
    ASSERT_TRUE(move) << "the move cursor is built into the program";
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(move, &info));
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 16u);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const RECT close = search->CloseButton().GetRect();
    struct Place
    {
        const char* label;
        POINT at;
        HCURSOR expected;
    } places[] = {
        {"title", {30, 20}, move},
        {"between the boxes", {200, 90}, move},
        {"query box", {100, 70}, nullptr},
        {"result list", {100, 200}, nullptr},
        {"close button", {(close.left + close.right) / 2, (close.top + close.bottom) / 2}, nullptr},
    };
    for (const Place& p : places) {
        HCURSOR shown = nullptr;
        rig.call([&] { shown = search->CursorAt(p.at); });
        EXPECT_EQ(shown, p.expected) << p.label;
    }
}

TEST_F(SearchResultList, FocusKeysMoveBetweenTheBoxAndTheListWhichSelectsItsFirstRowAndEnterOpensIt)
{
    // The right edge lies two and a half screens from the left, on the third workstation of the
    // strip. At a screen width of 1920 the window spans 4700 to 4800.
    HWND widget = desktop.addWidget(L"focus" + id + L"w", sw * 5 / 2);
    desktop.addFile(L"focus" + id + L"f", 0);
    open();
    type(L"focus" + id);
    ASSERT_EQ(rowCount(), 2);
    const HWND edit = search->Input().Edit();

    for (WPARAM key : {VK_TAB, VK_UP, VK_DOWN}) {
        SCOPED_TRACE("key " + std::to_string(key));
        // Each round starts from the box, whatever the round before left behind.
        rig.call([&] { SetFocus(edit); });
        keyUp(edit, key);
        EXPECT_EQ(focus(), listView());
        // The row is selected and focused although nothing was clicked, so Enter has a row to act
        // on.
        EXPECT_EQ(rowState(0), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
        rig.call([&] { UpdateWindow(listView()); });
        paint();
        EXPECT_EQ(control().SelectedRow(), 0);

        // Tab in the list goes back to the box; the list, losing the focus, lets its selection go.
        keyUp(listView(), VK_TAB);
        EXPECT_EQ(focus(), edit);
        EXPECT_EQ(rowState(0) & LVIS_SELECTED, 0u);
        EXPECT_EQ(control().SelectedRow(), -1);
    }
    // Other keys leave the focus where it is; a focus key in the frame itself goes to the box.
    rig.call([&] { SetFocus(edit); });
    keyUp(edit, 'A');
    EXPECT_EQ(focus(), edit);
    rig.call([&] { SetFocus(search->GetHwnd()); });
    keyUp(search->GetHwnd(), VK_DOWN);
    EXPECT_EQ(focus(), edit);

    // Enter released in the list opens its selected row: the widget window comes over.
    keyUp(edit, VK_DOWN);
    ASSERT_EQ(focus(), listView());
    // Row 0 is the widget window, as widget rows come before desktop items.
    keyUp(listView(), VK_RETURN);
    RECT moved = {};
    GetWindowRect(widget, &moved);
    // Opening brings the window from the third workstation to a third of the screen's width: at
    // 1920 its left edge goes from 4700 to 640.
    EXPECT_EQ(moved.left, sw / 3);
}

}  // namespace
