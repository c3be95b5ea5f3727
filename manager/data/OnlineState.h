#pragma once
// Whether the computer is online: a default route in the routing table. QZMANAGER_ONLINE=0|1 decides for tests.
class OnlineState
{
public:
    static bool hasDefaultRoute();
};
