#pragma once
// The widget host's command line: the channel deskhub made for it, the instance to show, the notify flag.
#include <optional>
#include <string>
#include <vector>

struct HostArguments
{
    std::string channelName;  // UTF-8
    long instanceId = 0;
    bool notify = true;       // only the exact text "false" turns it off
};

// An optional sign followed by decimal digits only.
bool isDecimalNumber(const std::wstring& text);

// args holds the program name first. Nothing when the channel or the id is missing, the id is not a
// decimal long, or more arguments follow the flag.
std::optional<HostArguments> parseHostArguments(const std::vector<std::wstring>& args);

// The process's own arguments, split the way the system's start-up code splits them.
std::vector<std::wstring> currentProcessArguments();
