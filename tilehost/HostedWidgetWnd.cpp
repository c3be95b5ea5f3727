/*
 * Names the window class and creates the hidden 200 by 200 popup as a tool window.
 */
#include "tilehost/HostedWidgetWnd.h"

HostedWidgetWnd::HostedWidgetWnd()
{
    SetClassName(L"TLX_Hosted_Widget_Window");
}

bool HostedWidgetWnd::CreateForWidget(const wchar_t* name)
{
    RECT rect{0, 0, 200, 200};
    return CreateHidden(nullptr, name, WS_EX_TOOLWINDOW, WS_POPUP, rect) != nullptr;
}
