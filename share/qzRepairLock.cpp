#include "share/qzRepairLock.h"

#include <cwchar>
#include <cwctype>

namespace {

const DWORD RepairLockWaitMs = 15000;

}  // namespace

qzRepairLock::qzRepairLock(const std::wstring& libraryPath)
{
    // A mutex name may not hold backslashes: the path's hash stands for it.
    unsigned hash = 2166136261u;
    for (wchar_t c : libraryPath)
        hash = (hash ^ static_cast<unsigned>(towlower(c))) * 16777619u;
    wchar_t name[64];
    swprintf(name, 64, L"Local\\qzLibraryRepair-%08x", hash);
    m_mutex = CreateMutexW(nullptr, FALSE, name);
    DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, RepairLockWaitMs) : WAIT_FAILED;
    // An owner that died half-way leaves the file as it was: checking it again is safe.
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

qzRepairLock::~qzRepairLock()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    if (m_mutex)
        CloseHandle(m_mutex);
}
