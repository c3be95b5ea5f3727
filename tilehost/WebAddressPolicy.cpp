#include "tilehost/WebAddressPolicy.h"

#include <cwctype>

namespace {
bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

bool hasHostAfter(const std::wstring& url, size_t start)
{
    return start < url.size() && url[start] != L'/' && url[start] != L'\\' && url[start] != L'?' &&
           url[start] != L'#';
}
}  // namespace

bool WebAddressPolicy::isWebAddress(const std::wstring& url)
{
    if (startsWithNoCase(url, L"http://"))
        return hasHostAfter(url, 7);
    if (startsWithNoCase(url, L"https://"))
        return hasHostAfter(url, 8);
    return false;
}

bool WebAddressPolicy::mayOpen(const std::wstring& url)
{
    if (isWebAddress(url))
        return true;
    // The empty page, possibly with a fragment.
    if (!startsWithNoCase(url, L"about:blank"))
        return false;
    return url.size() == 11 || url[11] == L'#';
}

bool WebAddressPolicy::mayNavigatePage(const std::wstring& url)
{
    return mayOpen(url) || startsWithNoCase(url, L"javascript:");
}

bool WebAddressPolicy::isOwnResource(const std::wstring& url, const std::wstring& programPath)
{
    const std::wstring prefix = L"res://" + programPath + L"/";
    // No way back out of the program's own resources.
    return !programPath.empty() && startsWithNoCase(url, prefix) && url.find(L"..") == std::wstring::npos;
}
