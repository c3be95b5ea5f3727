#include "toolkit/qzToolkitLog.h"

#include "share/CErrLog.h"
#include "toolkit/qzException.h"

void qzToolkitLog(const char* sourcePath, int line, const std::wstring& message)
{
    try {
        std::wstring file = qzSourceFileName(sourcePath);
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", file.c_str(), line) + message);
    } catch (...) {
        // Logging is the last resort of error paths; it must not add a failure of its own.
    }
}
