#pragma once
// Runs code called from a window procedure or a timer: no exception may cross the Windows frames
// above it. A failure is logged and handed to the event loop, which deals with it.
#include <cstring>
#include <exception>
#include <string>
#include <wx/app.h>

#include "share/GuardedCall.h"
#include "toolkit/qzException.h"
#include "toolkit/qzToolkitLog.h"

// What the log line says after "failed": a qzException's own message, another exception's text, nothing for a
// fault of no known type.
inline std::wstring qzGuardedFaultText(const std::exception* error)
{
    if (!error)
        return std::wstring();
    if (const auto* own = dynamic_cast<const qzException*>(error))
        return L": " + own->getMessage();
    const char* text = error->what();
    return L": " + std::wstring(text, text + std::strlen(text));
}

template <class Function>
void qzGuardedCall(const wchar_t* what, Function&& function)
{
    const auto run = [&function] {
        function();
        return true;
    };
    runCatchingAll(false, run, [what](const std::exception* error) {
        QZ_TOOLKIT_LOG(std::wstring(what) + L" failed" + qzGuardedFaultText(error));
        if (wxTheApp)
            wxTheApp->StoreCurrentException();
    });
}
