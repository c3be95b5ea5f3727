#pragma once
// What the desktop program loads from its own resources (deskhub.rc, resource.h).
#include <windows.h>

// The program's four-way move cursor; the system's when the resource cannot be loaded (logged).
HCURSOR loadMoveCursor();
