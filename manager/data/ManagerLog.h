#pragma once
// One log line of the manager with the source's short name ("File msg: .\Name.cpp line: N - ").
#include <string>

void managerLog(const char* sourcePath, int line, const std::string& utf8Text, unsigned long code = 0);

#define QZ_MANAGER_LOG(text) managerLog(__FILE__, __LINE__, (text))
