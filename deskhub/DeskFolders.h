#pragma once
// The paths the desktop program works with: the updater's and the desktop folders.
#include <string>

bool isInDesktopFolder(const wchar_t* path);
// True when the folder exists or was made; a file of that name is not a folder.
bool ensureFolder(const wchar_t* path);

// upgrader.exe in the program's folder.
std::wstring updaterPath();
