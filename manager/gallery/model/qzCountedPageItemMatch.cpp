/*
 * Counts references atomically and deletes the object at zero, so it must come from new.
 */
#include "manager/gallery/model/qzCountedPageItemMatch.h"
#include <windows.h>

long qzCountedPageItemMatch::addRef()
{
    return InterlockedIncrement(&m_count);
}

long qzCountedPageItemMatch::release()
{
    // Kept in a local because m_count is gone after the delete.
    long count = InterlockedDecrement(&m_count);
    if (count == 0)
        delete this;
    return count;
}
