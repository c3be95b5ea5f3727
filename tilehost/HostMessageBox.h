#pragma once
// The host's message boxes. They go through share's test seam, so a test answers them without a modal loop.
#include <windows.h>
#include <string>

int hostMessageBox(const std::wstring& text, const wchar_t* caption, UINT type);
