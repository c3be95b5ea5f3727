/*
 * Interlocked counting lets threads share a task; the last release deletes it.
 */
#include "manager/download/qzCommonDownloadTask.h"

long qzCommonDownloadTask::addRef()
{
    return InterlockedIncrement(&m_refs);
}

long qzCommonDownloadTask::release()
{
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return left;
}
