#pragma once
// The workstations inside the shell: up to seven desktops shown through the one desktop list view. The items of
// the current workstation lie on the screen, those of the others whole work-area widths to the side; which item
// belongs where is kept in the configuration's DSKICON section, and every workstation's wallpaper is painted into
// its slot of one wide memory bitmap, the wallpaper strip. Everything here runs on the list view's thread.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shelltap/CDskIconMnr.h"
#include "shelltap/CDskSwitch.h"
#include "shelltap/CDskWst.h"
#include "shelltap/CWindowSlider.h"
#include "shelltap/DraggedPositions.h"
#include "shelltap/IconSlotGrid.h"

class CDskWstMnr
{
public:
    static constexpr int MaxWorkstations = 7;

    // What the manager asks of the shell side around it; each has a working default.
    struct Seams
    {
        std::function<HWND()> listView;
        std::function<int()> osVersion;                        // 1 Windows XP, 2 Vista, 3 Windows 7
        std::function<int(CDskIconMnr&, HWND, int*)> listItems;  // nonzero on success
        std::function<void(HWND)> arrangedStyle;
        std::function<void(HWND)> freePlacementStyle;
        std::function<DWORD()> clock;
        std::function<void(DWORD)> sleep;
        std::function<void(int)> quit;  // ends deskhub with a failure code
        CWindowSlider::Seams slider;
    };

    CDskWstMnr();
    explicit CDskWstMnr(Seams seams);
    ~CDskWstMnr();
    CDskWstMnr(const CDskWstMnr&) = delete;
    CDskWstMnr& operator=(const CDskWstMnr&) = delete;

    int Initialize();
    int AddWorkstation(int index);
    int DeleteWorkstation(int deleted, int newCurrent);
    int IsCurrentWorkstationEmpty();
    int MoveSelectedIcons(int target);
    void SetIconSortType(int type);
    void RefreshIcons();
    void AssignIcons();
    void PlaceIcons();
    POINT GetSlotPosition(int slot, int workstation);
    void PruneIconKeys();
    void ReleaseWorkstations();
    // The animated switch: items, windows and wallpaper travel together in the configured steps, then everything
    // is put at its exact place. False (nothing changes) for an index that names no other workstation.
    bool SwitchWorkstationAnimated(bool carry, int target);
    // Deletes `deleted` with newCurrent current afterwards, sliding towards it; false when the deletion failed.
    bool DeleteWorkstationAnimated(int deleted, int newCurrent);
    // deskhub's add and delete requests: deskhub has changed its side already, so a failure or an exception ends
    // it with the code, and the two programs never go on with different counts. True on success.
    bool AddWorkstationOrQuit(int index);
    bool DeleteWorkstationOrQuit(int deleted, int newCurrent);
    bool BeginSwitch(int target);
    int PrepareSteps(bool carry);
    void Step(int step);
    void FinishSwitch();
    // The strip's DC and the x of the wallpaper to show in it; null when there is no strip.
    HDC GetWallpaperStrip(int& offset);
    // -1 keeps a value; others are clamped to what an animation may take.
    void SetScrollEffect(int pauseMs, int steps);
    int pause() const { return pause_; }
    // True for a list-view item that stands for a file of a desktop folder (one that can change workstation).
    bool IsFileListItem(int index);
    const CDskSwitch& switchState() const { return switch_; }
    CWindowSlider& slider() { return slider_; }
    // A drag of selected items while auto-arrange is on is undone: their positions at its start, put back later.
    void RememberDraggedPositions(HWND listView);
    void RestoreDraggedPositions();
    void ArrangeIcons(WPARAM wParam, LPARAM lParam);
    void ShowAllIcons(LPARAM lParam);
    // Every item of another workstation moved by whole list-view widths onto the screen, where the shell's own
    // arranging takes them once the list view is given back; for when no deskhub will bring them back.
    void BringItemsOnScreen();

    int CreateWallpaperStrip();
    int PaintWallpaperStrip(int index);
    int ReloadWallpaper(int index);
    HDC wallpaperStrip() const { return stripDC_; }

    int count() const { return static_cast<int>(workstations_.size()); }
    int current() const { return current_; }
    bool autoArrange() const { return autoArrange_; }
    bool positioning() const { return positioning_; }
    const CDskWst* workstation(int index) const;
    CDskIconMnr& inventory() { return inventory_; }
    // True while the desktop is being listed: the shell's calls may let a sent message in, whose handling must
    // wait, as it could change the workstations the listing's caller goes on with.
    bool listing() const { return listing_ > 0; }
    // The failure code of the last operation that failed, 0 when none did.
    int failureCode() const { return failureCode_; }

    static SIZE workAreaSize();

private:
    int fail(int code);
    HWND listView() const { return seams_.listView(); }
    bool isWindowsXP() const { return seams_.osVersion() == 1; }
    int listItems();
    POINT gridOrigin();
    void repaint();
    // The inventory item a list-view item stands for on Windows XP (through its identifier list), or null.
    const _DskIconItem* itemFromIdList(HWND listView, int index);
    const _DskIconItem* itemOfListViewIndex(HWND listView, int index);
    void placeItem(HWND listView, int index, POINT position);
    void updateGrid(HWND listView);
    // Runs `moves` with our positioning mark set and the list view's redrawing held; afterwards the list view
    // is marked for a whole repaint, or only for what it was waiting for already when the move is scrolled.
    enum class Shown { Whole, ByScrolling };
    template <typename Moves>
    void moveItems(HWND listView, Moves moves, Shown shown);
    void scrollStep(HWND listView, int distance);
    // The slot of every item of a workstation's list, for the current workstation on the screen.
    std::unordered_map<const _DskIconItem*, POINT> slotsOfItems() const;
    bool isVirtualListItem(int index, int leadingVirtual);
    int listViewWidth() const;
    void runSteps(int n, bool measured);
    void collectTravellingItems(HWND listView);
    void placeVirtualItems(HWND listView);
    void writeKey(const _DskIconItem& item, int workstation);
    int loadWallpaperOf(int index);
    void releaseStrip();
    void fitWallpaperStrip();
    SIZE listViewSize() const;
    template <typename Change>
    bool changeOrQuit(const wchar_t* what, Change change);

    Seams seams_;
    std::vector<std::unique_ptr<CDskWst>> workstations_;
    int current_ = 0;
    CDskIconMnr inventory_;
    bool autoArrange_ = true;
    bool positioning_ = true;
    IconSlotGrid grid_;
    POINT origin_{0x0FFFFFFF, 0x0FFFFFFF};
    HDC stripDC_ = nullptr;
    HBITMAP stripBitmap_ = nullptr;
    HGDIOBJ stripPrevious_ = nullptr;
    SIZE stripSize_{0, 0};      // the list view's size the strip was made for
    SIZE stripWorkArea_{0, 0};  // and the work area its slots were painted with
    int failureCode_ = 0;
    int listing_ = 0;
    CDskSwitch switch_;
    CWindowSlider slider_;
    DraggedPositions dragged_;
    struct TravellingItem
    {
        int index;
        POINT position;
    };
    std::vector<TravellingItem> travelling_;  // the file items a switch moves, where they are now
    std::vector<int> standing_;               // and the virtual ones it leaves in place
    int pause_ = 10;
};
