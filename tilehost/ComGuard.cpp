#include "tilehost/ComGuard.h"

#include "share/CErrLog.h"

#include "share/Utf8StringRet.h"

void logComFault(const wchar_t* where, const char* what) noexcept
{
    try {
        const std::wstring text = std::wstring(where) + L" failed: " + convertUtf8ToWstring(what);
        CErrLog::Write(L".\\webBrowser", __LINE__, static_cast<DWORD>(E_UNEXPECTED), text.c_str());
    } catch (...) {
        // Nothing more can be done without letting it cross into the system.
    }
}
