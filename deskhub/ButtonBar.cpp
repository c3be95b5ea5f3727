/*
 * Runs a topmost layered bar whose picture buttons and options menu start the program's actions.
 * CreateBar sizes the window from the buttons, so their pictures are to be loaded with LoadSkin
 * first. Mouse messages change a button's state and redraw it in the back buffer; a release on the
 * pressed button goes to RunButton, and menu choices come back through OnCommand. Mouse moves also
 * call SlideIn and the hide timer calls SlideOut, both moving the window through slideTo. The
 * check marks of the options menu hold the current choices, so they must be kept in step with the
 * settings.
 */
#include "deskhub/ButtonBar.h"

#include <windowsx.h>
#include <commctrl.h>

#include "deskhub/AboutDlg.h"
#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/OperTipWnd.h"
#include "deskhub/ProgramLauncher.h"
#include "deskhub/StartAtLogon.h"
#include "deskhub/SystemMetrics.h"
#include "deskhub/resource.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"

namespace {

const wchar_t* const Source = L".\\ButtonBar";
const wchar_t* const Section = L"WORKSTATION";

// Indexed by the button enum, as is ToolTipTexts, so a new or moved button needs the same change
// in both. Button 0 in state 1 reads nav_hover.png.
const wchar_t* const PictureStems[CButtonBar::ButtonCount] = {L"nav", L"manager", L"addWidget", L"desktopSearch",
                                                              L"option"};
const wchar_t* const StateSuffixes[3] = {L"_normal.png", L"_hover.png", L"_down.png"};
const int ToolTipTexts[CButtonBar::ButtonCount] = {136, 145, 137, 150, 146};

// The options menu's scroll-effect items (their captions are the menu resource's).
struct ScrollEffect
{
    UINT id;
    bool frames;  // false: milliseconds per frame
    int value;
};

// The ids do not follow the values: 32803 is 20 ms and 32802 is 0 ms. An id added here must lie
// between IdTipsOn and IdAbout, or OnCommand drops it before the lookup.
const ScrollEffect ScrollEffects[] = {
    {32792, true, 1},   {32793, true, 5},   {32794, true, 10},  {32795, true, 15},  {32796, true, 20},  {32797, true, 25},
    {32798, true, 30},  {32799, true, 35},  {32800, true, 40},  {32803, false, 20}, {32801, false, 10}, {32802, false, 0}};

const ScrollEffect* findScrollEffect(UINT id)
{
    for (const ScrollEffect& effect : ScrollEffects)
        if (effect.id == id)
            return &effect;
    return nullptr;
}

const wchar_t* scrollKey(bool frames) { return frames ? L"RefreshCountOnScroll" : L"RefreshSpeedOnScroll"; }

}  // namespace

// The channel is fetched through the library whenever the callable runs, not stored here; without
// a library it gives null.
CButtonBar::CButtonBar(qzLibrary* library)
    : library(library),
      manager([library]() -> qzCmdMsgDuplexChannel* { return library ? library->getCommChannel() : nullptr; },
              &launchManager)
{
    windowClass.lpszClassName = L"TLX Button Bar";
    options = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_OPTIONS_MENU));
    if (!options)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"LoadMenuW");
}

CButtonBar::~CButtonBar()
{
    // The movement works on hwnd, so it is stopped before the window goes.
    movingTask.Stop();
    if (hwnd)
        DestroyWindow(hwnd);
    // The menu is never attached to a window, so Windows does not free it with one.
    if (options)
        DestroyMenu(options);
}

bool CButtonBar::LoadSkin(const std::wstring& imageFolder)
{
    for (int i = 0; i < ButtonCount; ++i)
        for (int state = 0; state < 3; ++state)
            if (!buttons[i].LoadStateImage(state, (imageFolder + PictureStems[i] + StateSuffixes[state]).c_str()))
                return false;
    return true;
}

bool CButtonBar::IsChecked(UINT id) const
{
    return options && (GetMenuState(options, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void CButtonBar::setCheck(UINT id, bool checked)
{
    CheckMenuItem(options, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool CButtonBar::CreateBar()
{
    if (!RegisterWindowClass())
        return false;
    // hwnd is set by OnCreate while this call is still running; the result is used only to detect
    // failure.
    HWND created = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass.lpszClassName, L"",
                                   WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                   nullptr, windowClass.hInstance, this);
    if (!created) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // The buttons sit below an empty band of this height, and the shown window starts that far
    // above the screen, so they begin at screen y 0. With a band of 23 and buttons 60 high, the
    // window is 83 high with its top at -23.
    captionHeight = getCaptionHeight(true);
    int x = 0;
    for (CImitateBtn& button : buttons) {
        button.SetPosition(x, captionHeight);
        x += button.GetWidth();
    }
    // After the loop x is the total width. The height comes from the first button alone, so the
    // pictures are expected to be equally high.
    const int height = buttons[0].GetHeight() + captionHeight;
    if (!RebuildBackBuffer(x, height, PixelFormat32bppPARGB)) {
        setExitErrorCode(111);
        return false;
    }
    // Shown before it gets its size, because OnWindowPosChanged paints only for a resize while
    // shown. The back buffer must exist by then, as paintAll does nothing without it.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetWindowPos(hwnd, HWND_TOPMOST, 3 * GetSystemMetrics(SM_CXSCREEN) / 4, -captionHeight, x, height,
                 SWP_NOACTIVATE);
    setInitialChecks();
    if (toolTip.Create(hwnd, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0)) {
        CToolTip::resetAutoPopDelay(toolTip.GetHwnd());
        for (int i = 0; i < ButtonCount; ++i)
            CToolTip::addTool(buttons[i].GetRect(), toolTip.GetHwnd(), hwnd, static_cast<UINT_PTR>(i),
                              CShareInfo::LoadStr(ToolTipTexts[i]).c_str());
    }
    return true;
}

void CButtonBar::setInitialChecks()
{
    int frames = CCfgFile::GetIntValue(Section, scrollKey(true));
    // No menu item stands for 0 frames, so 0 is read as 1. A speed of 0 is kept, since item 32802
    // has that value.
    if (frames == 0)
        frames = 1;
    const int speed = CCfgFile::GetIntValue(Section, scrollKey(false));
    for (const ScrollEffect& effect : ScrollEffects)
        setCheck(effect.id, effect.value == (effect.frames ? frames : speed));
    setCheck(IdAutoStart, autoStartAtLogon(true, false));
    const bool wallpaperOnCtrl = CCfgFile::GetIntValue(Section, L"ShrinkWndDragDrop") != 0;
    setCheck(IdDropWallpaper, wallpaperOnCtrl);
    setCheck(IdDropIcons, !wallpaperOnCtrl);
    PrepareOptionsMenu();
}

HMENU CButtonBar::PrepareOptionsMenu()
{
    // Without the tips window these items stay as they were. The defaults item is grayed while all
    // tips are enabled, as there is nothing to restore.
    if (COperTipWnd* tips = COperTipWnd::Instance()) {
        const bool allEnabled = tips->EnabledMask() == COperTipWnd::AllTipsMask;
        EnableMenuItem(options, IdTipsDefaults, MF_BYCOMMAND | (allEnabled ? MF_GRAYED : MF_ENABLED));
        setCheck(IdTipsOn, tips->TipsOn());
        setCheck(IdTipsOff, !tips->TipsOn());
    }
    // TrackPopupMenu needs a popup, which is the first entry of the loaded menu.
    return GetSubMenu(options, 0);
}

LRESULT CButtonBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESK_SHOW_BUTTON_BAR) {
        SlideIn();
        return 0;
    }
    return CLayeredWnd::WindowProc(window, message, wParam, lParam);
}

void CButtonBar::OnCreate(HWND window, LPARAM)
{
    hwnd = window;
    for (CImitateBtn& button : buttons)
        button.owner = window;
    // The first hide is timed from creation, so a new bar slides up after five seconds unless the
    // cursor is on it.
    hideTimer = SetTimer(window, HideTimerId, HideDelayMs, nullptr);
}

void CButtonBar::OnDestroy(WPARAM wParam, LPARAM lParam)
{
    movingTask.Stop();
    killHideTimer();
    CLayeredWnd::OnDestroy(wParam, lParam);
}

void CButtonBar::killHideTimer()
{
    if (hwnd)
        KillTimer(hwnd, HideTimerId);
    // Zero tells SlideIn that a new timer must be started.
    hideTimer = 0;
}

void CButtonBar::OnTimer(WPARAM, LPARAM) { SlideOut(); }

int CButtonBar::HiddenTop() const
{
    RECT window = {};
    // For a window 83 high this is 5 - 83 = -78, which leaves its bottom edge at y 5.
    GetWindowRect(hwnd, &window);
    // The whole window above the screen but its lowest band.
    return VisibleBand - (window.bottom - window.top);
}

void CButtonBar::reassertTopmost()
{
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CButtonBar::SlideIn()
{
    // A running timer is not restarted, so the delay counts from its start and not from the last
    // mouse move.
    if (!hideTimer)
        hideTimer = SetTimer(hwnd, HideTimerId, HideDelayMs, nullptr);
    RECT window = {};
    GetWindowRect(hwnd, &window);
    // A slide out that has not moved yet is turned round too.
    if (window.top == ShownTop() && !movingTask.isMoving())
        return;
    slideTo(ShownTop());
}

void CButtonBar::SlideOut()
{
    // Makes the timer fire once. If the cursor keeps the bar in view below, the next SlideIn
    // starts the timer again.
    killHideTimer();
    RECT window = {};
    GetWindowRect(hwnd, &window);
    POINT cursor = {};
    if (GetCursorPos(&cursor) && PtInRect(&window, cursor)) {
        reassertTopmost();
        return;
    }
    slideTo(HiddenTop());
}

void CButtonBar::slideTo(int targetTop)
{
    // Mouse moves call SlideIn repeatedly; restarting a slide to the same target each time would
    // keep stretching it.
    if (movingTask.isMoving() && movingTask.getToPoint().y == targetTop) {
        reassertTopmost();
        return;
    }
    RECT window = {};
    GetWindowRect(hwnd, &window);
    movingTask.stopMoving();
    movingTask.setDuration(SlideMs);
    // Starts from the present position, so a slide reversed halfway does not jump. It takes the
    // full SlideMs even for the shorter way.
    movingTask.initMovePoints(POINT{window.left, window.top}, POINT{window.left, targetTop});
    movingTask.setWindow(hwnd);
    movingTask.startMoving();
    reassertTopmost();
}

void CButtonBar::redrawButton(int index)
{
    if (!backGraphics)
        return;
    ClearRect(buttons[index].GetRect());
    buttons[index].Draw(*backGraphics);
    PushBuffer();
}

void CButtonBar::paintAll()
{
    if (!backGraphics)
        return;
    RECT client = {};
    GetClientRect(hwnd, &client);
    ClearRect(client);
    for (CImitateBtn& button : buttons)
        button.Draw(*backGraphics);
    PushBuffer();
}

void CButtonBar::OnWindowPosChanged(WPARAM, WINDOWPOS* position)
{
    if (!IsResizedWhileShown(position))
        return;
    // Drawing may throw, and an exception must not unwind into the window procedure.
    callGuarded(Source, __LINE__, false, [this] {
        paintAll();
        return true;
    });
}

void CButtonBar::OnMouseMove(WPARAM, LPARAM lParam)
{
    // Windows drops the request once it has sent WM_MOUSELEAVE, so it is renewed on each move.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    SlideIn();
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // One button changes per message: going from button 1 to 2, the first move resets 1 and the
    // next highlights 2. A pressed button stays down while the cursor is inside and turns normal
    // when it is dragged off, which cancels the click.
    for (int i = 0; i < ButtonCount; ++i) {
        CImitateBtn& button = buttons[i];
        const bool inside = button.Contains(point);
        if (inside && button.state == CImitateBtn::StateNormal)
            button.state = CImitateBtn::StateHover;
        else if (!inside && button.state != CImitateBtn::StateNormal)
            button.state = CImitateBtn::StateNormal;
        else
            continue;
        redrawButton(i);
        return;
    }
}

void CButtonBar::OnMouseLeave(WPARAM, LPARAM)
{
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons[i].state != CImitateBtn::StateNormal) {
            buttons[i].state = CImitateBtn::StateNormal;
            redrawButton(i);
            return;
        }
}

void CButtonBar::OnLButtonDown(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons[i].Contains(point) && buttons[i].state != CImitateBtn::StateDown) {
            buttons[i].state = CImitateBtn::StateDown;
            redrawButton(i);
            return;
        }
}

void CButtonBar::OnLButtonUp(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (int i = 0; i < ButtonCount; ++i) {
        if (buttons[i].state != CImitateBtn::StateDown)
            continue;
        // A press released elsewhere is no click.
        const bool click = buttons[i].Contains(point);
        // Drawn before the action runs, because the options menu blocks until it closes and the
        // button would look pressed all that time.
        buttons[i].state = click ? CImitateBtn::StateHover : CImitateBtn::StateNormal;
        redrawButton(i);
        if (click)
            RunButton(i, point);
        return;
    }
}

void CButtonBar::RunButton(int index, POINT point)
{
    switch (index) {
    case StripButton:
        if (HWND strip = findShrinkWindow())
            SendMessageW(strip, WM_DESK_SHOW_STRIP, 0, 0);
        break;
    case ManagerButton: manager.send(QZCMD_SHOW_MANAGER_WINDOW); break;
    case AddWidgetButton: manager.send(QZCMD_SHOW_ADD_WIDGET_WINDOW); break;
    case SearchButton:
        if (COperTipWnd* tips = COperTipWnd::Instance())
            tips->ShowTip(2, true);
        if (routines.showSearch)
            routines.showSearch();
        break;
    case OptionsButton: {
        HMENU popup = PrepareOptionsMenu();
        POINT screen = point;
        // TrackPopupMenu takes screen coordinates. The chosen item arrives later as WM_COMMAND in
        // OnCommand.
        ClientToScreen(hwnd, &screen);
        TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
        break;
    }
    default: break;
    }
}

void CButtonBar::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    // Menu choices have a zero high word; accelerators and most control notifications do not.
    if (HIWORD(wParam) != 0 || id < IdTipsOn || id > IdAbout)
        return;
    COperTipWnd* tips = COperTipWnd::Instance();
    switch (id) {
    case IdTipsOn:
    case IdTipsOff:
        setCheck(IdTipsOn, id == IdTipsOn);
        setCheck(IdTipsOff, id == IdTipsOff);
        if (tips)
            tips->SetTipsOn(id == IdTipsOn);
        break;
    case IdTipsDefaults:
        EnableMenuItem(options, IdTipsDefaults, MF_BYCOMMAND | MF_ENABLED);
        setCheck(IdTipsDefaults, false);
        if (tips)
            tips->RestoreDefaults();
        break;
    case IdDropWallpaper:
    case IdDropIcons: chooseDropMode(id); break;
    case IdAutoStart: toggleAutoStart(); break;
    case IdAbout: {
        CAboutDlg about(hwnd);
        break;
    }
    case IdExit: ExitProgram(); break;
    // Ids in the range without a case of their own end here too; chooseScrollEffect ignores those
    // missing from its table.
    default: chooseScrollEffect(id); break;
    }
}

void CButtonBar::chooseScrollEffect(UINT id)
{
    const ScrollEffect* chosen = findScrollEffect(id);
    if (!chosen)
        return;
    // Frames and milliseconds are separate groups, so only marks of the chosen kind are cleared.
    // Item 32794 stores 10 as RefreshCountOnScroll and posts -1 and 10; item 32801 stores 10 as
    // RefreshSpeedOnScroll and posts 10 and -1.
    for (const ScrollEffect& effect : ScrollEffects)
        if (effect.frames == chosen->frames)
            setCheck(effect.id, false);
    CCfgFile::WriteValue(Section, scrollKey(chosen->frames), chosen->value);
    // -1 leaves the other value as the shell side has it.
    if (chosen->frames)
        postToDesktopListView(WM_DESK_SET_SCROLL_EFFECT, static_cast<WPARAM>(-1), chosen->value);
    else
        postToDesktopListView(WM_DESK_SET_SCROLL_EFFECT, static_cast<WPARAM>(chosen->value), -1);
    setCheck(id, true);
}

void CButtonBar::chooseDropMode(UINT id)
{
    // Choosing the active mode again does nothing, so setDropMode is called only on a change.
    if (IsChecked(id))
        return;
    setCheck(id, true);
    setCheck(id == IdDropWallpaper ? IdDropIcons : IdDropWallpaper, false);
    if (routines.setDropMode)
        routines.setDropMode(id == IdDropWallpaper ? 1 : 0);
}

void CButtonBar::toggleAutoStart()
{
    const bool on = !IsChecked(IdAutoStart);
    // A change the registry refused leaves the mark as the value is.
    if (autoStartAtLogon(on, true))
        setCheck(IdAutoStart, on);
}

void CButtonBar::ExitProgram()
{
    // Without a library the manager and the widgets are left alone, but the strip is still told to
    // quit. That message is posted, so this call does not wait for the strip to close.
    if (library) {
        manager.sendIfAttached(QZCMD_EXIT);
        if (routines.hideWidgets)
            routines.hideWidgets();
    }
    if (HWND strip = findShrinkWindow())
        PostMessageW(strip, WM_DESK_QUIT, 0, 0);
}
