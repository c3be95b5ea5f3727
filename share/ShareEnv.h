#pragma once
// Small helpers shared by share's sources: environment variables and folders.
#include <windows.h>
#include <string>
#include <vector>

namespace qzshare {

// GetProcAddress with the function's real type.
template <class F>
F loadProc(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

// Empty when the variable is not set.
inline std::wstring readEnvVar(const wchar_t* name)
{
    wchar_t buffer[1024];
    DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    if (length == 0 || length >= 1024)
        return std::wstring();
    return std::wstring(buffer, length);
}

// A switch that only tests set: empty unless the tests' own data root (QZSHARE_ROOT) is set as well, so that
// whatever can set a user's environment cannot change what the programs do.
inline std::wstring readTestSwitch(const wchar_t* name)
{
    return readEnvVar(L"QZSHARE_ROOT").empty() ? std::wstring() : readEnvVar(name);
}

inline std::wstring withTrailingSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder.push_back(L'\\');
    return folder;
}

// Creates the folder and its parents; true when it exists afterwards.
inline bool createFolderTree(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::wstring path = folder;
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    if (path.empty())
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = path.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':')
        createFolderTree(path.substr(0, cut));
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline bool isPlainFile(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Writes (or appends) the bytes; true when all were written.
inline bool writeFileBytes(const std::wstring& path, const std::string& bytes, bool append)
{
    HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | (append ? FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0), nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Names in a folder (ending in a separator) that match the pattern: the files, or the subfolders.
inline std::vector<std::wstring> namesInFolder(const std::wstring& folder, const wchar_t* pattern, bool subfolders)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = found.cFileName;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder == subfolders && name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A critical section that is ready before any static constructor runs in the module.
class StaticLock
{
public:
    StaticLock() { InitializeCriticalSection(&m_section); }
    ~StaticLock() { DeleteCriticalSection(&m_section); }
    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class LockGuard
{
public:
    explicit LockGuard(StaticLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~LockGuard() { m_lock.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    StaticLock& m_lock;
};

} // namespace qzshare
