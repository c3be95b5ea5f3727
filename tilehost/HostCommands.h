#pragma once
// Sending a command the way every sender of the host does: a new command, one extra reference for the
// channel, the creator's own released after the send.
#include "share/qzShareConstants.h"

class qzCmdMsgDuplexChannel;

bool sendHostCommand(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer);
