#pragma once
// The host's event loop: delivers channel 0's commands at the start of every pass and keeps an exception
// of a message handler from ending the process.
#include <wx/evtloop.h>

class MyEventLoop : public wxGUIEventLoop
{
protected:
    void OnNextIteration() override;
    void ProcessMessage(WXMSG* msg) override;
};
