#pragma once
// Queries on the system and the shell, the numbered message boxes and texts, and kernel-object names.
#include <windows.h>
#include <string>

// How tests answer message boxes without a modal loop.
//  - Environment QZSHARE_UI=record:<file>, heeded only beside a test's data root (QZSHARE_ROOT): ErrMsg (and
//    share's dialogs) append one line "ErrMsg <text id> <caption id> <text>" (UTF-8) to <file>, log it, and
//    return the answer given by
//    QZSHARE_UI_ANSWER = ok | cancel | yes | no (default ok), as IDOK, IDCANCEL, IDYES or IDNO.
//  - In-process: CShareInfo::SetUiHook(hook); the hook gets the ids and text and returns the answer;
//    it takes precedence over the environment. Pass null to remove it.
typedef int (*qzUiHook)(int textId, int captionId, const wchar_t* text, void* context);

class CShareInfo
{
public:
    // 0 below XP, 1 XP (5.x), 2 Vista (6.0), 3 for 6.1 and later. QZSHARE_OSVER=0..3 overrides.
    static int GetWinOSVer();
    // 64 when running under WOW64, else 32. QZSHARE_OSBITS=32|64 overrides.
    static int GetWinOSBits();

    static HWND GetProgmanWnd();
    // Progman's "SHELLDLL_DefView", else one under a top-level "WorkerW".
    static HWND GetShellDllDefView();
    // Null on XP; else the window of class "#32771", then "TaskSwitcherWnd".
    static HWND GetAltTabWinLatterWinXP();

    // Neither sends a window message: they are called while the window's thread may be blocked.
    static bool IsTopLevelWindow(HWND wnd);
    static bool IsWebWidgetWnd(HWND wnd);

    // Modal error box, no owner, topmost; an unknown id shows "错误 %d". Returns the button pressed.
    static int ErrMsg(int textId, int captionId);
    // The same box with what failed (a file, say) on a line of its own under the numbered text.
    static int ErrMsg(int textId, int captionId, const std::wstring& detail);
    static std::wstring LoadStr(int id);
    static void SetUiHook(qzUiHook hook, void* context = nullptr);
    // The seam behind ErrMsg, for share's other dialogs: true when a test answers, with its answer.
    static bool AnswerForTest(const wchar_t* kind, int textId, int captionId, const wchar_t* text, int& answer);
    // A modal box with this text (recorded as "MessageBox" under the test seam); returns the button pressed.
    static int MessageText(const std::wstring& text, const std::wstring& caption, UINT type);

    // "." + QZSHARE_INSTANCE when set, else empty: added to every pipe and kernel-object name.
    static std::wstring GetInstanceSuffix();
    // A per-user, per-instance name for a kernel object: "Local\\qz.<user SID><suffix>.<name>".
    static std::wstring GetKernelObjectName(const wchar_t* name);
    // The current user's SID as text (empty when it cannot be read).
    static std::wstring GetUserSidString();

    static const wchar_t* const WidgetWindowClassPrefix;
};
