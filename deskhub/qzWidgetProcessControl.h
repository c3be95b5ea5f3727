#pragma once
// One widget host process with its command channel, its heartbeat time and its error dialog.
#include "deskhub/qzIRefKeeper.h"

#include <windows.h>
#include <string>

class qzCmdMsgDuplexChannel;
class qzLibrary;
class qzObjectIns;

class qzWidgetProcessControl : public qzIRefKeeper
{
public:
    explicit qzWidgetProcessControl(qzLibrary* library);
    ~qzWidgetProcessControl() override;

    // Makes the channel and starts tilehost.exe for the instance; false (channel freed) on failure.
    bool startHostProcess(qzObjectIns* instance, bool notify);
    // No process, or it has ended.
    bool hasEnded() const;
    // Has a channel and a running process.
    bool isHostAlive() const { return channel && !hasEnded(); }
    void terminateHost();

    PROCESS_INFORMATION processInfo = {};
    std::string channelName;
    qzCmdMsgDuplexChannel* channel = nullptr;
    qzLibrary* library = nullptr;
    DWORD closeRequestTime = 0;
    DWORD lastHeartbeat = 0;
    // The host's channel has been seen connected; its heartbeats count from then on.
    bool attached = false;
    HWND dialog = nullptr;
    int dialogState = 0;
    qzObjectIns* instance = nullptr;

private:
    void freeChannel();
    static unsigned s_channelCounter;
};
