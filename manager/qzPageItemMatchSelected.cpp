/*
 * A filter that lets a tile through only while it is selected and deletes itself with its last
 * reference. A null item never matches.
 */
#include "manager/qzPageItemMatchSelected.h"
#include "manager/qzIPageItemView.h"
#include <windows.h>

qzPageItemMatchSelected::qzPageItemMatchSelected()
{
}

long qzPageItemMatchSelected::addRef()
{
    return InterlockedIncrement(&m_count);
}

long qzPageItemMatchSelected::release()
{
    long count = InterlockedDecrement(&m_count);
    if (count == 0)
        delete this;
    return count;
}

bool qzPageItemMatchSelected::matches(qzIPageItemView* item)
{
    return item && item->isSelected();
}
