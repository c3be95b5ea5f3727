#pragma once
// The file version an installer declares in its own version resource, read through an open handle of the
// file (the one that keeps it locked), never by its path: what is read is what was verified and will run.
#include "share/qzCVersion.h"

#include <windows.h>
#include <string>

class PackVersion {
public:
    // The fixed file version; false with a reason when the file is no program or holds no version resource.
    static bool read(HANDLE file, qzCVersion& version, std::string& problem);
};
