#pragma once
// The window that stands for an open widget instance in the host: hidden, on the host's window base, so
// the process keeps its 100 ms pulse and the protocol of the instance runs end to end.
#include "tilehost/CBaseWnd.h"

class HostedWidgetWnd : public CBaseWnd
{
public:
    HostedWidgetWnd();
    // The window for the named widget; false when the window cannot be made.
    bool CreateForWidget(const wchar_t* name);
};
