#pragma once
// GDI+ for the desktop program's windows: the min/max macros its headers expect.
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
