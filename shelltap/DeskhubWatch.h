#pragma once
// The shell side's watch over the deskhub that started it. A deskhub that is killed or crashes never sends its quit,
// and the system removes its hooks but leaves this library (pinned) in the shell with its subclasses, its items and
// windows of other workstations off the screen, and its start-up claimed. The watch waits on deskhub's process and
// posts a note to the desktop list view, whose thread then gives the shell back and frees the start-up for the next
// deskhub.
#include <windows.h>

#include <atomic>

class DeskhubWatch
{
public:
    // At the process's end the pool threads are gone: the handles are left to the system.
    DeskhubWatch() = default;
    DeskhubWatch(const DeskhubWatch&) = delete;
    DeskhubWatch& operator=(const DeskhubWatch&) = delete;

    // The registered message the watch posts (wParam and lParam 0); any process may post it too, so its receiver
    // acts only when ended() holds.
    static UINT endedMessage();

    // Watches the process that owns `strip` and posts endedMessage() to `receiver` when that process ends. False
    // (logged) when there is no such process to watch.
    bool start(HWND strip, HWND receiver);
    // Ends the watch; a normal quit stops it before its tear-down, so the process's later end means nothing.
    void stop();
    // True while a watched process has ended and the watch was not stopped since.
    bool ended() const;

private:
    static void CALLBACK onProcessEnded(PVOID self, BOOLEAN timedOut);

    HANDLE process_ = nullptr;
    HANDLE wait_ = nullptr;
    std::atomic<HWND> receiver_{nullptr};  // read on the pool thread
};

// The watch of this process.
DeskhubWatch& deskhubWatch();
