#pragma once
// The DSKICON key of a desktop file item: its folder digit (0 the user's desktop folder, 1 the common one), a
// backslash and its file name. The INI format cannot hold '=' in a key, so '%' and '=' in a name are written as
// "%25" and "%3D"; every other name reads as it stands. deskhub and the shell hook library both build their keys here.
#include <string>

std::wstring deskIconKey(int folder, const std::wstring& fileName);
// The folder digit and file name of a key; false for a key no desktop item can have.
bool parseDeskIconKey(const std::wstring& key, int& folder, std::wstring& fileName);
