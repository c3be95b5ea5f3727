#pragma once
// Runs code called from a window procedure or a timer: no exception may cross the Windows frames
// above it. A failure is logged and handed to the event loop, which deals with it.
#include <cstring>
#include <exception>
#include <string>
#include <wx/app.h>

#include "toolkit/qzException.h"
#include "toolkit/qzToolkitLog.h"

template <class Function>
void qzGuardedCall(const wchar_t* what, Function&& function)
{
    try {
        function();
    } catch (const qzException& error) {
        QZ_TOOLKIT_LOG(std::wstring(what) + L" failed: " + error.getMessage());
        if (wxTheApp)
            wxTheApp->StoreCurrentException();
    } catch (const std::exception& error) {
        const char* text = error.what();
        QZ_TOOLKIT_LOG(std::wstring(what) + L" failed: " + std::wstring(text, text + std::strlen(text)));
        if (wxTheApp)
            wxTheApp->StoreCurrentException();
    } catch (...) {
        QZ_TOOLKIT_LOG(std::wstring(what) + L" failed");
        if (wxTheApp)
            wxTheApp->StoreCurrentException();
    }
}
