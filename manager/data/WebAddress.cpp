/*
 * Holds the address test, left to qzWebAddress, and the percent-encoding that SearchAddress and
 * WidgetLink share, each with its own kept characters and hex case.
 */
#include "manager/data/WebAddress.h"

#include "share/qzWebAddress.h"

#include <cctype>
#include <cstring>

namespace WebAddress {

bool isHttpOrHttps(const std::string& url)
{
    return qzWebAddress::isWebAddressUtf8(url);
}

std::string percentEncode(const std::string& text, const char* alsoKept, bool lowerCaseHex)
{
    const char* hex = lowerCaseHex ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string encoded;
    // Bytes are taken as unsigned: std::isalnum must not get a negative value, and the shift below
    // needs an index from 0 to 15.
    for (unsigned char c : text) {
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        // strchr also finds the terminator of alsoKept, so without the test for 0 a zero byte
        // would be kept instead of becoming %00.
        if (unreserved || (c != 0 && std::strchr(alsoKept, c))) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[c >> 4]);
            encoded.push_back(hex[c & 15]);
        }
    }
    return encoded;
}

}
