/*
 * Takes an inventory of the desktop's icons: folder, name, type and last write time of each, held
 * in a fixed array of which count_ records are in use. ListXP walks the shell namespace and
 * applies the visibility settings itself, while ListVista asks the desktop's live folder view and
 * keeps its order. Both fill records through setItem, which notes changes, and set complete_ to
 * tell a whole listing from a partial one. Desktop paths, the desktop's identifier list and the
 * folder view are fetched on first need and kept for later calls.
 */
#include "shelltap/CDskIconMnr.h"

#include <commctrl.h>
#include <exdisp.h>
#include <shlwapi.h>

#include "share/AutoCleanComInterface.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"

namespace {
const wchar_t* const Source = L"DskIconMnr";
const wchar_t* const ControlPanel = L"::{21EC2020-3AEA-1069-A2DD-08002B30309D}";
const wchar_t* const ControlPanelShown = L"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}";
const wchar_t* const MyDocuments = L"::{450D8FBA-AD25-11D0-98A8-0800361B1103}";
// Ends in a backslash because IsDesktopIconShown appends the subkey name directly.
const wchar_t* const HideIconsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\";
constexpr DWORD SettingsMask = 0x240001;  // show all objects, show super-hidden, start panel on

using GetSetSettings = void(WINAPI*)(LPSHELLSTATE, DWORD, BOOL);

// Logs in every case; a null startupCode means the failure is not to be reported as a startup
// error.
void fail(int* startupCode, int code, int line, DWORD error, const wchar_t* step)
{
    CErrLog::Write(Source, line, error, step);
    if (startupCode)
        *startupCode = code;
}

// An empty string stands for failure, and the callers test for it.
std::wstring specialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(GetDesktopWindow(), path, csidl, FALSE))
        return std::wstring();
    return path;
}

unsigned long long lastWriteOf(const WIN32_FIND_DATAW& found)
{
    // Joins the two halves into one comparable number: high 1 and low 2 give 4294967298.
    return (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32)
        | found.ftLastWriteTime.dwLowDateTime;
}

// The parsing name of a child of the desktop folder; the shell's string is always freed.
bool parsingName(IShellFolder* desktop, LPCITEMIDLIST child, std::wstring& name)
{
    STRRET ret{};
    if (FAILED(desktop->GetDisplayNameOf(child, SHGDN_FORPARSING, &ret)))
        return false;
    wchar_t* text = nullptr;
    if (FAILED(StrRetToStrW(&ret, child, &text)) || !text)
        return false;
    // Cuts the name to 259 characters, so it would still fit a MAX_PATH buffer with its
    // terminator.
    name.assign(text, wcsnlen(text, MAX_PATH - 1));
    CoTaskMemFree(text);
    return true;
}

// If the function cannot be found, the zeroed state stands: hidden files are not shown and the
// classic start menu is assumed.
SHELLSTATE readShellSettings()
{
    SHELLSTATE state{};
    const HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
    // The function is looked up by ordinal, so MAKEINTRESOURCEA passes the number 68 where a name
    // would go.
    const auto query = shell32 ? reinterpret_cast<GetSetSettings>(
                                     reinterpret_cast<void*>(GetProcAddress(shell32, MAKEINTRESOURCEA(68))))
                               : nullptr;
    // FALSE asks for the settings to be read, not set.
    if (query)
        query(&state, SettingsMask, FALSE);
    return state;
}

// Decides as the shell's view settings would. With all objects shown, a merely hidden file is
// listed, but one with the system attribute needs fShowSuperHidden too. Otherwise the hidden
// attribute alone rules a file out. A file whose attributes cannot be read counts as visible.
bool isVisibleFile(const std::wstring& path, const SHELLSTATE& settings)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (settings.fShowAllObjects)
        return !(attributes & FILE_ATTRIBUTE_SYSTEM) || settings.fShowSuperHidden;
    return !(attributes & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

// All MaxItems records are created at once; count_, not the array's size, says how many are in
// use.
CDskIconMnr::CDskIconMnr() : items_(MaxItems)
{
}

CDskIconMnr::~CDskIconMnr()
{
    // The folder view belongs to the shell's apartment; at process end it is gone with it.
    if (desktopIdList_)
        CoTaskMemFree(desktopIdList_);
}

void CDskIconMnr::readPaths()
{
    // Read on first use, on the desktop thread, never while the library is being loaded.
    if (pathsRead_)
        return;
    // Set before the lookups, so a folder that could not be found stays empty and is not looked up
    // again.
    pathsRead_ = true;
    userDesktop_ = specialFolder(CSIDL_DESKTOPDIRECTORY);
    commonDesktop_ = specialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
}

const std::wstring& CDskIconMnr::userDesktop()
{
    readPaths();
    return userDesktop_;
}

const std::wstring& CDskIconMnr::commonDesktop()
{
    readPaths();
    return commonDesktop_;
}

// The list stays owned by this object and is freed in the destructor, so callers must not free it.
// After a failure the result is null and the next call tries again.
LPITEMIDLIST CDskIconMnr::desktopIdList()
{
    if (!desktopIdList_ && FAILED(SHGetSpecialFolderLocation(GetDesktopWindow(), CSIDL_DESKTOP, &desktopIdList_)))
        desktopIdList_ = nullptr;
    return desktopIdList_;
}

// Gives 0 for the user's desktop, 1 for the common one, and Virtual when the path lies in neither.
// The flag matters only when both prefixes match: it names the folder that wins.
int CDskIconMnr::folderOf(const wchar_t* path, bool userFolderFirst)
{
    // The userDesktop() call has to come first, because it fills userDesktop_, which the prefix
    // test then reads. An unknown, empty folder matches nothing.
    const bool inUser = !userDesktop().empty() && PathIsPrefixW(userDesktop_.c_str(), path);
    const bool inCommon = !commonDesktop().empty() && PathIsPrefixW(commonDesktop_.c_str(), path);
    if (userFolderFirst)
        return inUser ? 0 : inCommon ? 1 : _DskIconItem::Virtual;
    return inCommon ? 1 : inUser ? 0 : _DskIconItem::Virtual;
}

// Writes one record and raises changed_ if Set reports a difference; it never clears the flag. An
// index outside the array is ignored. The count only grows here: with 3 records in use, setting
// index 5 makes it 6.
void CDskIconMnr::setItem(int index, int folder, const wchar_t* name, const wchar_t* typeName,
                          unsigned long long lastWrite)
{
    if (index < 0 || index >= MaxItems)
        return;
    if (items_[index].Set(folder, name, typeName, lastWrite))
        changed_ = true;
    if (count_ < index + 1)
        count_ = index + 1;
}

void CDskIconMnr::setCount(int count)
{
    // Clamps to 0..MaxItems. Records beyond the new count keep their contents but are no longer
    // searched.
    count_ = count < 0 ? 0 : count > MaxItems ? MaxItems : count;
}

// Matches folder and exact name, including case. The result points into items_, so a later listing
// may overwrite what it shows.
const _DskIconItem* CDskIconMnr::FindItem(const wchar_t* name, int folder) const
{
    for (int i = 0; i < count_; ++i) {
        if (items_[i].folder == folder && wcscmp(items_[i].name, name) == 0)
            return &items_[i];
    }
    return nullptr;
}

// The item must point into items_, as the results of FindItem do. A record beyond the current
// count gives -1.
int CDskIconMnr::indexOf(const _DskIconItem* item) const
{
    const ptrdiff_t index = item - items_.data();
    return index >= 0 && index < count_ ? static_cast<int>(index) : -1;
}

// Stops at the first item that is not virtual: virtual, virtual, file, virtual gives 2.
int CDskIconMnr::CountLeadingVirtual() const
{
    int leading = 0;
    while (leading < count_ && items_[leading].folder == _DskIconItem::Virtual)
        ++leading;
    return leading;
}

// The registry holds hide flags, so 0 means shown and any other number hidden. The subkey depends
// on startPanel_, which ListXP must set before it walks the items.
int CDskIconMnr::IsDesktopIconShown(const wchar_t* valueName)
{
    const std::wstring key = std::wstring(HideIconsKey) + (startPanel_ ? L"NewStartPanel" : L"ClassicStartMenu");
    // Read with the registry's own calls, which Windows XP has as well.
    HKEY hideIcons = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &hideIcons) == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        const LONG read =
            RegQueryValueExW(hideIcons, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(hideIcons);
        // A value of another type or size is treated like a missing one.
        if (read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value)
            return value == 0 ? 1 : 0;
    }
    // With no usable value the icon counts as shown, and that default is written to the user's
    // hive. The result is 1 whether or not the write works.
    DWORD shown = 0;
    SHRegSetUSValueW(key.c_str(), valueName, REG_DWORD, &shown, sizeof shown, SHREGSET_HKCU);
    return 1;
}

// Returns 0 when the listing could not begin and 1 once the walk has started, even if it was cut
// short; complete_ is true only after the walk reached the end.
int CDskIconMnr::ListXP(HWND listView, int* startupCode)
{
    count_ = 0;
    AutoCleanComInterface<IShellFolder> desktop;
    HRESULT result = SHGetDesktopFolder(&desktop);
    if (FAILED(result) || !desktop) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, result, L"SHGetDesktopFolder");
        return 0;
    }
    AutoCleanComInterface<IEnumIDList> items;
    result = desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_STORAGE, &items);
    if (FAILED(result) || !items) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, result, L"IShellFolder::EnumObjects");
        return 0;
    }
    const SHELLSTATE settings = readShellSettings();
    startPanel_ = settings.fStartPanelOn != 0;
    const std::wstring documents = specialFolder(CSIDL_PERSONAL);
    if (documents.empty()) {
        // Logged without touching the startup code.
        fail(nullptr, 0, __LINE__, GetLastError(), L"SHGetSpecialFolderPathW");
        return 0;
    }
    changed_ = false;
    complete_ = false;
    bool walked = true;
    LPITEMIDLIST child = nullptr;
    HRESULT next = S_OK;
    // At the end Next returns S_FALSE, which is not a failure code; that is how the check after
    // the loop tells a finished walk from a broken one.
    while (walked && (next = items->Next(1, &child, nullptr)) == S_OK) {
        // One more child than there is room for: the desktop goes on past the cap.
        if (count_ >= MaxItems) {
            CoTaskMemFree(child);
            return 1;
        }
        walked = listChild(desktop, child, documents, settings, startupCode);
        CoTaskMemFree(child);
        child = nullptr;
    }
    if (!walked || FAILED(next))
        return 1;  // what was listed so far stands
    complete_ = true;
    // If the list view holds a different number of icons than were found, the shell is told that
    // the desktop changed.
    if (listView && SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) != count_ && desktopIdList())
        SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_IDLIST, desktopIdList_, nullptr);
    // Reached only after a complete walk, so a partial listing cannot delete the section. It goes
    // when there are no items or all of them are virtual.
    if (count_ == 0 || CountLeadingVirtual() == count_)
        CCfgFile::DeleteSection(L"DSKICON");
    return 1;
}

// Handles one child, which the caller still owns and frees. False stops the whole walk and is kept
// for shell failures; an item that is merely not shown returns true and adds no record.
bool CDskIconMnr::listChild(IShellFolder* desktop, LPCITEMIDLIST child, const std::wstring& documents,
                            const SHELLSTATE& settings, int* startupCode)
{
    std::wstring name;
    if (!parsingName(desktop, child, name)) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, 0, L"GetDisplayNameOf");
        return false;
    }
    // Both replacements must come before the visibility test, because the name decides which
    // registry value is read. The documents folder arrives as an ordinary path and becomes a
    // virtual item through its replacement.
    if (name == ControlPanel)
        name = ControlPanelShown;
    else if (_wcsicmp(name.c_str(), documents.c_str()) == 0)
        name = MyDocuments;
    const bool isVirtual = !name.empty() && name[0] == L':';
    // Skipping the two leading colons leaves the braced identifier, which is the registry value's
    // name.
    const bool shown = isVirtual ? name.size() > 2 && IsDesktopIconShown(name.c_str() + 2) : isVisibleFile(name, settings);
    if (!shown)
        return true;
    SHFILEINFOW info{};
    // With SHGFI_PIDL the first argument is an identifier list, not a path. The child's list works
    // on its own because the desktop is the root of the namespace.
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(child), 0, &info, sizeof info,
                        SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES)) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, GetLastError(), L"SHGetFileInfoW");
        return false;
    }
    WIN32_FIND_DATAW found{};
    // Without find data the record gets a zero time. For a virtual item that does no harm to its
    // name, which comes from the shell's display name.
    if (FAILED(SHGetDataFromIDListW(desktop, child, SHGDFIL_FINDDATA, &found, sizeof found)))
        found = WIN32_FIND_DATAW{};
    const int folder = isVirtual ? _DskIconItem::Virtual : folderOf(name.c_str(), true);
    // count_ is the next free index, so skipped children leave no gaps.
    setItem(count_, folder, isVirtual ? info.szDisplayName : found.cFileName, info.szTypeName, lastWriteOf(found));
    return true;
}

// folderView_ is a raw pointer holding one reference, so it is released by hand; the window it was
// obtained for is forgotten with it.
void CDskIconMnr::releaseFolderView()
{
    if (folderView_)
        folderView_->Release();
    folderView_ = nullptr;
    folderViewProgman_ = nullptr;
}

// One step of the chain from the shell's windows to the desktop's folder view; a failure is logged under `step`.
bool CDskIconMnr::chainStep(HRESULT result, bool got, const wchar_t* step, int* startupCode)
{
    // Success alone is not enough: the pointer must have been filled in too, as the next step
    // calls through it.
    if (SUCCEEDED(result) && got)
        return true;
    fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, result, step);
    return false;
}

// Reuses the kept view while the Progman window is the same; a different window means that the
// view belongs to an earlier desktop. Otherwise it goes from the shell's window list to the
// desktop's browser, its active view and finally IFolderView. A failure on the way leaves nothing
// kept, so the next call starts over.
bool CDskIconMnr::obtainFolderView(int* startupCode)
{
    const HWND progman = CShareInfo::GetProgmanWnd();
    if (folderView_ && progman == folderViewProgman_)
        return true;
    releaseFolderView();
    // Each call runs before its result is looked at: arguments of one call have no order.
    AutoCleanComInterface<IShellWindows> windows;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                      reinterpret_cast<void**>(&windows));
    if (!chainStep(result, windows, L"CoCreateInstanceCLSID_ShellWindows", startupCode))
        return false;
    VARIANT location{};
    VARIANT root{};
    location.vt = VT_BYREF | VT_UI1;  // the desktop's identifier list, by reference
    location.byref = desktopIdList();
    root.vt = VT_ERROR;
    long window = 0;
    AutoCleanComInterface<IDispatch> dispatch;
    result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch);
    // FindWindowSW reports a window it did not find with S_FALSE, which SUCCEEDED would accept;
    // therefore anything but S_OK becomes a failure.
    if (!chainStep(result == S_OK ? S_OK : E_FAIL, dispatch, L"IShellWindows::FindWindowSW", startupCode))
        return false;
    AutoCleanComInterface<IWebBrowserApp> browser;
    result = dispatch->QueryInterface(IID_IWebBrowserApp, reinterpret_cast<void**>(&browser));
    if (!chainStep(result, browser, L"IDispatch::QueryInterfaceIID_IWebBrowserApp", startupCode))
        return false;
    AutoCleanComInterface<IServiceProvider> services;
    result = browser->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services));
    if (!chainStep(result, services, L"IWebBrowserApp::QueryInterfaceIID_IServiceProvider", startupCode))
        return false;
    AutoCleanComInterface<IShellBrowser> shellBrowser;
    result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(&shellBrowser));
    if (!chainStep(result, shellBrowser, L"IServiceProvider::QueryServiceSID_STopLevelBrowserSID_STopLevelBrowser",
                   startupCode))
        return false;
    AutoCleanComInterface<IShellView> view;
    result = shellBrowser->QueryActiveShellView(&view);
    if (!chainStep(result, view, L"IShellBrowser::QueryActiveShellView", startupCode))
        return false;
    // Not held in an automatic wrapper, because the reference passes to folderView_ and must
    // outlive this call.
    IFolderView* folderView = nullptr;
    result = view->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&folderView));
    if (!chainStep(result, folderView, L"IShellView::QueryInterfaceIID_IFolderView", startupCode))
        return false;
    folderView_ = folderView;
    folderViewProgman_ = progman;
    return true;
}

// Record i describes item i of the folder view, so indexes follow the view's own order. Returns 0
// if the view, the desktop folder or the item count cannot be had, otherwise 1, even when single
// items were skipped.
int CDskIconMnr::ListVista(int* startupCode)
{
    if (!obtainFolderView(startupCode))
        return 0;
    AutoCleanComInterface<IShellFolder> desktop;
    HRESULT result = SHGetDesktopFolder(&desktop);
    if (FAILED(result) || !desktop) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, result, L"SHGetDesktopFolder");
        return 0;
    }
    int total = 0;
    result = folderView_->ItemCount(SVGIO_ALLVIEW, &total);
    if (FAILED(result)) {
        fail(startupCode, DESK_ERR_SHELL_NAMESPACE, __LINE__, result, L"IFolderView::ItemCount");
        return 0;
    }
    // Items past the inventory's room are left where the shell puts them.
    setCount(total);
    // Exactly MaxItems items still count as complete; one more does not.
    complete_ = total <= MaxItems;
    for (int i = 0; i < count_; ++i) {
        LPITEMIDLIST child = nullptr;
        if (FAILED(folderView_->Item(i, &child)) || !child) {
            complete_ = false;  // record i keeps what it held
            continue;
        }
        SHFILEINFOW info{};
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(child), 0, &info, sizeof info,
                       SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
        wchar_t path[MAX_PATH] = {};
        // An item without a file system path is virtual. The common desktop is tried first here,
        // whereas ListXP tries the user's first.
        const int folder = SHGetPathFromIDListW(child, path) ? folderOf(path, false) : _DskIconItem::Virtual;
        WIN32_FIND_DATAW found{};
        if (FAILED(SHGetDataFromIDListW(desktop, child, SHGDFIL_FINDDATA, &found, sizeof found)))
            found = WIN32_FIND_DATAW{};
        // Files are recorded under their real file name, since the display name may lack the
        // extension.
        setItem(i, folder, folder == _DskIconItem::Virtual ? info.szDisplayName : found.cFileName, info.szTypeName,
                lastWriteOf(found));
        CoTaskMemFree(child);
    }
    return 1;
}
