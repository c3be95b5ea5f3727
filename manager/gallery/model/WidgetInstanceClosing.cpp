/*
 * Hides an instance and, where the desktop program will not report it, queues the closed event
 * with the instance's view.
 */
#include "manager/gallery/model/WidgetInstanceClosing.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include <wx/app.h>

bool isDesktopProgramConnected(qzLibrary* library)
{
    qzCmdMsgDuplexChannel* channel = library ? library->getCommChannel() : nullptr;
    return channel && channel->isConnected();
}

bool isDesktopProgramGone(qzLibrary* library)
{
    qzCmdMsgDuplexChannel* channel = library ? library->getCommChannel() : nullptr;
    // Without a channel this is false, as is isDesktopProgramConnected: nothing is known about the
    // peer.
    return channel && !channel->isPeerAlive();
}

bool closeWidgetInstanceAndReport(qzLibrary* library, qzObjectIns* instance)
{
    if (!instance)
        return false;
    // Read before setShown, which would make every instance look hidden already.
    const bool wasHidden = !instance->isShown();
    const bool closed = instance->setShown(false, true);
    if ((closed && !isDesktopProgramConnected(library)) || wasHidden) {
        if (qzIView* view = instance->getView()) {
            auto* event = new wxCommandEvent(qzEVT_WIDGET_CLOSED, 0);
            // The event carries the view as a plain pointer along with its reference; with no
            // application to queue it to, both view and event are let go here.
            event->SetClientData(view);
            event->SetExtraLong(0);
            if (wxTheApp)
                wxQueueEvent(wxTheApp, event);
            else {
                view->Release();
                delete event;
            }
        }
    }
    return closed;
}
