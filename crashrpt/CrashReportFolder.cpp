/*
 * Builds one report as a folder on disk and looks after the folders already there. A new folder
 * gets a unique name and an open marker file, then the added files, the minidump and last the
 * description, after which old folders are pruned. The state of a report lives in its file names:
 * with the description it is complete, with the marker it is in progress, and with neither it
 * counts as left over once it has aged. Folder paths passed between the methods end in a
 * backslash, because file names are simply appended to them.
 */
#include "crashrpt/CrashReportFolder.h"

#include "crashrpt/MiniDumpWriter.h"

#include "share/ShareEnv.h"
#include "share/Utf8StringRet.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

// These names are also read back from folders written by earlier runs. With another InfoFileName,
// existing reports would look unfinished and removeUnfinished would delete them.
const wchar_t* const CrashReportFolder::InfoFileName = L"crashinfo.txt";
const wchar_t* const CrashReportFolder::DumpFileName = L"crashdump.dmp";
// Only the presence of this file counts, so it is written empty.
const wchar_t* const CrashReportFolder::UploadedMarkerName = L"uploaded.txt";
const wchar_t* const CrashReportFolder::WritingMarkerName = L"writing.lock";

namespace {

// Makes the application name usable as part of a folder name: "Quiz: 2/3" becomes "Quiz_ 2_3". The
// test for values below 32 comes first and also catches a null character, which wcschr would
// otherwise match at the end of its list.
std::wstring safeName(const std::wstring& name)
{
    std::wstring out;
    for (wchar_t c : name)
        out.push_back((c < 32 || wcschr(L"\\/:*?\"<>|", c)) ? L'_' : c);
    return out.empty() ? L"app" : out;
}

// Copies at most the last `maxBytes` of a file (logs grow at their end).
bool copyTail(const std::wstring& from, const std::wstring& to, unsigned long long maxBytes)
{
    // All three sharing flags are given so that a log still held open for writing by the program
    // can be copied.
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(in, &size)) {
        CloseHandle(in);
        return false;
    }
    // Skips the start of a long file. With a limit of 2097152 bytes, a file of 5000000 bytes is
    // read from offset 2902848.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        LARGE_INTEGER offset;
        offset.QuadPart = size.QuadPart - static_cast<LONGLONG>(maxBytes);
        SetFilePointerEx(in, offset, nullptr, FILE_BEGIN);
    }
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    char buffer[65536];
    while (ok) {
        DWORD got = 0, written = 0;
        if (!ReadFile(in, buffer, sizeof(buffer), &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes is the end of the file, so an empty source gives an
        // empty copy and true.
        if (got == 0)
            break;
        ok = WriteFile(out, buffer, got, &written, nullptr) && written == got;
    }
    CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    return ok;
}

std::wstring fileNameOf(const std::wstring& path)
{
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Lists load address, size and path of the loaded modules, which lets an exception address be
// matched to a module. When the modules cannot be listed the text is empty and the report goes on
// without them.
std::string moduleList()
{
    std::string text;
    HMODULE modules[512];
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed))
        return text;
    // The needed size is in bytes and may exceed the array, so the count is cut to the 512 entries
    // really filled. With 8-byte handles, 1600 bytes mean 200 modules.
    DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), 512);
    for (DWORD i = 0; i < count; ++i) {
        wchar_t name[MAX_PATH] = {0};
        GetModuleFileNameW(modules[i], name, MAX_PATH);
        MODULEINFO info = {};
        GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof(info));
        char line[64];
        snprintf(line, sizeof(line), "  %p %08lx ", info.lpBaseOfDll, static_cast<unsigned long>(info.SizeOfImage));
        text += line + convertWstringToUtf8(name) + "\r\n";
    }
    return text;
}

std::string fileLine(const CrashReportFile& file)
{
    return "File: " + convertWstringToUtf8(fileNameOf(file.path)) + " (" + convertWstringToUtf8(file.description) +
           ")\r\n";
}

// The files go last: those added while the callback runs are appended to the written description.
std::string describe(const CrashReportSettings& settings, const CrashReportContent& content, const SYSTEMTIME& now,
                     const std::vector<CrashReportFile>& copied)
{
    char buffer[256];
    std::string text = "Application: " + convertWstringToUtf8(settings.appName) + "\r\n";
    text += "Version: " + convertWstringToUtf8(settings.appVersion) + "\r\n";
    snprintf(buffer, sizeof(buffer), "Time (UTC): %04u-%02u-%02u %02u:%02u:%02u\r\nProcess: %lu\r\nThread: %lu\r\n",
             now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId(),
             content.threadId);
    text += buffer;
    text += "Kind: " + convertWstringToUtf8(content.kind) + "\r\n";
    // Without an exception record, as after terminate or abort, the code from the content is
    // printed with a null address.
    void* address = nullptr;
    DWORD code = content.code;
    if (content.exception && content.exception->ExceptionRecord) {
        code = content.exception->ExceptionRecord->ExceptionCode;
        address = content.exception->ExceptionRecord->ExceptionAddress;
    }
    snprintf(buffer, sizeof(buffer), "Exception code: 0x%08lx\r\nException address: %p\r\n",
             static_cast<unsigned long>(code), address);
    text += buffer;
    text += "Modules:\r\n" + moduleList();
    for (const CrashReportFile& file : copied)
        text += fileLine(file);
    return text;
}

// Copies a file into a report folder under its own name; the reporter's own names are never overwritten.
bool copyInto(const std::wstring& folder, const CrashReportFile& file)
{
    std::wstring name = fileNameOf(file.path);
    if (name.empty() || name == CrashReportFolder::InfoFileName || name == CrashReportFolder::DumpFileName ||
        name == CrashReportFolder::UploadedMarkerName)
        return false;
    return copyTail(file.path, folder + name, CrashReportFolder::MaxCopiedFileBytes);
}

// Exists while the folder is being written and goes with the writer, also when its process is ended.
HANDLE holdWritingMarker(const std::wstring& folder)
{
    // CREATE_NEW fails if the marker already exists. Delete-on-close leaves the removal to the
    // system when the handle closes, so a process that is killed leaves no marker behind.
    return CreateFileW((folder + CrashReportFolder::WritingMarkerName).c_str(), GENERIC_WRITE | DELETE,
                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Milliseconds since the folder was last written to, despite the variable called created. Zero is
// returned when the time cannot be read or lies in the future, which makes removeUnfinished keep
// the folder.
ULONGLONG ageMs(const std::wstring& folder)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data))
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER created, current;
    created.LowPart = data.ftLastWriteTime.dwLowDateTime;
    created.HighPart = data.ftLastWriteTime.dwHighDateTime;
    current.LowPart = now.dwLowDateTime;
    current.HighPart = now.dwHighDateTime;
    // File times count units of 100 nanoseconds, so a difference of 25000000 gives 2500 ms.
    return current.QuadPart > created.QuadPart ? (current.QuadPart - created.QuadPart) / 10000 : 0;
}

} // namespace

std::wstring CrashReportFolder::write(const CrashReportSettings& settings, const CrashReportContent& content)
{
    if (settings.folder.empty())
        return std::wstring();
    // The result is ignored because the folder normally exists; a real failure shows when the
    // report folder is created below.
    CreateDirectoryW(settings.folder.c_str(), nullptr);
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t stamp[64];
    swprintf(stamp, 64, L"-%04u%02u%02uT%02u%02u%02uZ-%lu", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond, GetCurrentProcessId());
    // Gives a path such as "<folder>App-<time>Z-<process id>", so two processes reporting in the
    // same second do not share a name.
    std::wstring base = settings.folder + safeName(settings.appName) + stamp;
    std::wstring folder = base;
    // Several reports may come within one second (one per failed widget).
    for (int n = 1; !CreateDirectoryW(folder.c_str(), nullptr); ++n) {
        // Only a name already taken is worth another try. After the plain name, the suffixes -1 to
        // -999 are tried before giving up.
        if (GetLastError() != ERROR_ALREADY_EXISTS || n > 999)
            return std::wstring();
        folder = base + L"-" + std::to_wstring(n);
    }
    folder += L"\\";
    // Taken before anything else is written, so that another process starting up does not remove
    // this folder. A failure to create it does not stop the report.
    HANDLE writing = holdWritingMarker(folder);
    std::vector<CrashReportFile> copied;
    // A file that cannot be copied is left out of the description too, and the report continues.
    for (const CrashReportFile& file : content.files)
        if (copyInto(folder, file))
            copied.push_back(file);
    MiniDumpWriter::write(folder + DumpFileName, content);
    // The description is written last: a folder with it is complete.
    const bool complete = qzshare::writeFileBytes(folder + InfoFileName, describe(settings, content, now, copied), false);
    // Closed only after the description exists, so a finished folder never lacks both files. It
    // must also come before removeFolder, since a directory still holding an open file cannot be
    // removed.
    if (writing != INVALID_HANDLE_VALUE)
        CloseHandle(writing);
    if (!complete) {
        removeFolder(folder);
        return std::wstring();
    }
    // The count includes the report just written, and old reports go whether or not they were
    // sent.
    pruneOld(settings.folder, MaxReports);
    return folder;
}

void CrashReportFolder::removeUnfinished(const std::wstring& reportsFolder)
{
    // The age test also covers a writer that finishes between the two file checks, because its
    // folder has just changed.
    for (const std::wstring& folder : listReports(reportsFolder))
        if (!fileExists(folder + InfoFileName) && !fileExists(folder + WritingMarkerName) &&
            ageMs(folder) >= UnfinishedAgeMs)
            removeFolder(folder);
}

bool CrashReportFolder::addFile(const std::wstring& folder, const CrashReportFile& file)
{
    // The line is added only after the copy worked, so the description names no file that failed
    // to arrive.
    return copyInto(folder, file) && qzshare::writeFileBytes(folder + InfoFileName, fileLine(file), true);
}

std::vector<std::wstring> CrashReportFolder::listReports(const std::wstring& reportsFolder)
{
    struct Entry
    {
        FILETIME created;
        std::wstring path;
    };
    std::vector<Entry> entries;
    for (const std::wstring& name : qzshare::namesInFolder(reportsFolder, L"*", true)) {
        // A folder whose times cannot be read keeps time zero and sorts as the oldest, so it is
        // pruned first.
        Entry entry{{0, 0}, reportsFolder + name + L"\\"};
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW((reportsFolder + name).c_str(), GetFileExInfoStandard, &data))
            entry.created = data.ftCreationTime;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        LONG order = CompareFileTime(&a.created, &b.created);
        // Equal creation times fall back to the path, which gives a fixed order.
        return order != 0 ? order < 0 : a.path < b.path;
    });
    std::vector<std::wstring> paths;
    for (const Entry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

bool CrashReportFolder::removeFolder(const std::wstring& folder)
{
    // Only files directly in the folder are deleted. A subfolder makes the directory removal fail
    // and the result false.
    for (const std::wstring& name : qzshare::namesInFolder(folder, L"*", false))
        DeleteFileW((folder + name).c_str());
    return RemoveDirectoryW(folder.c_str()) != FALSE;
}

void CrashReportFolder::pruneOld(const std::wstring& reportsFolder, size_t keep)
{
    std::vector<std::wstring> reports = listReports(reportsFolder);
    // Adding keep on the left avoids an unsigned underflow when there are fewer reports than that.
    // With 23 reports and keep 20, indexes 0 to 2 are removed; with 5, none.
    for (size_t i = 0; i + keep < reports.size(); ++i)
        removeFolder(reports[i]);
}
