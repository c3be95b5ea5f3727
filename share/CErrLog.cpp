/*
 * Writes the suite's log lines to a file chosen per run and removes old log files. The overloads
 * of Write all end in writeLine, which strips control characters, adds the time, process and
 * thread, and stops at a size limit. The current file name and the full flag are shared by all
 * threads and are touched only under logLock. A program that wants its name in the file calls
 * AutoGenProgramFileName before its first line; otherwise the first use picks a name without one.
 */
#include "share/CErrLog.h"

#include <algorithm>

#include "share/GlobalPath.h"
#include "share/ShareEnv.h"
#include "share/Utf8StringRet.h"

#include <cstdio>

using namespace qzshare;

namespace {

// Function-local statics are built on first use, so logging also works from constructors of global
// objects that run before this unit's own globals would be ready.
StaticLock& logLock()
{
    static StaticLock lock;
    return lock;
}
std::wstring& logFile()
{
    static std::wstring file;
    return file;
}
bool& logFull()
{
    static bool full = false;
    return full;
}

const wchar_t* const LogPrefix = L"qzlog_";
const char* const FullLine = "Log full: later lines are dropped.\r\n";

unsigned long long randomBits()
{
    typedef BOOLEAN(WINAPI * GenRandom)(PVOID, ULONG);
    unsigned long long value = 0;
    HMODULE advapi = LoadLibraryW(L"advapi32.dll");
    GenRandom generate = loadProc<GenRandom>(advapi, "SystemFunction036");
    // If the generator is missing or fails, the performance counter, process id and tick count are
    // mixed instead, which still keeps the names of different runs apart.
    if (!generate || !generate(&value, sizeof(value))) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        value = counter.QuadPart ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount();
    }
    if (advapi)
        FreeLibrary(advapi);
    return value;
}

// "qzlog_[<program>_]<date>_<process>_<random>.log"
std::wstring newRandomFileName(const std::wstring& program = std::wstring())
{
    std::wstring folder = GlobalPath::getPathW(EGP_LOGS);
    if (folder.empty())
        return std::wstring();
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The process id and 64 random bits keep programs that start on the same day, or reuse a
    // process id, from sharing a file.
    wchar_t name[96];
    swprintf(name, 96, L"%04u%02u%02u_%lu_%016llx.log", now.wYear, now.wMonth, now.wDay, GetCurrentProcessId(),
             randomBits());
    return folder + LogPrefix + (program.empty() ? std::wstring() : program + L"_") + name;
}

ULONGLONG lastWritten(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // 0 means the time could not be read; PruneLogFolder leaves such files alone. Other values
    // count units of 100 nanoseconds, as nowAsFileTime does, so the two can be compared.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

ULONGLONG nowAsFileTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Deleted only when nobody holds it open: the delete-on-close open fails while any other handle exists.
void deleteUnlessOpen(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Closing this only handle is what deletes the file.
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::string linePrefix()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char prefix[80];
    snprintf(prefix, sizeof(prefix), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu:%lu] ", now.wYear, now.wMonth,
             now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId(),
             GetCurrentThreadId());
    return prefix;
}

// Caller holds the lock.
const std::wstring& currentFileLocked()
{
    // An empty name means none was chosen yet or the folder was unavailable, so each call tries
    // again until a name is found.
    if (logFile().empty()) {
        logFile() = newRandomFileName();
        logFull() = false;
    }
    return logFile();
}

unsigned long long fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file that does not exist yet counts as 0 bytes, so the first line passes the limit check.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Text from outside (addresses, server replies, page text) must not split or forge lines, nor hide what
// follows it: every control character of the valid UTF-8 text (C0, DEL, C1) becomes '?'.
std::string withoutControlCharacters(const std::string& utf8Text)
{
    std::string out;
    out.reserve(utf8Text.size());
    for (size_t i = 0; i < utf8Text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8Text[i]);
        // C1 characters are coded as C2 80 to C2 9F. The mask E0 keeps the top three bits, so 9F
        // gives 80 and matches, while A9 gives A0 and the character C2 A9 is kept.
        const bool isC1 = c == 0xC2 && i + 1 < utf8Text.size() &&
                          (static_cast<unsigned char>(utf8Text[i + 1]) & 0xE0) == 0x80;
        // Skips the second byte, so the pair becomes a single '?' and no stray byte is left to
        // break the UTF-8.
        if (isC1)
            ++i;
        out += c < 0x20 || c == 0x7F || isC1 ? '?' : static_cast<char>(c);
    }
    return out;
}

void writeLine(const std::string& utf8Text)
{
    std::string text = utf8Text;
    // Line ends at the end of the text are dropped first, or they would show up as '?' marks.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Built before the lock is taken, to hold it only for the file work. Lines of two threads can
    // therefore stand slightly out of time order.
    std::string line = linePrefix() + withoutControlCharacters(text) + "\r\n";
    LockGuard guard(logLock());
    const std::wstring& path = currentFileLocked();
    if (path.empty() || logFull())
        return;
    // The size is asked of the file for each line, so lines already there count too. When the
    // limit is reached one closing line is written, and the flag drops the rest until another file
    // is chosen.
    if (fileSize(path) + line.size() + 64 > CErrLog::MaxFileBytes) {
        logFull() = true;
        writeFileBytes(path, linePrefix() + FullLine, true);
        return;
    }
    writeFileBytes(path, line, true);
}

} // namespace

void CErrLog::Write(const wchar_t* text)
{
    writeLine(convertWstringToUtf8(text));
}

void CErrLog::Write(const char* text)
{
    // Invalid bytes are replaced so the file stays UTF-8.
    writeLine(convertWstringToUtf8(convertUtf8ToWstring(text)));
}

void CErrLog::Write(const wchar_t* file, int line, DWORD code, const wchar_t* text)
{
    std::wstring message = qzGetLogString(L"File msg: %s line: %d - ", file, line) + L"code: " + std::to_wstring(code);
    if (text && *text)
        message += std::wstring(L" ") + text;
    Write(message);
}

void CErrLog::Write(const wchar_t* file, int line, const std::wstring& text)
{
    Write(qzGetLogString(L"File msg: %s line: %d - ", file, line) + text);
}

void CErrLog::Write(const char* file, int line, DWORD code, const char* text)
{
    std::string message = qzGetLogString("File msg: %s line: %d - ", file, line) + "code: " + std::to_string(code);
    if (text && *text)
        message += std::string(" ") + text;
    Write(message.c_str());
}

bool CErrLog::AutoGenRandomFileName(const wchar_t* reserved)
{
    (void)reserved;
    return AutoGenProgramFileName(nullptr);
}

bool CErrLog::AutoGenProgramFileName(const wchar_t* program)
{
    // Even a failed, empty name is stored: the next line then lets currentFileLocked try again.
    // The full flag is cleared because it belonged to the previous file.
    std::wstring name = newRandomFileName(program ? program : L"");
    LockGuard guard(logLock());
    logFile() = name;
    logFull() = false;
    return !name.empty();
}

std::wstring CErrLog::GetLogFileName()
{
    LockGuard guard(logLock());
    return currentFileLocked();
}

bool CErrLog::DeleteLogFile(bool all)
{
    LockGuard guard(logLock());
    bool ok = true;
    // A current file that was never written is no failure. The name stays chosen after the
    // deletion.
    if (!logFile().empty() && isPlainFile(logFile()))
        ok = DeleteFileW(logFile().c_str()) != FALSE;
    if (all) {
        std::wstring folder = GlobalPath::getPathW(EGP_LOGS);
        // The delete comes before "&& ok", so one file that cannot be deleted does not stop the
        // others from being tried.
        for (const std::wstring& name : folder.empty() ? std::vector<std::wstring>()
                                                       : namesInFolder(folder, (std::wstring(LogPrefix) + L"*.log").c_str(), false))
            ok = DeleteFileW((folder + name).c_str()) && ok;
    }
    return ok;
}

void CErrLog::PruneLogFolder(const wchar_t* program, size_t keep)
{
    LockGuard guard(logLock());
    std::wstring folder = GlobalPath::getPathW(EGP_LOGS);
    if (folder.empty() || !program || !*program)
        return;
    // The closing underscore keeps program "ab" from taking the logs of "abc" for its own.
    const std::wstring ownPrefix = std::wstring(LogPrefix) + program + L"_";
    // File times count 100-nanosecond units, ten million to the second; 30 days are 2,592,000
    // seconds, or 25,920,000,000,000 units.
    const ULONGLONG staleBefore = nowAsFileTime() - StaleLogAgeSeconds * 10000000ull;
    std::vector<std::pair<ULONGLONG, std::wstring>> own;
    for (const std::wstring& name : namesInFolder(folder, (std::wstring(LogPrefix) + L"*.log").c_str(), false)) {
        const std::wstring path = folder + name;
        const ULONGLONG written = lastWritten(path);
        // This run's file is left out of the list, so it cannot be deleted whatever its age or the
        // value of keep.
        if (lstrcmpiW(path.c_str(), logFile().c_str()) == 0 || written == 0)
            continue;
        if (name.compare(0, ownPrefix.size(), ownPrefix) == 0)
            own.emplace_back(written, path);
        else if (written < staleBefore)
            // Another program's log, or one of a run long over: never the live log of a program that runs.
            deleteUnlessOpen(path);
    }
    // Newest first, so that everything from a given index on is the older part.
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // This run's own file is one of the kept.
    for (size_t i = keep > 0 ? keep - 1 : 0; i < own.size(); ++i)
        deleteUnlessOpen(own[i].second);
}
