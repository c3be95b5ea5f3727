/*
 * Runs the workstations inside the shell: which desktop items belong to each, where they lie in
 * the list view, and the strip of wallpapers behind them. All workstations share one list view, so
 * a switch moves the items, the strip's offset and the windows by equal steps and then places
 * everything exactly. The items come from the inventory and their workstation numbers from the
 * configuration. The workstations' lists point into the inventory, so after a listing that changed
 * it the lists must be assigned again before items are placed.
 */
#include "shelltap/CDskWstMnr.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskIconKey.h"
#include "share/DeskMessages.h"
#include "shelltap/WorkstationOffset.h"

namespace {
const wchar_t* const Source = L"DskWstMnr";
const wchar_t* const Workstation = L"WORKSTATION";
const wchar_t* const DeskIcon = L"DSKICON";
// gridOrigin() takes a coordinate with this value as not yet known. It is also large enough to
// lose the first comparison when the smallest position is sought.
constexpr LONG NotMeasured = 0x0FFFFFFF;

// Switching on arranges the items at once; switching off only drops the style, so the items keep
// the places they have.
void toggleAutoArrange(HWND listView, bool on)
{
    const LONG_PTR style = GetWindowLongPtrW(listView, GWL_STYLE);
    SetWindowLongPtrW(listView, GWL_STYLE, on ? style | LVS_AUTOARRANGE : style & ~static_cast<LONG_PTR>(LVS_AUTOARRANGE));
    if (on)
        SendMessageW(listView, LVM_ARRANGE, LVA_DEFAULT, 0);
}

// Fills the empty callbacks so that the members can call them without a test. listItems is left as
// it came, because CDskWstMnr::listItems() chooses the real listing when it is empty.
CDskWstMnr::Seams withDefaults(CDskWstMnr::Seams seams)
{
    if (!seams.listView)
        seams.listView = [] { return static_cast<HWND>(nullptr); };
    if (!seams.osVersion)
        seams.osVersion = [] { return CShareInfo::GetWinOSVer(); };
    if (!seams.arrangedStyle)
        seams.arrangedStyle = [](HWND listView) { toggleAutoArrange(listView, true); };
    if (!seams.freePlacementStyle)
        seams.freePlacementStyle = [](HWND listView) { toggleAutoArrange(listView, false); };
    if (!seams.clock)
        seams.clock = [] { return GetTickCount(); };
    if (!seams.sleep)
        seams.sleep = [](DWORD ms) { Sleep(ms); };
    if (!seams.quit)
        seams.quit = [](int) {};
    return seams;
}

int clampedCount(int count)
{
    return count < 1 ? 1 : count > CDskWstMnr::MaxWorkstations ? CDskWstMnr::MaxWorkstations : count;
}

// A stored value outside the three sort types counts as sorting by name.
int sortTypeSetting()
{
    const int type = CCfgFile::GetIntValue(Workstation, L"IconSortType");
    return type >= CDskWst::ByName && type <= CDskWst::ByLastWrite ? type : CDskWst::ByName;
}

void copyDefaultWallpaperTo(const std::wstring& path)
{
    // Fails harmlessly when the workstation has its own file already.
    CopyFileW(CCfgFile::GetDefualtWallpaperFullName().c_str(), path.c_str(), TRUE);
}
}  // namespace

CDskWstMnr::CDskWstMnr() : CDskWstMnr(Seams())
{
}

// slider_ is built from the member seams_, since the parameter has been moved from by then; seams_
// must therefore stay declared before slider_.
CDskWstMnr::CDskWstMnr(Seams seams) : seams_(withDefaults(std::move(seams))), slider_(seams_.slider)
{
}

CDskWstMnr::~CDskWstMnr()
{
    releaseStrip();
}

const CDskWst* CDskWstMnr::workstation(int index) const
{
    return index >= 0 && index < count() ? workstations_[index].get() : nullptr;
}

// Records the code and returns 0, the failure value of the int members, so that they can end with
// "return fail(code)". changeOrQuit() later reads the code from failureCode_.
int CDskWstMnr::fail(int code)
{
    failureCode_ = code;
    return 0;
}

// Asks for the work area first, then for the primary monitor's, and falls back to the full screen
// size, which includes the taskbar.
SIZE CDskWstMnr::workAreaSize()
{
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return SIZE{area.right - area.left, area.bottom - area.top};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return SIZE{monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

int CDskWstMnr::listItems()
{
    // Counts the listing as running until the scope is left, also by an exception. A depth instead
    // of a flag keeps the outer listing marked when a nested one ends.
    struct Listing
    {
        explicit Listing(int& depth) : depth_(depth) { ++depth_; }
        ~Listing() { --depth_; }
        int& depth_;
    } listing(listing_);
    int code = 0;
    int listed = 0;
    if (seams_.listItems)
        listed = seams_.listItems(inventory_, listView(), &code);
    else
        listed = isWindowsXP() ? inventory_.ListXP(listView(), &code) : inventory_.ListVista(&code);
    if (!listed)
        fail(code ? code : DESK_ERR_SHELL_NAMESPACE);
    return listed;
}

// The order matters: the items are listed before their keys are pruned, the strip must exist
// before AddWorkstation() paints into it, and the items are assigned last, when the number of
// workstations is known. Returns 0 with failureCode_ set when a step fails.
int CDskWstMnr::Initialize()
{
    current_ = 0;
    failureCode_ = 0;
    try {
        if (!listItems())
            return 0;
        // Keys of items a short listing did not reach still belong to items on the desktop.
        if (inventory_.complete())
            PruneIconKeys();
        if (!CreateWallpaperStrip())
            return 0;
        workstations_.clear();
        // Read once before the loop, because each AddWorkstation() writes the count reached so far
        // to this same key.
        const int wanted = clampedCount(CCfgFile::GetIntValue(Workstation, L"WorkstationCount"));
        for (int i = 0; i < wanted; ++i) {
            if (!AddWorkstation(i))
                return 0;
        }
        autoArrange_ = CCfgFile::GetIntValue(Workstation, L"IconAutoArrange") != 0;
        switch_.setSteps(CCfgFile::GetIntValue(Workstation, L"RefreshCountOnScroll"));
        switch_.setScrollEffect(CCfgFile::GetIntValue(Workstation, L"ScrollEffect") != 0);
        pause_ = CDskSwitch::clampPause(CCfgFile::GetIntValue(Workstation, L"RefreshSpeedOnScroll"));
        AssignIcons();
    } catch (...) {
        CErrLog::Write(Source, __LINE__, 0, L"CDskWstMnr::Initialize() exception...");
        return fail(DESK_ERR_EXCEPTION);
    }
    return 1;
}

// Deletes the keys that name no listed item, including those that cannot be parsed. It needs a
// complete inventory: an item missing from the listing would lose its workstation.
void CDskWstMnr::PruneIconKeys()
{
    for (const std::wstring& key : CCfgFile::GetKeyNames(DeskIcon)) {
        int folder = 0;
        std::wstring name;
        bool found = false;
        // The profile functions match keys without regard to case, and so does this.
        if (parseDeskIconKey(key, folder, name)) {
            for (int i = 0; i < inventory_.count() && !found; ++i) {
                const _DskIconItem& item = inventory_.item(i);
                found = item.folder == folder && _wcsicmp(item.name, name.c_str()) == 0;
            }
        }
        if (!found)
            CCfgFile::DeleteKey(DeskIcon, key.c_str());
    }
}

// Points the workstation at the file of its index, gives it a copy of the default if there is
// none, loads it and paints it into the strip. The strip must already exist, or the painting
// fails.
int CDskWstMnr::loadWallpaperOf(int index)
{
    CDskWst& station = *workstations_[index];
    station.setWallpaperPath(CCfgFile::GetWstWallpaperFullName(index));
    copyDefaultWallpaperTo(station.wallpaperPath());
    const int code = station.LoadWallpaper(listView(), CCfgFile::GetDefualtWallpaperFullName());
    if (code != 0)
        return fail(code);
    return PaintWallpaperStrip(index);
}

int CDskWstMnr::AddWorkstation(int index)
{
    // The new workstation is always the new last one, whatever index was asked for.
    if (count() >= MaxWorkstations || index != count())
        return fail(DESK_ERR_STARTUP_STEP);
    // Added before its wallpaper is loaded, because loadWallpaperOf() and PaintWallpaperStrip()
    // find the workstation by index. Both ways of failing take it out again, so count() never
    // includes one that did not load.
    workstations_.push_back(std::make_unique<CDskWst>(sortTypeSetting()));
    int loaded = 0;
    try {
        loaded = loadWallpaperOf(count() - 1);
    } catch (...) {
        workstations_.pop_back();
        throw;
    }
    if (!loaded) {
        workstations_.pop_back();
        return 0;
    }
    CCfgFile::WriteValue(Workstation, L"WorkstationCount", count());
    return 1;
}

// newCurrent is an index as it will be after the deletion, hence the limit of count() - 1. The
// item lists of the moved workstations are kept, but the deleted one's items are only rewritten in
// the configuration, so the caller has to assign the items again.
int CDskWstMnr::DeleteWorkstation(int deleted, int newCurrent)
{
    if (count() < 2 || deleted < 0 || deleted >= count() || newCurrent < 0 || newCurrent >= count() - 1)
        return fail(DESK_ERR_STARTUP_STEP);
    // The deleted workstation's items go to newCurrent and the later ones move down by one.
    // Deleting 1 of 4 with newCurrent 0 writes 0 for the items of 1, 1 for those of 2 and 2 for
    // those of 3.
    for (int i = deleted; i < count(); ++i) {
        for (const _DskIconItem* item : workstations_[i]->icons())
            writeKey(*item, i == deleted ? newCurrent : i - 1);
    }
    current_ = newCurrent;
    workstations_.erase(workstations_.begin() + deleted);
    // deskhub has given the moved workstations' wallpaper files the names of their new indices.
    for (int index = deleted; index < count(); ++index) {
        if (!loadWallpaperOf(index))
            return 0;
    }
    return 1;
}

// Goes by the places in the list view, not by the item lists: a file item whose x is within the
// screen's width makes the workstation not empty. Virtual items do not count, and without a list
// view the answer is 1.
int CDskWstMnr::IsCurrentWorkstationEmpty()
{
    const HWND view = listView();
    if (!view)
        return 1;
    const int items = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    const int leadingVirtual = inventory_.CountLeadingVirtual();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    for (int i = 0; i < items; ++i) {
        if (isVirtualListItem(i, leadingVirtual))
            continue;
        POINT position{};
        if (SendMessageW(view, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&position))
            && position.x >= 0 && position.x < screenWidth)
            return 0;
    }
    return 1;
}

void CDskWstMnr::writeKey(const _DskIconItem& item, int workstation)
{
    CCfgFile::WriteValue(DeskIcon, deskIconKey(item.folder, item.name).c_str(), workstation);
}

// Builds the lists anew from the configuration. The lists are emptied before the list view is
// asked for, so a failure leaves them empty rather than pointing at records of an earlier listing.
void CDskWstMnr::AssignIcons()
{
    for (auto& station : workstations_)
        station->ClearIcons();
    if (workstations_.empty())
        return;
    if (!listView()) {
        fail(DESK_ERR_NO_LIST_VIEW);
        return;
    }
    for (int i = 0; i < inventory_.count(); ++i) {
        const _DskIconItem& item = inventory_.item(i);
        if (!item.isFile())
            continue;
        int station = CCfgFile::GetIntValue(DeskIcon, deskIconKey(item.folder, item.name).c_str());
        // A number that fits no workstation is replaced by the current one and written back, so
        // the next assignment finds the item there. With 3 workstations, a stored 3 or -1 is such
        // a number.
        if (station < 0 || station >= count()) {
            station = current_;
            writeKey(item, station);
        }
        workstations_[station]->InsertIcon(&item);
    }
}

// Workstations that already have the type are not sorted again. A type outside the three leaves
// the order as it is.
void CDskWstMnr::SetIconSortType(int type)
{
    for (auto& station : workstations_) {
        if (station->sortType() == type)
            continue;
        if (type >= CDskWst::ByName && type <= CDskWst::ByLastWrite)
            station->Sort(type);
        station->setSortType(type);
    }
    CCfgFile::WriteValue(Workstation, L"IconSortType", type);
}

// Finds the place of the first grid slot by letting the list view arrange its items and taking the
// smallest x and y. This moves the items, so the result is kept and later calls return at once;
// the caller has to place the items afterwards.
POINT CDskWstMnr::gridOrigin()
{
    if (origin_.x != NotMeasured && origin_.y != NotMeasured)
        return origin_;
    const HWND view = listView();
    const int items = view ? static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0)) : 0;
    if (items <= 0)
        return POINT{0, 0};  // measured at a later call, once there is an item
    seams_.arrangedStyle(view);
    for (int i = 0; i < items; ++i) {
        POINT position{};
        if (!SendMessageW(view, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&position)))
            continue;
        origin_.x = position.x < origin_.x ? position.x : origin_.x;
        origin_.y = position.y < origin_.y ? position.y : origin_.y;
    }
    seams_.freePlacementStyle(view);
    return origin_.x != NotMeasured && origin_.y != NotMeasured ? origin_ : POINT{0, 0};
}

void CDskWstMnr::updateGrid(HWND view)
{
    // FALSE asks for the spacing of the icon view; the answer holds the horizontal distance in its
    // low word and the vertical one in its high word.
    const DWORD spacing = view ? static_cast<DWORD>(SendMessageW(view, LVM_GETITEMSPACING, FALSE, 0)) : 0;
    grid_.update(workAreaSize(), SIZE{LOWORD(spacing), HIWORD(spacing)}, gridOrigin());
}

POINT CDskWstMnr::GetSlotPosition(int slot, int station)
{
    updateGrid(listView());
    return grid_.position(slot, station, current_);
}

// Runs `moves` with redrawing off. An exception must switch redrawing on again before it goes
// further, or the desktop's list view would stop painting.
template <typename Moves>
void CDskWstMnr::moveItems(HWND view, Moves moves, Shown shown)
{
    // Each position message would repaint on its own; the whole batch is shown at once instead.
    positioning_ = true;
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    try {
        moves();
    } catch (...) {
        SendMessageW(view, WM_SETREDRAW, TRUE, 0);
        positioning_ = false;
        throw;
    }
    // The list view marks itself for a whole repaint when redrawing comes back; a step shows its move by
    // scrolling instead, so only what was waiting to be painted before stays marked.
    HRGN pending = shown == Shown::ByScrolling ? CreateRectRgn(0, 0, 0, 0) : nullptr;
    // Has to be read before redrawing comes back, since that marks the whole view. If it cannot be
    // read, pending is null and the whole repaint stands.
    if (pending && GetUpdateRgn(view, pending, FALSE) == ERROR) {
        DeleteObject(pending);
        pending = nullptr;
    }
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    if (pending) {
        ValidateRect(view, nullptr);
        InvalidateRgn(view, pending, FALSE);
        DeleteObject(pending);
    }
    positioning_ = false;
}

// Every travelling item and the wallpaper behind them moved by the same distance: the picture is scrolled along,
// and only the uncovered band and the items that stay (the virtual ones, in both places) are painted anew.
void CDskWstMnr::scrollStep(HWND view, int distance)
{
    if (ScrollWindowEx(view, -distance, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE) == ERROR) {
        InvalidateRect(view, nullptr, FALSE);
        return;
    }
    // A standing item kept its place while its picture was scrolled away. With a distance of 192
    // and bounds from 300 to 375, the stray picture is at 108 to 183, and both rectangles are
    // marked.
    for (int index : standing_) {
        RECT bounds{};
        // The list view reads the kind of rectangle wanted from the left field before it fills the
        // structure.
        bounds.left = LVIR_BOUNDS;
        if (!SendMessageW(view, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&bounds)))
            continue;
        InvalidateRect(view, &bounds, FALSE);
        OffsetRect(&bounds, -distance, 0);
        InvalidateRect(view, &bounds, FALSE);
    }
}

void CDskWstMnr::placeItem(HWND view, int index, POINT position)
{
    // The 32-bit message is needed because LVM_SETITEMPOSITION packs each coordinate into 16 bits:
    // 18 screens of 1920 are 34560, past the limit of 32767.
    SendMessageW(view, LVM_SETITEMPOSITION32, index, reinterpret_cast<LPARAM>(&position));
}

// Uses the grid as it stands, so updateGrid() must have run. On XP the virtual items come first
// and their index is their slot; elsewhere they may lie between files, so slots are counted apart:
// virtual items at 0 and 3 get slots 0 and 1.
void CDskWstMnr::placeVirtualItems(HWND view)
{
    int slot = 0;
    if (isWindowsXP()) {
        for (; slot < inventory_.CountLeadingVirtual(); ++slot)
            placeItem(view, slot, grid_.position(slot, IconSlotGrid::VirtualWorkstation, current_));
        return;
    }
    for (int i = 0; i < inventory_.count(); ++i) {
        if (inventory_.item(i).folder == _DskIconItem::Virtual)
            placeItem(view, i, grid_.position(slot++, IconSlotGrid::VirtualWorkstation, current_));
    }
}

// On XP the list view's order is not relied on for files: the item's parameter is taken as its id
// list, turned into a path, and the path's folder and file name are looked up in the inventory.
// Null for an item without a path or outside the two desktop folders.
const _DskIconItem* CDskWstMnr::itemFromIdList(HWND view, int index)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) || !item.lParam)
        return nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(item.lParam), path))
        return nullptr;
    const int folder = inventory_.folderOf(path, true);
    return folder == _DskIconItem::Virtual ? nullptr : inventory_.FindItem(PathFindFileNameW(path), folder);
}

const _DskIconItem* CDskWstMnr::itemOfListViewIndex(HWND view, int index)
{
    if (isWindowsXP())
        return itemFromIdList(view, index);
    // After XP the inventory is in the list view's order, so one index serves both.
    if (index < 0 || index >= inventory_.count() || !inventory_.item(index).isFile())
        return nullptr;
    return &inventory_.item(index);
}

// Collects the slots of all workstations in one pass, so that placing an item takes one lookup
// instead of a search through each list. An item's slot is its position in its list.
std::unordered_map<const _DskIconItem*, POINT> CDskWstMnr::slotsOfItems() const
{
    std::unordered_map<const _DskIconItem*, POINT> slots;
    for (int w = 0; w < count(); ++w) {
        const auto& icons = workstations_[w]->icons();
        for (size_t k = 0; k < icons.size(); ++k)
            slots.emplace(icons[k], grid_.position(static_cast<int>(k), w, current_));
    }
    return slots;
}

void CDskWstMnr::PlaceIcons()
{
    const HWND view = listView();
    if (!view)
        return;
    positioning_ = true;
    seams_.freePlacementStyle(view);
    updateGrid(view);  // once for all items: the work area and the spacing are asked only here
    moveItems(view, [&] {
        placeVirtualItems(view);
        if (inventory_.changed())
            AssignIcons();
        // The mark is cleared only on XP; on later systems it stays set here, so the next placing
        // assigns the items again.
        if (isWindowsXP())
            inventory_.setChanged(false);
        // Each list-view item goes to the slot of its item's position in its workstation's list.
        const std::unordered_map<const _DskIconItem*, POINT> slots = slotsOfItems();
        const int items = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
        const int first = isWindowsXP() ? inventory_.CountLeadingVirtual() : 0;
        for (int i = first; i < items; ++i) {
            // Virtual and unknown items give null here. InsertIcon() refuses null, so the lookup
            // finds nothing and such an item is not moved by this loop.
            const auto slot = slots.find(itemOfListViewIndex(view, i));
            if (slot != slots.end())
                placeItem(view, i, slot->second);
        }
    }, Shown::Whole);
}

void CDskWstMnr::RefreshIcons()
{
    if (listItems())
        PlaceIcons();
}

int CDskWstMnr::MoveSelectedIcons(int target)
{
    // Items dropped on another workstation's tile must not be put back where their drag began.
    dragged_.forget();
    const HWND view = listView();
    if (!view)
        return 0;
    if (target == current_)
        return 1;
    if (target < 0 || target >= count())
        return 0;
    // Listed and assigned first, so that the selected items and the workstations' lists point at
    // the same records.
    listItems();
    AssignIcons();
    std::vector<const _DskIconItem*> selected;
    for (int i = static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED))) {
        if (const _DskIconItem* item = itemOfListViewIndex(view, i))
            selected.push_back(item);
    }
    CDskWst& from = *workstations_[current_];
    CDskWst& to = *workstations_[target];
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // Items of other workstations are in the same list view and may be selected too; only
        // those of the current one are moved.
        if (!from.HasIcon(*it))
            continue;
        from.RemoveIcon(*it);
        to.InsertIcon(*it);
        writeKey(**it, target);
    }
    // The lists already hold the move, so PlaceIcons() need not build them again from the
    // configuration.
    inventory_.setChanged(false);
    PlaceIcons();
    return 1;
}

// leadingVirtual matters only on XP. It is passed in so that a loop over the items counts it once.
bool CDskWstMnr::isVirtualListItem(int index, int leadingVirtual)
{
    if (isWindowsXP())
        return index < leadingVirtual;
    return index < inventory_.count() && inventory_.item(index).folder == _DskIconItem::Virtual;
}

bool CDskWstMnr::IsFileListItem(int index)
{
    const HWND view = listView();
    return view && index >= 0 && itemOfListViewIndex(view, index) != nullptr;
}

SIZE CDskWstMnr::listViewSize() const
{
    RECT rect{};
    const HWND view = listView();
    if (!view || !GetWindowRect(view, &rect))
        return SIZE{0, 0};
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

int CDskWstMnr::listViewWidth() const
{
    return listViewSize().cx;
}

// -1 leaves the pause or the number of steps as it is; other values are clamped.
void CDskWstMnr::SetScrollEffect(int pauseMs, int steps)
{
    if (pauseMs != -1)
        pause_ = CDskSwitch::clampPause(pauseMs);
    if (steps != -1)
        switch_.setSteps(steps);
}

// The distance, the placing and the windows' limits all start from the workstation being left, so
// current_ changes last. PrepareSteps() and FinishSwitch() have to follow.
bool CDskWstMnr::BeginSwitch(int target)
{
    if (target < 0 || target >= count() || !switch_.begin(current_, target, listViewWidth()))
        return false;
    RefreshIcons();
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    // With 4 workstations, 1 current and a screen of 1920, the limits are 5760 on the right and
    // -1920 on the left.
    slider_.clampWindowsToStrip((count() - current_) * screen, -current_ * screen);
    current_ = target;
    return true;
}

// Returns 0 when the switch is to jump. No items are collected then, and FinishSwitch() alone
// brings everything to its end.
int CDskWstMnr::PrepareSteps(bool carry)
{
    if (const HWND view = listView())
        seams_.freePlacementStyle(view);
    slider_.setCarry(carry);
    slider_.collectSlidWindows(switch_.mode(), -switch_.distance());
    // Asked after the windows are collected; without an effect it also marks the animation as
    // over, so the next painting takes the strip's final offset.
    const int steps = switch_.stepsToShow();
    collectTravellingItems(steps > 0 ? listView() : nullptr);
    return steps;
}

// Only the steps move the items from here on, so their places are read once and then kept.
void CDskWstMnr::collectTravellingItems(HWND view)
{
    travelling_.clear();
    standing_.clear();
    if (!view)
        return;
    const int items = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    const int leadingVirtual = inventory_.CountLeadingVirtual();
    for (int i = 0; i < items && i < CDskIconMnr::MaxItems; ++i) {
        POINT position{};
        if (isVirtualListItem(i, leadingVirtual))
            standing_.push_back(i);
        else if (SendMessageW(view, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&position)))
            travelling_.push_back(TravellingItem{i, position});
    }
}

// The step number is set first, since it is what keeps the strip moving when the view is painted.
// The items' places come from the kept positions: with 192 a step, an x of 100 becomes -92, then
// -284.
void CDskWstMnr::Step(int step)
{
    switch_.setStep(step);
    const HWND view = listView();
    if (view && !travelling_.empty()) {
        moveItems(view, [&] {
            for (TravellingItem& item : travelling_) {
                item.position.x -= switch_.stepDistance();
                placeItem(view, item.index, item.position);
            }
        }, Shown::ByScrolling);
        scrollStep(view, switch_.stepDistance());
    } else if (view) {
        // Without travelling items nothing was moved or scrolled, but the wallpaper still slides,
        // so the whole view is painted.
        InvalidateRect(view, nullptr, FALSE);
    }
    slider_.moveSlidWindows(switch_.stepDistance());
}

void CDskWstMnr::FinishSwitch()
{
    // Comes first: it sets the strip's offset to exactly that of current_, whatever the rounded
    // steps added up to.
    switch_.finish(current_, listViewWidth());
    travelling_.clear();
    standing_.clear();
    // The switch listed the desktop as it began; the desktop's thread has been ours since, so nothing changed.
    PlaceIcons();
    slider_.placeSlidWindows();
}

// During an animation each call moves the offset one step on, so a painting must ask only once.
// Null, with offset untouched, when there is no strip.
HDC CDskWstMnr::GetWallpaperStrip(int& offset)
{
    if (!stripDC_)
        return nullptr;
    offset = switch_.nextStripOffset(current_, listViewWidth());
    return stripDC_;
}

void CDskWstMnr::runSteps(int n, bool measured)
{
    CDskSwitch::pace(n, pause_, measured, [this](int i) {
        Step(i);
        // Paints within the step, so that pace() counts the painting as part of the time the step
        // took.
        if (const HWND view = listView())
            UpdateWindow(view);  // the step has marked what it changed
    }, seams_.clock, seams_.sleep);
    FinishSwitch();
    repaint();
}

bool CDskWstMnr::SwitchWorkstationAnimated(bool carry, int target)
{
    if (!BeginSwitch(target))
        return false;
    runSteps(PrepareSteps(carry), true);
    return true;
}

bool CDskWstMnr::DeleteWorkstationAnimated(int deleted, int newCurrent)
{
    // DeleteWorkstation() overwrites current_, and the animation needs the index from before it.
    // Going from 2 to 1 with a width of 1920 gives a distance of -1920.
    const int oldCurrent = current_;
    if (!DeleteWorkstation(deleted, newCurrent))
        return false;
    switch_.beginDeletion(deleted, oldCurrent, newCurrent, listViewWidth());
    listItems();  // the one listing of the deletion: its end places the items of the new current one
    AssignIcons();
    runSteps(PrepareSteps(false), false);
    return true;
}

template <typename Change>
bool CDskWstMnr::changeOrQuit(const wchar_t* what, Change change)
{
    // Stays in force only if an exception is caught below; a change that returns false replaces it
    // with its own code or the general one.
    int code = DESK_ERR_EXCEPTION;
    try {
        if (change())
            return true;
        code = failureCode_ ? failureCode_ : DESK_ERR_STARTUP_STEP;
    } catch (...) {
    }
    CErrLog::Write(L"ShellListView32", __LINE__, code, what);
    seams_.quit(code);
    return false;
}

bool CDskWstMnr::AddWorkstationOrQuit(int index)
{
    return changeOrQuit(L"Add workstation...", [&] { return AddWorkstation(index) != 0; });
}

bool CDskWstMnr::DeleteWorkstationOrQuit(int deleted, int newCurrent)
{
    return changeOrQuit(L"Delete workstation...", [&] { return DeleteWorkstationAnimated(deleted, newCurrent); });
}

void CDskWstMnr::repaint()
{
    if (const HWND view = listView()) {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    }
}

void CDskWstMnr::RememberDraggedPositions(HWND view)
{
    dragged_.forget();
    // Only auto-arrange puts dragged items back. Otherwise nothing is remembered, and what an
    // earlier drag left has just been dropped.
    if (autoArrange_)
        dragged_.remember(view);
}

void CDskWstMnr::RestoreDraggedPositions()
{
    if (dragged_.restore(listView()) == DraggedPositions::Restored::TooMany)
        RefreshIcons();  // too many to put back one by one
}

// A change of resolution or work area (which is what asks for a plain re-arrange) leaves the strip at the old
// size: it is made again and every wallpaper painted into its new slot.
void CDskWstMnr::fitWallpaperStrip()
{
    if (!stripDC_)
        return;
    const SIZE size = listViewSize();
    const SIZE area = workAreaSize();
    if (size.cx == stripSize_.cx && size.cy == stripSize_.cy && area.cx == stripWorkArea_.cx
        && area.cy == stripWorkArea_.cy)
        return;
    if (!CreateWallpaperStrip())
        return;
    for (int i = 0; i < count(); ++i)
        PaintWallpaperStrip(i);
}

// A low word of -1 asks only for a new listing and placing. Otherwise it is the sort type, and the
// high word tells whether auto-arrange is on. Turning auto-arrange off returns early, so neither
// the order nor the places change.
void CDskWstMnr::ArrangeIcons(WPARAM wParam, LPARAM lParam)
{
    fitWallpaperStrip();
    if (static_cast<SHORT>(LOWORD(wParam)) != -1) {
        const bool autoArrange = HIWORD(wParam) != 0;
        if (autoArrange != autoArrange_) {
            autoArrange_ = autoArrange;
            CCfgFile::WriteValue(Workstation, L"IconAutoArrange", autoArrange ? 1 : 0);
            if (!autoArrange)
                return;
        }
        SetIconSortType(LOWORD(wParam));
    }
    RefreshIcons();
    if (lParam)
        repaint();
}

void CDskWstMnr::ShowAllIcons(LPARAM lParam)
{
    const HWND view = listView();
    if (!view)
        return;
    if (lParam)
        repaint();
    // Arranging with the style on gathers the items of all workstations in the view; taking the
    // style off again leaves them there. The posted F5 then makes the shell refresh.
    seams_.arrangedStyle(view);
    seams_.freePlacementStyle(view);
    PostMessageW(view, WM_KEYDOWN, VK_F5, 0);
    PostMessageW(view, WM_KEYUP, VK_F5, static_cast<LPARAM>(0x80000000u));
}

void CDskWstMnr::BringItemsOnScreen()
{
    const HWND view = listView();
    const int width = listViewWidth();
    if (!view || width <= 0)
        return;
    positioning_ = true;
    const int items = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < items; ++i) {
        POINT position{};
        if (!SendMessageW(view, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&position)))
            continue;
        // Items already within the view's width stay; the others change only their x, so each
        // keeps its height on the desktop.
        if (position.x >= 0 && position.x < width)
            continue;
        placeItem(view, i, POINT{placeOnScreen(position.x, width), position.y});
    }
    positioning_ = false;
}

// The bitmap has to be deselected before it can be deleted. The handles are cleared so that a
// second call, or one after a half-made strip, does nothing wrong.
void CDskWstMnr::releaseStrip()
{
    if (stripDC_) {
        SelectObject(stripDC_, stripPrevious_);
        DeleteDC(stripDC_);
    }
    if (stripBitmap_)
        DeleteObject(stripBitmap_);
    stripDC_ = nullptr;
    stripBitmap_ = nullptr;
    stripPrevious_ = nullptr;
}

void CDskWstMnr::ReleaseWorkstations()
{
    releaseStrip();
    if (const HWND view = listView())
        SendMessageW(view, LVM_ARRANGE, LVA_SNAPTOGRID, 0);
    workstations_.clear();
    current_ = 0;
}

// Replaces the strip with an unpainted one, so the caller has to paint the wallpapers into it. The
// sizes are kept for fitWallpaperStrip() to compare.
int CDskWstMnr::CreateWallpaperStrip()
{
    releaseStrip();
    const HWND view = listView();
    RECT rect{};
    if (!view || !GetWindowRect(view, &rect))
        return fail(DESK_ERR_WALLPAPER_STRIP);
    stripSize_ = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    stripWorkArea_ = workAreaSize();
    const HDC windowDC = GetDC(view);
    // Wide enough for the largest number of workstations, so adding one needs no new strip. It is
    // made for the window's DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    stripBitmap_ = CreateCompatibleBitmap(windowDC, MaxWorkstations * stripSize_.cx, stripSize_.cy);
    if (!stripBitmap_)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateCompatibleBitmap");
    stripDC_ = stripBitmap_ ? CreateCompatibleDC(windowDC) : nullptr;
    if (stripBitmap_ && !stripDC_)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateCompatibleDC");
    ReleaseDC(view, windowDC);
    stripPrevious_ = stripDC_ ? SelectObject(stripDC_, stripBitmap_) : nullptr;
    if (!stripPrevious_) {
        if (stripDC_)
            CErrLog::Write(Source, __LINE__, GetLastError(), L"SelectObject");
        releaseStrip();
        return fail(DESK_ERR_WALLPAPER_STRIP);
    }
    return 1;
}

int CDskWstMnr::PaintWallpaperStrip(int index)
{
    const CDskWst* station = workstation(index);
    if (!stripDC_ || !station || !station->wallpaper())
        return fail(DESK_ERR_WALLPAPER_STRIP);
    const HDC source = CreateCompatibleDC(stripDC_);
    if (!source) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateCompatibleDC");
        return fail(DESK_ERR_WALLPAPER_STRIP);
    }
    const HGDIOBJ previous = SelectObject(source, station->wallpaper());
    bool painted = false;
    if (!previous) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SelectObject");
    } else {
        const SIZE area = workAreaSize();
        // Copied without scaling, each slot one work area wide: index 2 with a width of 1920
        // starts at x 3840.
        painted = BitBlt(stripDC_, index * area.cx, 0, area.cx, area.cy, source, 0, 0, SRCCOPY) != FALSE;
        if (!painted)
            CErrLog::Write(Source, __LINE__, GetLastError(), L"BitBlt");
        // Deselected so that the workstation can delete its bitmap when it loads another.
        SelectObject(source, previous);
    }
    DeleteDC(source);
    return painted ? 1 : fail(DESK_ERR_WALLPAPER_STRIP);
}

// -1 stands for the current workstation.
int CDskWstMnr::ReloadWallpaper(int index)
{
    if (index == -1)
        index = current_;
    if (!workstation(index))
        return fail(DESK_ERR_STARTUP_STEP);
    return loadWallpaperOf(index);
}
