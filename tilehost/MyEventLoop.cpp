/*
 * Wraps two steps of wx's GUI loop. Each pass runs the base step first and then dispatches the
 * parent channel's commands; each window message is handled under a catch of its own. A fault in a
 * command ends the main loop, while one in a message handler is only reported.
 */
#include "tilehost/MyEventLoop.h"

#include "tilehost/HostLog.h"
#include "tilehost/MyApp.h"

#include "share/Utf8StringRet.h"
#include "share/qzCmdMsgDuplexChannel.h"

#include <exception>

namespace {
const wchar_t kSource[] = L".\\tilehost";
}

void MyEventLoop::OnNextIteration()
{
    wxGUIEventLoop::OnNextIteration();
    qzCmdMsgDuplexChannel* parent = wxGetApp().getParentChannel();
    // Without a parent channel the pass has no commands to deliver.
    if (!parent)
        return;
    // An exception out of a command ends the host; it must not cross wx's loop, so it ends it here.
    try {
        parent->dispatchCmdMsgs();
    } catch (const std::exception& e) {
        hostLog(kSource, __LINE__, L"A command handler failed, the widget host ends: " + convertUtf8ToWstring(e.what()));
        wxGetApp().ExitMainLoop();
    } catch (...) {
        hostLog(kSource, __LINE__, L"A command handler failed, the widget host ends");
        wxGetApp().ExitMainLoop();
    }
}

void MyEventLoop::ProcessMessage(WXMSG* msg)
{
    try {
        wxGUIEventLoop::ProcessMessage(msg);
    } catch (const std::exception& e) {
        MyApp::reportHandlerFault(e.what());
    } catch (...) {
        MyApp::reportHandlerFault("unknown exception");
    }
}
