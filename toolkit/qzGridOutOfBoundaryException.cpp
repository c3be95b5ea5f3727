/*
 * Passes everything on to qzException; the type alone tells catchers which failure it was.
 */
#include "toolkit/qzGridOutOfBoundaryException.h"

qzGridOutOfBoundaryException::qzGridOutOfBoundaryException(const std::wstring message, std::wstring file, int line)
    : qzException(message, file, line)
{
}

qzGridOutOfBoundaryException::~qzGridOutOfBoundaryException()
{
}
