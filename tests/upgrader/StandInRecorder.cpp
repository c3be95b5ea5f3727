// Test stand-in for the programs the updater starts (the desktop program and an
// installer): appends "<own file name>|<arguments>" to the file named by
// QZTEST_STANDIN_RECORD and ends.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string toUtf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring ownFileName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    return full.substr(full.find_last_of(L'\\') + 1);
}

std::wstring arguments()
{
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring joined;
    for (int i = 1; argv && i < count; ++i)
        joined += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    LocalFree(argv);
    return joined;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    wchar_t record[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QZTEST_STANDIN_RECORD", record, MAX_PATH))
        return 2;
    const std::string line = toUtf8(ownFileName() + L"|" + arguments()) + "\n";
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
