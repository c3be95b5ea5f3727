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
    // True when the pipe's integrity label is not below the lower of ours and medium: a process of this
    // user running at low integrity (a sandboxed content process, say) cannot stand in for a program of
    // ours, since what it creates is labelled low. Always true where there are no integrity levels.
    static bool hasTrustedIntegrity(HANDLE pipe);
    // The decision of hasTrustedIntegrity for a descriptor read with LABEL_SECURITY_INFORMATION.
    static bool integrityAllows(PSECURITY_DESCRIPTOR descriptor, DWORD ownIntegrity);
    // The level of the descriptor's mandatory label; medium without one, as the system assumes.
    static DWORD labelIntegrity(PSECURITY_DESCRIPTOR descriptor);
    // This process's integrity level; 0 where the system has none.
    static DWORD currentIntegrity();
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
