#pragma once
// One log line through share's log, with the standard source prefix.
#include <string>

void qzToolkitLog(const char* sourcePath, int line, const std::wstring& message);

#define QZ_TOOLKIT_LOG(message) qzToolkitLog(__FILE__, __LINE__, message)
