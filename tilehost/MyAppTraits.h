#pragma once
// Gives the host's application its own event loop.
#include <wx/apptrait.h>

class MyAppTraits : public wxGUIAppTraits
{
public:
    wxEventLoopBase* CreateEventLoop() override;
};
