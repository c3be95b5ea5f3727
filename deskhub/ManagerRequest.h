#pragma once
// Hands commands to the widget manager without holding the GUI thread: when the manager is not attached it is
// started, and the command waits, looked at by a thread timer, until the manager attaches (then it is written)
// or the deadline passes (then it is dropped and logged). GUI thread only.
#include <windows.h>

#include <functional>
#include <vector>

#include "deskhub/qzDskTimerTask.h"
#include "share/qzShareConstants.h"

class qzCmdMsgDuplexChannel;

class ManagerRequest : public qzDskTimerTask
{
public:
    static constexpr DWORD AttachDeadlineMs = 10000;
    static constexpr UINT PollIntervalMs = 100;

    enum class Outcome { Sent, Waiting, NoChannel, LaunchFailed, SendFailed };

    // channel: share's main channel or null; launcher: starts the manager, false when it cannot.
    ManagerRequest(std::function<qzCmdMsgDuplexChannel*()> channel, std::function<bool()> launcher,
                   DWORD attachDeadlineMs = AttachDeadlineMs);
    ~ManagerRequest() override;

    Outcome send(EnumQZCmdMsg command);
    // Written only when the manager is attached now; nothing is started and nothing waits.
    bool sendIfAttached(EnumQZCmdMsg command);
    size_t waitingCount() const { return waiting.size(); }

    // One poll: writes the waiting commands when the manager is attached, drops those past their deadline.
    bool Run() override;

private:
    struct Waiting
    {
        EnumQZCmdMsg command;
        DWORD since;
    };
    bool write(qzCmdMsgDuplexChannel& to, EnumQZCmdMsg command);

    std::function<qzCmdMsgDuplexChannel*()> channelSource;
    std::function<bool()> launcher;
    std::vector<Waiting> waiting;
    DWORD deadlineMs;
};
