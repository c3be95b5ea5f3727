#pragma once
// The operation tips: one of seven picture tips at the bottom-right corner of the desktop, each with a check box
// that turns it off for good; all of them can be switched off and on (section OPERTIP).
#include <string>

#include "deskhub/ImageItem.h"
#include "deskhub/ImitateCheckBtn.h"
#include "deskhub/LayeredWnd.h"

class COperTipWnd : public CLayeredWnd
{
public:
    static constexpr int TipCount = 7;
    static constexpr int AllTipsMask = 127;
    // Face 0 of the check button: do not show this tip again.
    static constexpr int FaceTicked = 0;
    static constexpr int FaceNotTicked = 1;

    // The one tip window of the process, made on first call; null when that fails.
    static COperTipWnd* Instance();
    // Deletes the one tip window (its window destroyed first when it still exists).
    static void DeleteInstance();

    // Loads the buttons' images and the nine pictures from the folder (ending in a backslash), in the start-up's
    // order; false at the first picture that cannot be loaded (exit code 111).
    bool LoadSkin(const std::wstring& imageFolder);
    // Makes the back buffer and the window, reads the configuration and shows tip 1 when it may be shown.
    bool CreateTipWindow();

    // n outside 1..7 is ignored: it may come from another process.
    void ShowTip(int n, bool show);
    void Hide();
    void RestoreDefaults();
    // The options menu's switch; writes AllOperTipDisplay.
    void SetTipsOn(bool on);

    int CurrentTip() const { return currentTip; }
    int EnabledMask() const { return enabledMask; }
    bool TipsOn() const { return tipsOn; }
    // The window rectangle of tip n at the desktop list view's bottom-right corner.
    RECT Placement(int n);
    CImitateBtn& CloseButton() { return closeButton; }
    CImitateCheckBtn& DontShowButton() { return dontShowButton; }

    void OnCreate(HWND window, LPARAM createData) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, WINDOWPOS* position) override;

    static const wchar_t* KeyOfTip(int n);

private:
    COperTipWnd();

    static bool validTip(int n) { return n >= 1 && n <= TipCount; }
    int tipHeight(int n) const;
    int windowHeight(int n) const;
    void PlaceButtons(int n);
    // Shows the current tip at its place when it may be shown; hides the window otherwise.
    void ShowCurrentOrHide();
    void Paint();
    void RedrawButton(CImitateBtn& button);
    void ReadConfiguration();

    CImitateBtn closeButton;
    CImitateCheckBtn dontShowButton;
    _imageItem pictures[9];
    int currentTip = 1;
    int enabledMask = 0;
    bool tipsOn = false;
};
