#include "manager/qzPageItemMatchSelected.h"
#include "manager/qzIPageItemView.h"

qzPageItemMatchSelected::qzPageItemMatchSelected()
{
}

bool qzPageItemMatchSelected::matches(qzIPageItemView* item)
{
    return item && item->isSelected();
}
