/*
 * Watches the process that owns a given window and posts a registered message to a receiver window
 * when that process ends. start opens the process and registers a one-time wait, whose callback
 * does the posting; stop releases both and may be called at any stage, as start itself does. ended
 * asks the same process handle directly.
 */
#include "shelltap/DeskhubWatch.h"

#include "share/CErrLog.h"

namespace {
const wchar_t* const Source = L"DeskhubWatch";
}

DeskhubWatch& deskhubWatch()
{
    static DeskhubWatch watch;
    return watch;
}

UINT DeskhubWatch::endedMessage()
{
    // The system gives every program that registers this string the same number, so once per
    // module is enough.
    static const UINT message = RegisterWindowMessageW(L"qz.shelltap.deskhub-ended");
    return message;
}

bool DeskhubWatch::start(HWND strip, HWND receiver)
{
    stop();
    DWORD processId = 0;
    if (!strip || !GetWindowThreadProcessId(strip, &processId) || processId == 0) {
        CErrLog::Write(Source, __LINE__, 0, L"no deskhub window to watch");
        return false;
    }
    process_ = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process_) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"OpenProcess");
        return false;
    }
    // Set before the wait is registered: if the process has ended already, the callback can run at
    // once and would find no receiver.
    receiver_ = receiver;
    if (!RegisterWaitForSingleObject(&wait_, process_, &DeskhubWatch::onProcessEnded, this, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"RegisterWaitForSingleObject");
        // Nothing was registered, so stop must only close the process handle.
        wait_ = nullptr;
        stop();
        return false;
    }
    return true;
}

void DeskhubWatch::stop()
{
    // Not waiting for a running callback: it only posts, and the tear-down may run where waiting is unsafe.
    if (wait_ && !UnregisterWait(wait_) && GetLastError() != ERROR_IO_PENDING)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"UnregisterWait");
    wait_ = nullptr;
    if (process_)
        CloseHandle(process_);
    process_ = nullptr;
    receiver_ = nullptr;
}

bool DeskhubWatch::ended() const
{
    // A zero timeout asks without blocking; with no process being watched the answer is false.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

void CALLBACK DeskhubWatch::onProcessEnded(PVOID self, BOOLEAN)
{
    // Null once stop has run, and then nothing is posted.
    const HWND receiver = static_cast<DeskhubWatch*>(self)->receiver_.load();
    if (receiver && !PostMessageW(receiver, endedMessage(), 0, 0))
        CErrLog::Write(Source, __LINE__, GetLastError(), L"PostMessageW");
}
