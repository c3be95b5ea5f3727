/*
 * Answers questions about the Windows version, the shell's desktop windows and the current user,
 * and shows the numbered error boxes. ErrMsg looks up its text by id and offers the box to
 * AnswerForTest first; a real MessageBoxW appears only when neither a hook nor the test switch
 * answers. The hook and its context are shared state behind one lock, and the user's SID is cached
 * behind another. Kernel-object names are built from that SID and the instance suffix, so
 * processes of one user and instance arrive at the same name independently.
 */
#include "share/CShareInfo.h"

#include "share/CErrLog.h"
#include "share/ShareEnv.h"
#include "share/Utf8StringRet.h"

#include <sddl.h>

#include <cwchar>
#include <map>

using namespace qzshare;

const wchar_t* const CShareInfo::WidgetWindowClassPrefix = L"澄屿 Widget Browser";

namespace {

StaticLock& uiLock()
{
    static StaticLock lock;
    return lock;
}
qzUiHook g_uiHook = nullptr;
void* g_uiHookContext = nullptr;

// Ids are sparse (112 has no entry, for one), so a lookup can miss. The map is built on the first
// call and is const afterwards, so reading it needs no lock.
const std::map<int, const wchar_t*>& textTable()
{
    static const std::map<int, const wchar_t*> texts = {
        {102, L"找不到桌面的图标窗口，程序无法继续运行。"},
        {103, L"程序启动失败，请重新启动程序。"},
        {104, L"程序已经在运行了。"},
        {105, L"错误"},
        {106, L"不支持当前的操作系统版本。"},
        {107, L"无法完成这个操作，请稍后再试。"},
        {108, L"请先选中要转移的桌面图标。"},
        {109, L"桌面外壳扩展初始化失败。"},
        {110, L"找不到桌面程序，请重新安装本软件。"},
        {111, L"创建窗口或图片失败。"},
        {113, L"操作失败。"},
        {115, L"本程序只能运行在32位的Windows系统上。"},
        {117, L"程序遇到错误，错误报告将被发送。"},
        {118, L"桌面外壳扩展出现错误。"},
        {123, L"配置文件检查失败。"},
        {124, L"选择壁纸图片"},
        {126, L"最多只能建立7个工作区。"},
        {127, L"新工作区"},
        {134, L"桌面图标转移失败。"},
        {135, L"窗口转移失败。"},
        {136, L"桌面设置"},
        {137, L"桌面搜索"},
        {139, L"当前工作区还有桌面图标，请先把它们转移到其他工作区再删除。"},
        {140, L"提示"},
        {141, L"这个文件已经不存在了。"},
        {142, L"桌面搜索"},
        {145, L"添加工作区"},
        {146, L"删除工作区"},
        {147, L"打开Widget管理器"},
        {148, L"添加Widget"},
        {149, L"双击修改工作区名称"},
        {150, L"更换壁纸"},
        {151, L"无法读取这个图片文件。"},
        {152, L"图片太小，壁纸至少需要320×240像素。"},
        {153, L"图片太大，无法缩放成壁纸。"},
    };
    return texts;
}

// Case is ignored, and an empty or unknown name counts as ok, so a test that sets no answer gets
// IDOK.
int answerFromName(const std::wstring& name)
{
    if (_wcsicmp(name.c_str(), L"cancel") == 0)
        return IDCANCEL;
    if (_wcsicmp(name.c_str(), L"yes") == 0)
        return IDYES;
    if (_wcsicmp(name.c_str(), L"no") == 0)
        return IDNO;
    return IDOK;
}

bool classNameIs(HWND wnd, const wchar_t* name)
{
    wchar_t buffer[256] = {0};
    return GetClassNameW(wnd, buffer, 256) > 0 && wcscmp(buffer, name) == 0;
}

// The whole value must parse as a decimal number within low to high; anything else gives -1, which
// the caller reads as no override. With the range 0 to 3, "2" gives 2, while "2x" stops wcstol
// before the terminator and "7" exceeds high, so both give -1.
int overrideFromEnv(const wchar_t* name, int low, int high)
{
    std::wstring value = readEnvVar(name);
    if (value.empty())
        return -1;
    wchar_t* end = nullptr;
    long number = wcstol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != 0 || number < low || number > high)
        return -1;
    return static_cast<int>(number);
}

} // namespace

int CShareInfo::GetWinOSVer()
{
    int forced = overrideFromEnv(L"QZSHARE_OSVER", 0, 3);
    if (forced >= 0)
        return forced;
    // RtlGetVersion reports the real version, while GetVersionExW may answer with the newest
    // version the program's manifest declares support for, so the latter is only the fallback.
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW*);
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    RtlGetVersionFn getVersion = loadProc<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    if (!getVersion || getVersion(&info) != 0) {
        info.dwOSVersionInfoSize = sizeof(info);
        if (!GetVersionExW(&info))
            return 0;
    }
    // Windows 7 is 6.1 and Windows 10 is 10.0, so both give 3. 6.0 falls through to the next test
    // and gives 2; 5.0 passes none of them and gives 0.
    if (info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 1))
        return 3;
    if (info.dwMajorVersion == 6)
        return 2;
    if (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1)
        return 1;
    return 0;
}

int CShareInfo::GetWinOSBits()
{
    std::wstring forced = readEnvVar(L"QZSHARE_OSBITS");
    if (forced == L"32" || forced == L"64")
        return forced == L"64" ? 64 : 32;
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    // Looked up at run time because early XP kernels do not export it; with a static import the
    // module would fail to load there.
    IsWow64ProcessFn isWow64 = loadProc<IsWow64ProcessFn>(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    BOOL wow64 = FALSE;
    if (isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64)
        return 64;
    return 32;
}

HWND CShareInfo::GetProgmanWnd()
{
    return FindWindowW(L"Progman", nullptr);
}

HWND CShareInfo::GetShellDllDefView()
{
    HWND progman = GetProgmanWnd();
    HWND view = progman ? FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr) : nullptr;
    // With a wallpaper slide show the view moves under one of the top-level "WorkerW" windows.
    for (HWND worker = nullptr; !view;) {
        // Passing the last worker as the child-after argument moves the search on past it, so the
        // loop ends when a worker holds the view or no worker is left.
        worker = FindWindowExW(nullptr, worker, L"WorkerW", nullptr);
        if (!worker)
            break;
        view = FindWindowExW(worker, nullptr, L"SHELLDLL_DefView", nullptr);
    }
    return view;
}

HWND CShareInfo::GetAltTabWinLatterWinXP()
{
    if (GetWinOSVer() <= 1)
        return nullptr;
    HWND wnd = FindWindowW(L"#32771", nullptr);
    return wnd ? wnd : FindWindowW(L"TaskSwitcherWnd", nullptr);
}

bool CShareInfo::IsWebWidgetWnd(HWND wnd)
{
    if (!wnd || !IsWindow(wnd))
        return false;
    wchar_t buffer[256] = {0};
    if (GetClassNameW(wnd, buffer, 256) <= 0)
        return false;
    return wcsncmp(buffer, WidgetWindowClassPrefix, wcslen(WidgetWindowClassPrefix)) == 0;
}

bool CShareInfo::IsTopLevelWindow(HWND wnd)
{
    if (!wnd || !IsWindow(wnd))
        return false;
    // Widget windows are accepted before the visibility, owner and style tests, so a hidden or
    // tool-style one still counts.
    if (IsWebWidgetWnd(wnd))
        return true;
    if (!IsWindowVisible(wnd) || GetWindow(wnd, GW_OWNER) != nullptr)
        return false;
    LONG style = GetWindowLongW(wnd, GWL_STYLE);
    LONG exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
    if ((style & WS_CHILD) || (exStyle & WS_EX_TOOLWINDOW))
        return false;
    RECT rect;
    // A window can be flagged visible and still have no area; such a window is not counted.
    if (!GetWindowRect(wnd, &rect) || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    // Shell windows that can pass the tests above, among them the desktop, the taskbar and the two
    // task-switcher classes that GetAltTabWinLatterWinXP looks for.
    static const wchar_t* const shellClasses[] = {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Button",
                                                   L"#32771", L"TaskSwitcherWnd"};
    for (const wchar_t* name : shellClasses)
        if (classNameIs(wnd, name))
            return false;
    wchar_t buffer[256] = {0};
    GetClassNameW(wnd, buffer, 256);
    // The receiver classes in DeskMessages.h start with "TLX ", so those windows are left out; the
    // four characters compared include the space.
    return wcsncmp(buffer, L"TLX ", 4) != 0;
}

// An unknown id gives an empty string, and ErrMsg relies on that to choose its fallback text and
// caption.
std::wstring CShareInfo::LoadStr(int id)
{
    auto found = textTable().find(id);
    return found == textTable().end() ? std::wstring() : std::wstring(found->second);
}

// Hook and context change together under the lock, so AnswerForTest cannot pair a new hook with an
// old context.
void CShareInfo::SetUiHook(qzUiHook hook, void* context)
{
    LockGuard guard(uiLock());
    g_uiHook = hook;
    g_uiHookContext = context;
}

bool CShareInfo::AnswerForTest(const wchar_t* kind, int textId, int captionId, const wchar_t* text, int& answer)
{
    qzUiHook hook;
    void* context;
    {
        // Both are copied and the lock is released before the call, so a slow hook does not block
        // other threads. A call that took its copy earlier may still run the old hook after
        // SetUiHook returns, so the context has to outlive it.
        LockGuard guard(uiLock());
        hook = g_uiHook;
        context = g_uiHookContext;
    }
    if (hook) {
        answer = hook(textId, captionId, text, context);
        return true;
    }
    // In a normal run, anything that can set the user's environment would otherwise answer the install question
    // for the user.
    std::wstring mode = readTestSwitch(L"QZSHARE_UI");
    if (mode.compare(0, 7, L"record:") != 0)
        return false;
    std::string line = convertWstringToUtf8(kind) + " " + std::to_string(textId) + " " + std::to_string(captionId) +
                       " " + convertWstringToUtf8(text ? text : L"") + "\r\n";
    writeFileBytes(mode.substr(7), line, true);
    CErrLog::Write("Answered for test: " + line);
    answer = answerFromName(readTestSwitch(L"QZSHARE_UI_ANSWER"));
    return true;
}

int CShareInfo::ErrMsg(int textId, int captionId) { return ErrMsg(textId, captionId, std::wstring()); }

int CShareInfo::ErrMsg(int textId, int captionId, const std::wstring& detail)
{
    std::wstring text = LoadStr(textId);
    if (text.empty()) {
        wchar_t unknown[32];
        // Three characters, at most eleven for the number and the terminator make 15, well within
        // 32.
        swprintf(unknown, 32, L"错误 %d", textId);
        text = unknown;
    }
    if (!detail.empty())
        text += L"\r\n" + detail;
    std::wstring caption = LoadStr(captionId);
    if (caption.empty())
        caption = LoadStr(105);
    int answer = IDOK;
    // The test seam gets the finished text, detail included, but the caption id as passed, even
    // when the caption fell back to 105.
    if (AnswerForTest(L"ErrMsg", textId, captionId, text.c_str(), answer))
        return answer;
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

// There is no text id here, so the seam gets 0 for both ids and a test has to tell these boxes
// apart by their text.
int CShareInfo::MessageText(const std::wstring& text, const std::wstring& caption, UINT type)
{
    int answer = (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    if (AnswerForTest(L"MessageBox", 0, 0, text.c_str(), answer))
        return answer;
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}

std::wstring CShareInfo::GetInstanceSuffix()
{
    std::wstring instance = readEnvVar(L"QZSHARE_INSTANCE");
    return instance.empty() ? std::wstring() : L"." + instance;
}

// The SID is kept after the first success. A failed read leaves the cache empty, so the next call
// tries again.
std::wstring CShareInfo::GetUserSidString()
{
    static StaticLock lock;
    static std::wstring cached;
    LockGuard guard(lock);
    if (!cached.empty())
        return cached;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::wstring();
    DWORD size = 0;
    // This call has no buffer and is expected to fail; it only reports the size needed, since SIDs
    // vary in length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::wstring result;
    if (size > 0) {
        std::string buffer(size, '\0');
        if (GetTokenInformation(token, TokenUser, &buffer[0], size, &size)) {
            LPWSTR text = nullptr;
            // User.Sid points into buffer, so buffer must stay alive until the conversion is done.
            // The converted text is allocated by the system and has to be released with LocalFree.
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(&buffer[0])->User.Sid, &text)) {
                result = text;
                LocalFree(text);
            }
        }
    }
    CloseHandle(token);
    cached = result;
    return result;
}

// With instance "t1" and name "Main" the result is "Local\qz.", the SID, then ".t1.Main". The
// Local prefix keeps the object within the logon session. Processes that share an object must
// build its name identically, so the order and the dots matter.
std::wstring CShareInfo::GetKernelObjectName(const wchar_t* name)
{
    return L"Local\\qz." + GetUserSidString() + GetInstanceSuffix() + L"." + (name ? name : L"");
}
