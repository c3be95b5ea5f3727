// The suite's one rule for a web address, as the manager, the toolkit's links and the widget host apply it.
#include "share/qzWebAddress.h"

#include "share/Utf8StringRet.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    std::wstring text;
    bool web;
    const wchar_t* host;  // when web
};

TEST(WebAddress, OnlyAnAbsoluteHttpOrHttpsAddressWithAHostAndNoSpaceOrControlCharacterIsOne)
{
    const AddressCase cases[] = {
        {L"http://example.test/", true, L"example.test"},
        {L"https://example.test", true, L"example.test"},
        {L"HtTpS://Example.TEST/a?b#c", true, L"Example.TEST"},
        {L"http://user:pass@example.test:8080/x", true, L"example.test"},
        {L"http://example.test:65535/", true, L"example.test"},
        {L"http://example.test:/", true, L"example.test"},
        {L"http://[::1]:80/", true, L"[::1]"},
        {L"http://127.0.0.1/", true, L"127.0.0.1"},
        {L"http://\u4F8B\u5B50.test/\u8DEF\u5F84", true, L"\u4F8B\u5B50.test"},
        {L"http://example.test\\path", true, L"example.test"},
        {L"http://example.test?q", true, L"example.test"},
        // no host
        {L"http://", false, nullptr},
        {L"http:///path", false, nullptr},
        {L"http://\\\\server\\share", false, nullptr},
        {L"http://@/", false, nullptr},
        {L"http://user@", false, nullptr},
        {L"http://:80/", false, nullptr},
        {L"http://?q", false, nullptr},
        {L"http://#top", false, nullptr},
        {L"http://[]/", false, nullptr},
        {L"http://[::1/", false, nullptr},
        // a port that is none
        {L"http://example.test:http/", false, nullptr},
        {L"http://example.test:65536/", false, nullptr},
        {L"http://example.test:-1/", false, nullptr},
        {L"http://[::1]x/", false, nullptr},
        // other schemes and forms
        {L"ftp://example.test/", false, nullptr},
        {L"file:///C:/windows/win.ini", false, nullptr},
        {L"javascript:alert(1)", false, nullptr},
        {L"res://tilehost.exe/page.htm", false, nullptr},
        {L"C:\\windows\\notepad.exe", false, nullptr},
        {L"\\\\server\\share\\x.html", false, nullptr},
        {L"example.test/", false, nullptr},
        {L"//example.test/", false, nullptr},
        {L"http:example.test", false, nullptr},
        {L"http:/example.test", false, nullptr},
        {L"http:\\\\example.test\\", false, nullptr},
        {L"httpx://example.test/", false, nullptr},
        {L"%68ttp://example.test/", false, nullptr},
        {L"http%3A//example.test/", false, nullptr},
        {L" http://example.test/", false, nullptr},
        {L"", false, nullptr},
        // whitespace or a control character anywhere
        {L"http://example.test/a b", false, nullptr},
        {L"http://example.test/\t", false, nullptr},
        {L"http://example.test/\r\nSet-Cookie: x", false, nullptr},
        {std::wstring(L"http://example.test/\0x", 21), false, nullptr},
        {L"http://example.test/\x7F", false, nullptr},
        {L"http://example.test/\x85", false, nullptr},
        {L"http://example.test/\u00A0", false, nullptr},
        {L"http://example.test/\u3000", false, nullptr},
        {L"http://example.test/\u2028", false, nullptr},
        {L"http://exa mple.test/", false, nullptr},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(convertWstringToUtf8(c.text));
        qzWebAddress parsed;
        parsed.host = L"untouched";
        EXPECT_EQ(qzWebAddress::parse(c.text, parsed), c.web);
        EXPECT_EQ(qzWebAddress::isWebAddress(c.text), c.web);
        EXPECT_EQ(qzWebAddress::isWebAddressUtf8(convertWstringToUtf8(c.text)), c.web);
        if (c.web) {
            EXPECT_EQ(parsed.host, c.host);
            EXPECT_TRUE(parsed.scheme == L"http" || parsed.scheme == L"https") << convertWstringToUtf8(parsed.scheme);
        } else {
            EXPECT_EQ(parsed.host, L"untouched");
        }
    }
}

TEST(WebAddress, BytesThatAreNotUtf8AreNoAddress)
{
    EXPECT_TRUE(qzWebAddress::isWebAddressUtf8("http://example.test/\xE4\xB8\xAD"));
    EXPECT_FALSE(qzWebAddress::isWebAddressUtf8("http://example.test/\xE4\xB8"));
    EXPECT_FALSE(qzWebAddress::isWebAddressUtf8("http://example.test/\xC0\xAF"));
    EXPECT_FALSE(qzWebAddress::isWebAddressUtf8(std::string("http://example.test/\0", 21)));
}

}  // namespace
