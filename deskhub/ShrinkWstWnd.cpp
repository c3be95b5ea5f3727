/*
 * Builds, paints and runs the strip of workstation tiles, a topmost layered popup window.
 * LoadSkin() has to come first, since every measurement derives from its pictures, then the tiles,
 * then CreateStrip(). WindowProc() offers each message to the auto-hide object, checks that
 * Progman still exists and then dispatches the program's own messages. layTiles() stores each
 * tile's rectangles, which painting, hit tests and tooltips all share, so they must be current
 * before any of these run. Drawing goes into one back buffer that PushBuffer() puts on the screen.
 */
#include "deskhub/ShrinkWstWnd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <exception>

#include "deskhub/DeskResources.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/OperTipWnd.h"
#include "deskhub/WstTileComposer.h"
#include "deskhub/resource.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "share/qzAttachedWindowData.h"
#include "share/qzAutoHideHelper.h"
#include "share/qzLibrary.h"

namespace {

const wchar_t* const Source = L".\\ShrinkWstWnd";
const wchar_t* const Section = L"WORKSTATION";
// Rows of a tile: the thumbnail takes 7 to 82 (76 pixels) and the name 83 to 104 (22 pixels).
const int ThumbTop = 7;
const int ThumbBottom = 83;
const int NameBottom = 105;

const wchar_t* const CurrentTileTip = L"点击这里打开功能选项菜单";
// Indexed by dragDropMode. In mode 0 a single dropped picture becomes the wallpaper and Ctrl moves
// the file instead; in mode 1 Ctrl is what makes it the wallpaper.
const wchar_t* const DropTips[2] = {
    L"将桌面图标拖入进行转移\r\n(转移单一图片文件需同时按下Ctrl键)\r\n拖入一个图片文件更换壁纸",
    L"将桌面图标拖入进行转移\r\n按住Ctrl拖入一个图片文件更换壁纸"};
const wchar_t* const SlideshowQuestion =
    L"当前windows主题包含幻灯片效果,这会导致澄屿桌面运行不正常,重启程序可以修复该问题，关闭澄屿桌面?";

// A picture that is not loaded counts as width 0, which lets CreateStrip() notice an empty strip.
int imageWidth(const _imageItem& item) { return item.image ? static_cast<int>(item.image->GetWidth()) : 0; }

RECT unionRect(const RECT& a, const RECT& b)
{
    RECT both;
    UnionRect(&both, &a, &b);
    return both;
}

}  // namespace

CShrinkWstWnd::CShrinkWstWnd()
{
    windowClass.lpszClassName = SHRINK_WINDOW_CLASS;
    // Remembered so that watchProgman() can tell when this window has gone.
    progman = CShareInfo::GetProgmanWnd();
    menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_STRIP_MENU));
    if (!menu)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"LoadMenuW");
    moveCursor = loadMoveCursor();
}

CShrinkWstWnd::~CShrinkWstWnd()
{
    // The auto-hide object saves and kills its timers while the window may still exist.
    autoHide.reset();
    // The messages DestroyWindow sends find autoHide empty, so WindowProc() no longer offers them
    // to it.
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (menu)
        DestroyMenu(menu);
    // Gives back the reference CreateStrip() took with AddRef.
    if (attachedData)
        attachedData->Release();
}

bool CShrinkWstWnd::LoadSkin(const std::wstring& imageFolder)
{
    auto path = [&](const wchar_t* name) { return imageFolder + name; };
    if (!loadImageItem(path(L"ShrinkWstBkg_left.png").c_str(), leftEnd) ||
        !loadImageItem(path(L"ShrinkWstBkg_right.png").c_str(), rightEnd) ||
        !loadImageItem(path(L"wstcover.png").c_str(), cover))
        return false;
    // The row order must match AddButton (0) and ParkButton (1); the column number is passed on as
    // the button state.
    const wchar_t* const faces[2][3] = {{L"AddWstBtnUp.png", L"AddWstBtnHover.png", L"AddWstBtnDown.png"},
                                        {L"btCloseUp.png", L"btCloseHover.png", L"btCloseDown.png"}};
    for (int button = 0; button < 2; ++button)
        for (int state = 0; state < 3; ++state)
            if (!buttons[button].LoadStateImage(state, path(faces[button][state]).c_str()))
                return false;
    CWstTileComposer::Instance().SetBackgroundPath(path(L"ShrinkWstBkg_center.png"));
    return CWstTileComposer::Instance().Prepare();
}

bool CShrinkWstWnd::AddConfiguredTiles()
{
    // A count outside 1..7 would overrun the tiles the back buffer holds.
    int count = CCfgFile::GetIntValue(Section, L"WorkstationCount");
    // For example 0 becomes 1 and 12 becomes 7, so the strip starts with at least one tile.
    count = std::max(1, std::min(count, MaxTiles));
    for (int i = 0; i < count; ++i) {
        // The keys count from zero: "0WorkstationName" names the first tile.
        const std::wstring key = std::to_wstring(i) + L"WorkstationName";
        if (!AddTile(CCfgFile::GetStringValue(Section, key.c_str()), CCfgFile::GetWstWallpaperFullName(i), i))
            return false;
    }
    return true;
}

int CShrinkWstWnd::tileWidth() const { return CWstTileComposer::Instance().Width(); }
int CShrinkWstWnd::tileHeight() const { return CWstTileComposer::Instance().Height(); }
int CShrinkWstWnd::leftWidth() const { return imageWidth(leftEnd); }

SIZE CShrinkWstWnd::StripSize(int n) const
{
    // With ends 10 and 30 pixels wide and tiles of 120, three tiles give 10 + 3 * 120 + 30 = 400.
    return SIZE{leftWidth() + n * tileWidth() + imageWidth(rightEnd), tileHeight()};
}

bool CShrinkWstWnd::CreateStrip(qzLibrary* library)
{
    // The buffer is sized for seven tiles at once, so adding a workstation later needs no new
    // buffer. A size of zero means that the pictures are not loaded.
    const SIZE largest = StripSize(MaxTiles);
    if (largest.cx <= 0 || largest.cy <= 0 || !RebuildBackBuffer(largest.cx, largest.cy, PixelFormat32bppPARGB)) {
        setExitErrorCode(111);
        return false;
    }
    if (!RegisterWindowClass())
        return false;
    HWND created = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES | WS_EX_TOPMOST,
                                   windowClass.lpszClassName, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, windowClass.hInstance, this);
    if (!created) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // Shown before Place() sizes it, because OnWindowPosChanged() paints only for a change that
    // IsResizedWhileShown() accepts.
    ShowWindow(hwnd, SW_SHOW);
    Place(true);
    // Clamped to the three sort types, as PrepareMenu() uses the value as a menu position: -1
    // becomes 0 and 9 becomes 2.
    iconSortType = std::max(0, std::min(CCfgFile::GetIntValue(Section, L"IconSortType"), 2));
    iconAutoArrange = CCfgFile::GetIntValue(Section, L"IconAutoArrange") > 0;

    // The strip works without tooltips: if creation fails, the start continues and
    // rebuildToolTips() returns early.
    if (toolTip.Create(hwnd, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0)) {
        CToolTip::resetAutoPopDelay(toolTip.GetHwnd());
        // A maximum width is what makes a tooltip break its text at \r\n, which the drop hints
        // rely on.
        SendMessageW(toolTip.GetHwnd(), TTM_SETMAXTIPWIDTH, 0, 5000);
        rebuildToolTips();
    }
    movingTask.setWindow(hwnd);
    if (!autoHide)
        autoHide.reset(new qzAutoHideHelper(hwnd, &movingTask));
    // Comes after Place(), so a saved docking replaces the default position under the button bar.
    // Without a library or saved data the default stays.
    if (library) {
        if (qzAttachedWindowData* data = library->getAttachedWindowDataByWindowID("ShrinkWstWnd", true)) {
            attachedData = data;
            data->AddRef();
            autoHide->setSaveData(data);
            autoHide->attachedEdge(hwnd, data, false, POINT{0, 0}, false, false, true);
        }
    }
    return true;
}

void CShrinkWstWnd::OnCreate(HWND window, LPARAM createData)
{
    CLayeredWnd::OnCreate(window, createData);
    for (CImitateBtn& button : buttons)
        button.owner = window;
    dragDropMode = CCfgFile::GetIntValue(Section, L"ShrinkWndDragDrop") > 0 ? 1 : 0;
}

void CShrinkWstWnd::SetDragDropMode(int mode)
{
    // Set before the tooltips are rebuilt, because the drop hint is chosen by this value.
    dragDropMode = mode ? 1 : 0;
    CCfgFile::WriteValue(Section, L"ShrinkWndDragDrop", dragDropMode);
    rebuildToolTips();
}

void CShrinkWstWnd::OnDestroy(WPARAM wParam, LPARAM lParam)
{
    // From here TileCount() is 0, so late hit tests and painting loops find no tile.
    tiles.clear();
    CLayeredWnd::OnDestroy(wParam, lParam);
}

void CShrinkWstWnd::layTiles()
{
    const int left = leftWidth();
    const int width = tileWidth();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // With a left end of 10 and tiles of 120, tile 2 starts at 10 + 2 * 120 = 250. Neighbours
        // share an edge value, but PtInRect leaves out the right and bottom edges, so a point
        // belongs to one tile only.
        const int x = left + static_cast<int>(i) * width;
        tiles[i]->origin = POINT{x, 0};
        tiles[i]->thumbRect = RECT{x, ThumbTop, x + width, ThumbBottom};
        tiles[i]->nameRect = RECT{x, ThumbBottom, x + width, NameBottom};
    }
}

void CShrinkWstWnd::Place(bool first)
{
    const SIZE size = StripSize(TileCount());
    layTiles();
    const int parkWidth = buttons[ParkButton].GetWidth();
    const int parkHeight = buttons[ParkButton].GetHeight();
    // Both buttons hang on the right end, the add button below the park button, so they move
    // whenever the tile count changes the width.
    buttons[ParkButton].SetPosition(size.cx - parkWidth - 3, 1);
    buttons[AddButton].SetPosition(size.cx - parkWidth - 3, parkHeight + 1);
    RECT now = {};
    GetWindowRect(hwnd, &now);
    POINT at = {now.left, now.top};
    if (first || !placed) {
        // Without a button bar this zero-width rectangle at the top centre of the screen stands in
        // for it.
        RECT bar = {GetSystemMetrics(SM_CXSCREEN) / 2, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
        if (HWND buttonBar = findButtonBar())
            GetWindowRect(buttonBar, &bar);
        // Centres the strip under the bar. A bar from 900 to 1020 and a strip of 400 give 900 -
        // (400 - 120) / 2 = 760, so the strip spans 760 to 1160 and both have their centre at 960.
        at = POINT{bar.left - (size.cx - (bar.right - bar.left)) / 2, bar.bottom};
        placed = true;
    }
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, 0);
    // A docked strip is docked again because its size may have changed. The edge is copied before
    // the reset, so the second docking does not depend on what the reset leaves.
    if (autoHide && autoHide->getAttachedEdge() != 0) {
        const int edge = autoHide->getAttachedEdge();
        autoHide->resetAttachState();
        autoHide->attachedEdge(hwnd, edge, false, POINT{0, 0}, false, true, true);
    }
}

void CShrinkWstWnd::ShowUnderBar()
{
    const SIZE size = StripSize(TileCount());
    RECT bar = {GetSystemMetrics(SM_CXSCREEN) / 2, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    HWND buttonBar = findButtonBar();
    if (buttonBar)
        GetWindowRect(buttonBar, &bar);
    const int x = bar.left - (size.cx - (bar.right - bar.left)) / 2;
    // Uses the same centring as Place() but keeps the size, and inserts the strip directly behind
    // the button bar so that it cannot cover it.
    SetWindowPos(hwnd, buttonBar ? buttonBar : HWND_TOPMOST, x, bar.bottom, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
    showTip(1);
    if (autoHide)
        autoHide->resetAttachState();
}

LRESULT CShrinkWstWnd::QueryState(WPARAM selector) const
{
    switch (selector) {
    case 0: return TileCount();
    case 1: return current;
    case 2: return iconSortType;
    case 3: return iconAutoArrange ? 1 : 0;
    default: return 0;
    }
}

void CShrinkWstWnd::watchProgman()
{
    // Runs for every message the auto-hide object did not consume. If the window is gone, a
    // restarted shell may already have a new one; otherwise the program is asked to quit. progman
    // is then null, so this first test returns from then on and the request is posted only once.
    if (!progman || IsWindow(progman))
        return;
    progman = CShareInfo::GetProgmanWnd();
    if (progman)
        return;
    CErrLog::Write(Source, __LINE__, 102);
    PostMessageW(hwnd, WM_DESK_QUIT, 1, DESK_ERR_NO_LIST_VIEW);
}

LRESULT CShrinkWstWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Timer messages stay away from the auto-hide object while the menu is open, so the strip does not hide
    // under it.
    if (autoHide && !(message == WM_TIMER && menuOpen) &&
        autoHide->autoHideWndProcImp(window, message, wParam, lParam, nullptr))
        return 0;
    watchProgman();
    // Cases that return end here; those that break also reach the base class.
    switch (message) {
    case WM_DESK_STEP_WORKSTATION: OnStepWorkstation(wParam, lParam); return 0;
    case WM_DESK_ARRANGE_ICONS: onArrangeIcons(wParam, lParam); break;
    case WM_DESK_SWITCH_WORKSTATION: OnSwitchRequest(wParam, lParam); return 0;
    case WM_DESK_QUIT: OnQuit(wParam, lParam); return 0;
    case WM_DESK_SWITCH_DONE: onSwitchDone(); return 0;
    case WM_DESK_QUERY_STATE: return QueryState(wParam);
    case WM_DESK_TOGGLE_SEARCH:
        if (searchToggle)
            searchToggle();
        return 0;
    case WM_DESK_SHOW_STRIP: ShowUnderBar(); return 0;
    case WM_DESK_SHOW_TIP:
        if (COperTipWnd* tip = COperTipWnd::Instance())
            tip->ShowTip(static_cast<int>(wParam), lParam != 0);
        return 0;
    case WM_DESK_SLIDESHOW_WARNING: onSlideshowWarning(); break;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    // Ends the state openMenu() began, so the auto-hide object gets its timers again.
    case WM_EXITMENULOOP: menuOpen = false; return 0;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(wParam, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    default: break;
    }
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}

void CShrinkWstWnd::onArrangeIcons(WPARAM wParam, LPARAM lParam)
{
    // 0xFFFF keeps the arrangement; only the three sort types are stored.
    if (LOWORD(wParam) <= 2) {
        iconSortType = LOWORD(wParam);
        iconAutoArrange = HIWORD(wParam) != 0;
    }
    // Passed on unchanged, even when the low word held no sort type and nothing was stored.
    postToDesktopListView(WM_DESK_ARRANGE_ICONS, wParam, lParam);
}

void CShrinkWstWnd::onSwitchDone()
{
    // Set before the callback, so that SwitchEnabled() already answers true inside it.
    switchEnabled = true;
    if (workstationShown)
        workstationShown(current);
}

void CShrinkWstWnd::onSlideshowWarning()
{
    // IDNO is the starting value, so the program keeps running unless the answer is clearly yes.
    // The message box appears only when AnswerForTest() supplies no answer.
    int answer = IDNO;
    if (!CShareInfo::AnswerForTest(L"MessageBox", 0, 0, SlideshowQuestion, answer))
        answer = MessageBoxW(nullptr, SlideshowQuestion, L"警告", MB_YESNO);
    if (answer == IDYES)
        PostMessageW(hwnd, WM_DESK_QUIT, 0, 0);
}

void CShrinkWstWnd::showTip(int n)
{
    if (COperTipWnd* tip = COperTipWnd::Instance())
        tip->ShowTip(n, true);
}

// Painting.

void CShrinkWstWnd::OnWindowPosChanged(WPARAM, WINDOWPOS* position)
{
    // A mere move needs no painting, as a layered window keeps its picture.
    if (!IsResizedWhileShown(position))
        return;
    try {
        // The pictures are blended over the buffer, so old pixels would show through transparent
        // parts if they were not erased.
        ClearRect(RECT{0, 0, position->cx, position->cy});
        repaintAll();
    } catch (const std::exception&) {
        // The window keeps its previous picture; the next size change paints again.
    }
}

void CShrinkWstWnd::repaintAll()
{
    if (!backGraphics)
        return;
    drawImageItem(*backGraphics, leftEnd, 0, 0);
    // drawTile() and drawCover() read the stored positions, which must fit the present tile count.
    layTiles();
    drawImageItem(*backGraphics, rightEnd, leftWidth() + TileCount() * tileWidth(), 0);
    for (CImitateBtn& button : buttons)
        button.Draw(*backGraphics);
    for (int i = 0; i < TileCount(); ++i)
        drawTile(i, true);
    // Drawn after the tiles, since it marks the current one by lying over its thumbnail.
    drawCover();
    PushBuffer();
}

void CShrinkWstWnd::drawTile(int index, bool fullReset)
{
    // The index is not checked here; callers pass one below TileCount().
    const _wstTileData& tile = *tiles[index];
    Gdiplus::Bitmap* composed =
        CWstTileComposer::Instance().Compose(tile.wallpaperPath.c_str(), tile.name.c_str(), fullReset);
    if (!composed || !backGraphics)
        return;
    backGraphics->DrawImage(composed, Gdiplus::Rect(tile.origin.x, tile.origin.y, tileWidth(), tileHeight()), 0, 0,
                            tileWidth(), tileHeight(), Gdiplus::UnitPixel);
}

void CShrinkWstWnd::drawCover()
{
    if (backGraphics && current >= 0 && current < TileCount())
        drawImageItem(*backGraphics, cover, tiles[current]->thumbRect.left, ThumbTop);
}

void CShrinkWstWnd::redrawButton(int index)
{
    if (!backGraphics)
        return;
    CImitateBtn& button = buttons[index];
    const RECT rect = button.GetRect();
    // Clearing also removes the background under the button, so that piece of the right end is put
    // back before the new face.
    ClearRect(rect);
    drawImageItemPart(*backGraphics, rightEnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    button.Draw(*backGraphics);
    PushBuffer();
}

void CShrinkWstWnd::redrawName(int index)
{
    if (!backGraphics)
        return;
    const _wstTileData& tile = *tiles[index];
    ClearRect(tile.nameRect);
    // No wallpaper path is given because only the name band is copied. Tiles start at y 0, so the
    // same rows (83 to 104) serve as source and target.
    Gdiplus::Bitmap* composed = CWstTileComposer::Instance().Compose(nullptr, tile.name.c_str(), false);
    if (composed) {
        const int height = tile.nameRect.bottom - tile.nameRect.top;
        backGraphics->DrawImage(composed, Gdiplus::Rect(tile.nameRect.left, tile.nameRect.top, tileWidth(), height), 0,
                                tile.nameRect.top, tileWidth(), height, Gdiplus::UnitPixel);
    }
    PushBuffer();
}

// Mouse and menu.

bool CShrinkWstWnd::inMoveArea(POINT point)
{
    // The union also covers any gap between the two buttons, so a near miss does not start a drag.
    // What remains for dragging is the seven rows above the thumbnails and the uncovered parts of
    // both ends.
    const RECT buttonArea = unionRect(buttons[0].GetRect(), buttons[1].GetRect());
    const RECT tileBand = {leftWidth(), ThumbTop, leftWidth() + TileCount() * tileWidth(), ThumbTop + tileHeight()};
    const bool moving = !PtInRect(&buttonArea, point) && !PtInRect(&tileBand, point);
    if (moving)
        SetCursor(moveCursor);
    return moving;
}

int CShrinkWstWnd::tileAt(POINT point, bool nameBand) const
{
    // nameBand chooses between the name and the thumbnail; -1 means that the point lies on neither
    // kind asked for.
    for (int i = 0; i < TileCount(); ++i)
        if (PtInRect(nameBand ? &tiles[i]->nameRect : &tiles[i]->thumbRect, point))
            return i;
    return -1;
}

void CShrinkWstWnd::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    inMoveArea(point);
    if (wParam == MK_LBUTTON) {
        // The window follows the cursor by the offset taken at the press. Pressed at screen (320,
        // 55) on a window at (300, 50), grab is (20, 5); a cursor at (400, 95) then puts the
        // window at (380, 90).
        if (grab.x != -1 || grab.y != -1) {
            POINT screen = point;
            ClientToScreen(hwnd, &screen);
            SetWindowPos(hwnd, nullptr, screen.x - grab.x, screen.y - grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return;
    }
    // A button pressed and then left stays down until the first move after the release, which sets
    // it back to normal here. One move redraws at most one button.
    for (int i = 0; i < 2; ++i) {
        const bool inside = buttons[i].Contains(point);
        if (inside && buttons[i].state == CImitateBtn::StateNormal)
            buttons[i].state = CImitateBtn::StateHover;
        else if (!inside && buttons[i].state != CImitateBtn::StateNormal)
            buttons[i].state = CImitateBtn::StateNormal;
        else
            continue;
        redrawButton(i);
        return;
    }
}

void CShrinkWstWnd::OnLButtonDown(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (inMoveArea(point)) {
        POINT screen = point;
        ClientToScreen(hwnd, &screen);
        RECT window;
        GetWindowRect(hwnd, &window);
        grab = POINT{screen.x - window.left, screen.y - window.top};
        // Without the capture a fast drag would leave the strip behind, as moves outside the
        // window would go elsewhere.
        SetCapture(hwnd);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (buttons[i].Contains(point) && buttons[i].state != CImitateBtn::StateDown) {
            buttons[i].state = CImitateBtn::StateDown;
            redrawButton(i);
            return;
        }
    }
}

void CShrinkWstWnd::OnLButtonUp(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Anything but (-1, -1) means that a drag was running. It is closed before the click is
    // judged, so OnMouseMove() stops moving the window.
    if (grab.x != -1 || grab.y != -1) {
        ReleaseCapture();
        grab = POINT{-1, -1};
        endOfMove();
    }
    if (inMoveArea(point))
        return;
    for (int i = 0; i < 2; ++i) {
        // Only a button that was also pressed acts, so a release after a press elsewhere does
        // nothing.
        if (buttons[i].Contains(point) && buttons[i].state == CImitateBtn::StateDown) {
            buttons[i].state = CImitateBtn::StateHover;
            redrawButton(i);
            if (i == AddButton)
                AddWorkstation();
            else
                parkStrip();
            return;
        }
    }
    // A click on the current thumbnail opens the menu and one on another switches to it. Outside
    // the thumbnails the result is -1, and nothing happens while current is a valid index.
    const int tile = tileAt(point, false);
    if (tile == current)
        openMenu(point);
    else if (tile >= 0)
        SwitchTo(tile, 0);
}

void CShrinkWstWnd::parkStrip()
{
    RECT window;
    GetWindowRect(hwnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Right-aligned and just above the screen: 400 by 105 pixels on a screen 1920 wide go to
    // (1520, -105).
    const int x = GetSystemMetrics(SM_CXSCREEN) - width;
    SetWindowPos(hwnd, nullptr, x, -height, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Docked hidden at the top edge, where the cursor brings it back.
    if (autoHide)
        autoHide->attachedEdge(hwnd, qzAutoHideStatusHelper::EAE_TOP, false, POINT{x, 0}, true, true, true);
}

void CShrinkWstWnd::endOfMove()
{
    // The strip moves itself, so the system never sends the end of a move: the auto-hide object docks on it.
    if (autoHide)
        autoHide->autoHideWndProcImp(hwnd, WM_EXITSIZEMOVE, 0, 0, nullptr);
}

void CShrinkWstWnd::OnRButtonUp(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The count is tested first, as tiles[current] must not be read beyond the end.
    if (current < TileCount() && PtInRect(&tiles[current]->thumbRect, point))
        openMenu(point);
}

void CShrinkWstWnd::OnLButtonDblClk(WPARAM, LPARAM lParam)
{
    // Only the name band counts, so a double click on a thumbnail does not rename.
    const int tile = tileAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
    if (tile >= 0)
        RenameWorkstation(tile);
}

HMENU CShrinkWstWnd::PrepareMenu()
{
    // The popup belongs to menu and is destroyed with it, so callers must not destroy it.
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
        return nullptr;
    HMENU arrange = GetSubMenu(popup, 0);
    // The chosen sort type is marked only while auto-arrange is on. The loop for the other case
    // needs the identifiers from IDM_SORT_BY_NAME to IDM_AUTO_ARRANGE to stay consecutive.
    if (iconAutoArrange) {
        CheckMenuItem(arrange, IDM_AUTO_ARRANGE, MF_BYCOMMAND | MF_CHECKED);
        CheckMenuRadioItem(arrange, 0, 2, static_cast<UINT>(iconSortType), MF_BYPOSITION);
    } else {
        for (UINT id = IDM_SORT_BY_NAME; id <= IDM_AUTO_ARRANGE; ++id)
            CheckMenuItem(arrange, id, MF_BYCOMMAND | MF_UNCHECKED);
    }
    // Grayed at the limits, so the menu offers no eighth workstation and no removal of the last
    // one.
    EnableMenuItem(popup, IDM_ADD_WORKSTATION, MF_BYCOMMAND | (TileCount() >= MaxTiles ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(popup, IDM_DELETE_WORKSTATION, MF_BYCOMMAND | (TileCount() <= 1 ? MF_GRAYED : MF_ENABLED));
    return popup;
}

void CShrinkWstWnd::openMenu(POINT client)
{
    HMENU popup = PrepareMenu();
    if (!popup)
        return;
    // Set before the call because TrackPopupMenu runs its own message loop, in which timers still
    // reach WindowProc(). The chosen item arrives as a command message and ends in OnCommand().
    menuOpen = true;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
}

void CShrinkWstWnd::arrangeIcons(int sortType, bool autoArrange)
{
    iconSortType = sortType;
    iconAutoArrange = autoArrange;
    // The low word carries the sort type and the high word auto-arrange: type 2 with it on is
    // 0x00010002, the layout onArrangeIcons() takes apart.
    postToDesktopListView(WM_DESK_ARRANGE_ICONS, MAKEWPARAM(iconSortType, iconAutoArrange ? 1 : 0), 0);
}

void CShrinkWstWnd::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDM_SORT_BY_NAME:
    case IDM_SORT_BY_TYPE:
    // The distance from the first identifier is the sort type, 0 to 2, so the order of these
    // identifiers matters.
    case IDM_SORT_BY_TIME: arrangeIcons(static_cast<int>(id - IDM_SORT_BY_NAME), iconAutoArrange); break;
    case IDM_AUTO_ARRANGE: arrangeIcons(iconSortType, !iconAutoArrange); break;
    // Posted directly and with 0xFFFF as its low word, so the stored sort type and auto-arrange
    // stay as they are.
    case IDM_REFRESH_DESKTOP: postToDesktopListView(WM_DESK_ARRANGE_ICONS, 0xFFFFFFFF, 1); break;
    case IDM_SHOW_ALL_ICONS: postToDesktopListView(WM_DESK_SHOW_ALL, 0, 1); break;
    case IDM_RESTORE_ALL_WINDOWS: postToSwitchingWndMnr(WM_DESK_SHOW_ALL, 1, 0); break;
    case IDM_CHANGE_WALLPAPER: ChooseWallpaper(); break;
    case IDM_RENAME_WORKSTATION:
        showTip(7);
        RenameWorkstation(current);
        break;
    case IDM_ADD_WORKSTATION: AddWorkstation(); break;
    case IDM_DELETE_WORKSTATION: DeleteCurrentWorkstation(); break;
    default: break;
    }
}

void CShrinkWstWnd::rebuildToolTips()
{
    HWND tip = toolTip.GetHwnd();
    if (!tip)
        return;
    // The rectangles shift with the tile count, so all tools are removed and registered anew.
    CToolTip::removeAllTools(tip);
    const std::wstring addText = CShareInfo::LoadStr(148);
    const std::wstring parkText = CShareInfo::LoadStr(147);
    const std::wstring nameText = CShareInfo::LoadStr(149);
    CToolTip::addTool(buttons[AddButton].GetRect(), tip, hwnd, 0, addText.c_str());
    CToolTip::addTool(buttons[ParkButton].GetRect(), tip, hwnd, 1, parkText.c_str());
    for (int i = 0; i < TileCount(); ++i) {
        CToolTip::addTool(tiles[i]->nameRect, tip, hwnd, 2 + i, nameText.c_str());
        // The current tile gets the menu hint and the others a drop hint, so the texts go stale
        // when current or dragDropMode changes without a rebuild.
        CToolTip::addTool(tiles[i]->thumbRect, tip, hwnd, 2 + i,
                          i == current ? CurrentTileTip : DropTips[dragDropMode ? 1 : 0]);
    }
}
