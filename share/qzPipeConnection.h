#pragma once
// One end of one pipe connection of a command channel: connecting, the hello, reading whole frames and
// writing them with a time limit. Overlapped I/O, advanced only by the owner's calls on its thread.
#include <windows.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "share/qzCmdFrame.h"

class qzPipeSecurity;

class qzPipeConnection
{
public:
    enum State { Listening, Connected, Broken };

    // Server end: a new pipe instance waiting for a client; null (logged) when it cannot be made.
    // firstInstance: fail when another process already serves the path; maxInstances 1 for a one-client
    // server, PIPE_UNLIMITED_INSTANCES for a hub.
    static std::unique_ptr<qzPipeConnection> listen(const std::wstring& path, bool firstInstance,
                                                    DWORD maxInstances, qzPipeSecurity& security);
    // Client end; null when the server is missing or busy (error in *error, not logged) or the server
    // fails its checks (logged).
    static std::unique_ptr<qzPipeConnection> open(const std::wstring& path, DWORD* error);

    ~qzPipeConnection();
    qzPipeConnection(const qzPipeConnection&) = delete;
    qzPipeConnection& operator=(const qzPipeConnection&) = delete;

    // Server: checks for a client; once one came, sends the hello and starts reading. Returns the state.
    State pollConnect(uint32_t localRole);
    // Server end whose client left: waits for the next client on the same pipe instance.
    bool relisten();
    // Client: sends the hello and starts reading (called once after open).
    void start(uint32_t localRole);

    // Moves the commands that arrived into out, at most maxFrames of them and no more once maxBytes of
    // payload were taken (the rest stays in the pipe, so a slow reader holds the writer back instead of
    // losing anything). Handles the hello and
    // goodbye itself; a frame before the hello, an oversized or malformed frame, or a peer that fails the
    // checks breaks the connection.
    void pollRead(std::deque<qzCmdFrame>& out, size_t maxFrames, size_t maxBytes);
    // Writes one frame, waiting at most timeoutMs; false when it was not written.
    bool write(const qzCmdFrame& frame, DWORD timeoutMs);
    // Sends the goodbye (briefly waited for) and closes the handle; written frames stay readable.
    void closeWithGoodbye();
    // A connected peer that did not say hello within the bound: the connection ends (logged).
    void dropIfSilentFor(DWORD boundMs);

    State state() const { return m_state; }
    bool helloReceived() const { return m_helloReceived; }
    // Hellos exchanged, and neither a goodbye nor a failed write seen: commands can go out.
    bool isReady() const
    {
        return m_state == Connected && m_helloSent && m_helloReceived && !m_goodbyeReceived && !m_writeClosed;
    }
    bool goodbyeReceived() const { return m_goodbyeReceived; }
    uint32_t peerRole() const { return m_peerRole; }
    DWORD peerPid() const { return m_peerPid; }
    // Accepts only peers of these roles (empty: any); checked at the hello.
    void setAcceptedPeerRoles(const std::vector<uint32_t>& roles) { m_acceptedRoles = roles; }
    // Whether the reason of a broken connection is logged (on by default): a client that keeps meeting the
    // same refusing server logs it once in a while, not at every try.
    void setLogsBreaks(bool on) { m_logsBreaks = on; }

private:
    qzPipeConnection(HANDLE pipe, bool serverEnd, State state);
    void startRead();
    bool finishRead(DWORD bytes, std::deque<qzCmdFrame>& out);
    bool handleFrame(const char* bytes, DWORD length, std::deque<qzCmdFrame>& out);
    bool acceptHello(const qzCmdFrame& frame);
    void breakConnection(const char* why, DWORD code);
    bool waitWrite(DWORD timeoutMs);
    void cancelWrite();

    HANDLE m_pipe;
    bool m_serverEnd;
    DWORD m_connectedTick = 0;
    State m_state;
    OVERLAPPED m_connectOv{};
    OVERLAPPED m_readOv{};
    OVERLAPPED m_writeOv{};
    bool m_connectPending = false;
    bool m_readPending = false;
    bool m_helloSent = false;
    bool m_helloReceived = false;
    bool m_goodbyeReceived = false;
    bool m_writeClosed = false;
    bool m_logsBreaks = true;
    uint32_t m_peerRole = 0;
    DWORD m_peerPid = 0;
    std::vector<uint32_t> m_acceptedRoles;
    std::vector<char> m_readBuffer;
    std::string m_writeBuffer;
};
