#include "PreparedDesktop.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "share/CCfgFile.h"
#include "share/CShareInfo.h"

namespace dhtest {

namespace {

const wchar_t* widgetClass()
{
    static const std::wstring name = std::wstring(CShareInfo::WidgetWindowClassPrefix) + L" qzt";
    return name.c_str();
}

const wchar_t* const UserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The user's desktop folder, moved for the life of this process and put back at its end.
class MovedDesktop
{
public:
    MovedDesktop()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"qzt-desktop-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        previous.resize(2048);
        DWORD bytes = static_cast<DWORD>(previous.size());
        hadPrevious = SHGetValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop", &previousType, previous.data(),
                                  &bytes) == ERROR_SUCCESS;
        previous.resize(hadPrevious ? bytes : 0);
        SHSetValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop", REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    ~MovedDesktop()
    {
        if (hadPrevious)
            SHSetValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop", previousType, previous.data(),
                        static_cast<DWORD>(previous.size()));
        else
            SHDeleteValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop");
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring folder;

private:
    std::vector<BYTE> previous;
    DWORD previousType = 0;
    bool hadPrevious = false;
};

const std::wstring& movedDesktopFolder()
{
    static MovedDesktop desktop;
    return desktop.folder;
}

}  // namespace

PreparedDesktop::PreparedDesktop(StripRig& rig) : rig_(rig)
{
    movedDesktopFolder();
    rig_.call([] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = widgetClass();
        RegisterClassW(&windowClass);
    });
}

PreparedDesktop::~PreparedDesktop()
{
    rig_.call([this] {
        for (HWND window : windows_)
            DestroyWindow(window);
    });
    for (const std::wstring& file : files_)
        DeleteFileW(file.c_str());
}

HWND PreparedDesktop::addWidget(const std::wstring& title, int rightEdge)
{
    HWND window = nullptr;
    rig_.call([&] {
        window = CreateWindowExW(WS_EX_TOOLWINDOW, widgetClass(), title.c_str(), WS_POPUP | WS_VISIBLE, rightEdge - 100,
                                 100, 100, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    });
    if (window)
        windows_.push_back(window);
    return window;
}

std::wstring PreparedDesktop::addFile(const std::wstring& name, int workstation)
{
    const std::wstring path = movedDesktopFolder() + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::wstring();
    CloseHandle(file);
    files_.push_back(path);
    if (workstation >= -1)
        CCfgFile::WriteValue(L"DSKICON", (L"0\\" + name).c_str(), workstation);
    return path;
}

void PreparedDesktopTest::SetUp()
{
    ASSERT_TRUE(rig.ready());
    rig.call([] { CoInitialize(nullptr); });
    id = std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(GetTickCount() % 100000);
}

}  // namespace dhtest
