#pragma once
// One item of the shell's desktop, as the workstations know it.
#include <windows.h>

struct _DskIconItem
{
    static constexpr int NameChars = 260;
    static constexpr int TypeNameChars = 80;
    static constexpr int Virtual = -1;  // folder of an item that is no file of a desktop folder

    wchar_t name[NameChars] = {};  // file name with extension; empty for virtual items
    wchar_t typeName[TypeNameChars] = {};
    int folder = Virtual;  // -1 virtual, 0 the user's desktop folder, 1 the common desktop folder
    unsigned long long lastWrite = 0;

    void Reset();
    // Stores the values; 1 when any of them differed from what was stored, else 0. A virtual item keeps no name,
    // so setting one with a name always reports a change.
    int Set(int newFolder, const wchar_t* newName, const wchar_t* newTypeName, unsigned long long newLastWrite);
    bool isFile() const { return folder == 0 || folder == 1; }
};
