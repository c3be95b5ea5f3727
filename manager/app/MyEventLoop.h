#pragma once
// The program's event loop: an exception that escapes the handling of a message is logged and reported,
// and the loop goes on with the next message.
#include <wx/evtloop.h>

class MyEventLoop : public wxGUIEventLoop
{
public:
    void ProcessMessage(WXMSG* msg) override;

protected:
    // Consulted first; true consumes the message. The manager consumes none.
    virtual bool preDispatch(WXMSG* msg);
};
