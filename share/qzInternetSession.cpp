/*
 * Opens and closes a WinINet session shared by pointer; the handle is created without the
 * asynchronous flag, so calls made through it block their thread.
 */
#include "share/qzInternetSession.h"

#include <windows.h>
#include <wininet.h>

std::shared_ptr<qzInternetSession> qzInternetSession::open(bool systemProxy)
{
    HINTERNET handle = InternetOpenW(L"OrvoMura/0.9", systemProxy ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT,
                                     nullptr, nullptr, 0);
    if (!handle)
        return nullptr;
    return std::shared_ptr<qzInternetSession>(new qzInternetSession(handle));
}

qzInternetSession::~qzInternetSession()
{
    InternetCloseHandle(m_handle);
}
