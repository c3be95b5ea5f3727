// Stand-in for the desktop program: appends its own path and command line to %QZTEST_RECORD%.
#include <windows.h>
#include <string>

// Writes one line, its path, a bar and its command line, in raw wide characters that the launch
// tests read back; exit code 2 means no record path, 3 a file that cannot be opened.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t record[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QZTEST_RECORD", record, MAX_PATH))
        return 2;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring line = std::wstring(self) + L"|" + GetCommandLineW() + L"\n";
    // Append access adds to existing lines instead of overwriting them.
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
