#pragma once
// Skinned bitmap button painted into the buffer, one bitmap per state: disabled, pressed, hover, normal.
#include <bitset>
#include <wx/bmpbuttn.h>

#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

class qzBitmapButton : public wxBitmapButton, public qzTransChild
{
public:
    qzBitmapButton(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                   const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxButtonNameStr);

    bool Enable(bool enable = true) override;

    virtual bool hasFocus();
    virtual bool isPressed();
    virtual bool isMouseOutside();

protected:
    // The bitmap of the current state, first match wins: disabled, pressed, hover, normal.
    wxBitmap stateBitmap();
    bool isHovered();
    void DoSetBitmap(const wxBitmapBundle& bitmap, State which) override;
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    // Only bitmaps the caller set: wx makes a grey disabled picture of its own otherwise.
    wxBitmap stateBitmapIfSet(State which) const;

    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);

    bool m_pressed;
    bool m_mouseOutside;
    std::bitset<State_Max> m_setStates;
};
