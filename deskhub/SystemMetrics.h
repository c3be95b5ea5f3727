#pragma once
// The system's version and caption height, asked once and cached for the process.

// 0 when enable is false.
int getCaptionHeight(bool enable);
int getCachedWinOSVer();
