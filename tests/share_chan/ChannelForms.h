#pragma once
// Makes a channel of the form named "server", "hub" or "client" (the tests and chanpeer.exe use it).
#include "share/qzCmdMsgDuplexChannel.h"

#include <string>

namespace chantest {

inline qzCmdMsgDuplexChannel* createChannel(const std::string& form, const char* name, EnumQZChannelRole localRole,
                                            EnumQZChannelRole peerRole)
{
    if (form == "server")
        return qzCmdMsgDuplexChannel::createServer(name, localRole, peerRole);
    if (form == "hub")
        return qzCmdMsgDuplexChannel::createHub(name, localRole);
    return qzCmdMsgDuplexChannel::createClient(name, localRole, peerRole);
}

}  // namespace chantest
