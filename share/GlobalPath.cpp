/*
 * Works out where the suite keeps its files and creates those folders on demand. getPathW is the
 * centre: it joins the current root and the kind's folder name, creates the result and returns it,
 * and the listing, deleting and UTF-8 functions build on it. The root comes from the test
 * override, then QZSHARE_ROOT, then the application-data folder. One lock guards both overrides,
 * and roots end in a separator so that names can be appended directly.
 */
#include "share/GlobalPath.h"

#include "share/CErrLog.h"
#include "share/ShareEnv.h"

#include <shlobj.h>

using namespace qzshare;

namespace {

StaticLock& pathLock()
{
    static StaticLock lock;
    return lock;
}
std::wstring& rootOverride()
{
    static std::wstring root;
    return root;
}
std::wstring& moduleOverride()
{
    static std::wstring folder;
    return folder;
}

const wchar_t* const ProductFolder = L"OrvoMura\\";

std::wstring defaultRoot()
{
    std::wstring fromEnv = readEnvVar(L"QZSHARE_ROOT");
    if (!fromEnv.empty())
        return withTrailingSlash(fromEnv);
    wchar_t appData[MAX_PATH] = {0};
    // CSIDL_FLAG_CREATE makes Windows create the folder if it is missing. A failure gives an empty
    // root, which getPathW turns into an empty path.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData)))
        return std::wstring();
    return withTrailingSlash(appData) + ProductFolder;
}

std::wstring currentRoot()
{
    {
        // The override is copied out while the lock is held; the environment and shell lookups run
        // after its release.
        LockGuard guard(pathLock());
        if (!rootOverride().empty())
            return rootOverride();
    }
    return defaultRoot();
}

const EnumGlobalPath AllKinds[] = {EGP_ROOT, EGP_THUMBNAILS, EGP_ERROR_REPORTS, EGP_WALLPAPERS,
                                   EGP_LOGS, EGP_DOWNLOAD_TEMP, EGP_UPDATE_PACKS};

// The module that holds this function: the program, or the hook library inside another process.
std::wstring moduleFolderOfThisCode()
{
    HMODULE module = nullptr;
    // The function's own address identifies the module, and the unchanged-refcount flag means no
    // FreeLibrary is due. If the lookup fails, the null handle makes GetModuleFileNameW name the
    // process's executable.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolderOfThisCode), &module))
        module = nullptr;
    wchar_t path[MAX_PATH * 2] = {0};
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 2);
    // A path that does not fit is cut to the buffer size of 520, so a length that large counts as
    // a failure instead of yielding a wrong folder.
    if (length == 0 || length >= MAX_PATH * 2)
        return std::wstring();
    std::wstring full(path, length);
    size_t cut = full.find_last_of(L"\\/");
    // The cut keeps the separator: "D:\app\x.dll" gives "D:\app\".
    return cut == std::wstring::npos ? std::wstring() : full.substr(0, cut + 1);
}

} // namespace

std::wstring GlobalPath::folderName(EnumGlobalPath kind)
{
    switch (kind) {
    case EGP_ROOT: return L"";
    case EGP_THUMBNAILS: return L"qzThumbnail\\";
    case EGP_ERROR_REPORTS: return L"ErrorReports\\";
    case EGP_WALLPAPERS: return L"qzWallpaper\\";
    case EGP_LOGS: return L"Logs\\";
    case EGP_DOWNLOAD_TEMP: return L"Download\\";
    case EGP_UPDATE_PACKS: return L"UpdatePacks\\";
    }
    // Marks an unknown kind: the empty string is already the root's name, and '?' cannot occur in
    // a Windows file name.
    return L"?";
}

bool GlobalPath::initAppPath()
{
    bool ok = !getShareModulePath().empty();
    // getPathW stands before ok so that short-circuiting cannot skip it: after one failure the
    // remaining folders are still tried.
    for (EnumGlobalPath kind : AllKinds)
        ok = !getPathW(kind).empty() && ok;
    if (!ok)
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\GlobalPath", __LINE__) +
                       L"Could not find or create the suite's folders.");
    return ok;
}

std::wstring GlobalPath::getPathW(EnumGlobalPath kind)
{
    std::wstring name = folderName(kind);
    std::wstring root = currentRoot();
    if (name == L"?" || root.empty())
        return std::wstring();
    std::wstring folder = root + name;
    // No log line here: the log itself asks for its folder.
    if (!createFolderTree(folder))
        return std::wstring();
    return folder;
}

Utf8StringRet GlobalPath::getPath(EnumGlobalPath kind)
{
    return Utf8StringRet(convertWstringToUtf8(getPathW(kind)));
}

std::wstring GlobalPath::getShareModulePath()
{
    {
        LockGuard guard(pathLock());
        if (!moduleOverride().empty())
            return moduleOverride();
    }
    return moduleFolderOfThisCode();
}

std::wstring GlobalPath::getProgramFolder()
{
    std::wstring folder = getShareModulePath();
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

bool GlobalPath::isFileExisted(const char* utf8Path)
{
    return utf8Path && *utf8Path && isPlainFile(convertUtf8ToWstring(utf8Path));
}

bool GlobalPath::isFileExisted(const wchar_t* path)
{
    return path && *path && isPlainFile(path);
}

bool GlobalPath::getAllFilesFromPath(EnumGlobalPath kind, Utf8StringRetVector& names)
{
    names.clear();
    std::wstring folder = getPathW(kind);
    if (folder.empty())
        return false;
    // An existing folder without files gives true and an empty list; false means the folder itself
    // could not be found or created.
    for (const std::wstring& name : namesInFolder(folder, L"*", false))
        names.push_back(Utf8StringRet(convertWstringToUtf8(name)));
    return true;
}

bool GlobalPath::removeAllFilesFromPath(EnumGlobalPath kind)
{
    Utf8StringRetVector names;
    if (!getAllFilesFromPath(kind, names))
        return false;
    std::wstring folder = getPathW(kind);
    bool ok = true;
    for (const Utf8StringRet& name : names) {
        std::wstring path = folder + convertUtf8ToWstring(name.str());
        // DeleteFileW refuses read-only files, so the attributes are reset first. A file that
        // cannot be deleted is logged and the loop goes on with the rest.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str())) {
            ok = false;
            CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\GlobalPath", __LINE__) +
                           L"DeleteFileW failed for " + path + L", error " + std::to_wstring(GetLastError()));
        }
    }
    return ok;
}

// Affects the paths handed out from now on; nothing already on disk is moved. readTestSwitch looks
// at the QZSHARE_ROOT variable itself, so this override does not turn the test switches on.
void GlobalPath::setRootForTest(const std::wstring& root)
{
    LockGuard guard(pathLock());
    rootOverride() = root.empty() ? std::wstring() : withTrailingSlash(root);
}

void GlobalPath::setShareModulePathForTest(const std::wstring& folder)
{
    LockGuard guard(pathLock());
    moduleOverride() = folder.empty() ? std::wstring() : withTrailingSlash(folder);
}
