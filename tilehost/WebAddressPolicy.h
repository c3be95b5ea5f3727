#pragma once
// Which addresses a widget page may load. Pages are untrusted code from the internet: they get web
// addresses and the empty page, never local files, the program's resources, other about: pages or shell
// protocols.
#include <string>

class WebAddressPolicy
{
public:
    // http:// or https:// with a host, by share's one rule.
    static bool isWebAddress(const std::wstring& url);
    // What the host itself may navigate to (addresses from stored widgets): web addresses and about:blank.
    static bool mayOpen(const std::wstring& url);
    // What a page may navigate its frames to: mayOpen, and its own script links (javascript:).
    static bool mayNavigatePage(const std::wstring& url);
};
