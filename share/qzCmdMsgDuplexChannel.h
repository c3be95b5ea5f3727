#pragma once
// A named two-way command channel between two processes of the same user and session, over a named
// pipe with a per-user DACL. All work (connecting, reading, writing) happens inside the calls below, on
// the calling thread: channels belong to the GUI thread and share runs no thread of its own.
//
// Three forms:
//  - server: one peer (deskhub's channel for one widget host); listens again after the peer leaves;
//  - hub: any number of peers (manager's "qzDesktopToManager"); commands of every peer are delivered
//    here; sendMsg, isConnected and isPeerAlive concern the newest desktop-role peer;
//  - client: attaches to a server or hub, retrying at most every 500 ms while the server is missing.
// After connecting both ends exchange a hello (role, process id); commands flow only after it.
// Every name gets the user's SID, the session and QZSHARE_INSTANCE (see CShareInfo::GetInstanceSuffix).
#include <windows.h>
#include <string>
#include "share/qzCmdMsg.h"
#include "share/qzICmdProcess.h"
#include "share/qzRefCounted.h"

// Who stands at an end of a channel; the library roles 0..2 use the same numbers.
enum EnumQZChannelRole
{
    QZCR_DESKTOP = 0,
    QZCR_MANAGER = 1,
    QZCR_HOST = 2,
    QZCR_LINK = 3
};

class qzCmdMsgDuplexChannel : public qzRefCounted<qzCmdMsgDuplexChannel>
{
public:
    // Time limits of waiting calls (no messages are pumped meanwhile).
    static constexpr DWORD ConnectWaitMs = 10000;
    static constexpr DWORD WriteWaitMs = 2000;
    static constexpr DWORD ClientRetryMs = 500;
    // A client whose server refused it, or never said hello, tries again after twice the last pause, up
    // to this; the refusal is logged at most once per this time.
    static constexpr DWORD ClientRetryMaxMs = 60000;
    // A peer at any end (hub link, server's client, client's server) that has not said hello by then is
    // dropped: each holds a pipe instance and its buffer, and a server's one instance would stay taken.
    static constexpr DWORD HelloWaitMs = 10000;
    // A hub serves at most this many peers at a time; one more is turned away (logged).
    static constexpr size_t MaxHubLinks = 128;

    // Each returns one reference, or null (logged) when the name is invalid or the pipe cannot be made.
    // A server or hub fails when another process already serves the name. An end whose local role is
    // desktop or manager announces that role's presence while it lives (isPeerAlive of the other side).
    static qzCmdMsgDuplexChannel* createServer(const char* name, EnumQZChannelRole localRole,
                                               EnumQZChannelRole peerRole);
    static qzCmdMsgDuplexChannel* createHub(const char* name, EnumQZChannelRole localRole);
    // Tries to attach at once; a missing server is not an error (attached later).
    static qzCmdMsgDuplexChannel* createClient(const char* name, EnumQZChannelRole localRole,
                                               EnumQZChannelRole peerRole);

    // Takes one reference of msg in every case. Connected: writes the command, waiting at most WriteWaitMs;
    // true = written. Not connected and waitForPeer false: false, dropped. waitForPeer true: waits up to
    // ConnectWaitMs for the peer (ending early when a known peer's process has ended), then writes.
    // A command whose payload was refused is never sent.
    bool sendMsg(qzCmdMsg* msg, bool waitForPeer);
    // The peer is attached and the hellos are exchanged.
    bool isConnected();
    // After a hello: the peer's process runs and it did not say goodbye. Otherwise: a process of the
    // peer's role (desktop or manager) announces its presence.
    bool isPeerAlive();

    // The handler of delivered commands; setting one replaces the other; null removes it.
    void setCmdProcess(qzICmdProcess* processor);
    void setCmdProcessFunc(qzCmdProcessFunc func);
    // Delivers the commands waiting on this channel to its handler, in arrival order, each as a new
    // qzCmdMsg with one reference. Without a handler they stay queued. A call made while a handler runs
    // (on any channel) returns at once. A handler's exception propagates; the commands after it stay queued.
    void dispatchCmdMsgs();

    // ---- for the library and for tests ----
    // Delivers at most maxCount waiting commands to this channel's handler, or to fallback's when this
    // channel has none; returns the number delivered. Same rules as dispatchCmdMsgs.
    int dispatchCmdMsgsTo(qzCmdMsgDuplexChannel* fallback, int maxCount);
    bool hasCmdHandler() const;
    // True while a handler called from a dispatch runs on this thread.
    static bool isDispatching();
    // Waits (no message pumping) up to timeoutMs for the connection and hello; ends early as sendMsg does.
    bool waitForConnection(DWORD timeoutMs);
    // Advances connects, reads and writes without waiting (every call above does this first).
    void poll();
    // Says goodbye to the peer(s) and closes; commands already written still reach them. Later sends fail.
    void close();
    bool isClosed() const;
    // Commands received and not yet delivered.
    size_t getWaitingCount();
    // The peer's process id after its hello (hub: the desktop peer), else 0.
    DWORD getPeerProcessId();
    const std::string& getName() const;
    EnumQZChannelRole getLocalRole() const;
    EnumQZChannelRole getPeerRole() const;

    // The pipe path for a channel name: \\.\pipe\qz.<SID>.<session><instance suffix>.<name>; empty when
    // the name is empty, longer than MaxNameLength or holds a backslash or control character.
    static std::wstring pipePathForName(const char* name);
    static constexpr size_t MaxNameLength = 128;

private:
    struct Impl;
    static qzCmdMsgDuplexChannel* open(int mode, const char* name, EnumQZChannelRole localRole,
                                       EnumQZChannelRole peerRole);
    explicit qzCmdMsgDuplexChannel(Impl* impl);
    friend class qzRefCounted<qzCmdMsgDuplexChannel>;
    ~qzCmdMsgDuplexChannel();
    qzCmdMsgDuplexChannel(const qzCmdMsgDuplexChannel&) = delete;
    qzCmdMsgDuplexChannel& operator=(const qzCmdMsgDuplexChannel&) = delete;
    void deliver(qzCmdMsg* msg, qzCmdMsgDuplexChannel* handlerOwner);

    Impl* m_impl;
};
