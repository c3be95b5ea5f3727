#pragma once
// A task with its own Win32 timer: a window timer whose owner calls Run from WM_TIMER, or a thread timer served
// by one process-wide map from timer id to task. GUI thread only.
#include <windows.h>

#include "deskhub/qzIDskTimerTask.h"

class qzDskTimerTask : public qzIDskTimerTask
{
public:
    qzDskTimerTask() = default;
    ~qzDskTimerTask() override;
    qzDskTimerTask(const qzDskTimerTask&) = delete;
    qzDskTimerTask& operator=(const qzDskTimerTask&) = delete;

    virtual void SetInterval(UINT ms) { interval = ms; }
    virtual UINT GetInterval() { return interval; }
    // Interval 0 runs the step once at once, without a timer, and returns its result.
    virtual bool Start();
    // 0 when no timer runs, else KillTimer's result.
    virtual BOOL Stop();

    bool IsRunning() const { return timerId != 0; }
    void SetTimerWindow(HWND window) { timerWindow = window; }

protected:
    UINT interval = 0;
    HWND timerWindow = nullptr;
    UINT_PTR timerId = 0;

private:
    static void CALLBACK taskTimerProc(HWND, UINT, UINT_PTR id, DWORD);
};
