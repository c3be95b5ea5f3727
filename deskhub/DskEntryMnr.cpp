/*
 * Builds a table of what lies on the desktop and searches it by name. Refresh empties the table,
 * adds widget windows first and then the shell's items, read from the desktop's shell folder when
 * osVersion is 1 and from the shell's running folder view otherwise. Each entry gets a workstation
 * number, and entries beyond the capacity are counted but not kept. Search hands out pointers into
 * the table, so they hold only until the next Refresh. The shell interfaces need COM initialised
 * on the calling thread.
 */
#include "deskhub/DskEntryMnr.h"

#include <exdisp.h>
#include <shlguid.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>

#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskIconKey.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"

namespace {

const wchar_t* const Source = L".\\DskEntryMnr";
const wchar_t* const HideDesktopIconsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\";

// Set by addItem from the shell's answer. The list is the system's own and must not be destroyed
// here.
HIMAGELIST systemImageList = nullptr;
// One reference is kept from refresh to refresh and given up when the view no longer answers
// ItemCount.
IFolderView* desktopFolderView = nullptr;

std::wstring lowered(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Empty on failure; callers must test for that before using the result as a path prefix.
std::wstring specialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return std::wstring();
    return path;
}

// Accepts null and leaves null behind, so a clean-up can release every pointer without knowing how
// far the work got.
template <typename Interface>
void release(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// True means failure. In a chain of && !logFailure(...) the first failing step is logged and the
// later ones, which need its pointer, are not run.
bool logFailure(int line, HRESULT result, const wchar_t* step)
{
    if (SUCCEEDED(result))
        return false;
    CErrLog::Write(Source, line, static_cast<DWORD>(result), step);
    return true;
}

// The desktop's folder view, found once through the shell's window list; null (logged) when the shell has none.
IFolderView* findDesktopFolderView()
{
    if (desktopFolderView)
        return desktopFolderView;
    IShellWindows* windows = nullptr;
    IDispatch* dispatch = nullptr;
    IWebBrowserApp* browserApp = nullptr;
    IServiceProvider* provider = nullptr;
    IShellBrowser* browser = nullptr;
    IShellView* view = nullptr;
    VARIANT empty;
    VariantInit(&empty);
    long desktopWindow = 0;
    if (!logFailure(__LINE__, CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                               reinterpret_cast<void**>(&windows)),
                    L"CoCreateInstanceCLSID_ShellWindows")) {
        HRESULT found = windows->FindWindowSW(&empty, &empty, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, &dispatch);
        // S_FALSE passes SUCCEEDED although no window was found, so it is turned into a failure
        // before dispatch is used.
        if (found == S_FALSE || !dispatch)
            found = E_FAIL;
        // Each interface is asked for the next: dispatch, browser application, service provider,
        // shell browser, active view and at last the folder view. Only the last outlives the
        // function.
        if (!logFailure(__LINE__, found, L"IShellWindows::FindWindowSW") &&
            !logFailure(__LINE__, dispatch->QueryInterface(IID_IWebBrowserApp, reinterpret_cast<void**>(&browserApp)),
                        L"IDispatch::QueryInterfaceIID_IWebBrowserApp") &&
            !logFailure(__LINE__,
                        browserApp->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider)),
                        L"IWebBrowserApp::QueryInterfaceIID_IServiceProvider") &&
            !logFailure(__LINE__,
                        provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                               reinterpret_cast<void**>(&browser)),
                        L"IServiceProvider::QueryServiceSID_STopLevelBrowserSID_STopLevelBrowser") &&
            !logFailure(__LINE__, browser->QueryActiveShellView(&view), L"IShellBrowser::QueryActiveShellView"))
            logFailure(__LINE__, view->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&desktopFolderView)),
                       L"IShellView::QueryInterfaceIID_IFolderView");
    }
    // Runs after success and failure alike. The folder view holds its own reference and does not
    // need the others.
    release(view);
    release(browser);
    release(provider);
    release(browserApp);
    release(dispatch);
    release(windows);
    return desktopFolderView;
}

// How a shell object's parsing name is looked up under HideDesktopIcons.
std::wstring hideIconsValueName(const std::wstring& parsingName, const std::wstring& documents)
{
    // The documents folder and one shell object are looked up under another id; other names only
    // lose their leading colons. So ::{21EC2020-3AEA-1069-A2DD-08002B30309D} gives
    // {5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}, and the documents folder's path also ends as a bare
    // id.
    std::wstring name = parsingName;
    if (!documents.empty() && lstrcmpiW(name.c_str(), documents.c_str()) == 0)
        name = L"::{450D8FBA-AD25-11D0-98A8-0800361B1103}";
    else if (lstrcmpiW(name.c_str(), L"::{21EC2020-3AEA-1069-A2DD-08002B30309D}") == 0)
        name = L"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}";
    return name.compare(0, 2, L"::") == 0 ? name.substr(2) : name;
}

// Whether the desktop shows the shell object; one without a setting gets "shown" written.
bool desktopShows(const std::wstring& valueName, bool startPanel)
{
    const std::wstring key = std::wstring(HideDesktopIconsKey) + (startPanel ? L"NewStartPanel" : L"ClassicStartMenu");
    DWORD hidden = 0;
    DWORD bytes = sizeof(hidden);
    DWORD type = 0;
    // The value says hidden, so 0 means shown. A value of another type is treated like a missing
    // one.
    if (SHGetValueW(HKEY_CURRENT_USER, key.c_str(), valueName.c_str(), &type, &hidden, &bytes) == ERROR_SUCCESS &&
        type == REG_DWORD)
        return hidden == 0;
    const DWORD shown = 0;
    SHRegSetUSValueW(key.c_str(), valueName.c_str(), REG_DWORD, &shown, sizeof(shown), SHREGSET_HKCU);
    return true;
}

}  // namespace

// False comes only from an item whose file is gone, after a message to the user. A start that
// fails is logged and still gives true.
bool _dskEntry::Launch() const
{
    // A widget is already running, so it is only raised and moved: on a 1920 by 1080 screen its
    // corner goes to (640, 360).
    if (widget) {
        // The widget's host may hang: the move is asked of its thread, not waited for.
        if (IsWindow(window))
            SetWindowPos(window, HWND_TOP, GetSystemMetrics(SM_CXSCREEN) / 3, GetSystemMetrics(SM_CYSCREEN) / 3, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        return true;
    }
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    wchar_t path[MAX_PATH] = {};
    // Catches a file deleted since the last Refresh. Objects without a file system path fail
    // SHGetPathFromIDListW and go straight on to the start below.
    if (itemIdList && SHGetPathFromIDListW(itemIdList.get(), path) && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        CShareInfo::ErrMsg(141, 142, path);
        SetCursor(previous);
        return false;
    }
    SHELLEXECUTEINFOW execute = {};
    execute.cbSize = sizeof(execute);
    // The id list names the item, so objects without a path can be started as well. The second
    // flag keeps the system's own error box away.
    execute.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = GetDesktopWindow();
    execute.lpIDList = itemIdList.get();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute))
        CErrLog::Write(Source, __LINE__, GetLastError(), L"ShellExecuteExW");
    SetCursor(previous);
    return true;
}

DskEntryMnr::DskEntryMnr(size_t capacity) : capacity(capacity)
{
    commonDesktop = specialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    userDesktop = specialFolder(CSIDL_DESKTOPDIRECTORY);
    // The root that child ids are joined to. If it cannot be had, desktopList stays null and both
    // item readers add nothing.
    ITEMIDLIST* desktop = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)))
        desktopList.reset(desktop);
    osVersion = CShareInfo::GetWinOSVer();
    // hasRoom keeps the size within this capacity, so adding entries does not move those already
    // stored.
    entries.reserve(capacity);
}

DskEntryMnr::~DskEntryMnr() = default;

int DskEntryMnr::widgetWorkstation(int current, int rightEdge, int screenWidth)
{
    if (screenWidth <= 0)
        return current;
    // The right edge is exclusive: a window flush with a screen's right side lies on that screen.
    const int last = rightEdge - 1;
    // Rounds down on both sides of zero, where plain division would round towards it. With a
    // screen 1000 wide, right edges 1000, 1001, 0 and -1000 give offsets 0, 1, -1 and -2.
    const int offset = last >= 0 ? last / screenWidth : -((-last + screenWidth - 1) / screenWidth);
    return current + offset;
}

// Asks the shrink window and waits for its answer; without that window the number is 0.
int DskEntryMnr::currentWorkstation()
{
    HWND strip = findShrinkWindow();
    return strip ? static_cast<int>(SendMessageW(strip, WM_DESK_QUERY_STATE, 1, 0)) : 0;
}

// The index comes first in the key: 2 reads 2WorkstationName.
std::wstring DskEntryMnr::workstationName(int index)
{
    return CCfgFile::GetStringValue(L"WORKSTATION", (std::to_wstring(index) + L"WorkstationName").c_str());
}

HIMAGELIST DskEntryMnr::SystemImageList() { return systemImageList; }

// Also counts what is turned away, so callers ask once per entry and Refresh can log a single
// total.
bool DskEntryMnr::hasRoom()
{
    if (entries.size() < capacity)
        return true;
    ++leftOut;
    return false;
}

void DskEntryMnr::Refresh()
{
    entries.clear();
    leftOut = 0;
    // From here on Search answers from the table, even when it turns out empty.
    built = true;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (!previous)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SetCursor");
    // Asked once, so the whole refresh works with the same number even if the user switches
    // meanwhile.
    const int current = currentWorkstation();
    addWidgetWindows(current);
    if (osVersion == 1)
        addShellFolderItems(current);
    else
        addFolderViewItems(current);
    if (leftOut)
        CErrLog::Write(Source, __LINE__,
                       std::to_wstring(leftOut) + L" desktop entries beyond the table's " + std::to_wstring(capacity) +
                           L" were left out.");
    // Without a previous cursor there is nothing to put back.
    if (previous)
        SetCursor(previous);
}

// Returns TRUE in every case, because FALSE would end the enumeration. When the table is full it
// still goes on, so leftOut covers the remaining widgets.
BOOL CALLBACK DskEntryMnr::collectWidgetWindow(HWND window, LPARAM self)
{
    auto* table = reinterpret_cast<DskEntryMnr*>(self);
    if (!IsWindow(window) || IsIconic(window) || !IsWindowVisible(window) || !CShareInfo::IsWebWidgetWnd(window))
        return TRUE;
    if (!table->hasRoom())
        return TRUE;
    RECT rect = {};
    GetWindowRect(window, &rect);
    _dskEntry entry;
    entry.widget = true;
    entry.window = window;
    // A widget's workstation follows from where its right edge lies, counted in screen widths from
    // the current one.
    entry.workstation = widgetWorkstation(table->currentDuringRefresh, rect.right, GetSystemMetrics(SM_CXSCREEN));
    entry.workstationName = workstationName(entry.workstation);
    wchar_t title[260] = {};
    GetWindowTextW(window, title, 260);
    entry.name = title;
    entry.typeName = L"WebWidget";
    table->entries.push_back(std::move(entry));
    return TRUE;
}

void DskEntryMnr::addWidgetWindows(int current)
{
    // EnumWindows passes one value to the callback, and that is the table itself, so the number
    // travels in a member.
    currentDuringRefresh = current;
    EnumWindows(&DskEntryMnr::collectWidgetWindow, reinterpret_cast<LPARAM>(this));
}

// Looks up the workstation stored for a desktop file. An item without a path, outside both desktop
// folders or with a negative stored number belongs to the current one.
int DskEntryMnr::getItemWorkstation(PCIDLIST_ABSOLUTE item, int current) const
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(item, path))
        return current;
    // The digit goes into the key, so files of the same name on the common desktop (1) and the
    // user's (0) are kept apart.
    int digit = -1;
    if (!commonDesktop.empty() && PathIsPrefixW(commonDesktop.c_str(), path))
        digit = 1;
    else if (!userDesktop.empty() && PathIsPrefixW(userDesktop.c_str(), path))
        digit = 0;
    if (digit < 0)
        return current;
    const int stored = CCfgFile::GetIntValue(L"DSKICON", deskIconKey(digit, PathFindFileNameW(path)).c_str());
    return stored >= 0 ? stored : current;
}

void DskEntryMnr::addItem(PCIDLIST_ABSOLUTE item, bool isVirtual, int workstation, int current)
{
    if (!hasRoom())
        return;
    _dskEntry entry;
    // The entry owns a copy; the caller still frees its own list.
    entry.itemIdList.reset(ILClone(item));
    SHFILEINFOW info = {};
    // With SHGFI_PIDL the first argument is an id list passed as a string pointer. The return
    // value is the system image list that iIcon counts in; null means failure, and the entry is
    // dropped.
    const auto list = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        reinterpret_cast<LPCWSTR>(item), 0, &info, sizeof(info),
        SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES | SHGFI_SYSICONINDEX));
    if (!list)
        return;
    systemImageList = list;
    entry.workstation = isVirtual ? current : workstation;
    entry.workstationName = workstationName(entry.workstation);
    entry.name = info.szDisplayName;
    entry.typeName = info.szTypeName;
    entry.iconIndex = info.iIcon;
    entries.push_back(std::move(entry));
}

// Walks the desktop's shell folder and applies the user's display settings itself, since the
// enumeration does not know what the desktop really shows.
void DskEntryMnr::addShellFolderItems(int current)
{
    IShellFolder* desktop = nullptr;
    IEnumIDList* items = nullptr;
    if (logFailure(__LINE__, SHGetDesktopFolder(&desktop), L"SHGetDesktopFolder"))
        return;
    if (logFailure(__LINE__, desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_STORAGE, &items),
                   L"IEnumIDList::EnumObjects") ||
        !items) {
        release(desktop);
        return;
    }
    SHELLSTATE settings = {};
    // FALSE reads the settings; TRUE would write them.
    SHGetSetSettings(&settings, SSF_SHOWALLOBJECTS | SSF_SHOWSUPERHIDDEN | SSF_STARTPANELON, FALSE);
    const bool startPanel = settings.fStartPanelOn != 0;
    const std::wstring documents = specialFolder(CSIDL_PERSONAL);
    // Without the documents path that folder could not be told from an ordinary one, so nothing is
    // listed.
    if (documents.empty()) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SHGetSpecialFolderPathW");
    } else {
        ITEMIDLIST* child = nullptr;
        // Each child is handed over by Next and must be freed on every way out of the loop body,
        // the break included.
        while (items->Next(1, &child, nullptr) == S_OK) {
            STRRET parsing = {};
            wchar_t name[MAX_PATH * 2] = {};
            if (logFailure(__LINE__, desktop->GetDisplayNameOf(child, SHGDN_FORPARSING, &parsing), L"GetDisplayNameOf")) {
                CoTaskMemFree(child);
                break;
            }
            StrRetToBufW(&parsing, child, name, MAX_PATH * 2);
            const std::wstring parsingName = name;
            // Virtual objects have parsing names that begin with a colon. The documents folder
            // parses as a plain path, so it is compared by name.
            const bool isVirtual = parsingName.compare(0, 1, L":") == 0 ||
                                   lstrcmpiW(parsingName.c_str(), documents.c_str()) == 0;
            bool taken = true;
            if (isVirtual) {
                taken = desktopShows(hideIconsValueName(parsingName, documents), startPanel);
            } else {
                // A file whose attributes cannot be read stays in.
                const DWORD attributes = GetFileAttributesW(name);
                if (attributes != INVALID_FILE_ATTRIBUTES) {
                    // A file that is both hidden and system is left out by the first test when
                    // hidden files are off, and by the second when only system files are off. With
                    // both settings on, everything is taken.
                    if (!settings.fShowAllObjects)
                        taken = !(attributes & FILE_ATTRIBUTE_HIDDEN);
                    else if (!settings.fShowSuperHidden)
                        taken = !(attributes & FILE_ATTRIBUTE_SYSTEM);
                }
            }
            if (taken && desktopList) {
                // The child id is relative to the desktop; the calls that follow need an absolute
                // one, freed when absolute goes out of scope.
                OwnedItemIdList absolute(ILCombine(desktopList.get(), child));
                if (absolute)
                    addItem(absolute.get(), isVirtual, getItemWorkstation(absolute.get(), current), current);
            }
            CoTaskMemFree(child);
        }
    }
    release(items);
    release(desktop);
}

// Reads the items from the view the shell is showing, so no display settings are checked here.
void DskEntryMnr::addFolderViewItems(int current)
{
    IFolderView* view = findDesktopFolderView();
    IShellFolder* desktop = nullptr;
    if (!view || logFailure(__LINE__, SHGetDesktopFolder(&desktop), L"SHGetDesktopFolder"))
        return;
    int count = 0;
    HRESULT counted = view->ItemCount(SVGIO_ALLVIEW, &count);
    if (FAILED(counted)) {
        // The view of a shell that has ended (restarted since): looked up again, once, in the shell running now.
        logFailure(__LINE__, counted, L"IFolderView::ItemCount");
        // Releasing also clears the cached pointer; otherwise the next line would return the same
        // dead view.
        release(desktopFolderView);
        view = findDesktopFolderView();
        counted = view ? view->ItemCount(SVGIO_ALLVIEW, &count) : E_FAIL;
    }
    if (!logFailure(__LINE__, counted, L"IFolderView::ItemCount") && desktopList) {
        for (int i = 0; i < count; ++i) {
            ITEMIDLIST* child = nullptr;
            // An item that cannot be read, perhaps removed since the count, is skipped and the
            // rest still listed.
            if (FAILED(view->Item(i, &child)) || !child)
                continue;
            OwnedItemIdList absolute(ILCombine(desktopList.get(), child));
            // Passing false for virtual objects does no harm: without a path getItemWorkstation
            // already gives the current workstation.
            if (absolute)
                addItem(absolute.get(), false, getItemWorkstation(absolute.get(), current), current);
            CoTaskMemFree(child);
        }
    }
    release(desktop);
}

// Names that begin with the query come first, then names that contain it elsewhere; the return
// value is the count of both. Before the first Refresh there are no results.
int DskEntryMnr::Search(const std::wstring& query, std::vector<const _dskEntry*>& results) const
{
    results.clear();
    if (!built)
        return 0;
    const std::wstring needle = lowered(query);
    std::vector<const _dskEntry*> contained;
    for (const _dskEntry& entry : entries) {
        // Lower-cased copies only: the names shown keep their case.
        const std::wstring name = lowered(entry.name);
        // For "note", "Notepad" goes to results and "My Notes" to contained. An empty query
        // matches every name here.
        if (name.compare(0, needle.size(), needle) == 0)
            results.push_back(&entry);
        else if (name.find(needle) != std::wstring::npos)
            contained.push_back(&entry);
    }
    // Only the names that begin with the query are sorted: widgets first, then by name with case
    // counted, so "Zoo" comes before "apple".
    std::stable_sort(results.begin(), results.end(), [](const _dskEntry* a, const _dskEntry* b) {
        if (a->widget != b->widget)
            return a->widget;
        return a->name < b->name;
    });
    // The others keep the table's order, where widgets also come first because Refresh adds them
    // first.
    results.insert(results.end(), contained.begin(), contained.end());
    return static_cast<int>(results.size());
}
