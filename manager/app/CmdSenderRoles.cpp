#include "manager/app/CmdSenderRoles.h"
#include "share/qzCmdMsgDuplexChannel.h"

namespace CmdSenderRoles {

// The role is the one the peer names in its hello. The pipe admits only this user's processes, and those
// could act as any program of the suite anyway (they may start or debug it): the check keeps honest peers
// from commands that are not theirs, it is no boundary against a hostile one.
bool mayCommandComeFrom(EnumQZCmdMsg kind, int senderRole)
{
    if (senderRole < 0)
        return true;
    switch (kind) {
    case QZCMD_EXIT:
    case QZCMD_START_WIDGET_FAILED:
    case QZCMD_WIDGET_CLOSED:
    case QZCMD_SHOW_ADD_WIDGET_WINDOW:
    case QZCMD_SHOW_MANAGER_WINDOW:
        return senderRole == QZCR_DESKTOP;
    case QZCMD_ADD_WIDGET_BY_LINK:
        // The desktop program forwards a link itself or from a second start that only passes it on.
        return senderRole == QZCR_DESKTOP || senderRole == QZCR_LINK;
    case QZCMD_WIDGET_WINDOW_OPENED:
    case QZCMD_THUMBNAIL_UPDATED:
    case QZCMD_WIDGET_WINDOW_CLOSED:
    case QZCMD_WIDGET_WINDOW_FAILED:
        return senderRole == QZCR_HOST;
    case QZCMD_UPDATE_WIDGET:
    case QZCMD_UPDATE_OBJECT_INS:
        // share sends these after a save, from the desktop program or a widget host.
        return senderRole == QZCR_DESKTOP || senderRole == QZCR_HOST;
    default:
        return false;
    }
}

}
