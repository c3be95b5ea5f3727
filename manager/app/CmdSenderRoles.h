#pragma once
// Which peer of the manager's hub may send which command: any process of the user can open the hub,
// so a command is obeyed only from the role whose program sends that kind.
#include "share/qzShareConstants.h"

namespace CmdSenderRoles {
// senderRole as qzCmdMsg::getSenderRole gives it: -1 for the manager's own commands, which are trusted.
bool mayCommandComeFrom(EnumQZCmdMsg kind, int senderRole);
}
