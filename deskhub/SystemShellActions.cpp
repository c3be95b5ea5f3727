/*
 * Carries out the shell checks' actions with Win32 and shell calls: desktop and theme queries, a
 * question to the user, program starts and two shell flags. Functions that may be missing on some
 * systems are found at run time through lookUp, and their callers fall back to an empty string,
 * false or no action. Nothing is cached here, so each call asks the system again.
 */
#include "deskhub/SystemShellActions.h"

#include "deskhub/AppLogSource.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "share/CErrLog.h"
#include "share/CShareInfo.h"

namespace {
constexpr DWORD ThemePathBytes = 2048;
constexpr DWORD RegStringOnly = 0x00000002;  // SRRF_RT_REG_SZ
using GetSetSettingsFn = void(WINAPI*)(SHELLSTATEW*, DWORD, BOOL);
using RegGetValueFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, DWORD*, void*, DWORD*);

// Returns null when the module or the export is missing. A module loaded here is not freed, so the
// returned pointer stays valid.
template <typename Fn>
Fn lookUp(const wchar_t* moduleName, const char* name)
{
    HMODULE module = GetModuleHandleW(moduleName);
    if (!module)
        module = LoadLibraryW(moduleName);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

GetSetSettingsFn shellSettingsFunction()
{
    // Exported by ordinal only on older systems.
    return lookUp<GetSetSettingsFn>(L"shell32.dll", MAKEINTRESOURCEA(68));
}

// A mask other than SSF_HIDEICONS selects fDesktopHTML, here and in writeFlag alike, so one mask
// reads and writes the same flag.
bool readFlag(const SHELLSTATEW& state, DWORD mask)
{
    return mask == SSF_HIDEICONS ? state.fHideIcons != 0 : state.fDesktopHTML != 0;
}

void writeFlag(SHELLSTATEW& state, DWORD mask, bool on)
{
    if (mask == SSF_HIDEICONS)
        state.fHideIcons = on;
    else
        state.fDesktopHTML = on;
}
}  // namespace

HWND SystemShellActions::desktopListView()
{
    const HWND view = CShareInfo::GetShellDllDefView();
    return view ? FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
}

std::wstring SystemShellActions::currentThemePath()
{
    wchar_t path[ThemePathBytes / sizeof(wchar_t)] = {};
    // In bytes, not characters: 2048 bytes hold 1024 wide characters.
    DWORD size = ThemePathBytes;
    // Only Windows 7 asks, so the call newer than Windows XP is looked up when needed.
    const RegGetValueFn regGetValue = lookUp<RegGetValueFn>(L"shlwapi.dll", "SHRegGetValueW");
    const LSTATUS status = regGetValue ? regGetValue(HKEY_CURRENT_USER,
                                                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes",
                                                     L"CurrentTheme", RegStringOnly, nullptr, path, &size)
                                       : ERROR_PROC_NOT_FOUND;
    // The call returns its error code directly, so that is logged instead of GetLastError.
    if (status != ERROR_SUCCESS) {
        CErrLog::Write(AppLogSource, __LINE__, static_cast<DWORD>(status), L"SHRegGetValue");
        return std::wstring();
    }
    return path;
}

std::wstring SystemShellActions::resourcesFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_RESOURCES, nullptr, SHGFP_TYPE_DEFAULT, folder);
    if (FAILED(result)) {
        CErrLog::Write(AppLogSource, __LINE__, static_cast<DWORD>(result), L"SHGetFolderPathW");
        return std::wstring();
    }
    return folder;
}

bool SystemShellActions::askToCancelSlideshow()
{
    const wchar_t* const question = L"您正在使用的Windows主题幻灯片效果会导致澄屿桌面壁纸显示不正常，我们建议您立即取消幻灯片效果，是否立即取消？";
    // Only Yes counts as consent; a message box that cannot be shown returns 0 and so counts as
    // No.
    int answer = IDNO;
    if (!CShareInfo::AnswerForTest(L"MessageBox", 0, 0, question, answer))
        answer = MessageBoxW(nullptr, question, L"警告", MB_YESNO);
    return answer == IDYES;
}

void SystemShellActions::openTheme(const std::wstring& themePath)
{
    ShellExecuteW(nullptr, L"open", themePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SystemShellActions::runHidden(const std::wstring& program, const std::wstring& parameters)
{
    ShellExecuteW(nullptr, L"open", program.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                  SW_HIDE);
}

void SystemShellActions::pause(DWORD milliseconds)
{
    Sleep(milliseconds);
}

bool SystemShellActions::shellFlag(DWORD mask)
{
    const GetSetSettingsFn settings = shellSettingsFunction();
    if (!settings)
        return false;
    SHELLSTATEW state = {};
    settings(&state, mask, FALSE);
    return readFlag(state, mask);
}

void SystemShellActions::setShellFlag(DWORD mask, bool on)
{
    const GetSetSettingsFn settings = shellSettingsFunction();
    if (!settings)
        return;
    SHELLSTATEW state = {};
    // FALSE reads and TRUE writes. The current state is read first, then the one flag is changed
    // and written back under the same mask, which keeps the other settings out of the write.
    settings(&state, mask, FALSE);
    writeFlag(state, mask, on);
    settings(&state, mask, TRUE);
}
