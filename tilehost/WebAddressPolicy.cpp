/*
 * Decides by the form of an address what may load, each rule widening the one before: web
 * addresses, then the empty page, then script links.
 */
#include "tilehost/WebAddressPolicy.h"

#include "share/qzWebAddress.h"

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
}  // namespace

bool WebAddressPolicy::isWebAddress(const std::wstring& url)
{
    return qzWebAddress::isWebAddress(url);
}

bool WebAddressPolicy::mayOpen(const std::wstring& url)
{
    if (isWebAddress(url))
        return true;
    // The empty page, possibly with a fragment.
    if (!startsWithNoCase(url, L"about:blank"))
        return false;
    // The prefix is 11 characters long: "about:blank#top" passes, "about:blankx" fails. Testing
    // the size first keeps url[11] inside the text.
    return url.size() == 11 || url[11] == L'#';
}

bool WebAddressPolicy::mayNavigatePage(const std::wstring& url)
{
    return mayOpen(url) || startsWithNoCase(url, L"javascript:");
}
