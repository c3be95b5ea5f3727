#pragma once
// The top-level windows of the desktop travel with the workstations: windows of other workstations lie whole screen
// widths to the side, like the desktop items. During a switch the slider moves them step by step with the items and
// puts them at their exact places at the end; a carried window (the foreground window of a carry switch) stays and so
// arrives on the new workstation. Runs on the desktop list view's thread; every move is asynchronous.
#include <windows.h>

#include <functional>
#include <map>
#include <vector>

class CWindowSlider
{
public:
    // At most this many windows are slid; further windows stay where they are.
    static constexpr int MaxEntries = 64;

    enum class Mode { None, Switch, DeletionOfFirst, Deletion };

    // The windows a switch may move and how they are moved; each has a working default.
    struct Seams
    {
        std::function<std::vector<HWND>()> countingWindows;  // in EnumWindows order
        std::function<bool(HWND, RECT&)> windowRect;
        std::function<bool(HWND, int, int)> moveTo;           // position only, asynchronous
        std::function<bool(HWND)> isWindow;
        std::function<bool(HWND)> isZoomed;
        std::function<HWND()> foreground;
        std::function<bool(HWND)> isTopLevel;
        std::function<bool(HWND)> isWidget;
        std::function<void(HWND)> tellMoved;
        std::function<int()> screenWidth;
        std::function<int()> osVersion;                         // 1 Windows XP, 2 Vista, 3 Windows 7
    };

    struct Entry
    {
        HWND window;
        int top;
        int x;
        int finalX;
    };

    CWindowSlider();
    explicit CWindowSlider(Seams seams);

    // Brings windows lying wholly outside [left, right) back so that they overlap it; nothing when left == right.
    void clampWindowsToStrip(int right, int left);
    // Brings every window that lies wholly on another workstation onto the screen, moved by whole screen widths so
    // that it keeps its place within its workstation; for giving the windows back when no deskhub will.
    void bringWindowsOnScreen();
    // Collects the windows to slide for one switch or deletion; amount is the switch's travel (-distance).
    void collectSlidWindows(Mode mode, int amount);
    void moveSlidWindows(int stepDistance);
    void placeSlidWindows();

    void setCarry(bool carry) { carry_ = carry; }
    void setCarriedWindow(HWND window) { carried_ = window; }
    HWND carriedWindow() const { return carried_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Every window EnumWindows gives that is not minimised and that share counts as a top-level window.
    static std::vector<HWND> enumerateCountingWindows();

private:
    // The first nudge that loosens a window for moving; false when the window refused it.
    bool loosen(Entry& entry, const RECT& rect);
    // The window's place, or the one it was just asked to take: moves are asynchronous, so the window may not
    // be there yet.
    bool placeOf(HWND window, RECT& rect) const;

    Seams seams_;
    std::vector<Entry> entries_;
    std::map<HWND, POINT> clamped_;  // where clampWindowsToStrip sent windows, until the next collection
    HWND carried_ = nullptr;
    bool carry_ = false;
};
