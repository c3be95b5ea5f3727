/*
 * Decides the online state from the environment variable if it is exactly 0 or 1, else from the
 * IPv4 routing table; a table that cannot be read counts as offline.
 */
#include "manager/data/OnlineState.h"
#include "share/ShareEnv.h"
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <vector>

bool OnlineState::hasDefaultRoute()
{
    const std::wstring forced = qzshare::readEnvVar(L"QZMANAGER_ONLINE");
    if (forced == L"0" || forced == L"1")
        return forced == L"1";
    // The first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, which
    // puts the needed byte count into size.
    ULONG size = 0;
    if (GetIpForwardTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    MIB_IPFORWARDTABLE* table = reinterpret_cast<MIB_IPFORWARDTABLE*>(buffer.data());
    if (GetIpForwardTable(table, &size, TRUE) != NO_ERROR)
        return false;
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        if (table->table[i].dwForwardDest == 0)
            return true;
    return false;
}
