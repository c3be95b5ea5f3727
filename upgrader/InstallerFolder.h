#pragma once
// A folder made for one start of an installer, holding nothing but the installer: a program loads the
// libraries it finds beside itself first, so it must not run from a folder others have put files in.
#include <string>

class InstallerFolder {
public:
    // A new, empty folder "run-<random>" under parent (ending in a separator); empty when none could be made.
    static std::wstring create(const std::wstring& parent);
    // Removes the run folders of earlier starts, as far as no installer still runs from them.
    static void removeOld(const std::wstring& parent);
};
