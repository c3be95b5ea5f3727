/*
 * Queues a report from a zeroed request that carries a code but no exception pointers.
 */
#include "crashrpt/crReportWithoutException.h"

#include "crashrpt/CrashRpt.h"

int crReportWithoutException()
{
    CR_EXCEPTION_INFO info = {};
    info.cb = sizeof(info);
    info.exctype = 0;
    info.pexcptrs = nullptr;
    info.code = 1234;
    return crGenerateErrorReport(&info);
}
