#pragma once
// Starts the suite's other programs from the desktop program's folder without waiting for them.
#include <windows.h>

#include <ctime>
#include <string>

// The program by its full path (lpApplicationName) with a quoted command line, the program folder as current
// folder, no handles inherited. A failure is printed and logged and gives false.
bool launchProgram(const wchar_t* executable);
// "<folder>\<executable>" in quotes.
std::wstring quotedProgramCommandLine(const std::wstring& fullPath);

bool launchManager();
bool launchSweeper();
bool launchUpgrader();

// The clean-up program is due when more than 604799 seconds passed since the last clean-up; a last clean-up in
// the future (a clock set back) is not due.
bool isCleanupDue(__time64_t now, __time64_t lastCleanup);
