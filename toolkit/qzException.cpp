/*
 * Builds the one-line texts that catchers log: the message, the source file's short name and the
 * line number, read back through qzExceptionText.
 */
#include "toolkit/qzException.h"

#include <sstream>

#include "share/Utf8StringRet.h"

std::wstring toWString(int value, std::ios_base& (*manip)(std::ios_base&))
{
    std::wostringstream stream;
    stream << manip << value;
    return stream.str();
}

// Cuts after the last slash of either kind: "src/toolkit/a.cpp" gives ".\a.cpp", and a null path
// gives just ".\".
std::wstring qzSourceFileName(const char* path)
{
    std::string text = path ? path : "";
    std::string::size_type slash = text.find_last_of("/\\");
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    return L".\\" + std::wstring(name.begin(), name.end());
}

qzException::qzException(const std::wstring message, std::wstring file, int line)
    : std::exception(), m_message(message), m_file(file), m_line(line)
{
}

qzException::~qzException()
{
}

std::wstring qzException::getMessage() const
{
    return L"Error: " + m_message + L" At: " + m_file + L" lineNo: " + toWString(m_line, std::dec);
}

std::wstring qzExceptionText(const std::exception& error)
{
    // The cast comes first because what() of a qzException lacks the message, file and line.
    if (const auto* own = dynamic_cast<const qzException*>(&error))
        return own->getMessage();
    return convertUtf8ToWstring(error.what() ? error.what() : "");
}
