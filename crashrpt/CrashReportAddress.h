#pragma once
// The address reports are uploaded to, from the one given at install.
#include <string>

class CrashReportAddress
{
public:
    // A host without a scheme gets "http://"; an "http://" or "https://" address (any case) is kept, so the
    // dumps and logs can travel encrypted. Empty (reports stay local) for another scheme or no host.
    static std::wstring normalise(const std::wstring& url);
};
