#pragma once
// Starts the desktop program beside share's module.
#include <string>

// ask: first ask the user (Yes starts it); waitForIdle: wait up to 5 s for it to become idle.
// Returns whether it was started.
bool launchDesktopProgram(bool ask, bool waitForIdle);
// The same with the program's full path given.
bool launchProgramByPath(const std::wstring& path, bool waitForIdle);
