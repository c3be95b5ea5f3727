/*
 * Stands in for a channel's server end, so that a test can choose who owns the pipe and whether a
 * hello is sent. The constructor creates a single pipe instance and starts a thread that takes
 * clients one after another, discarding whatever they write. The destructor raises a stop flag and
 * opens the pipe itself until the thread reports that it has finished; only then does it join and
 * close the handle.
 */
#include "tests/share_chan/ServedPipe.h"

#include "share/qzCmdFrame.h"
#include "share/qzCmdMsgDuplexChannel.h"

#include <vector>

namespace chantest {

ServedPipe::ServedPipe(const std::wstring& path, PSID owner, bool saysHello) : m_path(path), m_saysHello(saysHello)
{
    std::vector<BYTE> acl(1024);
    PACL list = reinterpret_cast<PACL>(acl.data());
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    SECURITY_DESCRIPTOR descriptor;
    InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION);
    AddAccessAllowedAce(list, ACL_REVISION, GENERIC_ALL, everyone);
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    // The descriptor stores pointers to the list and the owner, not copies, so both must live
    // until the pipe has been created.
    if (owner)
        SetSecurityDescriptorOwner(&descriptor, owner, FALSE);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    m_pipe = CreateNamedPipeW(m_path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                              1, 65536, 65536, 0, &attributes);
    // Read before FreeSid can change it. The value means something only when made() returns false.
    m_error = GetLastError();
    FreeSid(everyone);
    if (m_pipe != INVALID_HANDLE_VALUE)
        m_thread = std::thread([this] { serve(); });
}

ServedPipe::~ServedPipe()
{
    if (m_pipe == INVALID_HANDLE_VALUE)
        return;
    // A waiting ConnectNamedPipe returns only when a client comes. The pipe may still be busy with the last
    // client or lie between two clients (then it takes no client), so knock until the thread has seen the stop.
    m_stop = true;
    while (!m_finished) {
        HANDLE poke = CreateFileW(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (poke != INVALID_HANDLE_VALUE)
            CloseHandle(poke);
        else
            Sleep(10);
    }
    m_thread.join();
    CloseHandle(m_pipe);
}

// Both ways out of serveClients lead through here, and the destructor's loop ends on m_finished
// alone.
void ServedPipe::serve()
{
    serveClients();
    m_finished = true;
}

void ServedPipe::serveClients()
{
    while (!m_stop) {
        // A client that opened the pipe before this call makes it fail with ERROR_PIPE_CONNECTED,
        // which still means a client is there.
        if (!ConnectNamedPipe(m_pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        // After a stop the client is usually the destructor's knock, so it is not counted.
        if (m_stop)
            return;
        ++m_clients;
        if (m_saysHello) {
            std::string hello = qzCmdFrame::makeHello(QZCR_DESKTOP, GetCurrentProcessId()).encode();
            DWORD written = 0;
            WriteFile(m_pipe, hello.data(), static_cast<DWORD>(hello.size()), &written, nullptr);
        }
        char buffer[70000];
        DWORD read = 0;
        // The read blocks until the client writes or leaves, so clients must be closed before the
        // destructor can finish.
        while (!m_stop && ReadFile(m_pipe, buffer, sizeof buffer, &read, nullptr)) {
        }
        ++m_gone;
        // There is only one instance, so it must be disconnected before the next client can open
        // it.
        DisconnectNamedPipe(m_pipe);
    }
}

}  // namespace chantest
