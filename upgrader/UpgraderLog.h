#pragma once
// One log line with the standard source prefix ("File msg: <source> line: <n> - ").
#include <string>

void upgraderLog(const char* source, int line, const std::string& message);
void upgraderLog(const char* source, int line, const std::wstring& message);
