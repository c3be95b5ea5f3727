#pragma once
// A step run on every tick of a timer.

class qzIDskTimerTask
{
public:
    virtual ~qzIDskTimerTask() = default;
    virtual bool Run() = 0;
};
