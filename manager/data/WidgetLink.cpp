#include "manager/data/WidgetLink.h"
#include "manager/data/WebAddress.h"
#include <cctype>

namespace {
const char LinkPrefix[] = "QZ://";
// sizeof counts the terminating zero, hence 6 - 1 = 5.
const size_t LinkPrefixLength = sizeof(LinkPrefix) - 1;

bool hasDotSegment(const std::string& id)
{
    size_t start = 0;
    // With <= an empty last segment is looked at too; the loop ends because start then becomes
    // size + 1. Whole segments are compared, so "a/../b" is found and "a..b" is not.
    while (start <= id.size()) {
        size_t end = id.find('/', start);
        if (end == std::string::npos)
            end = id.size();
        const std::string segment = id.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}
}

std::optional<std::string> WidgetLink::idOf(const std::string& link)
{
    if (link.size() < LinkPrefixLength)
        return std::nullopt;
    // The link's characters are raised to upper case, so LinkPrefix itself must stay in upper
    // case.
    for (size_t i = 0; i < LinkPrefixLength; ++i)
        if (std::toupper(static_cast<unsigned char>(link[i])) != LinkPrefix[i])
            return std::nullopt;
    std::string id = link.substr(LinkPrefixLength);
    if (!id.empty() && id.back() == '/')
        id.pop_back();
    return id;
}

std::optional<std::string> WidgetLink::serverPath(const std::string& id)
{
    if (id.empty() || hasDotSegment(id))
        return std::nullopt;
    // "%" is encoded as well: an id with "%2e%2e" is sent as "%252e%252e" and does not turn into a
    // dot segment when the server decodes it once.
    return "/qz/" + percentEncode(id);
}

std::string WidgetLink::percentEncode(const std::string& text)
{
    return WebAddress::percentEncode(text, "/", false);
}
