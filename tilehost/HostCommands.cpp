/*
 * Builds a command from a kind and a number and sends it; the number travels in the widget
 * database id field, whatever the kind.
 */
#include "tilehost/HostCommands.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"

bool sendHostCommand(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer)
{
    if (!channel)
        return false;
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(kind);
    msg->setWidgetDatabaseID(number);
    msg->AddRef();
    bool sent = channel->sendMsg(msg, waitForPeer);
    msg->Release();
    return sent;
}
