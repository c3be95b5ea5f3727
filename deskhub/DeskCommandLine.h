#pragma once
// The desktop program's command line: "help" (declared only) and "protocol" with a widget link.
#include <string>
#include <vector>

class DeskCommandLine
{
public:
    // args: the tokens after the program's own name. A line the parser rejects is logged and read as empty.
    static DeskCommandLine parse(const std::vector<std::wstring>& args);
    // The tokens of this process's command line after the program's name.
    static std::vector<std::wstring> processArguments();

    bool hasLink() const { return hasLink_; }
    // UTF-8, exactly as given.
    const std::string& link() const { return link_; }
    bool rejected() const { return rejected_; }

private:
    bool hasLink_ = false;
    bool rejected_ = false;
    std::string link_;
};
