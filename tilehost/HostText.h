#pragma once
// UTF-8 / UTF-16 conversion over the whole byte or character length (embedded NULs kept).
#include <string>

std::wstring utf8ToWide(const std::string& utf8);
std::string wideToUtf8(const std::wstring& wide);
