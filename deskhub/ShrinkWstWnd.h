#pragma once
// The workstation strip: one tile per workstation (its wallpaper in miniature and its name), the current one
// marked, with buttons to add a workstation and to park the strip. Its class is the program's single-instance
// marker and the address of the shell side's messages; through it the user and the shell side switch, add,
// delete, rename and re-paper workstations and end the program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "deskhub/ImageItem.h"
#include "deskhub/ImitateBtn.h"
#include "deskhub/LayeredWnd.h"
#include "deskhub/ToolTip.h"
#include "deskhub/qzDskTwoPointMovingTask.h"

class CSwitchingWndMnr;
class qzAttachedWindowData;
class qzAutoHideHelper;
class qzLibrary;

struct _wstTileData
{
    std::wstring name;
    std::wstring wallpaperPath;
    POINT origin = {0, 0};
    RECT thumbRect = {0, 0, 0, 0};
    RECT nameRect = {0, 0, 0, 0};
};

class CShrinkWstWnd : public CLayeredWnd
{
public:
    static constexpr int MaxTiles = 7;
    static constexpr int AddButton = 0;
    static constexpr int ParkButton = 1;

    CShrinkWstWnd();
    ~CShrinkWstWnd() override;

    // The pictures from the folder (ending in a backslash); false at the first that cannot be read (code 111).
    bool LoadSkin(const std::wstring& imageFolder);
    // The tiles of the configured workstations (WorkstationCount clamped to 1..7).
    bool AddConfiguredTiles();
    // Makes the back buffer and the window, places it and restores its docked place from the library.
    bool CreateStrip(qzLibrary* library);

    // What the strip needs of the rest of the program, set by the application.
    void SetSwitchingManager(CSwitchingWndMnr* manager) { switchingManager = manager; }
    void SetQuitRoutine(std::function<void()> routine) { quitRoutine = std::move(routine); }
    void SetWorkstationShown(std::function<void(int)> routine) { workstationShown = std::move(routine); }
    // The button bar's part: the desktop search toggled by the shell side, the drop behaviour chosen there.
    void SetSearchToggle(std::function<void()> routine) { searchToggle = std::move(routine); }
    void SetDragDropMode(int mode);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnRButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDblClk(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, WINDOWPOS* position) override;
    void OnDestroy(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(WPARAM, LPARAM) override {}
    virtual void OnDropFiles(HDROP drop);

    // Workstation operations.
    void SwitchTo(int index, int carry);
    void OnSwitchRequest(WPARAM wParam, LPARAM lParam);
    void OnStepWorkstation(WPARAM wParam, LPARAM lParam);
    bool AddTile(const std::wstring& name, const std::wstring& wallpaperPath, int index);
    bool RemoveTile(int index);
    void AddWorkstation();
    void DeleteCurrentWorkstation();
    void RenameWorkstation(int index);
    void ChooseWallpaper();
    bool ImportWallpaper(const std::wstring& path, int index);
    bool ApplyWallpaper(int index);
    void OnQuit(WPARAM wParam, LPARAM lParam);

    // The menu as it opens (checks and grays set); TrackPopupMenu is left to the caller.
    HMENU PrepareMenu();
    void Place(bool first);
    void ShowUnderBar();
    // The answer to WM_DESK_QUERY_STATE.
    LRESULT QueryState(WPARAM selector) const;

    int Current() const { return current; }
    int TileCount() const { return static_cast<int>(tiles.size()); }
    const _wstTileData& Tile(int index) const { return *tiles[index]; }
    bool SwitchEnabled() const { return switchEnabled; }
    // Closed while no shell side answers yet: a switch asked then would wait for an answer that never comes.
    void EnableSwitching(bool enabled) { switchEnabled = enabled; }
    int IconSortType() const { return iconSortType; }
    bool IconAutoArrange() const { return iconAutoArrange; }
    bool MenuOpen() const { return menuOpen; }
    int DragDropMode() const { return dragDropMode; }
    CImitateBtn& Button(int index) { return buttons[index]; }
    qzAutoHideHelper* AutoHide() const { return autoHide.get(); }
    HWND ToolTipWindow() const { return toolTip.GetHwnd(); }
    // The size of a window holding n tiles.
    SIZE StripSize(int n) const;

private:
    int tileWidth() const;
    int tileHeight() const;
    int leftWidth() const;
    void layTiles();
    bool inMoveArea(POINT point);
    // After the user's drag: the strip docks where it now is.
    void endOfMove();
    int tileAt(POINT point, bool nameBand) const;
    void openMenu(POINT client);
    void arrangeIcons(int sortType, bool autoArrange);
    void repaintAll();
    void drawTile(int index, bool fullReset);
    void drawCover();
    void redrawButton(int index);
    void redrawName(int index);
    void rebuildToolTips();
    void onArrangeIcons(WPARAM wParam, LPARAM lParam);
    void onSwitchDone();
    void onSlideshowWarning();
    void watchProgman();
    void showTip(int n);
    void renameWallpapersFrom(int deleted);
    void parkStrip();

    std::vector<std::unique_ptr<_wstTileData>> tiles;
    int current = 0;
    bool switchEnabled = true;
    bool menuOpen = false;
    int iconSortType = 0;
    bool iconAutoArrange = false;
    int dragDropMode = 0;
    POINT grab = {-1, -1};
    HWND progman = nullptr;
    HMENU menu = nullptr;
    HCURSOR moveCursor = nullptr;
    bool placed = false;
    _imageItem leftEnd;
    _imageItem rightEnd;
    _imageItem cover;
    CImitateBtn buttons[2];
    CToolTip toolTip;
    qzDskTwoPointMovingTask movingTask;
    std::unique_ptr<qzAutoHideHelper> autoHide;
    qzAttachedWindowData* attachedData = nullptr;
    CSwitchingWndMnr* switchingManager = nullptr;
    std::function<void()> quitRoutine;
    std::function<void(int)> workstationShown;
    std::function<void()> searchToggle;
};
