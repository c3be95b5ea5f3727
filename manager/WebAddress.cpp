/*
 * Checks an address by its prefix, its first host character and the absence of blanks.
 */
#include "manager/WebAddress.h"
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

}
