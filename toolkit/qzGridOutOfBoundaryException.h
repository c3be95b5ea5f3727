#pragma once

#include "toolkit/qzException.h"

// Thrown when a grid is read at a column or row it does not have.
class qzGridOutOfBoundaryException : public qzException
{
public:
    qzGridOutOfBoundaryException(const std::wstring message, std::wstring file, int line);
    virtual ~qzGridOutOfBoundaryException();
};
