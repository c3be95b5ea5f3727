#pragma once
// Fixtures of the layered frame and list tests: a maker of stand-in title and scroll buttons (for what a
// window asks of its maker), the click of a button and the synthetic mouse events a user's drag produces.
#include <vector>
#include <wx/event.h>

#include "../toolkit_paint/PaintTestSupport.h"
#include "toolkit/qzSkinButtonMaker.h"

namespace frametest {

// Frame styles that no window manager waits on.
const long kTestFrameStyle = wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW;

// A transparent child that sends wxEVT_BUTTON when click() is called.
class StandInButton : public painttest::RecordingPanel
{
public:
    StandInButton(const qzSkinButtonRequest& request);
    void click();
    qzSkinButtonRequest request;
};

// Makes stand-in buttons and keeps what was asked of it.
class StandInButtonMaker : public qzSkinButtonMaker
{
public:
    wxWindow* makeButton(const qzSkinButtonRequest& request) override;
    std::vector<qzSkinButtonRequest> requests;
};

// What a click of button sends (wxEVT_BUTTON from the button), without moving the mouse.
void pushButton(wxWindow* button);

// Runs queued events and the idle time, when windows given to Destroy are deleted.
void runIdle();

// Processes a mouse event of type on window, at position (client coordinates of window).
void sendMouse(wxWindow* window, wxEventType type, const wxPoint& position, bool leftDown);

}  // namespace frametest
