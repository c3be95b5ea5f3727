#pragma once
// The folders the desktop program works with: its own, the updater's path, the desktop folders.
#include <string>

bool isInDesktopFolder(const wchar_t* path);
// True when the folder exists or was made; a file of that name is not a folder.
bool ensureFolder(const wchar_t* path);

// The folder of the running program (share's module folder, which tests can move), without a trailing backslash.
std::wstring programFolder();
std::wstring updaterPath();
