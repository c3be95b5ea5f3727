/*
 * Shows search results as rows of an owner-drawn list view and acts on them. Rebuild remakes the
 * entry table and RunQuery searches it; both end in fill, which inserts one row for each result,
 * so a row number is also an index into results, whose pointers lead into the table. The control's
 * own messages reach handleMessage through SubclassProc, while notifications and draw requests
 * come in through OnNotify and DrawItem. Erasing the background sets the stripe phase DrawItem
 * reuses and posts the message that renews the cell tips.
 */
#include "deskhub/DskSrchResListCtrl.h"

#include <map>

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/GdiplusFwd.h"
#include "deskhub/resource.h"
#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"

namespace {

const wchar_t* const Source = L".\\SearchListWnd";
const UINT_PTR SubclassId = 1;
const DWORD ListExStyle = WS_EX_TRANSPARENT | WS_EX_WINDOWEDGE | WS_EX_CONTEXTHELP;
// The list keeps the row bitmap's image list as its own: it is destroyed here, not by the control.
const DWORD ListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED |
                        LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS;
// Cell tool ids: ten per row, the column added.
const UINT_PTR ToolsPerRow = 10;
// The cell text's inset from the column edges: two pixels on the left, one on the right.
const int TextInsetLeft = 2;
const int TextInsetRight = 1;
// How strongly the selection's colour lies over a row.
const BYTE HighlightAlpha = 110;

}  // namespace

// Before C++17 a static constexpr member needs this definition outside the class as soon as it is
// bound to a reference.
constexpr UINT CDskSrchResListCtrl::WM_SETUP_LIST;
constexpr UINT CDskSrchResListCtrl::WM_UPDATE_CELL_TIPS;

CDskSrchResListCtrl::CDskSrchResListCtrl()
{
    linePen = CreatePen(PS_SOLID, 1, RowLine);
    edgePen = CreatePen(PS_SOLID, 1, RowEdge);
    darkBrush = CreateSolidBrush(DarkStripe);
    lightBrush = CreateSolidBrush(LightStripe);
}

CDskSrchResListCtrl::~CDskSrchResListCtrl()
{
    // If the list outlives this object, its procedure must no longer be called with the pointer to
    // it. After WM_DESTROY both listView and rowImages are null and these steps fall away.
    if (listView && IsWindow(listView))
        RemoveWindowSubclass(listView, &CDskSrchResListCtrl::SubclassProc, SubclassId);
    if (rowImages)
        ImageList_Destroy(rowImages);
    DeleteObject(linePen);
    DeleteObject(edgePen);
    DeleteObject(darkBrush);
    DeleteObject(lightBrush);
}

bool CDskSrchResListCtrl::Create(HWND owner)
{
    host = owner;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RECT client = {};
    GetClientRect(owner, &client);
    // The control's own module as instance: a class of that name local to this program (a stand-in for the
    // shell's desktop view, say) cannot take its place.
    listView = CreateWindowExW(ListExStyle, WC_LISTVIEWW, L"", ListStyle, 0, 0, client.right, client.bottom, owner,
                               nullptr, GetModuleHandleW(L"comctl32.dll"), nullptr);
    if (!listView) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // The subclass has to be in place before WM_SETUP_LIST is sent below, because only
    // handleMessage knows that message.
    if (!SetWindowSubclass(listView, &CDskSrchResListCtrl::SubclassProc, SubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SetWindowLongW");
        // A list without the subclass would have no columns or stripes, so it is not kept.
        DestroyWindow(listView);
        listView = nullptr;
        return false;
    }
    // Tool tips are optional: when their window cannot be made the list still works, and the tip
    // methods return early or skip the calls on a null handle.
    if (toolTip.Create(listView, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0))
        CToolTip::resetAutoPopDelay(toolTip.GetHwnd());
    SendMessageW(listView, WM_SETUP_LIST, 0, MAKELPARAM(client.right, client.bottom));
    return true;
}

// Runs once from Create, inside the subclass procedure. GDI+ has to be started by then. If the row
// bitmap fails, the failure is logged and the columns are still made, the icon column with the
// width it already had.
void CDskSrchResListCtrl::setUp()
{
    // The row bitmap in the small image list sets the row height; its width is the icon column's.
    Gdiplus::Bitmap* row = Gdiplus::Bitmap::FromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SEARCH_ROW));
    HBITMAP picture = nullptr;
    if (row && row->GetLastStatus() == Gdiplus::Ok &&
        row->GetHBITMAP(Gdiplus::Color(255, 255, 255), &picture) == Gdiplus::Ok) {
        const int width = static_cast<int>(row->GetWidth());
        const int height = static_cast<int>(row->GetHeight());
        rowImages = ImageList_Create(width, height, ILC_COLOR24, 1, 0);
        if (rowImages && ImageList_Add(rowImages, picture, nullptr) >= 0) {
            SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowImages));
            columnWidths[IconColumn] = width;
        } else {
            CErrLog::Write(Source, __LINE__, GetLastError(), L"ImageList_Create");
        }
        // ImageList_Add has copied the picture, so the bitmap handle is released whether or not
        // the list was made.
        DeleteObject(picture);
    } else {
        CErrLog::Write(Source, __LINE__, 0, L"Bitmap::FromResource");
    }
    delete row;
    for (int i = 0; i < ColumnCount; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = columnWidths[i];
        column.iSubItem = i;
        if (SendMessageW(listView, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) < 0)
            CErrLog::Write(Source, __LINE__, 0, L"LVM_INSERTCOLUMNW");
    }
    handCursor = LoadCursorW(nullptr, IDC_HAND);
}

int CDskSrchResListCtrl::ColumnWidth(int column) const
{
    return static_cast<int>(SendMessageW(listView, LVM_GETCOLUMNWIDTH, column, 0));
}

int CDskSrchResListCtrl::itemCount() const { return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0)); }

RECT CDskSrchResListCtrl::itemRect(int row) const
{
    // LVM_GETITEMRECT reads the wanted part of the row from left before it overwrites the
    // rectangle.
    RECT rect = {};
    rect.left = LVIR_BOUNDS;
    SendMessageW(listView, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// Table and query.

void CDskSrchResListCtrl::Rebuild()
{
    // The rows point into the table, which is made anew: none may be drawn meanwhile, and the shell's calls of
    // the refresh let paint messages through.
    results.clear();
    if (listView)
        SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    table.Refresh();
    // The last query is run again, so the list keeps its filter over the new table.
    RunQuery(query);
}

void CDskSrchResListCtrl::RunQuery(const std::wstring& text)
{
    // Rebuild passes query itself, in which case this assigns the string to itself and changes
    // nothing.
    query = text;
    table.Search(query, results);
    fill();
}

void CDskSrchResListCtrl::fill()
{
    if (!listView)
        return;
    // Redrawing is off while the rows are exchanged, so the list is not painted for every
    // insertion; the invalidation at the end paints it once.
    SendMessageW(listView, WM_SETREDRAW, FALSE, 0);
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    // Row numbers belong to the old results from here on, and so do the tips, whose ids are made
    // from them.
    selectedRow = -1;
    removeCellTips();
    for (size_t i = 0; i < results.size(); ++i) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.lParam = static_cast<LPARAM>(i);
        const int row = static_cast<int>(SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = NameColumn; column <= WorkstationColumn; ++column) {
            LVITEMW cell = {};
            cell.iSubItem = column;
            // DrawItem takes its text from results, not from the control; the copies set here let
            // the control measure its columns. LVM_SETITEMTEXTW only reads the string, hence the
            // const_cast.
            cell.pszText = const_cast<wchar_t*>(cellText(row, column)->c_str());
            SendMessageW(listView, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
        }
    }
    // On the last column this width value takes up whatever room the other columns leave.
    SendMessageW(listView, LVM_SETCOLUMNWIDTH, WorkstationColumn, LVSCW_AUTOSIZE_USEHEADER);
    SendMessageW(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);
}

// The pointer leads into the table's entry and holds only until the next Rebuild. It is null for
// the icon column and for a row outside the results.
const std::wstring* CDskSrchResListCtrl::cellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(results.size()))
        return nullptr;
    const _dskEntry& entry = *results[row];
    switch (column) {
    case NameColumn: return &entry.name;
    case TypeColumn: return &entry.typeName;
    case WorkstationColumn: return &entry.workstationName;
    default: return nullptr;
    }
}

// Opening and switching.

void CDskSrchResListCtrl::OpenRow(int row, int column)
{
    // A double click below the last row, or Return without a selection, arrives as row -1 and ends
    // here.
    if (row < 0 || row >= static_cast<int>(results.size()))
        return;
    const _dskEntry& entry = *results[row];
    if (column == WorkstationColumn) {
        switchToWorkstation(entry.workstation);
        return;
    }
    // A double click in the icon or type column does nothing.
    if (column != NameColumn)
        return;
    if (!entry.Launch()) {
        // Its file is gone: the row goes, and the table is made again without it.
        SendMessageW(listView, LVM_DELETEITEM, row, 0);
        // entry refers into the old table and must not be used after this call.
        Rebuild();
    }
}

void CDskSrchResListCtrl::switchToWorkstation(int workstation)
{
    HWND strip = findShrinkWindow();
    if (!strip)
        return;
    // A widget window parked further away than the strip's workstations has none to switch to.
    const int count = static_cast<int>(SendMessageW(strip, WM_DESK_QUERY_STATE, 0, 0));
    // With four workstations 0 to 3 pass, while 4 is logged and not posted.
    if (workstation < 0 || workstation >= count) {
        CErrLog::Write(Source, __LINE__, L"No workstation " + std::to_wstring(workstation) + L" to switch to.");
        return;
    }
    PostMessageW(strip, WM_DESK_SWITCH_WORKSTATION, 0, workstation);
}

// Focus and selection.

void CDskSrchResListCtrl::FocusFirstRow()
{
    // The list takes the focus even when it is empty; only the selection needs a row.
    SetFocus(listView);
    if (itemCount() == 0)
        return;
    LVITEMW state = {};
    // DrawItem highlights a row only when it is both selected and focused, so both states are set
    // together.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    const RECT first = itemRect(0);
    InvalidateRect(listView, &first, FALSE);
}

void CDskSrchResListCtrl::deselect(int row)
{
    // The mask names only the selected state and the state itself stays 0, so the selection is
    // cleared and the focus mark is left as it was.
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    SendMessageW(listView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    const RECT rect = itemRect(row);
    InvalidateRect(listView, &rect, FALSE);
}

LRESULT CDskSrchResListCtrl::OnNotify(NMHDR* header)
{
    if (!header || header->hwndFrom != listView)
        return 0;
    switch (header->code) {
    case NM_DBLCLK: {
        const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
        OpenRow(activate->iItem, activate->iSubItem);
        break;
    }
    // The highlight goes when the list loses the focus. selectedRow is the row DrawItem last
    // painted highlighted, or -1.
    case NM_KILLFOCUS:
        if (selectedRow >= 0)
            deselect(selectedRow);
        selectedRow = -1;
        break;
    case LVN_GETINFOTIPW: {
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
        const std::wstring* text = tip->iSubItem >= NameColumn ? cellText(tip->iItem, tip->iSubItem) : nullptr;
        // lstrcpynW cuts a longer text to the control's buffer and ends it with a null.
        if (text && tip->pszText && tip->cchTextMax > 0)
            lstrcpynW(tip->pszText, text->c_str(), tip->cchTextMax);
        break;
    }
    default: break;
    }
    return 0;
}

// Null means no cursor of its own, and the caller leaves the choice to the control. Moving without
// a button shows the hand over names and workstations; pressing the left button shows it only over
// workstations.
HCURSOR CDskSrchResListCtrl::CursorAt(POINT client, UINT mouseMessage, bool buttonDown) const
{
    LVHITTESTINFO hit = {};
    hit.pt = client;
    if (SendMessageW(listView, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0)
        return nullptr;
    // The cells a double click acts on.
    if (mouseMessage == WM_MOUSEMOVE && !buttonDown &&
        (hit.iSubItem == NameColumn || hit.iSubItem == WorkstationColumn))
        return handCursor;
    if (mouseMessage == WM_LBUTTONDOWN && hit.iSubItem == WorkstationColumn)
        return handCursor;
    return nullptr;
}

// Drawing.

COLORREF CDskSrchResListCtrl::StripeColour(int row, bool phase)
{
    // With phase true the even rows are dark, with phase false the odd ones: row 3 is dark only
    // when phase is false.
    const bool even = row % 2 == 0;
    return even == phase ? DarkStripe : LightStripe;
}

HBRUSH CDskSrchResListCtrl::brushFor(COLORREF colour) const { return colour == DarkStripe ? darkBrush : lightBrush; }

int CDskSrchResListCtrl::leadingWidgetRows() const
{
    // Counts only the unbroken run at the top. Widget windows that merely contain the query come
    // after the names beginning with it and so may stand below desktop items.
    int rows = 0;
    while (rows < static_cast<int>(results.size()) && results[rows]->widget)
        ++rows;
    return rows;
}

void CDskSrchResListCtrl::fillCell(HDC dc, const RECT& cell, COLORREF colour, bool highlighted)
{
    FillRect(dc, &cell, brushFor(colour));
    if (!highlighted)
        return;
    // The overlay is partly transparent: at 110 of 255 the selection's colour makes up about 43
    // percent and the stripe shows through.
    const COLORREF selection = GetSysColor(COLOR_HIGHLIGHT);
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush overlay(
        Gdiplus::Color(HighlightAlpha, GetRValue(selection), GetGValue(selection), GetBValue(selection)));
    graphics.FillRectangle(&overlay, static_cast<INT>(cell.left), static_cast<INT>(cell.top),
                           static_cast<INT>(cell.right - cell.left), static_cast<INT>(cell.bottom - cell.top));
}

// False means the request is not for a row of this list. True is also returned for a row without a
// result, which is left unpainted.
bool CDskSrchResListCtrl::DrawItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType != ODT_LISTVIEW || item.hwndItem != listView || item.itemID == static_cast<UINT>(-1))
        return false;
    const int row = static_cast<int>(item.itemID);
    // The control can briefly hold more rows than results: Rebuild empties results before it
    // deletes the rows.
    if (row >= static_cast<int>(results.size()))
        return true;
    const _dskEntry& entry = *results[row];
    const bool highlighted = (item.itemState & ODS_SELECTED) && (item.itemState & ODS_FOCUS);
    if (highlighted) {
        // A newly highlighted row takes the highlight from the former one, which is invalidated
        // and painted again without it.
        if (selectedRow >= 0 && selectedRow != row)
            deselect(selectedRow);
        selectedRow = row;
    }
    HDC dc = item.hDC;
    // Saved so that the font, text colour and background mode set below do not leak out to the
    // caller's device context.
    const int saved = SaveDC(dc);
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(listView, WM_GETFONT, 0, 0)))
        SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, entry.widget ? WidgetText : ItemText);
    // Uses the phase the last background paint worked out, so the cells match the stripe they lie
    // on.
    const COLORREF colour = entry.widget ? LightStripe : StripeColour(row, stripePhase);
    RECT cell = item.rcItem;
    // The cell starts with no width at the row's left edge, and each pass moves it one column on.
    // With widths 40 and 200 from 0, the first two cells span 0 to 40 and 40 to 240.
    cell.right = cell.left;
    for (int column = IconColumn; column < ColumnCount; ++column) {
        cell.left = cell.right;
        cell.right = cell.left + ColumnWidth(column);
        if (column == IconColumn) {
            // Widget windows have no icon of their own here.
            if (entry.widget)
                continue;
            const RECT inner = {cell.left + 1, cell.top + 3, cell.right, cell.bottom - 2};
            fillCell(dc, inner, colour, highlighted);
            int iconWidth = 0, iconHeight = 0;
            // The icon is centred in the cell: a 16 pixel icon in a 40 pixel space starts 12
            // pixels in. An entry with index -1 gets only the fill.
            if (HIMAGELIST icons = DskEntryMnr::SystemImageList())
                if (entry.iconIndex >= 0 && ImageList_GetIconSize(icons, &iconWidth, &iconHeight))
                    ImageList_Draw(icons, entry.iconIndex, dc, inner.left + (inner.right - inner.left - iconWidth) / 2,
                                   inner.top + (inner.bottom - inner.top - iconHeight) / 2, ILD_TRANSPARENT);
            continue;
        }
        // The inset keeps the lines drawn by paintBackground visible: the row's first and last
        // pixel line and the column's last pixel column stay outside the fill.
        RECT inner = {cell.left + TextInsetLeft, cell.top + 1, cell.right - TextInsetRight, cell.bottom - 1};
        fillCell(dc, inner, colour, highlighted);
        DrawTextW(dc, cellText(row, column)->c_str(), -1, &inner,
                  DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    RestoreDC(dc, saved);
    return true;
}

void CDskSrchResListCtrl::paintBackground(HDC dc)
{
    RECT client = {};
    GetClientRect(listView, &client);
    const int count = itemCount();
    // RowHeight serves only while no row can be measured. The pitch has to be positive, or the
    // loop over the rows would never reach the bottom.
    int pitch = RowHeight;
    int top = 0;
    if (count > 0) {
        const RECT first = itemRect(0);
        if (first.bottom > first.top)
            pitch = first.bottom - first.top;
        // Row 0 lies above the client area once the list is scrolled, so this can be negative.
        top = first.top;
        // Between whole rows (a smooth scroll on its way) the rows would be painted out of place.
        if (!rowZeroKnown) {
            // The first top seen is the reference. With rows 20 high and a reference of 0, a top
            // of -40 is painted and one of -47 is not.
            rowZeroKnown = true;
            rowZeroTop = top;
        } else if ((top - rowZeroTop) % pitch != 0) {
            return;
        }
    }
    // The first desktop item after the widget windows takes the darker stripe, wherever the list is scrolled.
    const int widgetRows = leadingWidgetRows();
    const bool itemsFollow = widgetRows < static_cast<int>(results.size());
    // After three widget rows the phase is false and row 3, being odd, is dark; after two it is
    // true and row 2 is dark. Without widget rows, row 0 is dark.
    stripePhase = widgetRows > 0 && itemsFollow ? (widgetRows - 1) % 2 != 0 : true;
    const int iconRight = ColumnWidth(IconColumn);
    const int topIndex = count > 0 ? static_cast<int>(SendMessageW(listView, LVM_GETTOPINDEX, 0, 0)) : 0;
    const HGDIOBJ previousPen = SelectObject(dc, edgePen);
    for (int row = topIndex;; ++row) {
        // Counted from row 0, not from the first visible row: with top at -60 and a pitch of 20,
        // row 3 starts at 0. The loop has no limit by count, so the stripes go on below the last
        // row.
        const int rowTop = top + row * pitch;
        if (rowTop >= client.bottom)
            break;
        const bool widget = row < widgetRows;
        const RECT band = {client.left, rowTop, client.right, rowTop + pitch};
        FillRect(dc, &band, brushFor(widget ? LightStripe : StripeColour(row, stripePhase)));
        // The widget windows' icon column is one block; the last of them closes it.
        const bool lastWidget = widget && row == widgetRows - 1 && itemsFollow;
        const int lineLeft = widget && !lastWidget ? iconRight : client.left;
        SelectObject(dc, edgePen);
        MoveToEx(dc, lineLeft, rowTop, nullptr);
        LineTo(dc, client.right, rowTop);
        SelectObject(dc, linePen);
        MoveToEx(dc, lineLeft, rowTop + pitch - 1, nullptr);
        LineTo(dc, client.right, rowTop + pitch - 1);
    }
    SelectObject(dc, edgePen);
    int columnRight = 0;
    for (int column = IconColumn; column < WorkstationColumn; ++column) {
        // Each separator takes the last pixel of its column and runs the full height, past the
        // last row.
        columnRight += ColumnWidth(column);
        MoveToEx(dc, columnRight - 1, client.top, nullptr);
        LineTo(dc, columnRight - 1, client.bottom);
    }
    SelectObject(dc, previousPen);
    // Posted, so that the tips are placed after the current painting and match the rows then
    // visible.
    PostMessageW(listView, WM_UPDATE_CELL_TIPS, 0, 0);
}

// Cell tool tips.

void CDskSrchResListCtrl::removeCellTips()
{
    if (toolTip.GetHwnd())
        CToolTip::removeAllTools(toolTip.GetHwnd());
    cellTools.clear();
}

// Works out which visible cells need a tip, drops the tools no longer among them, then updates or
// adds the rest. cellTools ends up holding the ids of the tools that are in place.
void CDskSrchResListCtrl::updateCellTips()
{
    HWND tips = toolTip.GetHwnd();
    if (!tips)
        return;
    struct Tip
    {
        RECT rect;
        // Points into the table; used only within this call.
        const std::wstring* text;
    };
    std::map<UINT_PTR, Tip> wanted;
    RECT client = {};
    GetClientRect(listView, &client);
    const int count = itemCount();
    for (int row = static_cast<int>(SendMessageW(listView, LVM_GETTOPINDEX, 0, 0)); row >= 0 && row < count; ++row) {
        if (itemRect(row).top >= client.bottom)
            break;
        for (int column : {NameColumn, TypeColumn}) {
            const std::wstring* text = cellText(row, column);
            if (!text)
                continue;
            const int textWidth =
                static_cast<int>(SendMessageW(listView, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text->c_str())));
            // Only a text cut short with an ellipsis needs its tip.
            if (textWidth <= ColumnWidth(column) - TextInsetLeft - TextInsetRight)
                continue;
            RECT rect = {};
            // The message takes the column in top and the wanted part in left, then overwrites
            // both with the result.
            rect.top = column;
            rect.left = LVIR_BOUNDS;
            SendMessageW(listView, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
            // Row 12 has the ids from 120 to 129, so an id names one cell as long as the column
            // stays below ten.
            wanted[static_cast<UINT_PTR>(row) * ToolsPerRow + column] = Tip{rect, text};
        }
    }
    // Rows scrolled away lose their tips: their old places now show other rows.
    for (UINT_PTR id : cellTools)
        if (!wanted.count(id))
            CToolTip::removeTool(tips, listView, id);
    std::set<UINT_PTR> kept;
    for (const auto& tip : wanted) {
        // A tool that cannot be updated is added anew. If that fails too, its id is not kept and
        // the next pass tries again.
        const bool present = cellTools.count(tip.first) &&
                             CToolTip::updateTool(tip.second.rect, tips, listView, tip.first, tip.second.text->c_str());
        if (present || CToolTip::addTool(tip.second.rect, tips, listView, tip.first, tip.second.text->c_str()))
            kept.insert(tip.first);
    }
    cellTools.swap(kept);
}

// The list view's own messages.

LRESULT CALLBACK CDskSrchResListCtrl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                   DWORD_PTR self)
{
    // The pointer Create gave as reference data; it stays valid because the destructor removes the
    // subclass from a living list.
    auto* control = reinterpret_cast<CDskSrchResListCtrl*>(self);
    return handleGuarded(
        Source, __LINE__, [&] { return control->handleMessage(window, message, wParam, lParam); },
        [&] { return DefSubclassProc(window, message, wParam, lParam); });
}

LRESULT CDskSrchResListCtrl::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETUP_LIST: setUp(); return 0;
    case WM_UPDATE_CELL_TIPS: updateCellTips(); return 0;
    case WM_ERASEBKGND:
        // Answered as erased: the control would otherwise fill its background over the stripes when it paints.
        paintBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_SETCURSOR:
        // Outside the client area, over a scroll bar for instance, the control picks the cursor.
        if (LOWORD(lParam) == HTCLIENT) {
            POINT point = {};
            GetCursorPos(&point);
            ScreenToClient(window, &point);
            // GetKeyState returns a negative value while the key is down.
            const bool buttonDown = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
            if (HCURSOR cursor = CursorAt(point, HIWORD(lParam), buttonDown)) {
                SetCursor(cursor);
                return TRUE;
            }
        }
        break;
    // Return opens the selected row as a double click on its name would. Tab is passed to the
    // host; both keys still reach the control.
    case WM_KEYUP:
        if (wParam == VK_RETURN)
            OpenRow(static_cast<int>(SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)),
                    NameColumn);
        else if (wParam == VK_TAB && host)
            PostMessageW(host, WM_KEYUP, wParam, lParam);
        break;
    case WM_DESTROY: {
        // The control lets go of the image list before it is destroyed. Clearing rowImages then
        // keeps the destructor from destroying it a second time.
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        if (rowImages)
            ImageList_Destroy(rowImages);
        rowImages = nullptr;
        RemoveWindowSubclass(window, &CDskSrchResListCtrl::SubclassProc, SubclassId);
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        listView = nullptr;
        return result;
    }
    default: break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
