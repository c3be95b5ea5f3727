/*
 * Moves top-level windows sideways so that they follow a workstation switch or deletion. A slide
 * has a fixed order: clampWindowsToStrip may first pull stray windows into range,
 * collectSlidWindows records a start and an exact end for each window that travels,
 * moveSlidWindows advances the recorded positions, and placeSlidWindows sets the ends. Moves are
 * asynchronous, so the steps work from the recorded positions and do not read a window's place
 * back. bringWindowsOnScreen stands apart and uses none of this state.
 */
#include "shelltap/CWindowSlider.h"

#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "shelltap/WorkstationOffset.h"

namespace {
// Position only, never activating or reordering, and without waiting for the window's thread.
constexpr UINT MoveFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS;
// Minimised windows are parked further left than any workstation reaches.
constexpr int ParkedEdge = -30000;

BOOL CALLBACK collectWindow(HWND window, LPARAM found)
{
    // No exception may cross the system's frames: without memory for more, the windows found so far are slid.
    try {
        if (!IsIconic(window) && CShareInfo::IsTopLevelWindow(window))
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Calling an empty std::function throws, so every seam left unset gets its system version here;
// those the caller set are kept.
CWindowSlider::Seams withDefaults(CWindowSlider::Seams seams)
{
    if (!seams.countingWindows)
        seams.countingWindows = CWindowSlider::enumerateCountingWindows;
    if (!seams.windowRect)
        seams.windowRect = [](HWND window, RECT& rect) { return GetWindowRect(window, &rect) != FALSE; };
    if (!seams.moveTo)
        seams.moveTo = [](HWND window, int x, int y) {
            return SetWindowPos(window, nullptr, x, y, 0, 0, MoveFlags) != FALSE;
        };
    if (!seams.isWindow)
        seams.isWindow = [](HWND window) { return IsWindow(window) != FALSE; };
    if (!seams.isZoomed)
        seams.isZoomed = [](HWND window) { return IsZoomed(window) != FALSE; };
    if (!seams.foreground)
        seams.foreground = [] { return GetForegroundWindow(); };
    if (!seams.isTopLevel)
        seams.isTopLevel = CShareInfo::IsTopLevelWindow;
    if (!seams.isWidget)
        seams.isWidget = CShareInfo::IsWebWidgetWnd;
    if (!seams.tellMoved)
        seams.tellMoved = [](HWND window) { PostMessageW(window, WM_DESK_WIDGET_MOVED, 0, 0); };
    if (!seams.screenWidth)
        seams.screenWidth = [] { return GetSystemMetrics(SM_CXSCREEN); };
    if (!seams.osVersion)
        seams.osVersion = CShareInfo::GetWinOSVer;
    return seams;
}
}  // namespace

CWindowSlider::CWindowSlider() : CWindowSlider(Seams())
{
}

CWindowSlider::CWindowSlider(Seams seams) : seams_(withDefaults(std::move(seams)))
{
}

std::vector<HWND> CWindowSlider::enumerateCountingWindows()
{
    std::vector<HWND> found;
    // EnumWindows returns only after its last callback, so the local vector outlives every use of
    // its address.
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void CWindowSlider::clampWindowsToStrip(int right, int left)
{
    clamped_.clear();
    if (right == left)
        return;
    for (HWND window : seams_.countingWindows()) {
        RECT rect{};
        if (!seams_.windowRect(window, rect))
            continue;
        if (rect.left < ParkedEdge || rect.top < ParkedEdge || rect.right < ParkedEdge || rect.bottom < ParkedEdge)
            continue;
        // Back with one edge just inside the range, so the window keeps as much of its place as it can.
        POINT to{rect.left, rect.top};
        // With left -1920 and right 3840, an 800 wide window at -3000 goes to -2719, its right
        // edge at -1919, and one at 4000 goes to 3839.
        if (rect.right <= left)
            to.x = left - (rect.right - rect.left) + 1;
        else if (rect.left >= right)
            to.x = right - 1;
        // Only an accepted move is remembered; a window that refused is still judged by its real
        // rectangle.
        if (to.x != rect.left && seams_.moveTo(window, to.x, to.y))
            clamped_[window] = to;
    }
}

// The rectangle keeps its size and is shifted to the requested place; otherwise the travel could
// start from a place the window is about to leave.
bool CWindowSlider::placeOf(HWND window, RECT& rect) const
{
    if (!seams_.windowRect(window, rect))
        return false;
    const auto sent = clamped_.find(window);
    if (sent != clamped_.end())
        OffsetRect(&rect, sent->second.x - rect.left, sent->second.y - rect.top);
    return true;
}

void CWindowSlider::bringWindowsOnScreen()
{
    const int screen = seams_.screenWidth();
    if (screen <= 0)
        return;
    for (HWND window : seams_.countingWindows()) {
        RECT rect{};
        if (!seams_.windowRect(window, rect) || rect.left < ParkedEdge || rect.top < ParkedEdge)
            continue;
        // The right edge is exclusive, so a window ending at 0 shows no pixel column and is moved.
        if (rect.right > 0 && rect.left < screen)
            continue;  // on the screen, if only in part
        seams_.moveTo(window, placeOnScreen(rect.left, screen), rect.top);
    }
}

// Leaves entry.x where the nudge puts the window, as the steps count from there. finalX was worked
// out before the nudge, so those few pixels do not shift the end place.
bool CWindowSlider::loosen(Entry& entry, const RECT& rect)
{
    const int screen = seams_.screenWidth();
    const int centre = rect.left + (rect.right - rect.left) / 2;
    // The centre decides whether a maximised window is on this screen, as its borders can reach
    // past the screen edges.
    if (seams_.isZoomed(entry.window) && centre > 0 && centre < screen) {
        // A maximised window on the screen moves only once it has been moved off its maximised place.
        if (!seams_.moveTo(entry.window, rect.left + 10, rect.top))
            return false;
        seams_.moveTo(entry.window, rect.left - 10, rect.top);
        entry.x = rect.left - 10;
        return true;
    }
    if (seams_.osVersion() == 1) {
        entry.x = rect.left;
        return true;
    }
    entry.x = rect.left + 1;
    return seams_.moveTo(entry.window, entry.x, rect.top);
}

void CWindowSlider::collectSlidWindows(Mode mode, int amount)
{
    entries_.clear();
    const std::vector<HWND> windows = seams_.countingWindows();
    if (windows.empty()) {
        clamped_.clear();
        return;
    }
    if (carry_) {
        // Chosen afresh for each carry switch, replacing a window set earlier; if the foreground
        // window does not count as top-level, no window is held back.
        const HWND front = seams_.foreground();
        carried_ = front && seams_.isTopLevel(front) ? front : nullptr;
    }
    const int screen = seams_.screenWidth();
    // Added to the left edge to give finalX. With a screen of 1920, deleting the first workstation
    // takes a window from 2000 to 80, and the other deletion takes one from -1800 to 120.
    const int travel = mode == Mode::Switch ? amount : mode == Mode::DeletionOfFirst ? -screen : screen;
    for (HWND window : windows) {
        // Counts accepted entries, so windows skipped below use up no place.
        if (static_cast<int>(entries_.size()) >= MaxEntries)
            break;
        if (!seams_.isWindow(window) || (carry_ && window == carried_))
            continue;
        RECT rect{};
        if (!placeOf(window, rect))
            continue;
        const int centre = rect.left + (rect.right - rect.left) / 2;
        if (mode == Mode::DeletionOfFirst && centre < screen)
            continue;  // only windows of the workstations after the deleted first one move
        if (mode == Mode::Deletion && centre >= 0)
            continue;  // only windows of earlier workstations move
        Entry entry{window, static_cast<int>(rect.top), static_cast<int>(rect.left),
                    static_cast<int>(rect.left) + travel};
        // Windows XP moves a window that refused the nudge all the same.
        if (loosen(entry, rect) || seams_.osVersion() == 1)
            entries_.push_back(entry);
    }
    // Kept longer, these places would override where the windows really are in a later collection
    // that no clamping precedes.
    clamped_.clear();
}

void CWindowSlider::moveSlidWindows(int stepDistance)
{
    for (Entry& entry : entries_) {
        // A positive distance moves left, the opposite sign to the travel. The position advances
        // even when a move fails, so a window that missed one step catches up at the next.
        entry.x -= stepDistance;
        if (seams_.isWindow(entry.window))
            seams_.moveTo(entry.window, entry.x, entry.top);
    }
}

void CWindowSlider::placeSlidWindows()
{
    if (entries_.empty())
        return;
    for (Entry& entry : entries_) {
        // The nudge and whole-pixel steps can leave a remainder, which this removes: a window at
        // 100 nudged to 101 with travel -1920 ends at exactly -1820.
        entry.x = entry.finalX;
        if (seams_.isWindow(entry.window))
            seams_.moveTo(entry.window, entry.x, entry.top);
    }
    // A carry switch leaves the carried window out of the entries, so this message is the only
    // notice the slider gives it.
    if (carried_ && seams_.isWindow(carried_) && seams_.isWidget(carried_))
        seams_.tellMoved(carried_);
    carried_ = nullptr;
}
