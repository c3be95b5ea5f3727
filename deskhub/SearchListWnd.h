#pragma once
// The result list of the desktop search: a report list view in a popup host, showing the entries of the desktop
// entry table that match the current query. Its rows always belong to the table as last rebuilt: every rebuild
// runs the query again. GUI thread only.
#include <string>
#include <vector>

#include "deskhub/BaseWnd.h"
#include "deskhub/DskEntryMnr.h"

class CSearchListWnd : public CBaseWnd
{
public:
    enum { IconColumn = 0, NameColumn, TypeColumn, WorkstationColumn };

    CSearchListWnd();
    ~CSearchListWnd() override;

    // A popup owned by owner at that screen rectangle, with its list view.
    bool CreateHost(HWND owner, const RECT& screen);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnShowWindow(WPARAM wParam, LPARAM lParam) override;

    // Rebuilds the table and shows the current query's results over it.
    void Rebuild();
    // Shows the entries matching query.
    void RunQuery(const std::wstring& query);
    // A double click (or Enter) on a row's cell: the name opens the entry, the workstation switches to it.
    void OpenRow(int row, int column);

    HWND ListView() const { return listView; }
    const std::vector<const _dskEntry*>& Results() const { return results; }
    DskEntryMnr& Table() { return table; }

private:
    void fill();
    void switchToWorkstation(int workstation);
    LRESULT onNotify(NMHDR* header);

    HWND listView = nullptr;
    DskEntryMnr table;
    std::wstring query;
    std::vector<const _dskEntry*> results;
};
