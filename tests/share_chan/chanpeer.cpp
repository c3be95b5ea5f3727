// The other process of the channel tests. Usage:
//   chanpeer send    <server|client|hub> <name> <localRole> <peerRole> <count> <payloadEvery>
//   chanpeer send-limit <server|client|hub> <name> <localRole> <peerRole>
//   chanpeer receive <server|client|hub> <name> <localRole> <peerRole> <count>
//   chanpeer stall   <server|client|hub> <name> <localRole> <peerRole> <stallMs>   (exit code: commands read)
//   chanpeer hold    <server|client|hub> <name> <localRole> <peerRole>
//   chanpeer raw     <name> <before-hello|oversized|unknown-kind|bad-magic|bad-utf8>
// Exit codes: 0 done, 2 bad arguments, 3 channel not made, 4 not connected in time, 5 a send failed,
// 6 commands missing or out of order, 7 the pipe could not be opened.
#include "share/qzCmdFrame.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/share_chan/ChannelForms.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DWORD ConnectTimeoutMs = 20000;
const DWORD ReceiveTimeoutMs = 60000;

// The payload of command i: its number in text, so the receiver can check it.
std::string payloadFor(int i)
{
    return "payload " + std::to_string(i);
}

int sendAll(qzCmdMsgDuplexChannel* channel, int count, int payloadEvery)
{
    if (!channel->waitForConnection(ConnectTimeoutMs))
        return 4;
    for (int i = 0; i < count; ++i) {
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(QZCMD_WIDGET_HOST_ALIVE);
        msg->setWidgetDatabaseID(i);
        if (payloadEvery > 0 && i % payloadEvery == 0)
            msg->setCustomizedStringData(nullptr, payloadFor(i).c_str());
        msg->AddRef();
        bool sent = channel->sendMsg(msg, false);
        msg->Release();
        if (!sent)
            return 5;
        channel->poll();
    }
    return 0;
}

// Number 0 with a payload at the limit, number 1 one byte over (must be refused), number 2 plain.
int sendAtAndOverLimit(qzCmdMsgDuplexChannel* channel)
{
    if (!channel->waitForConnection(ConnectTimeoutMs))
        return 4;
    const size_t sizes[] = {qzCmdMsg::MaxPayloadBytes, qzCmdMsg::MaxPayloadBytes + 1, 0};
    const bool expected[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(QZCMD_ADD_WIDGET_BY_LINK);
        msg->setWidgetDatabaseID(i);
        if (sizes[i] > 0)
            msg->setCustomizedStringData(nullptr, std::string(sizes[i], 'q').c_str());
        msg->AddRef();
        bool sent = channel->sendMsg(msg, false);
        msg->Release();
        if (sent != expected[i])
            return 5;
    }
    return 0;
}

int g_expected = 0;
bool g_outOfOrder = false;

void countInOrder(qzCmdMsg* msg)
{
    if (msg->getWidgetDatabaseID() != g_expected)
        g_outOfOrder = true;
    ++g_expected;
    msg->Release();
}

int receiveAll(qzCmdMsgDuplexChannel* channel, int count)
{
    channel->setCmdProcessFunc(countInOrder);
    DWORD started = GetTickCount();
    while (g_expected < count && GetTickCount() - started < ReceiveTimeoutMs) {
        channel->dispatchCmdMsgs();
        Sleep(1);
    }
    return g_expected == count && !g_outOfOrder ? 0 : 6;
}

// Attaches, reads nothing for stallMs, then counts what arrives until the channel is quiet.
int stallThenCount(qzCmdMsgDuplexChannel* channel, DWORD stallMs)
{
    if (!channel->waitForConnection(ConnectTimeoutMs))
        return 250;
    Sleep(stallMs);
    channel->setCmdProcessFunc(countInOrder);
    DWORD lastArrival = GetTickCount();
    while (GetTickCount() - lastArrival < 1500) {
        int before = g_expected;
        channel->dispatchCmdMsgs();
        if (g_expected != before)
            lastArrival = GetTickCount();
        Sleep(5);
    }
    return g_outOfOrder ? 251 : g_expected;
}

void dropCommand(qzCmdMsg* msg)
{
    msg->Release();
}

int holdForever(qzCmdMsgDuplexChannel* channel)
{
    channel->setCmdProcessFunc(dropCommand);
    for (;;) {
        channel->dispatchCmdMsgs();
        Sleep(10);
    }
}

bool writeBytes(HANDLE pipe, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string commandFrame(uint16_t kind, int number, const std::string* payload = nullptr)
{
    qzCmdFrame frame;
    frame.kind = kind;
    frame.number = number;
    if (payload) {
        frame.flags = qzCmdFrame::FlagPayload;
        frame.payload = *payload;
    }
    return frame.encode();
}

// Writes a scenario's bytes in place of a widget host.
int rawPeer(const char* name, const char* scenario)
{
    std::wstring path = qzCmdMsgDuplexChannel::pipePathForName(name);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    DWORD started = GetTickCount();
    while (pipe == INVALID_HANDLE_VALUE && GetTickCount() - started < ConnectTimeoutMs) {
        pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE)
            Sleep(20);
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return 7;
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    std::string hello = qzCmdFrame::makeHello(QZCR_HOST, GetCurrentProcessId()).encode();
    std::string s = scenario;
    if (s == "before-hello") {
        writeBytes(pipe, commandFrame(QZCMD_WIDGET_HOST_ALIVE, 1));
        writeBytes(pipe, hello);
    } else if (s == "oversized") {
        writeBytes(pipe, hello);
        const std::string big(qzCmdMsg::MaxPayloadBytes + 1, 'a');
        writeBytes(pipe, commandFrame(QZCMD_ADD_WIDGET_BY_LINK, 0, &big));
    } else if (s == "unknown-kind") {
        writeBytes(pipe, hello);
        writeBytes(pipe, commandFrame(99, 1));
        writeBytes(pipe, commandFrame(3, 2));
        writeBytes(pipe, commandFrame(QZCMD_WIDGET_HOST_ALIVE, 7));
    } else if (s == "bad-magic") {
        writeBytes(pipe, hello);
        std::string frame = commandFrame(QZCMD_WIDGET_HOST_ALIVE, 1);
        frame[0] = 'X';
        writeBytes(pipe, frame);
    } else if (s == "bad-utf8") {
        writeBytes(pipe, hello);
        const std::string notUtf8 = "QZ://\xC3\x28";
        writeBytes(pipe, commandFrame(QZCMD_ADD_WIDGET_BY_LINK, 0, &notUtf8));
    } else {
        return 2;
    }
    // Reads until the other end drops the connection (exit 0), or stays until the test ends it.
    std::vector<char> buffer(qzCmdFrame::MaxFrameBytes);
    DWORD got = 0;
    while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) ||
           GetLastError() == ERROR_MORE_DATA) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && !std::strcmp(argv[1], "raw"))
        return rawPeer(argv[2], argv[3]);
    if (argc < 6)
        return 2;
    std::string mode = argv[1];
    qzCmdMsgDuplexChannel* channel =
        chantest::createChannel(argv[2], argv[3], static_cast<EnumQZChannelRole>(std::atoi(argv[4])),
                                static_cast<EnumQZChannelRole>(std::atoi(argv[5])));
    if (!channel)
        return 3;
    int result = 2;
    if (mode == "send" && argc >= 8)
        result = sendAll(channel, std::atoi(argv[6]), std::atoi(argv[7]));
    else if (mode == "send-limit")
        result = sendAtAndOverLimit(channel);
    else if (mode == "receive" && argc >= 7)
        result = receiveAll(channel, std::atoi(argv[6]));
    else if (mode == "stall" && argc >= 7)
        result = stallThenCount(channel, static_cast<DWORD>(std::atoi(argv[6])));
    else if (mode == "hold")
        result = holdForever(channel);
    channel->Release();
    return result;
}
