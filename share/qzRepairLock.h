#pragma once
// One program of the suite at a time moves a damaged library file aside: held from the wait for it until
// the new file is made, by any program that opens the same path.
#include <windows.h>
#include <string>

class qzRepairLock
{
public:
    explicit qzRepairLock(const std::wstring& libraryPath);
    ~qzRepairLock();
    qzRepairLock(const qzRepairLock&) = delete;
    qzRepairLock& operator=(const qzRepairLock&) = delete;

    // False when the program holding it did not finish within 15 seconds.
    bool held() const { return m_held; }

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};
