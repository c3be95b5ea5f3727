/*
 * Writes a command at once if the channel is connected; otherwise it launches the manager and
 * queues the command with its tick count. The timer then calls Run, which writes the queue in
 * order once the channel connects, or drops what has expired, and stops the timer when nothing
 * waits. A queue that is not empty doubles as the sign that a launch has already been made.
 */
#include "deskhub/ManagerRequest.h"

#include <algorithm>

#include "share/CErrLog.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"

namespace {

const wchar_t* const Source = L".\\ManagerRequest";

}  // namespace

ManagerRequest::ManagerRequest(std::function<qzCmdMsgDuplexChannel*()> channel, std::function<bool()> launch,
                               DWORD attachDeadlineMs)
    : channelSource(std::move(channel)), launcher(std::move(launch)), deadlineMs(attachDeadlineMs)
{
    SetInterval(PollIntervalMs);
}

ManagerRequest::~ManagerRequest() { Stop(); }

bool ManagerRequest::write(qzCmdMsgDuplexChannel& to, EnumQZCmdMsg command)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(command);
    msg->AddRef();
    // The channel takes one reference; the other is ours.
    const bool written = to.sendMsg(msg, false);
    msg->Release();
    if (!written)
        CErrLog::Write(Source, __LINE__, L"The command to the widget manager was not written.");
    return written;
}

ManagerRequest::Outcome ManagerRequest::send(EnumQZCmdMsg command)
{
    qzCmdMsgDuplexChannel* channel = channelSource ? channelSource() : nullptr;
    if (!channel)
        return Outcome::NoChannel;
    if (channel->isConnected())
        return write(*channel, command) ? Outcome::Sent : Outcome::SendFailed;
    // A manager being started already answers for every waiting command.
    if (waiting.empty() && !(launcher && launcher()))
        return Outcome::LaunchFailed;
    // Queued only after a successful launch, so a failed one leaves the queue empty and the next
    // send tries to launch again.
    waiting.push_back(Waiting{command, GetTickCount()});
    // All waiting commands share one timer, which may already be running for an earlier one.
    if (!IsRunning())
        Start();
    return Outcome::Waiting;
}

bool ManagerRequest::sendIfAttached(EnumQZCmdMsg command)
{
    qzCmdMsgDuplexChannel* channel = channelSource ? channelSource() : nullptr;
    return channel && channel->isConnected() && write(*channel, command);
}

bool ManagerRequest::Run()
{
    qzCmdMsgDuplexChannel* channel = channelSource ? channelSource() : nullptr;
    if (channel && channel->isConnected()) {
        // Results are ignored and the queue is cleared whole, so a command that fails here is
        // logged by write but not retried.
        for (const Waiting& each : waiting)
            write(*channel, each.command);
        waiting.clear();
    } else {
        const DWORD now = GetTickCount();
        const size_t before = waiting.size();
        // Each command has its own deadline, but a missing channel drops them all at once. The
        // unsigned difference survives the tick count's wrap: since 0xFFFFFFF0 and now 0x10 give
        // 32 ms.
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](const Waiting& each) { return !channel || now - each.since >= deadlineMs; }),
                      waiting.end());
        if (waiting.size() != before)
            CErrLog::Write(Source, __LINE__, L"The widget manager did not attach in time; its command was dropped.");
    }
    if (waiting.empty())
        Stop();
    return true;
}
