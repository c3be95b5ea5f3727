#pragma once
// The manager opens and fetches only web addresses: a server reply that names a file, a script or
// another scheme is refused.
#include <string>

namespace WebAddress {
// A web address by share's one rule (qzWebAddress), the text as UTF-8.
bool isHttpOrHttps(const std::string& url);
// Every byte of text but the unreserved characters (letters, digits, "-", ".", "_", "~") and those in
// alsoKept written as "%" and two hexadecimal digits, so the text cannot end or split the part it is put in.
std::string percentEncode(const std::string& text, const char* alsoKept, bool lowerCaseHex);
}
