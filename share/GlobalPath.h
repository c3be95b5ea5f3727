#pragma once
// The suite's folders under the user's application-data folder and the folder of share's own module.
#include "share/qzShareConstants.h"
#include "share/Utf8StringRet.h"
#include <string>

class GlobalPath
{
public:
    // Finds the root and the module folder and creates every folder.
    static bool initAppPath();
    // UTF-8 folder ending in "\\", created on demand; empty for an unknown kind.
    static Utf8StringRet getPath(EnumGlobalPath kind);
    static std::wstring getPathW(EnumGlobalPath kind);
    // UTF-16 folder, ending in "\\", of the module that holds this code (the program or the hook library).
    static std::wstring getShareModulePath();
    // The same folder without the trailing separator: the folder of the running program.
    static std::wstring getProgramFolder();

    static bool isFileExisted(const char* utf8Path);
    static bool isFileExisted(const wchar_t* path);
    // Names (not paths) of the files, not folders, directly in the folder.
    static bool getAllFilesFromPath(EnumGlobalPath kind, Utf8StringRetVector& names);
    // Deletes the files, not the subfolders; false when one could not be deleted.
    static bool removeAllFilesFromPath(EnumGlobalPath kind);

    // Test seams: move the data root (otherwise the environment variable QZSHARE_ROOT, then the
    // application-data folder) or the module folder. An empty text restores the default.
    static void setRootForTest(const std::wstring& root);
    static void setShareModulePathForTest(const std::wstring& folder);

    static std::wstring folderName(EnumGlobalPath kind);
};
