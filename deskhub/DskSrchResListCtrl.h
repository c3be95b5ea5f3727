#pragma once
// The result list of the desktop search: an owner-drawn report list view, subclassed, showing the entries of the
// desktop entry table that match the current query. Widget windows come first, in blue on one colour; desktop
// items follow in alternating stripes with their icons. A name or type too long for its cell gets a tool tip
// with the whole text. Its rows always belong to the table as last rebuilt: every rebuild runs the query again.
// GUI thread only.
#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "deskhub/DskEntryMnr.h"
#include "deskhub/ToolTip.h"

class CDskSrchResListCtrl
{
public:
    enum { IconColumn = 0, NameColumn, TypeColumn, WorkstationColumn, ColumnCount };
    // The list view's own messages: the rest of its set-up once it exists (lParam = width | height << 16), and
    // the update of the cell tool tips, posted after each background painting.
    static constexpr UINT WM_SETUP_LIST = 47589;
    static constexpr UINT WM_UPDATE_CELL_TIPS = 47590;
    // Rows are as high as the icon cell's bitmap, plus the list's one pixel.
    static constexpr int RowHeight = 37;
    static constexpr COLORREF RowLine = 0xCCCCCC;
    static constexpr COLORREF RowEdge = 0xFFFFFF;
    static constexpr COLORREF DarkStripe = 0xE4E4E4;
    static constexpr COLORREF LightStripe = 0xF7F7F7;
    static constexpr COLORREF WidgetText = 0xFF0000;  // blue
    static constexpr COLORREF ItemText = 0x000000;

    CDskSrchResListCtrl();
    ~CDskSrchResListCtrl();
    CDskSrchResListCtrl(const CDskSrchResListCtrl&) = delete;
    CDskSrchResListCtrl& operator=(const CDskSrchResListCtrl&) = delete;

    // The list view filling host, with its tool tip and columns; false (logged) when it cannot be made.
    bool Create(HWND host);
    HWND GetHwnd() const { return listView; }
    HWND ToolTipWindow() const { return toolTip.GetHwnd(); }

    // Rebuilds the table and shows the current query's results over it.
    void Rebuild();
    // Shows the entries matching query.
    void RunQuery(const std::wstring& query);
    // A double click (or Enter) on a row's cell: the name opens the entry, the workstation switches to it.
    void OpenRow(int row, int column);
    // The focus into the list, with its first row selected.
    void FocusFirstRow();

    // What the host passes on from the list view.
    bool DrawItem(const DRAWITEMSTRUCT& item);
    LRESULT OnNotify(NMHDR* header);

    // The colour of a desktop item's row: stripes, the first row after the widget windows the darker one.
    static COLORREF StripeColour(int row, bool stripePhase);
    // The cursor the list shows at a client point for that mouse message; null where it keeps its own.
    HCURSOR CursorAt(POINT client, UINT mouseMessage, bool buttonDown) const;

    const std::vector<const _dskEntry*>& Results() const { return results; }
    DskEntryMnr& Table() { return table; }
    int SelectedRow() const { return selectedRow; }
    bool StripePhase() const { return stripePhase; }
    int ColumnWidth(int column) const;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void setUp();
    void fill();
    int itemCount() const;
    RECT itemRect(int row) const;
    int leadingWidgetRows() const;
    void paintBackground(HDC dc);
    void fillCell(HDC dc, const RECT& cell, COLORREF colour, bool highlighted);
    HBRUSH brushFor(COLORREF colour) const;
    void deselect(int row);
    void updateCellTips();
    void removeCellTips();
    void switchToWorkstation(int workstation);
    const std::wstring* cellText(int row, int column) const;

    HWND listView = nullptr;
    HWND host = nullptr;
    CToolTip toolTip;
    HIMAGELIST rowImages = nullptr;
    HCURSOR handCursor = nullptr;
    int columnWidths[ColumnCount] = {34, 145, 90, 90};
    int selectedRow = -1;
    bool stripePhase = true;
    // Where row 0 lay at the first painting: the background is painted only at whole rows from it.
    bool rowZeroKnown = false;
    int rowZeroTop = 0;
    HPEN linePen = nullptr;
    HPEN edgePen = nullptr;
    HBRUSH darkBrush = nullptr;
    HBRUSH lightBrush = nullptr;
    std::set<UINT_PTR> cellTools;

    DskEntryMnr table;
    std::wstring query;
    std::vector<const _dskEntry*> results;
};
