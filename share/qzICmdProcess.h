#pragma once
// A program's handler of the commands one channel delivers.
class qzCmdMsg;

class qzICmdProcess
{
public:
    virtual ~qzICmdProcess() {}
    // Called on the dispatching (GUI) thread; owns the one reference of msg and releases it.
    virtual void process(qzCmdMsg* msg) = 0;
};

// The plain-function form of a handler; it owns the delivered reference too.
typedef void (*qzCmdProcessFunc)(qzCmdMsg* msg);
