#pragma once
// What the crash reporter tests look at: the report folders written, the lists in a minidump, the last error, and a
// report asked for by hand.
#include "crashrpt/CrashRpt.h"

#include "tests/support/TestEnvironment.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// The report folders directly below folder (full paths).
inline std::vector<std::wstring> reportFolders(const std::wstring& folder)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            found.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

const ULONG DumpThreadList = 3;
const ULONG DumpModuleList = 4;

// The number a minidump's list stream of that type begins with (its threads, its modules); 0 when the file is
// no minidump or has no such stream.
inline ULONG dumpListSize(const std::wstring& dumpPath, ULONG streamType)
{
    const std::string dump = qztest::readFile(dumpPath).value_or("");
    auto read = [&dump](size_t offset) {
        ULONG value = 0;
        if (offset + sizeof(value) <= dump.size())
            memcpy(&value, dump.data() + offset, sizeof(value));
        return value;
    };
    if (dump.compare(0, 4, "MDMP") != 0)
        return 0;
    const ULONG streams = read(8), directory = read(12);
    for (ULONG i = 0; i < streams; ++i)
        if (read(directory + 12 * i) == streamType)
            return read(read(directory + 12 * i + 8));
    return 0;
}

// The reporter's last error text.
inline std::wstring lastError()
{
    wchar_t text[1000] = {0};
    crGetLastErrorMsgW(text, 1000);
    return text;
}

// A report asked for without an exception, with the code the programs use for it.
inline int askForReport()
{
    CR_EXCEPTION_INFO record = {};
    record.cb = sizeof(record);
    record.exctype = 0;
    record.code = 1234;
    return crGenerateErrorReport(&record);
}

// Asks for a report and uninstalls the reporter, which waits for the report to be written.
inline int reportAndUninstall()
{
    int result = askForReport();
    crUninstall();
    return result;
}
