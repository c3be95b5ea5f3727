/*
 * Gives each test a folder of its own under the temp directory and points two environment
 * variables at it, then undoes both when the test ends. The folder is kept if the test failed or
 * asked for it. The free functions below carry this out and serve other test code too: environment
 * access, paths, creating and deleting folder trees, reading files, and conversion between UTF-8
 * and UTF-16. They report failure through return values and throw nothing of their own.
 */
#include "TestEnvironment.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>

namespace qztest {

namespace {

std::atomic<unsigned> environmentCounter{0};

// Process ID, counter and tick count together keep names apart between parallel processes and
// within one. Process 6700 with counter 0 at tick 24320 gives "1a2c-0-5f00".
std::wstring uniqueToken() {
    wchar_t token[64];
    swprintf(token, 64, L"%lx-%u-%llx", GetCurrentProcessId(), environmentCounter++,
             static_cast<unsigned long long>(GetTickCount()));
    return token;
}

bool currentTestFailed() {
    // Null when no test is running, which then counts as not failed.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info && info->result()->Failed();
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& relative) {
    // Avoids a trailing backslash, so path(L"") is the root folder itself.
    if (relative.empty()) return folder;
    return folder + L"\\" + relative;
}

// "C:\a\b.txt" gives "C:\a", and "C:\a" gives "C:" without a backslash. A name without a separator
// gives an empty string.
std::wstring parentOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::optional<std::wstring> getEnv(const std::wstring& name) {
    // A size of 0 is ambiguous, and the last error decides between unset and empty. Clearing it
    // first keeps an older error from being mistaken for this call's.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    // The first call counts the terminator, the second does not: for "abc" the size is 4 and the
    // length 3, so the string is cut back.
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), &value[0], size);
    value.resize(length);
    return value;
}

ScopedEnvVar::ScopedEnvVar(const std::wstring& name, const std::optional<std::wstring>& value)
    : name_(name), previous_(getEnv(name)) {
    // The old value was saved in the initializer list, before this overwrites it. A null pointer
    // removes the variable, which differs from setting it to an empty string.
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
}

ScopedEnvVar::~ScopedEnvVar() {
    // Removes the variable if it was unset before. Nested scopes for one name must end in reverse
    // order to get the first value back.
    SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

// The two variable guards read root_ and instance_, so those must be initialized first. Each
// uniqueToken() call advances the counter, so folder and instance get different tokens.
TestEnvironment::TestEnvironment()
    : root_(tempDir() + L"\\qzt-" + uniqueToken()),
      instance_(L"qzt" + uniqueToken()),
      rootVar_(L"QZSHARE_ROOT", root_),
      instanceVar_(L"QZSHARE_INSTANCE", instance_) {
    makeDirs(root_);
}

TestEnvironment::~TestEnvironment() {
    // Returning early skips only the deletion; the member destructors still restore the
    // environment variables afterwards.
    if (keep_ || currentTestFailed()) {
        std::fprintf(stderr, "test data kept in %s\n", narrow(root_).c_str());
        return;
    }
    removeTree(root_);
}

std::wstring TestEnvironment::path(const std::wstring& relative) const {
    return joinPath(root_, relative);
}

std::wstring TestEnvironment::makeFolder(const std::wstring& relative) const {
    const std::wstring full = path(relative);
    makeDirs(full);
    return full;
}

std::wstring TestEnvironment::makeFolderWithSpace(const std::wstring& name) const {
    return makeFolder(L"with space\\" + name);
}

// Creates missing parent folders and replaces an existing file. The result is the full path, or
// empty if the file could not be opened or fully written.
std::wstring TestEnvironment::writeFile(const std::wstring& relative,
                                        const std::string& bytes) const {
    const std::wstring full = path(relative);
    makeDirs(parentOf(full));
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size() ? full : std::wstring();
}

std::wstring binDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        // A truncated name fills the whole buffer and returns its size, so only a smaller length
        // is complete. The buffer grows from 260 to 520, 1040 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return parentOf(path);
}

std::wstring binPath(const std::wstring& fileName) { return joinPath(binDir(), fileName); }

std::wstring tempDir() {
    // Callers add their own backslash, so the trailing one that GetTempPathW supplies is removed
    // below.
    wchar_t buffer[MAX_PATH + 2];
    DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    std::wstring path(buffer, length);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool makeDirs(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // An existing file of that name is a failure, an existing folder a success.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring parent = parentOf(path);
    // Stop at a drive ("C:") or a share root.
    if (!parent.empty() && parent.back() != L':' && parent != path) makeDirs(parent);
    // The parent's result is not checked above, because this call fails anyway when the parent is
    // missing. Another process may create the folder after the check at the top, which counts as
    // success.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Works depth first. A path that does not exist counts as removed.
bool removeTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(path.c_str()) != 0;
    }
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Skipping these two entries keeps the recursion from entering the same folder again
            // or climbing to its parent. Failures inside need no tracking: a folder that is not
            // empty makes the final removal fail.
            if (name != L"." && name != L"..") removeTree(path + L"\\" + name);
        } while (FindNextFileW(find, &found));
        // An open search handle would keep the folder in use and block its removal.
        FindClose(find);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    return RemoveDirectoryW(path.c_str()) != 0;
}

bool fileExists(const std::wstring& path) {
    // True for folders as well as files.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> readFile(const std::wstring& path) {
    // Sharing delete as well: a writer that renames a file into place holds it with delete access a moment longer.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened gives no value, while an empty file gives an empty string.
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content;
    char buffer[8192];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

std::wstring widen(const std::string& utf8) {
    // The conversion call treats a length of 0 as an error, so empty input is answered here.
    if (utf8.empty()) return std::wstring();
    // The first call only measures. With an explicit length no terminator is counted, and embedded
    // nulls survive: the two UTF-8 bytes of "é" give size 1.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], size);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    // Measures first, then converts, as widen() does in the other direction; here "é" gives size
    // 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &utf8[0], size, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace qztest
