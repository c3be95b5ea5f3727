#pragma once
// Helpers of the channel tests: holders, a recording handler, sending and polling, the peer program.
#include "share/AutoCleanComInterface.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/ChildProcess.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace chantest {

typedef AutoCleanComInterface<qzCmdMsgDuplexChannel> ChannelPtr;

// A name in deskhub's form for widget host channels.
extern const char* const HostChannelName;

struct Received
{
    int kind;
    int number;
    bool hasPayload;
    std::string payload;  // when it reads as UTF-8
    bool payloadThrows;
    DWORD senderPid;
    qzCmdMsgDuplexChannel* source;
};

// Records every delivered command and releases it; an optional hook runs first (and may throw).
class Recorder : public qzICmdProcess
{
public:
    void process(qzCmdMsg* msg) override;
    std::vector<int> numbers() const;

    std::vector<Received> got;
    std::function<void(qzCmdMsg*)> before;
};

// A new command with kind and number (and payload when given), sent with one added reference.
bool sendCommand(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer = false,
                 const char* payload = nullptr);

// Polls the channels until the condition holds or timeoutMs passed.
bool pollUntil(std::initializer_list<qzCmdMsgDuplexChannel*> channels, const std::function<bool()>& condition,
               int timeoutMs);

// Dispatches the channel until the recorder holds count commands.
bool receiveCount(qzCmdMsgDuplexChannel* channel, Recorder& recorder, size_t count, int timeoutMs);

// Starts chanpeer.exe with the arguments; the roles are given as numbers.
bool startPeer(qztest::ChildProcess& peer, const std::vector<std::string>& args);

std::vector<int> range(int from, int to);

}  // namespace chantest
