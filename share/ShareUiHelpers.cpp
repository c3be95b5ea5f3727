/*
 * Provides a tool tip over a rectangle, a reading of the primary mouse button, and modal dialogs
 * that show text with copy buttons. Both dialog functions bound their input with boundedText and
 * meet in showCodeDialog, which builds a template in memory and runs it with codeDialogProc. The
 * strings stay on showCodeDialog's stack, and the procedure reaches them through a pointer stored
 * in the dialog. Failures to create a tool tip or dialog are written to the error log.
 */
#include "share/ShareUiHelpers.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

volatile LONG g_buttonOverride = -1;

const size_t MaxDialogText = 1024 * 1024;

enum DialogIds
{
    IDC_URL_LABEL = 1001,
    IDC_URL_EDIT,
    IDC_URL_COPY,
    IDC_CODE_LABEL,
    IDC_CODE_EDIT,
    IDC_CODE_COPY
};

// A length of zero or more is used as given, so the caller must own that many readable units up to
// the cap; no terminator is needed then. Null gives an empty string whatever the length. Measured
// and given lengths are both capped: 2,000,000 becomes 1,048,576.
std::wstring boundedText(const wchar_t* text, int length)
{
    if (!text)
        return std::wstring();
    size_t size = length < 0 ? wcslen(text) : static_cast<size_t>(length);
    if (size > MaxDialogText)
        size = MaxDialogText;
    return std::wstring(text, size);
}

// Builds a dialog template in memory: DLGTEMPLATE, then DLGITEMTEMPLATEs, each DWORD-aligned.
class DialogTemplate
{
public:
    DialogTemplate(const wchar_t* title, short width, short height)
    {
        DLGTEMPLATE head = {};
        // DS_SETFONT obliges the template to carry a point size and a typeface name after the
        // title, so this flag and the last two appends below belong together.
        head.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        head.cx = width;
        head.cy = height;
        append(&head, sizeof(head));
        appendWord(0);  // no menu
        appendWord(0);  // default class
        appendText(title);
        appendWord(9);  // point size of the font
        appendText(L"MS Shell Dlg");
        // An offset rather than a pointer, because m_bytes may move its storage as it grows.
        m_countOffset = offsetof(DLGTEMPLATE, cdit);
    }

    void addItem(WORD id, WORD classAtom, DWORD style, short x, short y, short cx, short cy, const wchar_t* text)
    {
        // Each item header must start on a 4-byte boundary of the template; a buffer of 70 bytes
        // gets two zero bytes first.
        align();
        DLGITEMTEMPLATE item = {};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        append(&item, sizeof(item));
        // 0xFFFF announces that the next word is a predefined class atom, not the first character
        // of a class name.
        appendWord(0xFFFF);
        appendWord(classAtom);
        appendText(text);
        appendWord(0);  // no creation data
        // The dialog manager reads this count to know how many items follow, so it must rise with
        // each one appended.
        WORD* count = reinterpret_cast<WORD*>(&m_bytes[m_countOffset]);
        ++*count;
    }

    const DLGTEMPLATE* get()
    {
        align();
        return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data());
    }

private:
    void append(const void* data, size_t size)
    {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void appendWord(WORD value) { append(&value, sizeof(value)); }
    void appendText(const wchar_t* text) { append(text, (wcslen(text) + 1) * sizeof(wchar_t)); }
    void align()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }

    std::vector<BYTE> m_bytes;
    size_t m_countOffset = 0;
};

const WORD ButtonAtom = 0x0080, EditAtom = 0x0081, StaticAtom = 0x0082;

struct CodeDialogTexts
{
    std::wstring url;
    std::wstring code;
};

bool copyToClipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner))
        return false;
    // Emptying also discards the old content, so a failure further down leaves the clipboard
    // empty. It has to come before SetClipboardData.
    EmptyClipboard();
    // The clipboard needs movable memory, and CF_UNICODETEXT needs the terminator: a text of three
    // units takes 8 bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    bool ok = false;
    if (memory) {
        void* target = GlobalLock(memory);
        if (target) {
            memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block, so it is freed here only
        // on failure.
        if (!ok)
            GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

// TRUE marks a message as handled and FALSE leaves it to the default dialog handling. Exceptions
// are caught inside because they must not unwind through the system's dialog code.
INT_PTR CALLBACK codeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_INITDIALOG: {
            const CodeDialogTexts* texts = reinterpret_cast<const CodeDialogTexts*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetDlgItemTextW(dialog, IDC_URL_EDIT, texts->url.c_str());
            SetDlgItemTextW(dialog, IDC_CODE_EDIT, texts->code.c_str());
            return TRUE;
        }
        case WM_COMMAND: {
            // Stored at WM_INITDIALOG and valid while the modal dialog runs. The copy buttons take
            // the strings from here, not from the edit boxes.
            const CodeDialogTexts* texts = reinterpret_cast<const CodeDialogTexts*>(GetWindowLongPtrW(dialog, DWLP_USER));
            switch (LOWORD(wParam)) {
            case IDC_URL_COPY:
                copyToClipboard(dialog, texts->url);
                return TRUE;
            case IDC_CODE_COPY:
                copyToClipboard(dialog, texts->code);
                return TRUE;
            case IDOK:
            case IDCANCEL:
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        }
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
    } catch (...) {
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\ShareUiHelpers", __LINE__) +
                       L"The code dialog failed to handle a message.");
    }
    return FALSE;
}

void showCodeDialog(const wchar_t* kind, const std::wstring& url, const std::wstring& code, HWND parent)
{
    int answer = IDOK;
    std::wstring record = url.empty() ? code : url + L" " + code;
    if (CShareInfo::AnswerForTest(kind, 0, 0, record.c_str(), answer))
        return;
    const bool withUrl = !url.empty();
    const short width = 320;
    // In dialog units, the address row pushes the code row from 6 down to 34. The height follows
    // as 184 or 156, and the close button at codeTop + 128 ends 8 units above the bottom in both
    // cases.
    const short codeTop = withUrl ? 34 : 6;
    DialogTemplate dialog(L"Widget代码", width, static_cast<short>(codeTop + 150));
    if (withUrl) {
        dialog.addItem(IDC_URL_LABEL, StaticAtom, SS_LEFT, 6, 8, 30, 10, L"地址");
        dialog.addItem(IDC_URL_EDIT, EditAtom, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 38, 6, 230, 14, L"");
        dialog.addItem(IDC_URL_COPY, ButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, 272, 6, 42, 14, L"复制");
    }
    dialog.addItem(IDC_CODE_LABEL, StaticAtom, SS_LEFT, 6, static_cast<short>(codeTop + 2), 30, 10, L"代码");
    dialog.addItem(IDC_CODE_EDIT, EditAtom,
                   ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 38, codeTop, 230,
                   120, L"");
    dialog.addItem(IDC_CODE_COPY, ButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, 272, codeTop, 42, 14, L"复制");
    dialog.addItem(IDCANCEL, ButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP, static_cast<short>(width - 56),
                   static_cast<short>(codeTop + 128), 50, 14, L"关闭");
    // May live on this stack frame because the call below returns only after the dialog has ended.
    CodeDialogTexts texts{url, code};
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), parent, codeDialogProc,
                                             reinterpret_cast<LPARAM>(&texts));
    if (result == -1)
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\ShareUiHelpers", __LINE__) +
                       L"DialogBoxIndirectParamW failed, error " + std::to_wstring(GetLastError()));
}

} // namespace

HWND CreateToolTipForRect(HINSTANCE instance, HWND owner, const RECT& rect, const wchar_t* text, bool subclass)
{
    if (!owner || !IsWindow(owner))
        return nullptr;
    // The tool tip class must be registered by the common controls before CreateWindowExW can use
    // it.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               instance ? instance : GetModuleHandleW(nullptr), nullptr);
    if (!tip) {
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\ShareUiHelpers", __LINE__) +
                       L"CreateWindowExW failed for a tool tip, error " + std::to_wstring(GetLastError()));
        return nullptr;
    }
    // Changes only the z-order; the flags keep place, size and activation as they are.
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TOOLINFOW info = {};
    // The older record size works with and without version 6 of the common controls.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = subclass ? TTF_SUBCLASS : 0;
    info.hwnd = owner;
    info.uId = 1;
    info.rect = rect;
    info.hinst = instance;
    // lpszText is a non-const pointer, so it gets a writable copy; null text becomes an empty
    // string.
    std::wstring copy = text ? text : L"";
    info.lpszText = &copy[0];
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) {
        DestroyWindow(tip);
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\ShareUiHelpers", __LINE__) +
                       L"TTM_ADDTOOLW failed.");
        return nullptr;
    }
    return tip;
}

bool isMouseLeftButtonDown()
{
    // Read once, so that the test and the result use the same value even if the override changes
    // in between.
    LONG forced = g_buttonOverride;
    if (forced >= 0)
        return forced != 0;
    // GetAsyncKeyState reports physical buttons, so the swap has to be applied here. The high bit
    // of its result means that the button is down now.
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// Folds the argument into the three stored values: -7 becomes -1 and 5 becomes 1.
void setMouseLeftButtonOverride(int state)
{
    InterlockedExchange(&g_buttonOverride, state < 0 ? -1 : (state ? 1 : 0));
}

void showDialogCode(const wchar_t* code, int codeLength, HWND parent)
{
    showCodeDialog(L"showDialogCode", std::wstring(), boundedText(code, codeLength), parent);
}

void showQZUrlDialogCode(const wchar_t* url, int urlLength, const wchar_t* code, int codeLength, HWND parent)
{
    showCodeDialog(L"showQZUrlDialogCode", boundedText(url, urlLength), boundedText(code, codeLength), parent);
}
