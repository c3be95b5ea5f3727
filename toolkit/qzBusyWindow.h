#pragma once
// Small layered window shown while the program waits: a background, a loading animation and a cancel
// button, on the frame base without its title buttons. Its parent is disabled while it exists;
// dragging the animation moves the window.
#include "toolkit/qzBmpFrame.h"

class qzIBusyAction;
class qzBitmapButton;
class qzVectorAnimationBitmap;

class qzBusyWindow : public qzBmpFrame
{
public:
    qzBusyWindow(qzIBusyAction* owner, wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, long style = 0);

    bool Destroy() override;
    // Plays the animation while shown, from the frame it had reached.
    bool Show(bool show = true) override;

    qzVectorAnimationBitmap* getAnimation() const { return m_animation; }
    qzBitmapButton* getCancelButton() const { return m_cancel; }

private:
    void onCancel(wxCommandEvent& event);

    qzIBusyAction* m_owner;
    qzVectorAnimationBitmap* m_animation;
    qzBitmapButton* m_cancel;
};
