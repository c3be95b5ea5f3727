#include "FrameTestSupport.h"

#include <wx/app.h>

namespace frametest {

StandInButton::StandInButton(const qzSkinButtonRequest& asked)
    : painttest::RecordingPanel("button", asked.parentObject, asked.parent, wxRect(wxPoint(0, 0), asked.size)),
      request(asked)
{
}

void StandInButton::click()
{
    pushButton(this);
}

void pushButton(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

wxWindow* StandInButtonMaker::makeButton(const qzSkinButtonRequest& request)
{
    requests.push_back(request);
    return new StandInButton(request);
}

void runIdle()
{
    painttest::runPendingEvents();
    wxTheApp->ProcessIdle();
    // Idle handling may queue further events, which are run before the test looks.
    painttest::runPendingEvents();
}

void sendMouse(wxWindow* window, wxEventType type, const wxPoint& position, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetPosition(position);
    event.SetLeftDown(leftDown);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace frametest
