#include "manager/data/WebAddress.h"
#include <cctype>
#include <cstring>
#include <string.h>

namespace WebAddress {

bool isHttpOrHttps(const std::string& url)
{
    size_t hostStart = 0;
    if (_strnicmp(url.c_str(), "http://", 7) == 0)
        hostStart = 7;
    else if (_strnicmp(url.c_str(), "https://", 8) == 0)
        hostStart = 8;
    else
        return false;
    return url.size() > hostStart && url[hostStart] != '/' && url[hostStart] != '\\' &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

std::string percentEncode(const std::string& text, const char* alsoKept, bool lowerCaseHex)
{
    const char* hex = lowerCaseHex ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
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
