#pragma once
// The Run value "deskhub" that starts the suite (through its updater) when the user logs on.
#include <string>

// Written (quoted, so a folder with spaces cannot start another program), deleted, or with apply false,
// whether it names this program's updater.
bool autoStartAtLogon(bool enable, bool apply);
bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater);
