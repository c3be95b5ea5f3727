#pragma once
// The inventory of the shell's desktop items, in the order of the desktop list view: on Windows XP read from the
// desktop's shell folder with the shell's rules for hidden files and icons, on Vista and 7 from the desktop's
// folder view. At most MaxItems are held; items past them are not listed (they stay where the shell puts them).
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "shelltap/DskIconItem.h"

class CDskIconMnr
{
public:
    static constexpr int MaxItems = 1024;

    CDskIconMnr();
    ~CDskIconMnr();
    CDskIconMnr(const CDskIconMnr&) = delete;
    CDskIconMnr& operator=(const CDskIconMnr&) = delete;

    // Nonzero on success; failures set *startupCode (135, 111) when given.
    int ListXP(HWND listView, int* startupCode = nullptr);
    int ListVista(int* startupCode = nullptr);

    const _DskIconItem* FindItem(const wchar_t* name, int folder) const;
    int CountLeadingVirtual() const;
    int IsDesktopIconShown(const wchar_t* valueName);

    int count() const { return count_; }
    const _DskIconItem& item(int index) const { return items_[index]; }
    int indexOf(const _DskIconItem* item) const;
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }
    // False when the last listing stopped before the desktop's end (the cap, or a shell call that failed on the
    // way): items it did not reach still exist, so nothing may be forgotten about them.
    bool complete() const { return complete_; }
    void setComplete(bool complete) { complete_ = complete; }
    // Sets record `index` (below MaxItems) and the count to at least index + 1: the listings' one way in.
    void setItem(int index, int folder, const wchar_t* name, const wchar_t* typeName, unsigned long long lastWrite);
    void setCount(int count);

    // The folder digit of a path: 0 in the user's desktop folder, 1 in the common one, -1 elsewhere.
    int folderOf(const wchar_t* path, bool userFolderFirst);
    const std::wstring& userDesktop();
    const std::wstring& commonDesktop();

private:
    void readPaths();
    LPITEMIDLIST desktopIdList();
    void releaseFolderView();
    bool obtainFolderView(int* startupCode);
    static bool chainStep(HRESULT result, bool got, const wchar_t* step, int* startupCode);
    // Lists one child of the desktop folder when the shell shows it; false ends the walk.
    bool listChild(IShellFolder* desktop, LPCITEMIDLIST child, const std::wstring& documents,
                   const SHELLSTATE& settings, int* startupCode);

    std::vector<_DskIconItem> items_;
    int count_ = 0;
    bool changed_ = true;
    bool complete_ = true;
    bool startPanel_ = false;
    bool pathsRead_ = false;
    std::wstring userDesktop_;
    std::wstring commonDesktop_;
    LPITEMIDLIST desktopIdList_ = nullptr;
    IFolderView* folderView_ = nullptr;
    HWND folderViewProgman_ = nullptr;
};
