#pragma once
// The widget links that web pages hand to the desktop program: "QZ://<id>", any case, one trailing "/" cut.
#include <optional>
#include <string>

class WidgetLink
{
public:
    // The id in its own case, or nothing when the link does not start with "QZ://".
    static std::optional<std::string> idOf(const std::string& link);
    // The server path "/qz/<id>" with the id percent-encoded (unreserved characters and "/" kept), or
    // nothing for an empty id or one with a dot segment, which would change the request's target.
    static std::optional<std::string> serverPath(const std::string& id);
    static std::string percentEncode(const std::string& text);
};
