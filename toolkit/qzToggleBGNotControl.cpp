/*
 * Moves a toggle among the added buttons by catching their click events. onButtonClicked looks the
 * button up by its id and lets qzMoveToggle switch the old one off and the new one on.
 */
#include "toolkit/qzToggleBGNotControl.h"

#include <wx/sizer.h>

#include "toolkit/qzBitmapToggleButton.h"

namespace {

void showToggled(qzBitmapToggleButton* button, bool toggled)
{
    button->setToggled(toggled);
    button->Refresh();
    // Paints at once instead of waiting for the event loop.
    button->Update();
}

}  // namespace

void qzMoveToggle(qzBitmapToggleButton*& active, qzBitmapToggleButton* clicked)
{
    if (active)
        showToggled(active, false);
    active = clicked;
    showToggled(clicked, true);
}

qzToggleBGNotControl::qzToggleBGNotControl(wxSizer* sizer) : m_sizer(sizer), m_active(nullptr) {}

void qzToggleBGNotControl::addButton(qzBitmapToggleButton* button)
{
    button->Bind(wxEVT_BUTTON, &qzToggleBGNotControl::onButtonClicked, this, button->GetId());
    m_buttons[button->GetId()] = button;
    if (!m_sizer)
        return;
    m_sizer->Add(button, 0, wxTOP | wxFIXED_MINSIZE, 15);
    m_sizer->Layout();
}

void qzToggleBGNotControl::onButtonClicked(wxCommandEvent& event)
{
    // Passed on, the click meets the button's own filter, which ends it once the button is toggled.
    event.Skip();
    auto found = m_buttons.find(event.GetId());
    if (found == m_buttons.end())
        return;
    if (found->second == m_active) {
        // A click on the active button does not reach the button's own filter, so the toggle stays
        // as it is.
        event.Skip(false);
        return;
    }
    qzMoveToggle(m_active, found->second);
}
