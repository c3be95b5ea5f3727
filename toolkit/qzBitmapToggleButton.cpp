/*
 * A label button that looks pressed while toggled, since the painting code of its base classes
 * asks the overridden isPressed(). Clicks never change the toggled state; that is left to the
 * caller of setToggled.
 */
#include "toolkit/qzBitmapToggleButton.h"

qzBitmapToggleButton::qzBitmapToggleButton(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                           wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                           const wxSize& size, long style, const wxValidator& validator,
                                           const wxString& name)
    : qzBitmapLabelButton(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name),
      m_toggled(false)
{
    Bind(wxEVT_BUTTON, &qzBitmapToggleButton::onClicked, this, GetId());
}

bool qzBitmapToggleButton::isPressed()
{
    return m_toggled || qzBitmapLabelButton::isPressed();
}

void qzBitmapToggleButton::onClicked(wxCommandEvent& event)
{
    // Skip(false) ends the event here; an untoggled button passes its click on.
    event.Skip(!m_toggled);
}
