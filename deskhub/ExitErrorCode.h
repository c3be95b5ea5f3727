#pragma once
// The desktop program's exit error code: 0 for none; shown once with share's message box at the end.

unsigned int getExitErrorCode();
void setExitErrorCode(unsigned int code);
