#pragma once
// Small layered window shown while the program waits: a background, a loading animation and a cancel
// button. Its parent is disabled while it exists.
#include <wx/frame.h>

#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransWindow.h"

class qzIBusyAction;
class qzBitmapButton;
class qzVectorAnimationBitmap;

// Until the layered frame base (background, title buttons, drag) lands in the toolkit, the busy
// window is its own layered frame on qzTransWindow: the base class and the background drawing below
// are the seam to replace, and dragging by the animation waits for that base.
class qzBusyWindow : public wxFrame, public qzTransWindow
{
public:
    qzBusyWindow(qzIBusyAction* owner, wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, long style = 0);
    ~qzBusyWindow() override;

    bool Destroy() override;
    bool Show(bool show = true) override;

    qzVectorAnimationBitmap* getAnimation() const { return m_animation; }
    qzBitmapButton* getCancelButton() const { return m_cancel; }
    void setBackgroundBitmap(const wxBitmap& bitmap) { m_background = bitmap; }

private:
    void onPaintAction(qzPaintActionEvent& event);
    void onCancel(wxCommandEvent& event);

    qzIBusyAction* m_owner;
    qzVectorAnimationBitmap* m_animation;
    qzBitmapButton* m_cancel;
    wxBitmap m_background;
};
