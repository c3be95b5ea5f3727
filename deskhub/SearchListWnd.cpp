#include "deskhub/SearchListWnd.h"

#include <commctrl.h>

#include "deskhub/DeskRoutines.h"
#include "share/CErrLog.h"
#include "shelltap/DeskMessages.h"

namespace {

const wchar_t* const Source = L".\\SearchListWnd";
const int ColumnWidths[4] = {34, 145, 90, 90};

}  // namespace

CSearchListWnd::CSearchListWnd() { windowClass.lpszClassName = L"TLX List Ctrl Wnd"; }

CSearchListWnd::~CSearchListWnd()
{
    if (hwnd)
        DestroyWindow(hwnd);
}

bool CSearchListWnd::CreateHost(HWND owner, const RECT& screen)
{
    return CreatePopupHost(owner, screen, Source) && listView;
}

void CSearchListWnd::OnCreate(HWND window, LPARAM)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RECT client = {};
    GetClientRect(window, &client);
    // The control's own module as instance: a class of that name local to this program (a stand-in for the
    // shell's desktop view, say) cannot take its place.
    listView = CreateWindowExW(0, WC_LISTVIEWW, L"",
                               WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER |
                                   LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS,
                               0, 0, client.right, client.bottom, window, nullptr, GetModuleHandleW(L"comctl32.dll"),
                               nullptr);
    if (!listView) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return;
    }
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = ColumnWidths[i];
        column.iSubItem = i;
        SendMessageW(listView, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void CSearchListWnd::OnShowWindow(WPARAM wParam, LPARAM)
{
    if (wParam)
        Rebuild();
}

void CSearchListWnd::Rebuild()
{
    table.Refresh();
    if (HIMAGELIST icons = DskEntryMnr::SystemImageList())
        SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons));
    // The rows pointed into the table as it was.
    RunQuery(query);
}

void CSearchListWnd::RunQuery(const std::wstring& text)
{
    query = text;
    table.Search(query, results);
    fill();
}

void CSearchListWnd::fill()
{
    if (!listView)
        return;
    SendMessageW(listView, WM_SETREDRAW, FALSE, 0);
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < results.size(); ++i) {
        const _dskEntry& entry = *results[i];
        LVITEMW item = {};
        item.mask = LVIF_PARAM | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.iImage = entry.widget ? I_IMAGENONE : entry.iconIndex;
        item.lParam = static_cast<LPARAM>(i);
        const int row = static_cast<int>(SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::wstring* cells[3] = {&entry.name, &entry.typeName, &entry.workstationName};
        for (int column = NameColumn; column <= WorkstationColumn; ++column) {
            LVITEMW cell = {};
            cell.iSubItem = column;
            cell.pszText = const_cast<wchar_t*>(cells[column - 1]->c_str());
            SendMessageW(listView, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
        }
    }
    SendMessageW(listView, LVM_SETCOLUMNWIDTH, WorkstationColumn, LVSCW_AUTOSIZE_USEHEADER);
    SendMessageW(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);
}

void CSearchListWnd::OpenRow(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(results.size()))
        return;
    const _dskEntry& entry = *results[row];
    if (column == WorkstationColumn) {
        switchToWorkstation(entry.workstation);
        return;
    }
    if (column != NameColumn)
        return;
    if (!entry.Launch()) {
        // Its file is gone: the row goes, and the table is made again without it.
        SendMessageW(listView, LVM_DELETEITEM, row, 0);
        Rebuild();
    }
}

void CSearchListWnd::switchToWorkstation(int workstation)
{
    HWND strip = findShrinkWindow();
    if (!strip)
        return;
    // A widget window parked further away than the strip's workstations has none to switch to.
    const int count = static_cast<int>(SendMessageW(strip, WM_DESK_QUERY_STATE, 0, 0));
    if (workstation < 0 || workstation >= count) {
        CErrLog::Write(Source, __LINE__, L"No workstation " + std::to_wstring(workstation) + L" to switch to.");
        return;
    }
    PostMessageW(strip, WM_DESK_SWITCH_WORKSTATION, 0, workstation);
}

LRESULT CSearchListWnd::onNotify(NMHDR* header)
{
    if (!header || header->hwndFrom != listView)
        return 0;
    if (header->code == NM_DBLCLK) {
        const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
        OpenRow(activate->iItem, activate->iSubItem);
    } else if (header->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_RETURN) {
        OpenRow(static_cast<int>(SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)),
                NameColumn);
    }
    return 0;
}

LRESULT CSearchListWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
        return callGuarded(Source, __LINE__, LRESULT(0), [&] { return onNotify(reinterpret_cast<NMHDR*>(lParam)); });
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}
