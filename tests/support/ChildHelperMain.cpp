// A tiny program for the support library's own tests: it exits with a given
// code, blocks until killed (optionally holding a named mutex), or writes what
// it received or found (arguments, variables, folder, windows, Windows version)
// to a file as UTF-8 lines.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &out[0], size, nullptr, nullptr);
    return out;
}

bool writeLines(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::string text;
    for (const auto& line : lines) text += utf8(line) + "\n";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

std::wstring variable(const std::wstring& name) {
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value, 4096);
    return length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND ? L"<unset>" : std::wstring(value, length);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 100;
    const std::wstring mode = argv[1];
    std::vector<std::wstring> rest(argv + 2, argv + argc);
    LocalFree(argv);

    if (mode == L"exit" && !rest.empty()) return int(wcstoul(rest[0].c_str(), nullptr, 10));
    if (mode == L"wait") {
        // Blocks until the test ends it.
        Sleep(INFINITE);
        return 0;
    }
    if (mode == L"args" && !rest.empty()) {
        const std::wstring out = rest[0];
        rest.erase(rest.begin());
        return writeLines(out, rest) ? 0 : 101;
    }
    if (mode == L"env" && !rest.empty()) {
        std::vector<std::wstring> values;
        for (std::size_t i = 1; i < rest.size(); ++i) values.push_back(variable(rest[i]));
        return writeLines(rest[0], values) ? 0 : 101;
    }
    if (mode == L"hold" && rest.size() == 2) {
        // Takes the mutex, says so through the event, and blocks until killed.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, rest[0].c_str());
        HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, rest[1].c_str());
        if (!mutex || !held || !SetEvent(held)) return 101;
        Sleep(INFINITE);
        return 0;
    }
    if (mode == L"find" && !rest.empty()) {
        // For each class: the process id owning the top-level window FindWindowW finds, or 0.
        std::vector<std::wstring> owners;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            DWORD pid = 0;
            if (HWND window = FindWindowW(rest[i].c_str(), nullptr)) GetWindowThreadProcessId(window, &pid);
            owners.push_back(std::to_wstring(pid));
        }
        return writeLines(rest[0], owners) ? 0 : 101;
    }
    if (mode == L"version" && !rest.empty()) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (!GetVersionExW(&version)) return 101;
        return writeLines(rest[0], {std::to_wstring(version.dwMajorVersion) + L"." +
                                    std::to_wstring(version.dwMinorVersion)})
                   ? 0
                   : 101;
    }
    if (mode == L"cwd" && !rest.empty()) {
        wchar_t folder[MAX_PATH];
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
        return writeLines(rest[0], {std::wstring(folder, length)}) ? 0 : 101;
    }
    return 100;
}
