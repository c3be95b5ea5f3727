#pragma once

#include "toolkit/qzException.h"

// Thrown where a path is deliberately not implemented.
class ToBeImplementedException : public qzException
{
public:
    ToBeImplementedException(const std::wstring message, std::wstring file, int line);
    virtual ~ToBeImplementedException();

    virtual std::wstring getMessage() const;
};
