/*
 * Holds one command and owns its payload bytes, which come either from a caller's text or from a
 * received frame. Both ways of filling it first go through freePayload, which is also used by the
 * destructor and by a taking read. The payload fields are set and cleared together, and a null
 * arena marks a block that came from new[]. Delivered commands also hold a reference to the
 * channel they arrived on.
 */
#include "share/qzCmdMsg.h"
#include "share/CErrLog.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzSharedMemory.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {
const char* const LogSource = ".\\qzCmdMsg";
}

qzCmdMsg::qzCmdMsg() = default;

qzCmdMsg::~qzCmdMsg()
{
    freePayload();
    if (m_source)
        m_source->Release();
}

void qzCmdMsg::setMsg(EnumQZCmdMsg kind)
{
    m_kind = kind;
}

EnumQZCmdMsg qzCmdMsg::getMsg() const
{
    return m_kind;
}

void qzCmdMsg::setWidgetDatabaseID(int id)
{
    m_number = id;
}

int qzCmdMsg::getWidgetDatabaseID() const
{
    return m_number;
}

bool qzCmdMsg::setCustomizedStringData(qzSharedMemory* shm, const char* utf8, qzPayloadFreeHook hook)
{
    freePayload();
    // Refusal is assumed until the copy is complete, so each early return below leaves the command
    // unsendable.
    m_payloadRefused = true;
    if (!utf8) {
        CErrLog::Write(LogSource, __LINE__, 0, "Command payload refused: no text");
        return false;
    }
    size_t length = std::strlen(utf8);
    if (length > MaxPayloadBytes) {
        std::string text = "Command payload refused: " + std::to_string(length) + " bytes, the limit is " +
                           std::to_string(MaxPayloadBytes);
        CErrLog::Write(LogSource, __LINE__, 0, text.c_str());
        return false;
    }
    char* block = shm ? shm->allocateBlock(length) : new (std::nothrow) char[length + 1];
    if (!block) {
        CErrLog::Write(LogSource, __LINE__, ERROR_NOT_ENOUGH_MEMORY, "Command payload refused: no memory");
        return false;
    }
    std::memcpy(block, utf8, length + 1);
    m_arena = shm;
    m_payload = block;
    m_payloadBytes = length;
    m_hook = hook;
    m_hasPayload = true;
    m_payloadRefused = false;
    return true;
}

Utf8StringRet qzCmdMsg::getCustomizeStringData(bool take)
{
    if (!m_hasPayload)
        throw std::runtime_error("The command carries no string payload");
    // The length is passed separately, so a NUL inside the bytes has to be searched for; C string
    // users would see the text end there.
    if (!isValidUtf8(m_payload, m_payloadBytes) || std::memchr(m_payload, 0, m_payloadBytes))
        throw std::runtime_error("The command's string payload is not valid UTF-8 text");
    // The bytes are copied before freePayload can destroy them, and a throw above leaves the
    // payload in place.
    Utf8StringRet text(std::string(m_payload, m_payloadBytes));
    if (take)
        freePayload();
    return text;
}

bool qzCmdMsg::hasCustomizedStringData() const
{
    return m_hasPayload;
}

bool qzCmdMsg::isSelfHandled()
{
    return false;
}

void qzCmdMsg::handleMsg()
{
}

qzCmdMsgDuplexChannel* qzCmdMsg::getSourceChannel() const
{
    return m_source;
}

DWORD qzCmdMsg::getSenderProcessId() const
{
    return m_senderPid;
}

void qzCmdMsg::freePayload()
{
    if (!m_hasPayload)
        return;
    // The hook runs while the block is still valid. Its exceptions stop here because the block
    // must still be freed and the destructor comes this way too.
    if (m_hook) {
        try {
            m_hook(m_payload);
        } catch (...) {
            CErrLog::Write(LogSource, __LINE__, 0, "A payload release hook threw; ignored");
        }
    }
    if (m_arena)
        m_arena->freeBlock(m_payload, m_payloadBytes);
    else
        delete[] m_payload;
    m_arena = nullptr;
    m_payload = nullptr;
    m_payloadBytes = 0;
    m_hook = nullptr;
    m_hasPayload = false;
}

bool qzCmdMsg::isSendable() const
{
    return !m_payloadRefused;
}

int qzCmdMsg::getSenderRole() const
{
    return m_senderRole;
}

void qzCmdMsg::setOrigin(qzCmdMsgDuplexChannel* channel, DWORD senderPid, int senderRole)
{
    // The new reference is taken before the old one is dropped, so passing the channel already
    // held cannot destroy it in between.
    if (channel)
        channel->AddRef();
    if (m_source)
        m_source->Release();
    m_source = channel;
    m_senderPid = senderPid;
    m_senderRole = senderRole;
}

void qzCmdMsg::adoptReceivedPayload(const char* bytes, size_t length)
{
    // This also leaves m_arena null, so the array allocated next is later released with delete[]
    // and not handed to an arena.
    freePayload();
    m_payload = new char[length + 1];
    std::memcpy(m_payload, bytes, length);
    // The added NUL is not counted in m_payloadBytes.
    m_payload[length] = '\0';
    m_payloadBytes = length;
    m_hasPayload = true;
    m_payloadRefused = false;
}

bool qzSendCmdMsg(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer)
{
    // Checked before the command is created, so there is nothing to release on this path.
    if (!channel)
        return false;
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(kind);
    msg->setWidgetDatabaseID(number);
    return channel->sendMsg(msg, waitForPeer);  // takes over the only reference
}
