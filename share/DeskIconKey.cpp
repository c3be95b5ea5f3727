/*
 * Turns a desktop item's folder digit and file name into an INI key and back; parseDeskIconKey
 * undoes what deskIconKey writes.
 */
#include "share/DeskIconKey.h"

std::wstring deskIconKey(int folder, const std::wstring& fileName)
{
    std::wstring key = folder == 1 ? L"1\\" : L"0\\";
    for (const wchar_t c : fileName) {
        // '%' is escaped too, so a name that really contains "%3D" becomes "%253D" and reads back
        // unchanged.
        if (c == L'%')
            key += L"%25";
        else if (c == L'=')
            key += L"%3D";
        else
            key += c;
    }
    return key;
}

bool parseDeskIconKey(const std::wstring& key, int& folder, std::wstring& fileName)
{
    // A key needs at least one name character; on false the outputs stay untouched.
    if (key.size() < 3 || (key[0] != L'0' && key[0] != L'1') || key[1] != L'\\')
        return false;
    folder = key[0] - L'0';
    fileName.clear();
    for (size_t i = 2; i < key.size(); ++i) {
        if (key[i] == L'%' && key.compare(i, 3, L"%25") == 0) {
            fileName += L'%';
            i += 2;
        } else if (key[i] == L'%' && key.compare(i, 3, L"%3D") == 0) {
            fileName += L'=';
            i += 2;
        } else {
            fileName += key[i];
        }
    }
    return true;
}
