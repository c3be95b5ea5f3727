/*
 * Takes a named mutex without waiting and keeps it until the object is destroyed. Acquire creates
 * the handle once and can be called again after a refusal, since it then only repeats the wait.
 */
#include "deskhub/InstanceLock.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"

namespace {
const wchar_t* const Source = L".\\InstanceLock";
}

CInstanceLock::~CInstanceLock()
{
    // Only the thread that obtained a mutex can release it, so the object belongs on the thread
    // that called Acquire.
    if (owned_)
        ReleaseMutex(mutex_);
    if (mutex_)
        CloseHandle(mutex_);
}

std::wstring CInstanceLock::Name()
{
    return CShareInfo::GetKernelObjectName(L"DeskhubInstance");
}

bool CInstanceLock::Acquire()
{
    if (owned_)
        return true;
    // Created unowned, so ownership comes from the wait below alone, whether the mutex is new or
    // already existed.
    if (!mutex_)
        mutex_ = CreateMutexW(nullptr, FALSE, Name().c_str());
    if (!mutex_) {
        // Without the lock the strip is the only guard left, as it was before the lock existed.
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateMutexW");
        return true;
    }
    const DWORD result = WaitForSingleObject(mutex_, 0);
    owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (result == WAIT_ABANDONED)
        CErrLog::Write(Source, __LINE__, L"The last desktop program ended without its quit.");
    return owned_;
}
