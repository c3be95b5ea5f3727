#pragma once
// The packs verification refused, kept in the configuration as "<version>=<SHA-256>" entries: a refused
// version is not downloaded again, so a wrong pack on the server costs one download, not one an hour.
#include "share/qzCVersion.h"

#include <windows.h>
#include <string>

class RefusedPacks {
public:
    static bool contains(const qzCVersion& version);
    static void remember(const qzCVersion& version, const std::string& sha256);
    // The SHA-256 of the whole file behind the handle, in hexadecimal; empty when it could not be read.
    static std::string hashOf(HANDLE file);

    static constexpr size_t MaxEntries = 8;
};
