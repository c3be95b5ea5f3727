/*
 * Builds the security descriptor that server pipes are created with, and answers what a connection
 * asks about its peer during the hello. The constructor prepares the descriptor once, and
 * attributes() hands it to qzPipeConnection::listen. The checks compare SIDs and integrity levels
 * read from process tokens and from the pipe itself. The attributes point to m_descriptor, which
 * points into m_acl, so the object must outlive any use of the pointer it returns.
 */
#include "share/qzPipeSecurity.h"
#include "share/CErrLog.h"
#include "share/ShareEnv.h"

#include <aclapi.h>


namespace {

const char* const LogSource = ".\\qzPipeSecurity";

// The first query only yields the size, the second fills the buffer. Structures in it hold
// pointers into that same buffer, so the vector must stay alive while they are used. Empty on
// failure.
std::vector<BYTE> tokenInformation(HANDLE process, TOKEN_INFORMATION_CLASS kind)
{
    std::vector<BYTE> information;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return information;
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size > 0) {
        information.resize(size);
        if (!GetTokenInformation(token, kind, information.data(), size, &size))
            information.clear();
    }
    CloseHandle(token);
    return information;
}

std::vector<BYTE> tokenUserOf(HANDLE process)
{
    return tokenInformation(process, TokenUser);
}

// The last sub-authority of an integrity SID (S-1-16-<level>).
DWORD integrityOfSid(PSID sid)
{
    if (!sid || !IsValidSid(sid) || *GetSidSubAuthorityCount(sid) == 0)
        return 0;
    // For S-1-16-8192 the count is 1, so index 0 is read and gives 8192, the medium level. The
    // check above keeps a count of 0 from wrapping the index.
    return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
}

// The SID lies inside the given vector, so callers keep that vector in a variable for as long as
// they use the pointer.
PSID sidOf(std::vector<BYTE>& tokenUser)
{
    return tokenUser.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

std::vector<BYTE> wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    // The vector keeps its maximum size, so the SID's real length comes from GetLengthSid, not
    // from size().
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        sid.clear();
    return sid;
}

typedef BOOL(WINAPI* PipeProcessIdFn)(HANDLE, PULONG);

// Looked up by name because Windows XP lacks these functions. 0 stands for "not known", which
// acceptHello does not treat as a mismatch.
DWORD pipeEndProcessId(HANDLE pipe, const char* function)
{
    PipeProcessIdFn fn = qzshare::loadProc<PipeProcessIdFn>(GetModuleHandleW(L"kernel32.dll"), function);
    ULONG pid = 0;
    if (!fn || !fn(pipe, &pid))
        return 0;
    return pid;
}

}  // namespace

qzPipeSecurity::qzPipeSecurity()
{
    m_user = tokenUserOf(GetCurrentProcess());
    std::vector<BYTE> system = wellKnownSid(WinLocalSystemSid);
    std::vector<BYTE> network = wellKnownSid(WinNetworkSid);
    PSID user = sidOf(m_user);
    if (!user || system.empty() || network.empty()) {
        CErrLog::Write(LogSource, __LINE__, GetLastError(), "Cannot read the SIDs for the channel's DACL");
        return;
    }
    // Each ACE structure already contains the first 4 bytes of its SID, so the sum is 12 bytes
    // more than needed. With a 28-byte user SID it is 8 + 36 + 28 + 12 + 12 = 96, of which 84 are
    // used.
    DWORD aclBytes = sizeof(ACL) + 3 * sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user) +
                     GetLengthSid(system.data()) + GetLengthSid(network.data());
    // Sized before the pointer is taken; a later resize could move the ACL away from the
    // descriptor that refers to it.
    m_acl.resize(aclBytes);
    PACL acl = reinterpret_cast<PACL>(m_acl.data());
    // The deny entry comes first: on Windows XP it is what keeps remote clients out.
    bool built = InitializeAcl(acl, aclBytes, ACL_REVISION) &&
                 AddAccessDeniedAce(acl, ACL_REVISION, GENERIC_ALL, network.data()) &&
                 AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, user) &&
                 AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, system.data()) &&
                 InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) &&
                 // An elevated creator would otherwise give the pipe to the Administrators group.
                 SetSecurityDescriptorOwner(&m_descriptor, user, FALSE);
    if (!built) {
        CErrLog::Write(LogSource, __LINE__, GetLastError(), "Cannot build the channel's DACL");
        return;
    }
    m_attributes.nLength = sizeof m_attributes;
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    // Set last, so after any failed step attributes() gives null and listen creates no pipe. Null
    // passed to CreateNamedPipeW would mean the default descriptor instead.
    m_ready = true;
}

SECURITY_ATTRIBUTES* qzPipeSecurity::attributes()
{
    return m_ready ? &m_attributes : nullptr;
}

bool qzPipeSecurity::isSameUser(DWORD pid)
{
    const DWORD queryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION, Vista and later
    // The full right comes first because Windows XP does not know the limited one; on later
    // systems the limited right is also granted for processes that refuse the full one.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process)
        process = OpenProcess(queryLimited, FALSE, pid);
    if (!process)
        return false;
    std::vector<BYTE> other = tokenUserOf(process);
    CloseHandle(process);
    std::vector<BYTE> me = tokenUserOf(GetCurrentProcess());
    PSID a = sidOf(other);
    PSID b = sidOf(me);
    // A SID that could not be read counts as a different user.
    return a && b && EqualSid(a, b);
}

bool qzPipeSecurity::isOwnedByCurrentUser(HANDLE pipe)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        CErrLog::Write(LogSource, __LINE__, error, "Cannot read the owner of the channel's pipe");
        return false;
    }
    std::vector<BYTE> me = tokenUserOf(GetCurrentProcess());
    PSID mine = sidOf(me);
    bool same = owner && mine && EqualSid(owner, mine);
    // Freed only after the comparison, because owner points into this descriptor.
    LocalFree(descriptor);
    return same;
}

DWORD qzPipeSecurity::serverProcessId(HANDLE pipe)
{
    return pipeEndProcessId(pipe, "GetNamedPipeServerProcessId");
}

DWORD qzPipeSecurity::clientProcessId(HANDLE pipe)
{
    return pipeEndProcessId(pipe, "GetNamedPipeClientProcessId");
}

DWORD qzPipeSecurity::currentIntegrity()
{
    std::vector<BYTE> label = tokenInformation(GetCurrentProcess(), TokenIntegrityLevel);
    return label.empty() ? 0 : integrityOfSid(reinterpret_cast<TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid);
}

// The first mandatory label in the SACL decides; other entries are passed over.
DWORD qzPipeSecurity::labelIntegrity(PSECURITY_DESCRIPTOR descriptor)
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL sacl = nullptr;
    if (!descriptor || !GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) || !present || !sacl)
        return SECURITY_MANDATORY_MEDIUM_RID;
    for (DWORD i = 0; i < sacl->AceCount; ++i) {
        void* ace = nullptr;
        // An unreadable entry yields the lowest level, 0, so integrityAllows refuses it for any
        // caller whose own level is above 0.
        if (!GetAce(sacl, i, &ace))
            return SECURITY_MANDATORY_UNTRUSTED_RID;
        if (static_cast<ACE_HEADER*>(ace)->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE)
            return integrityOfSid(&static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace)->SidStart);
    }
    return SECURITY_MANDATORY_MEDIUM_RID;  // what the system assumes of an object without a label
}

// Requires the lower of the caller's level and medium. A caller at high (12288) needs 8192, so a
// medium pipe passes and a low one (4096) fails; a caller at low needs only 4096.
bool qzPipeSecurity::integrityAllows(PSECURITY_DESCRIPTOR descriptor, DWORD ownIntegrity)
{
    const DWORD least = ownIntegrity < SECURITY_MANDATORY_MEDIUM_RID ? ownIntegrity : SECURITY_MANDATORY_MEDIUM_RID;
    return labelIntegrity(descriptor) >= least;
}

bool qzPipeSecurity::hasTrustedIntegrity(HANDLE pipe)
{
    const DWORD own = currentIntegrity();
    if (own == 0)
        return true;  // no integrity levels (Windows XP)
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Asks for the label alone, which needs just the right to read the descriptor; the full SACL
    // would need a special privilege.
    DWORD error = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                  nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        CErrLog::Write(LogSource, __LINE__, error, "Cannot read the integrity label of the channel's pipe");
        return false;
    }
    const bool allowed = integrityAllows(descriptor, own);
    LocalFree(descriptor);
    return allowed;
}
