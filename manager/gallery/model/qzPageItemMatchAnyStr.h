#pragma once
// Keeps the tiles whose widget name contains the pattern, case ignored; an empty pattern keeps all.
#include "manager/gallery/model/qzCountedPageItemMatch.h"
#include <wx/string.h>

class qzPageItemMatchAnyStr : public qzCountedPageItemMatch
{
public:
    // The count starts at 1, the creator's.
    explicit qzPageItemMatchAnyStr(const wxString& pattern);

    bool matches(qzIPageItemView* item) override;

private:
    wxString m_pattern;
};
