#pragma once
// The desktop entry table the desktop search searches: the desktop items of every workstation (files, folders and
// shell objects on the desktop) and the visible widget windows of every workstation, each with its name, type,
// icon and workstation. Rebuilt on demand; GUI thread only (COM in the GUI thread's apartment).
#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

struct ItemIdListFree
{
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using OwnedItemIdList = std::unique_ptr<ITEMIDLIST, ItemIdListFree>;

struct _dskEntry
{
    bool widget = false;
    HWND window = nullptr;          // widget entries
    OwnedItemIdList itemIdList;     // desktop item entries (absolute)
    int iconIndex = -1;             // in the system image list; -1 none
    std::wstring name;
    std::wstring typeName;
    std::wstring workstationName;
    int workstation = 0;

    // Acts on the entry: a widget window comes over to the current workstation, a desktop item is opened by the
    // shell. False when the item's file is gone (the user is told).
    bool Launch() const;
};

class DskEntryMnr
{
public:
    static constexpr size_t MaxEntries = 1024;

    explicit DskEntryMnr(size_t capacity = MaxEntries);
    ~DskEntryMnr();
    DskEntryMnr(const DskEntryMnr&) = delete;
    DskEntryMnr& operator=(const DskEntryMnr&) = delete;

    // Widget windows first, then the desktop items; what does not fit is left out and logged.
    void Refresh();
    // The entries matching query, in display order: those whose name begins with it (widget windows first, then
    // by name), then those containing it (table order). Case is ignored; the stored names keep theirs.
    int Search(const std::wstring& query, std::vector<const _dskEntry*>& results) const;

    // -1 before the first rebuild.
    int Count() const { return built ? static_cast<int>(entries.size()) : -1; }
    const std::vector<_dskEntry>& Entries() const { return entries; }
    // Entries the last rebuild found beyond the table's capacity.
    size_t LeftOut() const { return leftOut; }

    // The DSKICON workstation of a desktop item; the current one when it has none.
    int getItemWorkstation(PCIDLIST_ABSOLUTE item, int current) const;
    // The workstation a widget window is parked on, from its right edge: the shell side parks the windows of
    // other workstations whole screen widths away.
    static int widgetWorkstation(int current, int rightEdge, int screenWidth);
    // The current workstation as the strip has it; 0 without a strip.
    static int currentWorkstation();
    static std::wstring workstationName(int index);
    static HIMAGELIST SystemImageList();

private:
    bool hasRoom();
    void addWidgetWindows(int current);
    void addShellFolderItems(int current);
    void addFolderViewItems(int current);
    void addItem(PCIDLIST_ABSOLUTE item, bool isVirtual, int workstation, int current);
    static BOOL CALLBACK collectWidgetWindow(HWND window, LPARAM self);

    size_t capacity;
    std::vector<_dskEntry> entries;
    bool built = false;
    size_t leftOut = 0;
    int osVersion = 0;
    int currentDuringRefresh = 0;
    std::wstring commonDesktop;
    std::wstring userDesktop;
    OwnedItemIdList desktopList;
};
