/*
 * Runs preDispatch and the normal wxWidgets handling inside one try block, so a throw from either
 * costs that message alone.
 */
#include "manager/app/MyEventLoop.h"
#include "manager/data/ManagerCrashReporter.h"

void MyEventLoop::ProcessMessage(WXMSG* msg)
{
    try {
        if (!preDispatch(msg))
            wxGUIEventLoop::ProcessMessage(msg);
    } catch (...) {
        ManagerCrashReporter::logAndReportCurrentException(__FILE__, __LINE__);
    }
}

bool MyEventLoop::preDispatch(WXMSG*)
{
    return false;
}
