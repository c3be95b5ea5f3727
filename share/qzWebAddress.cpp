/*
 * Accepts text as a web address only when it has an http or https scheme, two slashes and a
 * well-formed host. parse first rejects spaces and control characters, then cuts out the authority
 * and lets hostOf drop the user part and check the port. The result is filled in only on success,
 * so a failed parse leaves the caller's object as it was.
 */
#include "share/qzWebAddress.h"

#include "share/Utf8StringRet.h"

namespace {

bool isSpaceOrControl(wchar_t c)
{
    // Besides ASCII controls and the space, this covers DEL, the C1 controls and the no-break
    // space; the rest are Unicode spaces, line separators and the byte order mark.
    if (c <= L' ' || (c >= 0x7F && c <= 0xA0))
        return true;
    switch (c) {
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200B;
    }
}

wchar_t lowerAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring lowerAscii(const std::wstring& text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = lowerAscii(c);
    return lower;
}

bool isPort(const std::wstring& digits)
{
    // Five digits at most keep value from overflowing. An empty port passes, so "host:" is
    // accepted.
    if (digits.size() > 5)
        return false;
    unsigned long value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    return value <= 65535;
}

// The host of an authority ("user@host:port"); false when the port is no number or the host is missing.
bool hostOf(const std::wstring& authority, std::wstring& host)
{
    // The last @ counts: in "a@b@c" the host is c.
    const size_t at = authority.rfind(L'@');
    const std::wstring hostAndPort = at == std::wstring::npos ? authority : authority.substr(at + 1);
    size_t hostEnd = hostAndPort.size();
    const bool bracketed = !hostAndPort.empty() && hostAndPort[0] == L'[';
    if (bracketed) {
        const size_t close = hostAndPort.find(L']');
        // A closing bracket at index 1 means the brackets are empty.
        if (close == std::wstring::npos || close == 1)
            return false;
        hostEnd = close + 1;
        if (hostEnd < hostAndPort.size() && hostAndPort[hostEnd] != L':')
            return false;
    } else {
        const size_t colon = hostAndPort.find(L':');
        if (colon != std::wstring::npos)
            hostEnd = colon;
    }
    if (hostEnd < hostAndPort.size() && !isPort(hostAndPort.substr(hostEnd + 1)))
        return false;
    host = hostAndPort.substr(0, hostEnd);
    // In a bracketed host the first bracket after the opening one must be the last character:
    // "[::1]" has 5 characters and its bracket at 4.
    const size_t strayBracket = host.find_first_of(L"[]", bracketed ? 1 : 0);
    return !host.empty() && (bracketed ? strayBracket == host.size() - 1 : strayBracket == std::wstring::npos);
}

}  // namespace

bool qzWebAddress::parse(const std::wstring& text, qzWebAddress& out)
{
    for (wchar_t c : text) {
        if (isSpaceOrControl(c))
            return false;
    }
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos)
        return false;
    const std::wstring scheme = lowerAscii(text.substr(0, colon));
    if (scheme != L"http" && scheme != L"https")
        return false;
    if (text.compare(colon + 1, 2, L"//") != 0)
        return false;
    const size_t authorityStart = colon + 3;
    // A backslash ends the authority too: browsers read it as a slash in web addresses.
    const size_t authorityEnd = text.find_first_of(L"/\\?#", authorityStart);
    std::wstring host;
    // Without a terminator authorityEnd is npos, and the still huge count makes substr take the
    // rest of the text.
    if (!hostOf(text.substr(authorityStart, authorityEnd - authorityStart), host))
        return false;
    out.scheme = scheme;
    out.host = host;
    return true;
}

bool qzWebAddress::isWebAddress(const std::wstring& text)
{
    qzWebAddress parsed;
    return parse(text, parsed);
}

bool qzWebAddress::isWebAddressUtf8(const std::string& text)
{
    // Validity is tested first, so broken UTF-8 is refused without being converted.
    return isValidUtf8(text.data(), text.size()) && isWebAddress(convertUtf8ToWstring(text));
}
