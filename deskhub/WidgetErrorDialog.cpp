/*
 * Asks the user what to do about a widget host that ended or hangs. create first offers the
 * question to the test hook in CShareInfo; without an answer there it builds a template in memory
 * and opens a modeless dialog. WM_INITDIALOG positions the dialog, fills in the text and takes a
 * reference on the control, which WM_DESTROY gives back. Button presses are passed to qzShowWidget
 * together with that control.
 */
#include "deskhub/WidgetErrorDialog.h"

#include "deskhub/DeskExceptionGuard.h"

#include "deskhub/WidgetHostRules.h"
#include "deskhub/qzShowWidget.h"
#include "deskhub/qzWidgetProcessControl.h"

#include "share/AutoCleanComInterface.h"
#include "share/CShareInfo.h"
#include "share/Utf8StringRet.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"

#include <vector>

namespace {
const WORD kTextId = 0xFFFF;  // id -1
const wchar_t kCaption[] = L"Widget运行错误";

// A dialog template built in memory (the library carries no resource script).
class TemplateBuilder
{
public:
    // Windows expects each item of a dialog template on a DWORD boundary. The buffer counts 16-bit
    // words, so an odd count, say 37, gets one zero word of padding.
    void align() { if (m_words.size() % 2) m_words.push_back(0); }
    void dword(DWORD value) { m_words.push_back(LOWORD(value)); m_words.push_back(HIWORD(value)); }
    void word(WORD value) { m_words.push_back(value); }
    void text(const wchar_t* value)
    {
        for (; *value; ++value)
            m_words.push_back(static_cast<WORD>(*value));
        m_words.push_back(0);
    }
    // The order of these writes is the fixed layout of DLGITEMTEMPLATE and must not change. 0xFFFF
    // announces that the class follows as an atom instead of a string, and the closing zero means
    // no creation data.
    void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const wchar_t* title)
    {
        align();
        dword(style | WS_CHILD);
        dword(0);
        word(x); word(y); word(cx); word(cy);
        word(id);
        word(0xFFFF);
        word(classAtom);
        text(title);
        word(0);
    }
    // Points into the vector, so it is valid only while the builder lives and nothing more is
    // appended.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    std::vector<WORD> m_words;
};

TemplateBuilder buildTemplate()
{
    TemplateBuilder t;
    t.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
    t.dword(0);
    // Must equal the number of item calls below, because Windows reads that many items from the
    // buffer.
    t.word(4);  // items
    t.word(0); t.word(0); t.word(222); t.word(96);
    t.word(0);  // no menu
    t.word(0);  // standard class
    t.text(kCaption);
    // Point size and face name have to follow the caption because DS_SETFONT is set.
    t.word(9);
    t.text(L"MS Shell Dlg");
    // 0x0081 is the predefined edit class, 0x0080 the button class.
    t.item(WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_CENTER, 8, 8, 206, 54, kTextId, 0x0081, L"");
    t.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 72, 66, 16, WidgetErrorDialog::Restart, 0x0080,
           L"重新运行widget");
    t.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 78, 72, 66, 16, WidgetErrorDialog::CloseWidget, 0x0080,
           L"关闭错误widget");
    // Created without WS_VISIBLE; create shows this button for state 2 only.
    t.item(WS_TABSTOP | BS_PUSHBUTTON, 148, 72, 66, 16, WidgetErrorDialog::WidgetFine, 0x0080, L"widget运行正常");
    return t;
}

// Translates a message-box style answer into the command of the matching button; an answer other
// than Yes, No or OK counts as closing the box.
int commandForAnswer(int answer)
{
    switch (answer) {
    case IDYES: return WidgetErrorDialog::Restart;
    case IDNO: return WidgetErrorDialog::CloseWidget;
    case IDOK: return WidgetErrorDialog::WidgetFine;
    default: return WidgetErrorDialog::CloseBox;
    }
}
}  // namespace

std::wstring WidgetErrorDialog::textFor(qzWidgetProcessControl* control)
{
    std::wstring text = L"标题为: ";
    // A control without an instance or widget still gets a text, just with no name in it.
    if (control->instance) {
        AutoCleanComInterface<qzWidget> widget(control->instance->getWidget());
        if (widget)
            text += convertUtf8ToWstring(widget->getName().str());
    }
    text += L" 的widget! \r\n";
    text += control->isHostAlive() ? L"也许出现了没有响应的情况，请问需要执行以下什么操作？"
                                   : L"发生了非正常的关闭，请问需要执行以下什么操作？";
    return text;
}

HWND WidgetErrorDialog::create(qzWidgetProcessControl* control, int state, int& answeredCommand)
{
    // When null is returned, this value tells the cases apart: nonzero is a test's answer, 0 means
    // the dialog could not be created.
    answeredCommand = 0;
    int answer = 0;
    if (CShareInfo::AnswerForTest(L"WidgetErrorDialog", 141, state, textFor(control).c_str(), answer)) {
        answeredCommand = commandForAnswer(answer);
        return nullptr;
    }
    // The builder must stay alive during the call, which reads the template from its buffer.
    // WM_INITDIALOG has already been handled when the call returns.
    TemplateBuilder dialogTemplate = buildTemplate();
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate.get(), nullptr,
                                             &WidgetErrorDialog::dialogProc, reinterpret_cast<LPARAM>(control));
    if (!dialog)
        return nullptr;
    if (state == 2)
        ShowWindow(GetDlgItem(dialog, WidgetFine), SW_SHOW);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

void WidgetErrorDialog::place(HWND dialog, qzWidgetProcessControl* control)
{
    // The whole primary screen is the fallback when the widget has no instance or a side of size
    // 0.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (control->instance && control->instance->getWidth() != 0 && control->instance->getHeight() != 0) {
        qzObjectIns* shown = control->instance;
        area = RECT{shown->getX(), shown->getY(), shown->getX() + shown->getWidth(), shown->getY() + shown->getHeight()};
    }
    RECT own = {};
    GetWindowRect(dialog, &own);
    POINT origin = {};
    if (errorDialogOrigin(area, SIZE{own.right - own.left, own.bottom - own.top}, origin))
        SetWindowPos(dialog, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

INT_PTR CALLBACK WidgetErrorDialog::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callGuarded(L".\\WidgetErrorDialog", __LINE__, static_cast<INT_PTR>(FALSE),
                       [&] { return handleMessage(dialog, message, wParam, lParam); });
}

INT_PTR WidgetErrorDialog::handleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer, and null again after WM_DESTROY; messages
    // arriving outside that span must cope with it.
    auto* control = reinterpret_cast<qzWidgetProcessControl*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        control = reinterpret_cast<qzWidgetProcessControl*>(lParam);
        place(dialog, control);
        SetDlgItemTextW(dialog, kTextId, textFor(control).c_str());
        // This reference keeps the pointer stored in DWLP_USER valid until WM_DESTROY releases it.
        control->AddRef();
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(control));
        return TRUE;
    case WM_COMMAND: {
        const int command = LOWORD(wParam);
        // Notifications from the text control also arrive as WM_COMMAND, so ids other than the
        // three buttons are left unhandled.
        if (!control || (command != Restart && command != CloseWidget && command != WidgetFine))
            return FALSE;
        qzShowWidget::instance().onDialogCommand(control, command);
        return TRUE;
    }
    case WM_CLOSE:
        // DestroyWindow sends WM_DESTROY before it returns, so the reference is released there and
        // not here.
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the release, so that later messages to this window cannot reach the
        // control.
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        if (control) {
            // The handle dies here: nobody may destroy it again once the system hands it to another window.
            if (control->dialog == dialog)
                control->dialog = nullptr;
            // Comes last because it may drop the final reference; the control must not be touched
            // afterwards.
            control->Release();
        }
        return TRUE;
    default:
        return FALSE;
    }
}
