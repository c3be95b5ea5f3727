#pragma once
// Holds an installer open for reading with no write or delete sharing, from its verification until it has
// been started: the file in the user's folder cannot be changed, replaced or renamed in between.
#include <windows.h>
#include <string>

class PackLock {
public:
    explicit PackLock(const std::wstring& path);
    ~PackLock();
    PackLock(const PackLock&) = delete;
    PackLock& operator=(const PackLock&) = delete;

    bool held() const { return file_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return file_; }
    // The error of the failed open (0 when held).
    DWORD error() const { return error_; }
    void release();

private:
    HANDLE file_;
    DWORD error_ = 0;
};
