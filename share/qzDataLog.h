#pragma once
// One log line of the data library, with the standard source prefix.
#include "share/CErrLog.h"
#include <string>

inline void qzDataLogLine(const char* file, int line, const std::string& text)
{
    CErrLog::Write((qzGetLogString("File msg: %s line: %d - ", file, line) + text).c_str());
}

#define QZ_DATA_LOG(text) qzDataLogLine(__FILE__, __LINE__, (text))
