/*
 * Shows one picture tip at a time in a topmost layered popup, composed in a back buffer from a
 * title, the tip's own picture and a bottom part. LoadSkin has to run before CreateTipWindow,
 * because the sizes come from the pictures. ShowTip chooses the tip, ShowCurrentOrHide checks it
 * against tipsOn and enabledMask, and Paint composes and pushes the buffer. The mouse handlers
 * change just the buttons' states and the tick; the tick takes effect in Hide, which writes the
 * tip's key and clears its mask bit.
 */
#include "deskhub/OperTipWnd.h"

#include <windowsx.h>

#include <exception>

#include "deskhub/ExitErrorCode.h"
#include "deskhub/SystemMetrics.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskWindows.h"

namespace {

const wchar_t* const Source = L".\\OperTipWnd";
const wchar_t* const Section = L"OPERTIP";
// The order matters: index 0 is the title, 1 to 7 are the tips in the order of KeyOfTip, and 8 is
// the bottom, so a tip's number is also its picture's index.
const wchar_t* const PictureNames[9] = {
    L"OperTipWinTitle.png",          L"OperTipWinDskSetting.png",     L"OperTipWinDskSearch.png",
    L"OperTipWinDragSwitchWst.png",  L"OperTipWinTranferIcon.png",    L"OperTipWinTranferWindow.png",
    L"OperTipWinChangeWallpaper.png", L"OperTipWinRenameWst.png",     L"OperTipWinBottom.png"};
const int TitlePicture = 0;
const int BottomPicture = 8;

COperTipWnd* theInstance = nullptr;

// A picture that is not loaded counts as height 0, so the layout sums still work without it.
int pictureHeight(const _imageItem& item) { return item.image ? static_cast<int>(item.image->GetHeight()) : 0; }

}  // namespace

const wchar_t* COperTipWnd::KeyOfTip(int n)
{
    static const wchar_t* const keys[TipCount] = {L"DskSetting",   L"DskSearch",       L"DragSwitch", L"TransferIcon",
                                                  L"NotTransferWin", L"ChangeWallpaper", L"Rename"};
    // Tips count from 1 and the array from 0: tip 3 gives keys[2], DragSwitch. The range test
    // comes first, so a bad number never reaches the array.
    return validTip(n) ? keys[n - 1] : nullptr;
}

COperTipWnd::COperTipWnd() { windowClass.lpszClassName = L"TLX Operation Tip"; }

COperTipWnd* COperTipWnd::Instance()
{
    // A failed allocation leaves the pointer null, so the next call tries again.
    if (!theInstance)
        theInstance = new (std::nothrow) COperTipWnd();
    return theInstance;
}

void COperTipWnd::DeleteInstance()
{
    if (!theInstance)
        return;
    // The window goes first, while the object that handles its messages still exists.
    if (theInstance->hwnd)
        DestroyWindow(theInstance->hwnd);
    delete theInstance;
    theInstance = nullptr;
}

bool COperTipWnd::LoadSkin(const std::wstring& imageFolder)
{
    auto path = [&](const wchar_t* name) { return imageFolder + name; };
    // The image numbers are the button's states: 0 normal, 1 hover, 2 pressed.
    if (!closeButton.LoadStateImage(0, path(L"OperTipWinBtnCloseNormal.png").c_str()) ||
        !closeButton.LoadStateImage(1, path(L"OperTipWinBtnCloseHover.png").c_str()) ||
        !closeButton.LoadStateImage(2, path(L"OperTipWinBtnCloseDown.png").c_str()))
        return false;
    // The box has to start unticked, because Hide takes a ticked face as the order to switch the
    // tip off.
    if (!dontShowButton.LoadFace(path(L"OperTipWinBtnCheck.png").c_str(), FaceTicked) ||
        !dontShowButton.LoadFace(path(L"OperTipWinBtnUnCheck.png").c_str(), FaceNotTicked) ||
        !dontShowButton.SetFace(FaceNotTicked))
        return false;
    for (int i = 0; i < 9; ++i)
        if (!loadImageItem(path(PictureNames[i]).c_str(), pictures[i]))
            return false;
    return true;
}

int COperTipWnd::tipHeight(int n) const { return validTip(n) ? pictureHeight(pictures[n]) : 0; }

int COperTipWnd::windowHeight(int n) const
{
    return getCaptionHeight(true) + pictureHeight(pictures[TitlePicture]) + tipHeight(n) +
           pictureHeight(pictures[BottomPicture]);
}

bool COperTipWnd::CreateTipWindow()
{
    if (!pictures[TitlePicture].image)
        return false;
    const int width = static_cast<int>(pictures[TitlePicture].image->GetWidth());
    // The buffer is made for the tallest tip and then serves all of them, while the window takes
    // the height of the current one. With tips 120 and 200 high, the buffer reckons with 200 even
    // while the window shows the 120 one.
    int tallest = 0;
    for (int n = 1; n <= TipCount; ++n)
        tallest = std::max(tallest, tipHeight(n));
    const int height = getCaptionHeight(true) + pictureHeight(pictures[TitlePicture]) + tallest +
                       pictureHeight(pictures[BottomPicture]);
    if (!RebuildBackBuffer(width, height, PixelFormat32bppPARGB)) {
        setExitErrorCode(111);
        return false;
    }
    if (!RegisterWindowClass())
        return false;
    // Position 0, 0 is provisional; ShowCurrentOrHide moves the window to its corner before it
    // paints.
    HWND created = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                   windowClass.lpszClassName, L"", WS_POPUP, 0, 0, width, windowHeight(currentTip),
                                   nullptr, nullptr, windowClass.hInstance, this);
    if (!created) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // Must precede ShowCurrentOrHide: until the configuration is read, the mask is 0 and tipsOn is
    // false, so no tip would appear.
    ReadConfiguration();
    ShowCurrentOrHide();
    return true;
}

void COperTipWnd::ShowCurrentOrHide()
{
    const RECT place = Placement(currentTip);
    // Tip n owns bit n - 1, so tip 4 is tested with 1 << 3 = 8. Both the common switch and the
    // tip's own bit must be on.
    if (!tipsOn || !(enabledMask & (1 << (currentTip - 1)))) {
        Hide();
        return;
    }
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetWindowPos(hwnd, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOSENDCHANGING | SWP_NOACTIVATE);
    // Comes after SetWindowPos, since Paint takes the area to clear from the window's present
    // size.
    Paint();
}

void COperTipWnd::ReadConfiguration()
{
    // Starts from zero so that bits of an earlier reading do not survive; seven nonzero keys give
    // 127, the value of AllTipsMask.
    enabledMask = 0;
    for (int n = 1; n <= TipCount; ++n)
        if (CCfgFile::GetIntValue(Section, KeyOfTip(n)) != 0)
            enabledMask |= 1 << (n - 1);
    tipsOn = CCfgFile::GetIntValue(Section, L"AllOperTipDisplay") != 0;
}

RECT COperTipWnd::Placement(int n)
{
    // A side effect callers rely on: asking for the rectangle also puts the buttons where tip n
    // needs them.
    PlaceButtons(n);
    const int width = pictures[TitlePicture].image ? static_cast<int>(pictures[TitlePicture].image->GetWidth()) : 0;
    const int height = windowHeight(n);
    RECT corner = {};
    // Without a list view, or when its rectangle cannot be read, the work area's corner takes its
    // place.
    HWND listView = findDesktopListView();
    if (!listView || !GetWindowRect(listView, &corner))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &corner, 0);
    // Leaves the width of a vertical scroll bar free: a right edge of 1920, a width of 300 and a
    // bar of 17 give x = 1603.
    const int x = corner.right - width - GetSystemMetrics(SM_CXVSCROLL);
    const int y = corner.bottom - height;
    return RECT{x, y, x + width, y + height};
}

void COperTipWnd::PlaceButtons(int n)
{
    const int captionHeight = getCaptionHeight(true);
    const int width = pictures[TitlePicture].image ? static_cast<int>(pictures[TitlePicture].image->GetWidth()) : 0;
    closeButton.SetPosition(width - closeButton.GetWidth() - 8, captionHeight + 5);
    // Measured from the bottom, so the box moves with the tip's height: a window 300 high and a
    // button 20 high give y = 265.
    dontShowButton.SetPosition(11, windowHeight(n) - dontShowButton.GetHeight() - 15);
}

void COperTipWnd::ShowTip(int n, bool show)
{
    // Hiding applies to whatever tip is on screen; n is not looked at.
    if (!show) {
        Hide();
        return;
    }
    if (!validTip(n) || !hwnd)
        return;
    if (n != currentTip) {
        // Hide must run before currentTip changes, because it stores the tick under the key of
        // currentTip; the other way round, the new tip would be switched off.
        Hide();
        currentTip = n;
    } else if (IsWindowVisible(hwnd)) {
        return;
    }
    ShowCurrentOrHide();
}

void COperTipWnd::Hide()
{
    // A window already hidden has no tick to store, so repeated calls do nothing.
    if (!hwnd || !IsWindowVisible(hwnd))
        return;
    if (dontShowButton.GetFace() == FaceTicked) {
        CCfgFile::WriteValue(Section, KeyOfTip(currentTip), 0);
        // For tip 3 this clears bit value 4, turning 127 into 123, so the tip stays off without
        // reading the configuration again.
        enabledMask &= ~(1 << (currentTip - 1));
    }
    // One check button serves all tips, so the tick is taken back before the next tip can inherit
    // it.
    dontShowButton.SetFace(FaceNotTicked);
    RedrawButton(dontShowButton);
    ShowWindow(hwnd, SW_HIDE);
}

void COperTipWnd::RestoreDefaults()
{
    // File and members are set alike here, which spares a new reading. No tip is shown by this;
    // that waits for ShowTip.
    for (int n = 1; n <= TipCount; ++n)
        CCfgFile::WriteValue(Section, KeyOfTip(n), 1);
    CCfgFile::WriteValue(Section, L"AllOperTipDisplay", 1);
    enabledMask = AllTipsMask;
    tipsOn = true;
}

void COperTipWnd::SetTipsOn(bool on)
{
    CCfgFile::WriteValue(Section, L"AllOperTipDisplay", on ? 1 : 0);
    // Changes the stored switch and the member alone; a tip already on screen stays until it is
    // hidden.
    tipsOn = on;
}

void COperTipWnd::Paint()
{
    if (!backGraphics || !hwnd)
        return;
    RECT window;
    GetWindowRect(hwnd, &window);
    // Clears just the part the window covers, as the buffer may be taller than the current tip.
    ClearRect(RECT{0, 0, window.right - window.left, window.bottom - window.top});
    const int captionHeight = getCaptionHeight(true);
    const int titleHeight = pictureHeight(pictures[TitlePicture]);
    drawImageItem(*backGraphics, pictures[TitlePicture], 0, captionHeight);
    drawImageItem(*backGraphics, pictures[currentTip], 0, captionHeight + titleHeight);
    drawImageItem(*backGraphics, pictures[BottomPicture], 0, captionHeight + titleHeight + tipHeight(currentTip));
    PlaceButtons(currentTip);
    closeButton.Draw(*backGraphics);
    dontShowButton.Draw(*backGraphics);
    PushBuffer();
}

void COperTipWnd::RedrawButton(CImitateBtn& button)
{
    if (!backGraphics)
        return;
    const RECT rect = button.GetRect();
    // The old face is wiped and the picture behind it drawn again first; otherwise translucent
    // pixels of the new face would blend with the old one.
    ClearRect(rect);
    // The button is told apart by its address: the close button lies on the title picture, the
    // check button on the bottom one.
    const _imageItem& beneath = &button == &closeButton ? pictures[TitlePicture] : pictures[BottomPicture];
    drawImageItemPart(*backGraphics, beneath, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    button.Draw(*backGraphics);
    PushBuffer();
}

void COperTipWnd::OnCreate(HWND, LPARAM)
{
    // This window runs no timer.
}

void COperTipWnd::OnMouseMove(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // One call changes at most one button. If the pointer jumps from one to the other, the first
    // move resets the close button and a later one highlights the check button.
    for (CImitateBtn* button : {static_cast<CImitateBtn*>(&closeButton), static_cast<CImitateBtn*>(&dontShowButton)}) {
        const bool inside = button->Contains(point);
        if (inside && button->state == CImitateBtn::StateNormal) {
            button->state = CImitateBtn::StateHover;
        } else if (!inside && button->state != CImitateBtn::StateNormal) {
            // Leaving a pressed button also resets it, so a release outside after such a move does
            // not count as a click.
            button->state = CImitateBtn::StateNormal;
        } else {
            continue;
        }
        RedrawButton(*button);
        return;
    }
}

void COperTipWnd::OnLButtonDown(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (CImitateBtn* button : {static_cast<CImitateBtn*>(&closeButton), static_cast<CImitateBtn*>(&dontShowButton)}) {
        if (button->Contains(point) && button->state != CImitateBtn::StateDown) {
            button->state = CImitateBtn::StateDown;
            RedrawButton(*button);
            return;
        }
    }
}

void COperTipWnd::OnLButtonUp(WPARAM, LPARAM)
{
    // A click is a release while the button is still in the pressed state; the position of the
    // release itself is not tested.
    if (dontShowButton.state == CImitateBtn::StateDown) {
        dontShowButton.state = CImitateBtn::StateHover;
        // Flips the picture and nothing else. The choice can be taken back until Hide stores it.
        if (!dontShowButton.SetFace(dontShowButton.GetFace() == FaceTicked ? FaceNotTicked : FaceTicked)) {
            CShareInfo::ErrMsg(111, 105);
            return;
        }
        RedrawButton(dontShowButton);
    } else if (closeButton.state == CImitateBtn::StateDown) {
        closeButton.state = CImitateBtn::StateHover;
        RedrawButton(closeButton);
        Hide();
    }
}

void COperTipWnd::OnWindowPosChanged(WPARAM, WINDOWPOS* position)
{
    // A change that shows the window is skipped because ShowCurrentOrHide paints itself once size
    // and place are set.
    if (!position || (position->flags & SWP_SHOWWINDOW) || !IsWindowVisible(hwnd) || IsIconic(hwnd))
        return;
    try {
        Paint();
    } catch (const std::exception&) {
        // A failed repaint leaves the old picture; the next change paints again.
    }
}
