/*
 * Asks the system for its version and caption height on first use and answers from file-level
 * variables afterwards; the height query needs the version first.
 */
#include "deskhub/SystemMetrics.h"

#include <windows.h>

#include "deskhub/DeskLogSource.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"

namespace {

// -1 means not asked yet, so 0 is kept as an answer, also after a failed query.
int captionHeight = -1;
int osVersion = 0;

}  // namespace

int getCaptionHeight(bool enable)
{
    if (!enable)
        return 0;
    if (captionHeight >= 0)
        return captionHeight;
    // Vista's structure has one more int than XP's, which these headers declare.
    struct
    {
        NONCLIENTMETRICSW metrics;
        int paddedBorderWidth;
    } buffer = {};
    // 500 bytes leave out paddedBorderWidth, 504 include it.
    buffer.metrics.cbSize = getCachedWinOSVer() < 2 ? 500 : 504;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, buffer.metrics.cbSize, &buffer, 0)) {
        captionHeight = buffer.metrics.iCaptionHeight;
    } else {
        CErrLog::Write(DeskLogSource, __LINE__, GetLastError(), L"SystemParametersInfo");
        captionHeight = 0;
    }
    return captionHeight;
}

int getCachedWinOSVer()
{
    if (osVersion == 0)
        osVersion = CShareInfo::GetWinOSVer();
    return osVersion;
}
