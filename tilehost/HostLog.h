#pragma once
// One line of the host's log, with the source prefix ".\\<file>" and the line number.
#include <string>

void hostLog(const wchar_t* source, int line, const std::wstring& text);
// The prefixed line itself, for texts that are shown as well as logged.
std::wstring hostLogLine(const wchar_t* source, int line, const std::wstring& text);
