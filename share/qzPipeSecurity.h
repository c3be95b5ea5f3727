#pragma once
// The security of the command channels' pipes: a DACL for the current user and SYSTEM only (remote
// callers denied), and the checks a connected end makes of the process at the other end.
#include <windows.h>
#include <string>
#include <vector>

class qzPipeSecurity
{
public:
    qzPipeSecurity();
    qzPipeSecurity(const qzPipeSecurity&) = delete;
    qzPipeSecurity& operator=(const qzPipeSecurity&) = delete;

    // Null when the descriptor could not be built (the pipe must then not be created).
    SECURITY_ATTRIBUTES* attributes();

    // True when the process runs as the current user. A process that cannot be examined fails.
    static bool isSameUser(DWORD pid);
    // True when the pipe object is owned by the current user. Unlike the process ids, which a server on
    // Windows XP states itself, the owner comes from the system on every version.
    static bool isOwnedByCurrentUser(HANDLE pipe);
    // The process at the other end of a connected pipe, from the system; 0 where the system cannot tell
    // (Windows XP).
    static DWORD serverProcessId(HANDLE pipe);
    static DWORD clientProcessId(HANDLE pipe);

private:
    std::vector<BYTE> m_user;
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor;
    SECURITY_ATTRIBUTES m_attributes;
    bool m_ready = false;
};
