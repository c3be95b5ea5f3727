/*
 * Reads the process's command line and turns it into the channel name, instance id and notify
 * flag, or into nothing when it does not fit. The id text must pass isDecimalNumber before toLong
 * converts it, so spaces, hex or trailing letters are refused rather than half read.
 */
#include "tilehost/HostArguments.h"

#include "share/Utf8StringRet.h"

#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cwchar>

bool isDecimalNumber(const std::wstring& text)
{
    size_t start = (!text.empty() && (text[0] == L'+' || text[0] == L'-')) ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    }
    return true;
}

static std::optional<long> toLong(const std::wstring& text)
{
    if (!isDecimalNumber(text))
        return std::nullopt;
    // wcstol reports overflow through errno but does not clear it on success, so an older ERANGE
    // would refuse a good number.
    errno = 0;
    wchar_t* end = nullptr;
    long value = std::wcstol(text.c_str(), &end, 10);
    if (errno == ERANGE || end == nullptr || *end != L'\0')
        return std::nullopt;
    return value;
}

std::optional<HostArguments> parseHostArguments(const std::vector<std::wstring>& args)
{
    // An extra argument means a command line of another form: refuse it rather than guess.
    if (args.size() < 3 || args.size() > 4)
        return std::nullopt;
    std::optional<long> id = toLong(args[2]);
    if (!id)
        return std::nullopt;
    HostArguments parsed;
    parsed.channelName = convertWstringToUtf8(args[1]);
    parsed.instanceId = *id;
    // With "host", "chan", "42" the flag is true; a fourth argument "False" also leaves it true.
    parsed.notify = !(args.size() == 4 && args[3] == L"false");
    return parsed;
}

std::vector<std::wstring> currentProcessArguments()
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return args;
    for (int i = 0; i < count; ++i)
        args.emplace_back(list[i]);
    // The strings lie in the same block as the list, so one LocalFree frees them all, after the
    // copies are made.
    LocalFree(list);
    return args;
}
