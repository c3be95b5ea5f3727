/*
 * The running module's own cursor is tried first; LoadCursorW returns shared cursors, so callers
 * must not destroy the handle.
 */
#include "deskhub/DeskResources.h"

#include "deskhub/DeskLogSource.h"
#include "deskhub/resource.h"
#include "share/CErrLog.h"

HCURSOR loadMoveCursor()
{
    if (HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_MOVE)))
        return cursor;
    CErrLog::Write(DeskLogSource, __LINE__, GetLastError(), L"LoadCursorW");
    return LoadCursorW(nullptr, IDC_SIZEALL);
}
