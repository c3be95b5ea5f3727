#pragma once
// The name of the start-up handshake's event, shared by deskhub and the library inside the shell. Like every kernel
// object of the suite it carries share's instance suffix when one is set, so that separate process trees (tests
// running side by side) never answer each other's handshake.
#include <string>

#include "share/CShareInfo.h"
#include "share/DeskMessages.h"

inline std::wstring waitEventName()
{
    return DESK_WAIT_EVENT_NAME + CShareInfo::GetInstanceSuffix();
}
