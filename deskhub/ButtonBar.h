#pragma once
// The button bar: the desktop program's main menu, five picture buttons at the top edge of the primary screen
// (show the strip, the widget manager, its add-widget window, the desktop search, the options menu). It slides
// into view when the mouse touches its visible band and back up when its hide timer fires with the cursor
// elsewhere. Its class is how the strip and a second start of the program find it.
#include <functional>
#include <memory>
#include <string>

#include "deskhub/ImitateBtn.h"
#include "deskhub/LayeredWnd.h"
#include "deskhub/ManagerRequest.h"
#include "deskhub/ToolTip.h"
#include "deskhub/qzDskTwoPointMovingTask.h"

class qzLibrary;

class CButtonBar : public CLayeredWnd
{
public:
    enum { StripButton = 0, ManagerButton, AddWidgetButton, SearchButton, OptionsButton, ButtonCount };
    static constexpr UINT_PTR HideTimerId = 223456;
    static constexpr UINT HideDelayMs = 5000;
    static constexpr int SlideMs = 500;
    // What stays on the screen of a bar that slid out.
    static constexpr int VisibleBand = 5;

    // Options menu commands.
    enum : UINT {
        IdTipsOn = 32777, IdTipsOff = 32778, IdTipsDefaults = 32779, IdExit = 32782, IdFramesFirst = 32792,
        IdFramesLast = 32800, IdSpeedMedium = 32801, IdSpeedFast = 32802, IdSpeedSlow = 32803, IdAutoStart = 32804,
        IdDropWallpaper = 32809, IdDropIcons = 32810, IdAbout = 32813
    };

    // What the bar needs of the rest of the program, set by the application.
    struct Routines
    {
        std::function<void()> showSearch;
        // Exit: every shown widget instance set hidden.
        std::function<void()> hideWidgets;
        // The strip's drop behaviour: 1 Ctrl with a drop changes the wallpaper, 0 Ctrl moves the icons.
        std::function<void(int)> setDropMode;
    };

    explicit CButtonBar(qzLibrary* library);
    ~CButtonBar() override;

    // The fifteen button pictures from the folder (ending in a backslash); false at the first that cannot be read.
    bool LoadSkin(const std::wstring& imageFolder);
    // Makes the window, the back buffer and the tool tips and shows the bar's buttons at the top of the screen;
    // false: logged, or code 111.
    bool CreateBar();
    void SetRoutines(Routines routines) { this->routines = std::move(routines); }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave(WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, WINDOWPOS* position) override;
    void OnDestroy(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;

    void SlideIn();
    void SlideOut();
    // The button's action; point is in client coordinates.
    void RunButton(int index, POINT point);
    // The options menu as it opens (grays and checks set); TrackPopupMenu is left to the caller.
    HMENU PrepareOptionsMenu();
    void ExitProgram();

    // The y of the bar in view and out of view.
    int ShownTop() const { return -captionHeight; }
    int HiddenTop() const;
    bool HideTimerRunning() const { return hideTimer != 0; }
    CImitateBtn& Button(int index) { return buttons[index]; }
    qzDskTwoPointMovingTask& MovingTask() { return movingTask; }
    ManagerRequest& Manager() { return manager; }
    HMENU OptionsMenu() const { return options; }
    HWND ToolTipWindow() const { return toolTip.GetHwnd(); }
    bool IsChecked(UINT id) const;

private:
    void setInitialChecks();
    void slideTo(int targetTop);
    void reassertTopmost();
    void killHideTimer();
    void redrawButton(int index);
    void paintAll();
    void chooseScrollEffect(UINT id);
    void chooseDropMode(UINT id);
    void toggleAutoStart();
    void setCheck(UINT id, bool checked);

    qzLibrary* library;
    CImitateBtn buttons[ButtonCount];
    qzDskTwoPointMovingTask movingTask;
    CToolTip toolTip;
    ManagerRequest manager;
    HMENU options = nullptr;
    UINT_PTR hideTimer = 0;
    int captionHeight = 0;
    Routines routines;
};
