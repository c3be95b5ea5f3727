/*
 * Holds an item's values in fixed arrays and reports whether a new set differs, so that a caller
 * can tell a real change from a repeated listing.
 */
#include "shelltap/DskIconItem.h"

#include <cwchar>

namespace {
template <size_t N>
void copyBounded(wchar_t (&target)[N], const wchar_t* text)
{
    wcsncpy(target, text ? text : L"", N - 1);
    // wcsncpy writes no terminator when the text fills all N - 1 characters.
    target[N - 1] = L'\0';
}

bool equalBounded(const wchar_t* stored, const wchar_t* text, size_t chars)
{
    // Compares only what can be stored: a 300-character name is kept as its first 259, and setting
    // it again still counts as unchanged.
    return wcsncmp(stored, text ? text : L"", chars - 1) == 0;
}
}  // namespace

void _DskIconItem::Reset()
{
    name[0] = L'\0';
    typeName[0] = L'\0';
    folder = Virtual;
    lastWrite = 0;
}

int _DskIconItem::Set(int newFolder, const wchar_t* newName, const wchar_t* newTypeName,
                      unsigned long long newLastWrite)
{
    const bool same = folder == newFolder && lastWrite == newLastWrite && equalBounded(name, newName, NameChars)
        && equalBounded(typeName, newTypeName, TypeNameChars);
    if (same)
        return 0;
    folder = newFolder;
    lastWrite = newLastWrite;
    copyBounded(name, newFolder == Virtual ? L"" : newName);
    copyBounded(typeName, newTypeName);
    return 1;
}
