#pragma once
// The small bar that slides out below a tile's thumbnail while the mouse rests on it: show the widget
// on the desktop, hide the tile's instance, show the widget's code. Which buttons appear is the group's
// choice. A layered tool window of its own, owned by its tile.
#include "toolkit/qzBmpBlendWindow.h"
#include <wx/timer.h>

class qzBitmapButton;
class qzIEnlargeControl;
class qzIPageItemView;
class qzPaintActionEvent;

class qzWidgetViewToolbar : public qzBmpBlendWindow
{
public:
    // Bits of a group's view-toolbar mask.
    enum { BUTTON_SHOW = 1, BUTTON_HIDE = 2, BUTTON_CODE = 4 };
    // The slide's states: bit 1 showing, 2 hiding, 4 first step due, 8 second step due or done.
    enum { STATE_SHOW_FIRST = 5, STATE_HIDE_FIRST = 6, STATE_SHOWN = 9, STATE_HIDDEN = 10 };
    static const int kWidth = 83;
    static const int kHeight = 33;

    qzWidgetViewToolbar(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style);
    ~qzWidgetViewToolbar() override;

    // Shows the buttons of the item's group and keeps the item (no reference).
    void setItemView(qzIPageItemView* item);
    void setEnlargeControl(qzIEnlargeControl* control) { m_enlarge = control; }
    // Creates the missing buttons, then shows or hides those of the mask; the others stay as they are.
    void showButtons(int mask, bool show);
    // While on, the bar hides itself once the mouse is over neither the bar nor the thumbnail.
    void setLeaveWatch(bool on);

    // Starts the slide out or in; acts at once once the bar is being destroyed.
    bool Show(bool show = true) override;
    bool Destroy() override;
    void onRestore(bool restored) override;
    virtual void onPaintAction(qzPaintActionEvent& event);

    int getState() const { return m_state; }
    wxWindow* getButton(int bit) const;
    // One tick of each timer, also for tests.
    void onAnimationTick();
    void onLeaveWatchTick();

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    static void loadBitmaps();
    qzBitmapButton* makeButton(int bit);
    void arrangeButtons(int width);
    void startAnimation(int state, int delayMs);
    // The rectangle below the thumbnail the bar slides into (screen coordinates).
    wxRect targetRect();
    void halfStep();
    void secondStep();

    void onShowClicked(wxCommandEvent& event);
    void onHideClicked(wxCommandEvent& event);
    void onCodeClicked(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);

    qzBitmapButton* m_showButton = nullptr;
    qzBitmapButton* m_hideButton = nullptr;
    qzBitmapButton* m_codeButton = nullptr;
    qzIPageItemView* m_item = nullptr;
    wxTimer m_animationTimer;
    // A new bar counts as hidden, so its tile's first show skips the half step.
    int m_state = STATE_HIDDEN;
    qzIEnlargeControl* m_enlarge = nullptr;
    wxTimer m_leaveTimer;
    bool m_destroying = false;
};
