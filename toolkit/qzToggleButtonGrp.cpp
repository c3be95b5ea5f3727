/*
 * Stacks toggle buttons vertically and moves the toggle to the one clicked. Clicks of the child
 * buttons travel up to this control, are matched by id in onButtonClicked and handed to
 * qzMoveToggle. Buttons given to addButton belong to the group, which deletes them in its
 * destructor.
 */
#include "toolkit/qzToggleButtonGrp.h"

#include <wx/sizer.h>

#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzToggleBGNotControl.h"

qzToggleButtonGrp::qzToggleButtonGrp(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                     const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, validator, name),
      qzTransChild(parentObject, this, transparent, ETOF_PAINT_SCHEDULER),
      m_active(nullptr),
      m_sizer(new wxBoxSizer(wxVERTICAL))
{
    SetMinSize(wxSize(200, 200));
    SetMaxSize(wxSize(400, 400));
    SetSizer(m_sizer);
    Layout();
}

qzToggleButtonGrp::~qzToggleButtonGrp()
{
    for (auto& entry : m_buttons) {
        Unbind(wxEVT_BUTTON, &qzToggleButtonGrp::onButtonClicked, this, entry.first);
        // Deleted here while the group is still whole; a destroyed window leaves its parent's
        // child list, so the window base does not delete it again.
        delete entry.second;
    }
}

void qzToggleButtonGrp::addButton(qzBitmapToggleButton* button)
{
    Bind(wxEVT_BUTTON, &qzToggleButtonGrp::onButtonClicked, this, button->GetId());
    m_buttons[button->GetId()] = button;
    m_sizer->Add(button, 0, wxTOP | wxFIXED_MINSIZE, 15);
    m_sizer->Layout();
}

void qzToggleButtonGrp::onButtonClicked(wxCommandEvent& event)
{
    // The event is not skipped, so the click goes no further up.
    auto found = m_buttons.find(event.GetId());
    if (found == m_buttons.end() || found->second == m_active)
        return;
    qzMoveToggle(m_active, found->second);
}
