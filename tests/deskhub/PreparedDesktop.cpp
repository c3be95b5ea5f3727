#include "PreparedDesktop.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/DeskIconKey.h"

namespace dhtest {

namespace {

const wchar_t* widgetClass()
{
    static const std::wstring name = std::wstring(CShareInfo::WidgetWindowClassPrefix) + L" qzt";
    return name.c_str();
}

const wchar_t* const UserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

const wchar_t* const ShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The user's desktop folder, moved for the rest of this test run and put back when the run ends (as gtest's
// environment, since the registry may be gone when static objects end). A value a killed run left behind is
// taken for the prefix's default.
class MovedDesktop : public ::testing::Environment
{
public:
    MovedDesktop()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"qzt-desktop-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        wchar_t stored[1024] = {};
        DWORD bytes = sizeof(stored) - sizeof(wchar_t);
        if (SHGetValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop", &previousType, stored, &bytes) ==
                ERROR_SUCCESS &&
            !wcsstr(stored, L"qzt-desktop-"))
            previous = stored;
        else
            previousType = REG_EXPAND_SZ;
        write(folder, REG_SZ);
    }
    void TearDown() override
    {
        write(previous, previousType);
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring folder;

private:
    // The shell keeps the resolved path under "Shell Folders"; without it the setting is read again.
    static void write(const std::wstring& value, DWORD type)
    {
        SHSetValueW(HKEY_CURRENT_USER, UserShellFolders, L"Desktop", type, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        SHDeleteValueW(HKEY_CURRENT_USER, ShellFolders, L"Desktop");
    }

    std::wstring previous = L"%USERPROFILE%\\Desktop";
    DWORD previousType = REG_EXPAND_SZ;
};

const std::wstring& movedDesktopFolder()
{
    // gtest owns the environment and ends it after the last test.
    static MovedDesktop* desktop = static_cast<MovedDesktop*>(::testing::AddGlobalTestEnvironment(new MovedDesktop()));
    return desktop->folder;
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
        CCfgFile::WriteValue(L"DSKICON", deskIconKey(0, name).c_str(), workstation);  // as the shell side writes it
    return path;
}

void PreparedDesktopTest::SetUp()
{
    ASSERT_TRUE(rig.ready());
    rig.call([] { CoInitialize(nullptr); });
    id = std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(GetTickCount() % 100000);
}

}  // namespace dhtest
