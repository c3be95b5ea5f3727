#pragma once
// Docks a window to a screen edge at the end of a move, slides it out to a thin band when the cursor has
// left it, and back in when the band is touched; remembers the edge and place in the attached-window data.
// GUI thread only: it runs from the window's own procedure and its private timers.
#include "share/qzAutoHideStatusHelper.h"
#include "share/qzIAutoHideMoving.h"

#include <windows.h>

class qzAttachedWindowData;

class qzAutoHideHelper : public qzAutoHideStatusHelper
{
public:
    // The slide is the caller's and is not deleted here.
    qzAutoHideHelper(HWND wnd, qzIAutoHideMoving* moving);
    ~qzAutoHideHelper() override;
    qzAutoHideHelper(const qzAutoHideHelper&) = delete;
    qzAutoHideHelper& operator=(const qzAutoHideHelper&) = delete;

    // Takes over the caller's added reference.
    void setSaveData(qzAttachedWindowData* data);
    // Restores the edge and place saved in `data` (nothing to do for edge 0).
    bool attachedEdge(HWND wnd, qzAttachedWindowData* data, bool animate, POINT hint, bool hideNow,
                      bool keepPosition, bool save);
    // Docks to `edge` (1 left, 2 top, 3 right, 4 bottom). keepPosition keeps the place along the edge,
    // otherwise the window is centred on `hint` along it; hideNow leaves only the band showing.
    bool attachedEdge(HWND wnd, int edge, bool animate, POINT hint, bool hideNow, bool keepPosition, bool save);
    // Offer every message of the window; true only for this object's own timer messages.
    bool autoHideWndProcImp(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, RECT* rect = nullptr);
    void resetAttachState();
    // Saves the state 2 s later (several changes in a row are saved once).
    void enableSavedTimer();
    // Test seam: where the cursor is taken to be (null: the real cursor), so tests never move the real one.
    static void setCursorPosForTest(const POINT* position);

    static const UINT_PTR PollTimerId = 0x51A1;
    static const UINT_PTR SaveTimerId = 0x51A2;
    static const int SnapDistance = 10;
    static const int VisibleBand = 3;
    static const DWORD HideDelayMs = 500;
    static const UINT PollMs = 100;
    static const UINT SaveDelayMs = 2000;
    static const int SlideMs = 200;

private:
    RECT workArea(const RECT& window) const;
    POINT shownPosition(const RECT& window, int edge, bool keepPosition, POINT hint) const;
    POINT hiddenPosition(const RECT& window, int edge) const;
    int edgeNear(const RECT& window) const;
    void moveTo(POINT target, bool animate);
    void poll();
    void saveNow();

    HWND m_wnd;
    qzIAutoHideMoving* m_moving;
    qzAttachedWindowData* m_data = nullptr;
    POINT m_shown = {0, 0};
    DWORD m_leftSince = 0;
    bool m_savePending = false;
};
