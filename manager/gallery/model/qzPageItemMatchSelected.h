#pragma once
// Keeps the selected tiles.
#include "manager/gallery/model/qzCountedPageItemMatch.h"

class qzPageItemMatchSelected : public qzCountedPageItemMatch
{
public:
    // The count starts at 1, the creator's.
    qzPageItemMatchSelected();

    bool matches(qzIPageItemView* item) override;
};
