/*
 * Starts programs that lie in the program folder and returns as soon as the process exists; the
 * named launchers all go through launchProgram, while isCleanupDue is a separate test on two
 * times.
 */
#include "deskhub/ProgramLauncher.h"

#include <cstdio>

#include "deskhub/AppLogSource.h"
#include "share/CErrLog.h"
#include "share/GlobalPath.h"

std::wstring quotedProgramCommandLine(const std::wstring& fullPath) { return L"\"" + fullPath + L"\""; }

bool launchProgram(const wchar_t* executable)
{
    const std::wstring& folder = GlobalPath::getProgramFolder();
    const std::wstring fullPath = folder + L"\\" + executable;
    // CreateProcessW may write into the command line, so it gets a string of its own instead of a
    // constant.
    std::wstring commandLine = quotedProgramCommandLine(fullPath);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(fullPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        // Read at once, before printf or the log can replace the error code.
        const DWORD error = GetLastError();
        printf("CreateProcess failed (%lu).\n", error);
        CErrLog::Write(AppLogSource, __LINE__, error, (std::wstring(L"CreateProcessW ") + executable).c_str());
        return false;
    }
    // Closing the handles does not end the program; keeping them would leak two per start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool launchManager() { return launchProgram(L"Manager.exe"); }
bool launchSweeper() { return launchProgram(L"sweeper.exe"); }
bool launchUpgrader() { return launchProgram(L"upgrader.exe"); }

bool isCleanupDue(__time64_t now, __time64_t lastCleanup)
{
    const __time64_t elapsed = now - lastCleanup;
    // Seven days are 604800 seconds: exactly that is due, one second less is not.
    return elapsed > 604799;
}
