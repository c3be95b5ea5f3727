#pragma once

#include <exception>
#include <ios>
#include <string>

// Writes value into a wide stream after applying manip (std::dec, std::hex, ...).
std::wstring toWString(int value, std::ios_base& (*manip)(std::ios_base&));

// The file name that throw sites and log lines give: ".\" and the source's own name.
std::wstring qzSourceFileName(const char* path);

// Throw-site helper: the wide name of the current source file.
#define QZ_SOURCE_FILE qzSourceFileName(__FILE__)

// Base of the toolkit's exceptions. what() keeps the standard text on purpose:
// every catcher reads getMessage().
class qzException : public std::exception
{
public:
    qzException(const std::wstring message, std::wstring file, int line);
    virtual ~qzException();

    virtual std::wstring getMessage() const;

private:
    std::wstring m_message;
    std::wstring m_file;
    int m_line;
};

// What a catcher logs: a qzException's own message, any other exception's standard text.
std::wstring qzExceptionText(const std::exception& error);
