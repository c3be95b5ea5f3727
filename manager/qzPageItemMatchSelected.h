#pragma once
// Keeps the selected tiles.
#include "manager/qzIPageItemMatch.h"

class qzPageItemMatchSelected : public qzIPageItemMatch
{
public:
    // The count starts at 1, the creator's.
    qzPageItemMatchSelected();

    long addRef() override;
    long release() override;
    bool matches(qzIPageItemView* item) override;
};
