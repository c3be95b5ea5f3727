#pragma once
// The suite's log: one UTF-8 file per run, lines prefixed with time, process and thread.
#include <windows.h>
#include <string>

// The source prefix of a log line. Only the format "File msg: %s line: %d - " (or one with exactly one %s
// followed by one %d and no other conversion) is used as given; any other format is replaced by that one,
// so no caller's text is ever read as a format.
std::wstring qzGetLogString(const wchar_t* fmt, const wchar_t* file, int line);
std::string qzGetLogString(const char* fmt, const char* file, int line);

class CErrLog
{
public:
    // Appends one line; the narrow form takes UTF-8.
    static void Write(const wchar_t* text);
    static void Write(const std::wstring& text) { Write(text.c_str()); }
    static void Write(const char* text);
    static void Write(const std::string& text) { Write(text.c_str()); }
    // A line with the standard source prefix, a code and an optional message.
    static void Write(const wchar_t* file, int line, DWORD code, const wchar_t* text = nullptr);
    // "File msg: <file> line: <line> - <text>": the callers pass their own source and __LINE__.
    static void Write(const wchar_t* file, int line, const std::wstring& text);
    static void Write(const char* file, int line, DWORD code, const char* text = nullptr);

    // Chooses a new random log file in the logs folder (the argument is reserved and must be null).
    static bool AutoGenRandomFileName(const wchar_t* reserved);
    // The same, with the program's name in the file's name, so that the program can prune its own logs.
    static bool AutoGenProgramFileName(const wchar_t* program);
    // The current log file; chosen on first use when none was set.
    static std::wstring GetLogFileName();
    // false: this run's file; true: every log file in the logs folder.
    static bool DeleteLogFile(bool all);
    // Deletes the program's own oldest logs until the newest `keep` remain (this run's stays), and any
    // other log last written more than StaleLogAgeSeconds ago that nobody holds open. The logs other
    // programs are writing share the folder and the prefix: they are never pruned while in use.
    static void PruneLogFolder(const wchar_t* program, size_t keep);

    static constexpr unsigned long MaxFileBytes = 4u * 1024u * 1024u;
    static constexpr unsigned long long StaleLogAgeSeconds = 30ull * 24ull * 3600ull;
};
