#pragma once
// The manager opens and fetches only web addresses: a server reply that names a file, a script or
// another scheme is refused.
#include <string>

namespace WebAddress {
// "http://" or "https://" (any case) followed by a host.
bool isHttpOrHttps(const std::string& url);
}
