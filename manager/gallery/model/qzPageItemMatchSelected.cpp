/*
 * Passes a tile that reports itself selected; a null tile does not pass.
 */
#include "manager/gallery/model/qzPageItemMatchSelected.h"
#include "manager/gallery/model/qzIPageItemView.h"

qzPageItemMatchSelected::qzPageItemMatchSelected()
{
}

bool qzPageItemMatchSelected::matches(qzIPageItemView* item)
{
    return item && item->isSelected();
}
