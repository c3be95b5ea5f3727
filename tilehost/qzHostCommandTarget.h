#pragma once
// What the host's command processor acts on; the application implements it, tests fake it.
#include <string>

class qzCmdMsg;

class qzHostCommandTarget
{
public:
    virtual ~qzHostCommandTarget() {}
    virtual void updateWidget(int id) = 0;
    virtual void updateObjectIns(int id) = 0;
    virtual void closeAllWidgets() = 0;
    // Hides the instance through share when this process knows it; keepInDatabase as share's setShown.
    virtual void closeInstance(int id, bool keepInDatabase) = 0;
    virtual void answerPing() = 0;
};

// Handles one delivered command and releases it on every path.
void processHostCommand(qzCmdMsg* msg, qzHostCommandTarget& target);
