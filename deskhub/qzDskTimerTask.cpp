/*
 * Runs tasks from Win32 timers. With a timerWindow the ticks go to that window; otherwise
 * taskTimerProc finds the task through the map, which Start and Stop keep in step with timerId.
 * The map does not own its tasks, so the destructor stops the timer.
 */
#include "deskhub/qzDskTimerTask.h"

#include <map>

#include "deskhub/DeskExceptionGuard.h"

namespace {

const wchar_t* const Source = L".\\DskTimerTask";

std::map<UINT_PTR, qzDskTimerTask*>& taskMap()
{
    static std::map<UINT_PTR, qzDskTimerTask*> tasks;
    return tasks;
}

}  // namespace

qzDskTimerTask::~qzDskTimerTask()
{
    if (timerId)
        qzDskTimerTask::Stop();
}

bool qzDskTimerTask::Start()
{
    if (interval == 0)
        return Run();
    if (timerWindow) {
        timerId = SetTimer(timerWindow, timerId, interval, nullptr);
    } else {
        // SetTimer without a window may return a different id, so the old entry must go first.
        if (timerId)
            taskMap().erase(timerId);
        timerId = SetTimer(nullptr, timerId, interval, &qzDskTimerTask::taskTimerProc);
        if (timerId)
            taskMap()[timerId] = this;
    }
    return timerId != 0;
}

BOOL qzDskTimerTask::Stop()
{
    if (!timerId)
        return 0;
    if (!timerWindow)
        taskMap().erase(timerId);
    const BOOL killed = KillTimer(timerWindow, timerId);
    timerId = 0;
    return killed;
}

void CALLBACK qzDskTimerTask::taskTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    const auto task = taskMap().find(id);
    // A tick that arrives after Stop finds no entry and is dropped.
    if (task == taskMap().end())
        return;
    qzDskTimerTask* running = task->second;
    callGuarded(Source, __LINE__, false, [&] { return running->Run(); });
}
