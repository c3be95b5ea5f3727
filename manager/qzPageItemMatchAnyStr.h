#pragma once
// Keeps the tiles whose widget name contains the pattern, case ignored; an empty pattern keeps all.
#include "manager/qzIPageItemMatch.h"
#include <wx/string.h>

class qzPageItemMatchAnyStr : public qzIPageItemMatch
{
public:
    // The count starts at 1, the creator's.
    explicit qzPageItemMatchAnyStr(const wxString& pattern);

    long addRef() override;
    long release() override;
    bool matches(qzIPageItemView* item) override;
};
