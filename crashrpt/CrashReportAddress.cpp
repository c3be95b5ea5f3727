/*
 * Turns the upload address given at install into one that names a host over HTTP or HTTPS, or into
 * an empty string when it cannot.
 */
#include "crashrpt/CrashReportAddress.h"

#include <cwchar>

std::wstring CrashReportAddress::normalise(const std::wstring& url)
{
    std::wstring address = url;
    if (address.find(L"://") == std::wstring::npos)
        address = L"http://" + address;
    size_t schemeLength = 0;
    if (_wcsnicmp(address.c_str(), L"http://", 7) == 0)
        schemeLength = 7;
    else if (_wcsnicmp(address.c_str(), L"https://", 8) == 0)
        schemeLength = 8;
    else
        return std::wstring();
    if (address.size() == schemeLength || address[schemeLength] == L'/')
        return std::wstring();  // no host
    return address;
}
