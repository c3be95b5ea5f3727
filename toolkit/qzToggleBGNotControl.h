#pragma once
// Makes toggle buttons a radio group without being a window; can place them into a sizer the caller owns.
#include <map>
#include <wx/event.h>

class wxSizer;
class qzBitmapToggleButton;

class qzToggleBGNotControl : public wxEvtHandler
{
public:
    explicit qzToggleBGNotControl(wxSizer* sizer);

    void addButton(qzBitmapToggleButton* button);
    virtual void onButtonClicked(wxCommandEvent& event);

    qzBitmapToggleButton* getActiveButton() const { return m_active; }

private:
    std::map<int, qzBitmapToggleButton*> m_buttons;
    wxSizer* m_sizer;
    qzBitmapToggleButton* m_active;
};

// Moves the toggle from active (or none) to clicked, repainting the old button before the new one.
void qzMoveToggle(qzBitmapToggleButton*& active, qzBitmapToggleButton* clicked);
