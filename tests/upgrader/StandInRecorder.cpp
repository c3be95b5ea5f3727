// Test stand-in for the programs the updater starts (the desktop program and an
// installer): appends "<own file name>|<arguments>" to the file named by
// QZTEST_STANDIN_RECORD and ends. With QZTEST_STANDIN_PROBE it also appends there
// "<own file name> files=<files in its own folder> delete=<allowed|denied>": whether its own file
// could still be replaced (deleted or renamed) while it starts.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

// The first call only measures, the second fills the buffer. Passing the length keeps the
// terminator out of the count; an empty text gives size 0 and an empty result.
std::string toUtf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// Without a backslash, npos + 1 wraps to 0 and the whole text is returned.
std::wstring ownFileName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    return full.substr(full.find_last_of(L'\\') + 1);
}

std::wstring ownPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The program counts its own file as well, so 1 means that nothing lies beside it. Folders add 0.
int filesBesideItself()
{
    const std::wstring path = ownPath();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path.substr(0, path.find_last_of(L'\\') + 1) + L"*").c_str(), &data);
    int count = 0;
    if (find == INVALID_HANDLE_VALUE)
        return count;
    do {
        count += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// Asks for DELETE access without deleting anything. It shares every kind of access itself, so a
// handle held elsewhere that does not share deletion is enough to make the open fail.
bool ownFileDeletable()
{
    HANDLE file = CreateFileW(ownPath().c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

void appendLine(const wchar_t* path, const std::string& line)
{
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// Skips the program name and joins the rest with single spaces. Quotes are lost: "a b" c and a b c
// give the same text.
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
    wchar_t probe[MAX_PATH] = {};
    // The probe line goes first: a test that has seen the start record can then read the probe
    // file without waiting again.
    if (GetEnvironmentVariableW(L"QZTEST_STANDIN_PROBE", probe, MAX_PATH))
        appendLine(probe, toUtf8(ownFileName()) + " files=" + std::to_string(filesBesideItself()) +
                              (ownFileDeletable() ? " delete=allowed\n" : " delete=denied\n"));
    wchar_t record[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QZTEST_STANDIN_RECORD", record, MAX_PATH))
        return 2;
    appendLine(record, toUtf8(ownFileName() + L"|" + arguments()) + "\n");
    return 0;
}
