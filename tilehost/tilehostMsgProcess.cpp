// The host's handler of the commands channel 0 delivers.
#include "tilehost/qzHostCommandTarget.h"

#include "tilehost/HostLog.h"

#include "share/qzCmdMsg.h"

namespace {
const wchar_t kSource[] = L".\\tilehostMsgProcess";

// Releases the delivered reference whatever the handler does, exceptions included.
struct ReleaseOnExit
{
    qzCmdMsg* msg;
    ~ReleaseOnExit() { msg->Release(); }
};
}  // namespace

void processHostCommand(qzCmdMsg* msg, qzHostCommandTarget& target)
{
    if (!msg)
        return;
    // Set up after the null check because the destructor uses the pointer untested. From here the
    // reference is given up on every way out, unknown commands included.
    ReleaseOnExit release{msg};
    // Read once for all commands; terminating and answering a ping do not use it.
    const int number = msg->getWidgetDatabaseID();
    switch (msg->getMsg()) {
    case QZCMD_UPDATE_WIDGET:
        target.updateWidget(number);
        break;
    case QZCMD_UPDATE_OBJECT_INS:
        target.updateObjectIns(number);
        break;
    case QZCMD_TERMINATE_WIDGET_HOST:
        hostLog(kSource, __LINE__, L"Receive terminated commands to terminated the widget process");
        target.closeAllWidgets();
        break;
    case QZCMD_CLOSE_WIDGET:
        hostLog(kSource, __LINE__, L"Receive the close widget command");
        // Closing and removing share one call and differ in its flag: true here, false for the
        // command that also removes the widget from the database.
        target.closeInstance(number, true);
        break;
    case QZCMD_REMOVE_WIDGET:
        hostLog(kSource, __LINE__, L"Receive the close widget and remove from database command");
        target.closeInstance(number, false);
        break;
    case QZCMD_PING_WIDGET_HOST:
        target.answerPing();
        break;
    default:
        break;
    }
}
