#pragma once
// The one rule for a web address in the suite: what may be opened in a browser, fetched from the server or
// shown in a widget window. An absolute http or https address (the scheme in any case) with a host, and not
// a single whitespace or control character anywhere, since those let a text end or split the address it is
// put in.
#include <string>

class qzWebAddress
{
public:
    // The pieces of an accepted address: the scheme in lower case, and the host as written (a bracketed
    // IPv6 literal keeps its brackets).
    std::wstring scheme;
    std::wstring host;

    // false, leaving out untouched, for anything that is not such an address.
    static bool parse(const std::wstring& text, qzWebAddress& out);
    static bool isWebAddress(const std::wstring& text);
    // The address as UTF-8 bytes; a text that is not valid UTF-8 is no address.
    static bool isWebAddressUtf8(const std::string& text);
};
