/*
 * Passes message, file and line to qzException and puts a fixed prefix before the text it returns.
 */
#include "toolkit/ToBeImplementedException.h"

ToBeImplementedException::ToBeImplementedException(const std::wstring message, std::wstring file, int line)
    : qzException(message, file, line)
{
}

ToBeImplementedException::~ToBeImplementedException()
{
}

std::wstring ToBeImplementedException::getMessage() const
{
    return L"ToBeImplemented" + qzException::getMessage();
}
