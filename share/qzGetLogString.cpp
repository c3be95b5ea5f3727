/*
 * Builds the source-position prefix of a log line. Each overload first checks the caller's format
 * and uses a fixed one when the check fails, then substitutes. The substitution relies on that
 * check and does not repeat it.
 */
#include "share/CErrLog.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// Accepts a format whose only conversions are one %s followed by one %d ("%%" allowed).
template <class Ch>
bool isSourceLineFormat(const Ch* fmt)
{
    if (!fmt)
        return false;
    int seen = 0;
    for (const Ch* p = fmt; *p; ++p) {
        if (*p != Ch('%'))
            continue;
        // On the last character p[1] is the terminator, so a lone percent sign at the end matches
        // no case and the format is refused.
        Ch next = p[1];
        if (next == Ch('%')) {
            ++p;
            continue;
        }
        if ((seen == 0 && next == Ch('s')) || (seen == 1 && next == Ch('d'))) {
            ++seen;
            ++p;
            continue;
        }
        return false;
    }
    return seen == 2;
}

// Substitutes without printf, so nothing in the texts is ever read as a conversion.
template <class Ch, class Str>
Str substitute(const Ch* fmt, const Ch* file, const Str& lineText)
{
    Str out;
    int seen = 0;
    for (const Ch* p = fmt; *p; ++p) {
        if (*p == Ch('%') && p[1] == Ch('%')) {
            out.push_back(Ch('%'));
            ++p;
        } else if (*p == Ch('%') && seen == 0) {
            if (file)
                out += file;
            ++seen;
            ++p;
        } else if (*p == Ch('%') && seen == 1) {
            out += lineText;
            ++seen;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

} // namespace

std::wstring qzGetLogString(const wchar_t* fmt, const wchar_t* file, int line)
{
    const wchar_t* useFmt = isSourceLineFormat(fmt) ? fmt : L"File msg: %s line: %d - ";
    return substitute<wchar_t, std::wstring>(useFmt, file, std::to_wstring(line));
}

std::string qzGetLogString(const char* fmt, const char* file, int line)
{
    const char* useFmt = isSourceLineFormat(fmt) ? fmt : "File msg: %s line: %d - ";
    return substitute<char, std::string>(useFmt, file, std::to_string(line));
}
