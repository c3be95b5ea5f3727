/*
 * Opens the file once and keeps the handle until release or destruction, whichever comes first.
 */
#include "upgrader/PackLock.h"

PackLock::PackLock(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr))
{
    if (file_ == INVALID_HANDLE_VALUE)
        error_ = GetLastError();
}

PackLock::~PackLock()
{
    release();
}

void PackLock::release()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    // Lets release be called again, as the destructor does, without closing twice.
    file_ = INVALID_HANDLE_VALUE;
}
