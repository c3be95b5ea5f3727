/*
 * Keeps one process's hook handles, its start-up and tear-down claims and its handle of the named
 * wait event. A start-up passes claimStart, then markStartedHere records the process id; claimStop
 * later trades that id for 0, and releaseStart lets the next start-up in. The constructor opens
 * and resets the event, and after closeWaitEvent it takes a new openWaitEvent before
 * resetWaitEvent has any effect again.
 */
#include "shelltap/DllApp.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "shelltap/WaitEventName.h"

namespace {
// Built by the library's static initialisation, before DllMain sees the attach.
DllApp theDllApp;
}

DllApp& dllApp()
{
    return theDllApp;
}

DllApp::DllApp()
{
    if (openWaitEvent())
        ResetEvent(waitEvent_);
}

DllApp::~DllApp()
{
    closeWaitEvent();
}

void DllApp::unhookAll()
{
    for (HHOOK& hook : hooks_) {
        if (hook)
            UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

bool DllApp::claimStart()
{
    return InterlockedExchange(&started_, 1) == 0;
}

void DllApp::releaseStart()
{
    InterlockedExchange(&started_, 0);
}

void DllApp::markStartedHere()
{
    InterlockedExchange(&startupProcess_, static_cast<LONG>(GetCurrentProcessId()));
}

bool DllApp::startedInThisProcess() const
{
    const LONG process = startupProcess_;
    return process != 0 && static_cast<DWORD>(process) == GetCurrentProcessId();
}

bool DllApp::claimStop()
{
    const LONG process = static_cast<LONG>(GetCurrentProcessId());
    // With id 4120 stored, the first caller swaps it for 0 and gets 4120 back, so true; the next
    // one finds 0 and gets false.
    return InterlockedCompareExchange(&startupProcess_, 0, process) == process;
}

bool DllApp::pinModule()
{
    HMODULE pinned = nullptr;
    // The address of any object in the library identifies it, so this works even before setModule.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&theDllApp), &pinned))
        return true;
    CErrLog::Write(L"shelltap", __LINE__, GetLastError(), L"GetModuleHandleExW");
    return false;
}

void DllApp::signalWaitEvent()
{
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, waitEventName().c_str());
    if (!event) {
        CErrLog::Write(L"shelltap", __LINE__, GetLastError(), L"CreateEvent");
        return;
    }
    if (!SetEvent(event))
        CErrLog::Write(L"shelltap", __LINE__, GetLastError(), L"SetEvent");
    // The event keeps its set state after this only while another handle to it is open, in this
    // process or another.
    CloseHandle(event);
}

bool DllApp::openWaitEvent()
{
    if (waitEvent_)
        return true;
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, waitEventName().c_str());
    if (!event) {
        CErrLog::Write(L"shelltap", __LINE__, GetLastError(), L"CreateEvent");
        return false;
    }
    // Two threads can both pass the check above; the one that finds a handle already stored closes
    // its own, so none leaks.
    if (InterlockedCompareExchangePointer(&waitEvent_, event, nullptr) != nullptr)
        CloseHandle(event);
    return true;
}

void DllApp::resetWaitEvent()
{
    if (waitEvent_ && !ResetEvent(waitEvent_))
        CErrLog::Write(L"shelltap", __LINE__, GetLastError(), L"ResetEvent");
}

void DllApp::closeWaitEvent()
{
    const HANDLE event = static_cast<HANDLE>(InterlockedExchangePointer(&waitEvent_, nullptr));
    if (event)
        CloseHandle(event);
}

int DllApp::getCachedWinOSVer()
{
    if (osVersion_ == 0)
        osVersion_ = CShareInfo::GetWinOSVer();
    return osVersion_;
}
