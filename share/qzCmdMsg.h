#pragma once
// One command between the suite's processes: a kind, a number (a widget or instance database id, or a
// host's process id in a heartbeat) and an optional UTF-8 string payload. Counted: `new qzCmdMsg` holds
// one reference; sendMsg takes one more; a delivered command carries one for its handler.
#include <windows.h>
#include <cstddef>
#include "share/Utf8StringRet.h"
#include "share/qzShareConstants.h"
#include "share/qzRefCounted.h"

class qzSharedMemory;
class qzCmdMsgDuplexChannel;

// Runs with the payload's bytes just before they are freed.
typedef void (*qzPayloadFreeHook)(void* payload);

class qzCmdMsg : public qzRefCounted<qzCmdMsg>
{
public:
    // Largest payload in bytes (without the terminating NUL).
    static constexpr size_t MaxPayloadBytes = 64 * 1024;

    qzCmdMsg();
    qzCmdMsg(const qzCmdMsg&) = delete;
    qzCmdMsg& operator=(const qzCmdMsg&) = delete;

    void setMsg(EnumQZCmdMsg kind);
    EnumQZCmdMsg getMsg() const;
    void setWidgetDatabaseID(int id);
    int getWidgetDatabaseID() const;

    // Copies utf8 (at most MaxPayloadBytes) into a block of shm, which gets a reference of its own (shm may
    // be null: the block then belongs to no arena). An earlier payload is freed first. Returns false, logs,
    // and leaves the command without payload and unsendable when utf8 is null or too long, so a peer never
    // receives the command without the data it needs.
    bool setCustomizedStringData(qzSharedMemory* shm, const char* utf8, qzPayloadFreeHook hook = nullptr);
    // The payload; take = true also frees it. Throws std::runtime_error when there is none or it is not
    // well-formed UTF-8 (or holds a NUL): it may come from another process.
    Utf8StringRet getCustomizeStringData(bool take);
    bool hasCustomizedStringData() const;

    virtual bool isSelfHandled();
    virtual void handleMsg();

    // Set on delivered commands: the channel that received it (borrowed; the command keeps the channel
    // object alive) and the process id its peer announced and the pipe confirmed. Null / 0 on own commands.
    qzCmdMsgDuplexChannel* getSourceChannel() const;
    DWORD getSenderProcessId() const;
    // The role (EnumQZChannelRole) the peer announced in its hello and the channel accepted; -1 on own
    // commands, which never crossed a channel.
    int getSenderRole() const;

protected:
    friend class qzRefCounted<qzCmdMsg>;
    virtual ~qzCmdMsg();

private:
    friend class qzCmdMsgDuplexChannel;
    void freePayload();
    bool isSendable() const;
    void setOrigin(qzCmdMsgDuplexChannel* channel, DWORD senderPid, int senderRole);
    void adoptReceivedPayload(const char* bytes, size_t length);

    EnumQZCmdMsg m_kind = static_cast<EnumQZCmdMsg>(0);
    int m_number = 0;
    qzSharedMemory* m_arena = nullptr;
    char* m_payload = nullptr;
    size_t m_payloadBytes = 0;
    qzPayloadFreeHook m_hook = nullptr;
    bool m_hasPayload = false;
    bool m_payloadRefused = false;
    qzCmdMsgDuplexChannel* m_source = nullptr;
    DWORD m_senderPid = 0;
    int m_senderRole = -1;
};

// Sends a new command without payload; false without a channel or when the send fails.
bool qzSendCmdMsg(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer);
