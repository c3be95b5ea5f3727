#pragma once
// What the owner of a busy window is told when the user cancels the wait.
class qzIBusyAction
{
public:
    virtual void cancelBusyAction() = 0;

protected:
    ~qzIBusyAction() = default;
};
