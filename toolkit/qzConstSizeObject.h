#pragma once

#include "toolkit/qzILayoutElement.h"

// An element of one fixed size that is never drawn: the probe of the fit tests and
// the stopper that closes a grid's last row.
class qzConstSizeObject : public qzILayoutElement
{
public:
    explicit qzConstSizeObject(const wxSize& size) : m_size(size) {}

    wxPoint getPosition() override { return wxPoint(0, 0); }
    wxSize getSize() override { return m_size; }
    bool moveTo(const wxPoint&, HDWP) override { return true; }

private:
    wxSize m_size;
};
