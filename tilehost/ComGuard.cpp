#include "tilehost/ComGuard.h"

#include "tilehost/HostLog.h"

#include "share/Utf8StringRet.h"

void logComFault(const wchar_t* where, const char* what) noexcept
{
    try {
        hostLog(L".\\webBrowser", __LINE__, std::wstring(where) + L" failed: " + convertUtf8ToWstring(what));
    } catch (...) {
        // Nothing more can be done without letting it cross into the system.
    }
}
