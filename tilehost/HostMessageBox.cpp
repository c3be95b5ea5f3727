/*
 * Shows a message box without an owner window, unless a test has already supplied the answer.
 */
#include "tilehost/HostMessageBox.h"

#include "share/CShareInfo.h"

int hostMessageBox(const std::wstring& text, const wchar_t* caption, UINT type)
{
    int answer = IDOK;
    if (CShareInfo::AnswerForTest(L"MessageBox", 0, 0, text.c_str(), answer))
        return answer;
    return MessageBoxW(nullptr, text.c_str(), caption, type);
}
