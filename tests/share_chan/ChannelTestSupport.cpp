/*
 * Drives command channels from a test's own thread and records what they deliver. sendCommand()
 * puts a numbered command into a channel, pollUntil() keeps the channels moving while a test
 * waits, and receiveCount() dispatches into a Recorder, which copies each command's data before
 * releasing it. A channel left out of a pollUntil() list is not polled during that wait.
 */
#include "tests/share_chan/ChannelTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <stdexcept>

namespace chantest {

const char* const HostChannelName = "DesktopCommunWidgetExe00A41F281a3";

void Recorder::process(qzCmdMsg* msg)
{
    // Releases the command on every way out, also when the hook throws; such a command is not
    // recorded.
    AutoCleanComInterface<qzCmdMsg> hold(msg);
    if (before)
        before(msg);
    Received r{msg->getMsg(), msg->getWidgetDatabaseID(), msg->hasCustomizedStringData(), std::string(), false,
               msg->getSenderProcessId(), msg->getSourceChannel()};
    if (r.hasPayload) {
        // A payload that cannot be read is recorded as hasPayload with an empty payload and
        // payloadThrows set.
        try {
            r.payload = msg->getCustomizeStringData(false).str();
        } catch (const std::runtime_error&) {
            r.payloadThrows = true;
        }
    }
    got.push_back(r);
}

std::vector<int> Recorder::numbers() const
{
    std::vector<int> result;
    for (const Received& r : got)
        result.push_back(r.number);
    return result;
}

bool sendCommand(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number, bool waitForPeer,
                 const char* payload)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(kind);
    msg->setWidgetDatabaseID(number);
    if (payload)
        msg->setCustomizedStringData(nullptr, payload);
    msg->AddRef();
    bool sent = channel->sendMsg(msg, waitForPeer);
    msg->Release();
    return sent;
}

bool pollUntil(std::initializer_list<qzCmdMsgDuplexChannel*> channels, const std::function<bool()>& condition,
               int timeoutMs)
{
    std::vector<qzCmdMsgDuplexChannel*> list(channels);
    return qztest::waitFor(
        [&] {
            for (qzCmdMsgDuplexChannel* channel : list)
                channel->poll();
            return condition();
        },
        timeoutMs, 1);
}

bool receiveCount(qzCmdMsgDuplexChannel* channel, Recorder& recorder, size_t count, int timeoutMs)
{
    // The recorder stays installed after the return, so it must outlive later dispatching. The
    // count includes what earlier calls recorded.
    channel->setCmdProcess(&recorder);
    return qztest::waitFor(
        [&] {
            channel->dispatchCmdMsgs();
            return recorder.got.size() >= count;
        },
        timeoutMs, 1);
}

bool startPeer(qztest::ChildProcess& peer, const std::vector<std::string>& args)
{
    std::vector<std::wstring> wide;
    for (const std::string& arg : args)
        wide.push_back(qztest::widen(arg));
    return peer.start(qztest::binPath(L"chanpeer.exe"), wide);
}

// Half-open: range(2, 5) gives 2, 3, 4, and from >= to gives an empty vector.
std::vector<int> range(int from, int to)
{
    std::vector<int> result;
    for (int i = from; i < to; ++i)
        result.push_back(i);
    return result;
}

}  // namespace chantest
