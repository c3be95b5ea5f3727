/*
 * Starts a program by its full path with CreateProcessW, on request after a question to the user.
 * launchDesktopProgram asks, builds the path from share's module folder and leaves the start
 * itself to launchProgramByPath. A refusal and a failed start both come back as false, so a caller
 * cannot tell them apart; the failure also prints the Windows error code.
 */
#include "manager/data/DesktopProgramLauncher.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include <windows.h>
#include <cstdio>
#include <vector>

namespace {
bool userAgrees()
{
    const wchar_t* text = L"桌面管理器没有启动，是否要启动？";
    // IDNO stands until an answer is given; the message box appears when AnswerForTest supplies
    // none.
    int answer = IDNO;
    if (!CShareInfo::AnswerForTest(L"YesNo", 0, 0, text, answer))
        answer = MessageBoxW(nullptr, text, L"系统提示", MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES;
}
}

bool launchProgramByPath(const std::wstring& path, bool waitForIdle)
{
    const size_t cut = path.find_last_of(L'\\');
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    // The application name is the full path and the command line quotes it: a path with spaces is never
    // resolved piece by piece.
    std::wstring commandLine = L"\"" + path + L"\"";
    // CreateProcessW may write into the command line, so it gets a mutable, zero-terminated copy
    // instead of the string's own buffer.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        std::printf("CreateProcess failed (%lu).\n", GetLastError());
        std::fflush(stdout);
        return false;
    }
    // The wait needs the process handle and so comes before the closing. Its result is ignored: a
    // program still busy after the time limit counts as started.
    if (waitForIdle)
        WaitForInputIdle(process.hProcess, 5000);
    // Closing the handles does not end the program; keeping them would leak two handles for each
    // start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool launchDesktopProgram(bool ask, bool waitForIdle)
{
    if (ask && !userAgrees())
        return false;
    std::wstring folder = GlobalPath::getShareModulePath();
    if (!folder.empty() && folder.back() != L'\\')
        folder.push_back(L'\\');
    return launchProgramByPath(folder + L"deskhub.exe", waitForIdle);
}
