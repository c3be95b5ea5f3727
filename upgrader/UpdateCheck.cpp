/*
 * Runs one update check from start to end: it waits for a quiet processor, works out which version
 * counts as installed, asks the server for a newer one, downloads it and offers the installer to
 * the user. When nothing was downloaded, a pack stored by an earlier run may be offered instead.
 * Stored packs are named after their version, and those names are the record of what has been
 * fetched. A pack is started only from a copy in a folder of its own, after its signature and
 * version were checked through the locked handle.
 */
#include "upgrader/UpdateCheck.h"

#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzStatistic.h"
#include "share/qzStreamNetwork.h"
#include "upgrader/InstallerFolder.h"
#include "upgrader/PackLock.h"
#include "upgrader/PackVerifier.h"
#include "upgrader/PackVersion.h"
#include "upgrader/RefusedPacks.h"
#include "upgrader/UpdateReply.h"
#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderSwitches.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>

namespace {

const char* const kSource = "UpdateCheck";
const int kDownloadTries = 3;
// A slow or dripping server must not hold the single updater for hours: the question and every try of the
// download share this one bound.
const unsigned long kCheckBoundMs = 30ul * 60ul * 1000ul;
// How long the updater keeps the installer locked once started, while the installer starts up.
const DWORD kInstallerStartWaitMs = 10000;
// ERROR_ELEVATION_REQUIRED (Vista and later): the program's manifest asks for administrator rights.
const DWORD kElevationRequired = 740;
const wchar_t* const kProductKey = L"Software\\deskhub";
const wchar_t* const kLastUpdateValue = L"LastSuccessUpdateVersion";
const wchar_t* const kPublisherValue = L"PublisherThumbprint";

void log(int line, const std::string& message)
{
    upgraderLog(kSource, line, message);
}

std::string folder(EnumGlobalPath kind)
{
    return GlobalPath::getPath(kind).str();
}

std::wstring widen(const std::string& utf8)
{
    return convertUtf8ToWstring(utf8);
}

void deleteIfExists(const std::string& path)
{
    if (GlobalPath::isFileExisted(path.c_str()))
        DeleteFileW(widen(path).c_str());
}

// Shared by the question and the download, so both check the server's certificate and host name.
void prepareClient(qzStreamNetwork& client)
{
    client.init(true);
    client.verifyHostname(true);
    client.verifyPeer(true);
    client.setProgress();
}

std::string updateAddress()
{
    return CCfgFile::serverUrl("/updates/");
}

void rewind(std::istream& in)
{
    // An earlier read may have left the fail flag set, and with it seekg does nothing.
    in.clear();
    in.seekg(0);
}

std::string readAll(std::istream& in)
{
    rewind(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

UpdateCheck::UpdateCheck(qzStatistic* statistic, IdleWaitHooks idleWait)
    : statistic_(statistic), idleWait_(std::move(idleWait))
{
}

unsigned long UpdateCheck::remainingMs() const
{
    const long long fromSwitch = UpgraderSwitches::checkBoundMs();
    // A switch value of zero or less leaves the default bound in force.
    const unsigned long bound = fromSwitch > 0 ? static_cast<unsigned long>(fromSwitch) : kCheckBoundMs;
    // Counts from checkStarted_, which run sets just before the server is asked. The unsigned
    // subtraction stays right when the tick count wraps past zero. With a bound of 1800000 ms and
    // 600000 ms gone, 1200000 remain; from the bound on the result is 0.
    const unsigned long elapsed = GetTickCount() - checkStarted_;
    return elapsed < bound ? bound - elapsed : 0;
}

void UpdateCheck::failed(int line, const std::string& message)
{
    failure_ = true;
    log(line, message);
}

void UpdateCheck::failed(int line, const std::wstring& message)
{
    failed(line, convertWstringToUtf8(message));
}

void UpdateCheck::run()
{
    log(__LINE__, "Start to do the update check");
    waitForIdleProcessor(idleWait_);
    SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);

    const qzCVersion builtIn = builtInVersion();
    const qzCVersion registry = readLastSuccessUpdateVersion();
    const qzCVersion newestPack = newestDownloadedPackVersion();
    // The estimate includes a downloaded pack that may not have been installed yet, while
    // installedVersion_ leaves it out. The server is asked with the estimate, so the same pack is
    // not fetched twice. versionRefusal compares with installedVersion_, because against the
    // estimate a stored pack would be refused as not newer than itself.
    const qzCVersion estimate = estimateInstalledVersion(builtIn, registry, newestPack);
    installedVersion_ = registry < builtIn ? builtIn : registry;

    log(__LINE__, "Check with server version");
    checkStarted_ = GetTickCount();
    UpdateReply reply;
    bool installed = false;
    if (queryUpdateServer(estimate, reply)) {
        log(__LINE__, "Need to download new pack from server");
        if (readPublisherPin().empty())
            failed(__LINE__, "No publisher is set under HKEY_LOCAL_MACHINE\\Software\\deskhub: a pack could"
                             " never be installed, so none is downloaded");
        else if (RefusedPacks::contains(reply.version))
            failed(__LINE__, "The pack of version " + reply.version.getStr() +
                                 " was refused before; it is not downloaded again");
        else if (downloadUpdatePack(reply.version, reply.downloadFile, reply.extension)) {
            log(__LINE__, "Install new update pack now.");
            installUpdatePack(reply.version);
            // Set even when the installer was refused or put off; it keeps the stored packs from
            // being gone through a second time in this run.
            installed = true;
        }
    }
    if (!installed)
        offerStoredPackOrClear(estimate, registry, newestPack);

    log(__LINE__, "Upgrader-Clean up");
    clearDownloadFolder();
    // Puts WM_QUIT in the queue of the calling thread, so a message loop there ends after this one
    // check, whatever its outcome.
    PostQuitMessage(0);
}

void UpdateCheck::offerStoredPackOrClear(const qzCVersion& estimate, const qzCVersion& registry,
                                         const qzCVersion& newestPack)
{
    // A stored pack is offered only when it alone makes up the estimate. With built-in version 1,
    // registry 2 and pack 3 the estimate is 3 and the pack is offered; with pack 2 the estimate
    // equals the registry and the pack folder is cleared.
    if (newestPack < estimate || estimate == builtInVersion() || estimate == registry) {
        if (!newestPack.isEmpty())
            clearPackFolder();
        return;
    }
    log(__LINE__, "Install new update pack now.");
    installUpdatePack(estimate);
}

qzCVersion UpdateCheck::builtInVersion()
{
    return qzCVersion(0, 9, 5, 1735);
}

// Takes the higher of the first two, then the higher of that and the pack, so versions 1, 3 and 2
// give 3.
qzCVersion UpdateCheck::estimateInstalledVersion(const qzCVersion& builtIn, const qzCVersion& registry,
                                                 const qzCVersion& newestPack)
{
    const qzCVersion& installed = registry < builtIn ? builtIn : registry;
    return newestPack < installed ? installed : newestPack;
}

qzCVersion UpdateCheck::readLastSuccessUpdateVersion()
{
    wchar_t text[250] = {};  // 500 bytes
    DWORD type = 0;
    DWORD size = sizeof(text) - sizeof(wchar_t);  // the last character stays a terminator
    const LSTATUS status = SHGetValueW(HKEY_LOCAL_MACHINE, kProductKey, kLastUpdateValue, &type, text, &size);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        log(__LINE__, "We can not find the registry key for last updated version");
        return qzCVersion();
    }
    return qzCVersion(text);
}

// A missing value, one of another type than REG_SZ or one too long for the buffer gives an empty
// string, which run treats as no publisher being set.
std::wstring UpdateCheck::readPublisherPin()
{
    wchar_t text[128] = {};
    DWORD type = 0;
    DWORD size = sizeof(text) - sizeof(wchar_t);
    const LSTATUS status = SHGetValueW(HKEY_LOCAL_MACHINE, kProductKey, kPublisherValue, &type, text, &size);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    return text;
}

qzCVersion UpdateCheck::newestDownloadedPackVersion()
{
    Utf8StringRetVector names;
    GlobalPath::getAllFilesFromPath(EGP_UPDATE_PACKS, names);
    qzCVersion newest;
    for (const Utf8StringRet& name : names) {
        // The version comes from the file name, whatever the extension, so a pack that is not a
        // program counts too; installUpdatePack clears the folder when it meets one.
        const qzCVersion version = qzCVersion::convertVersionFromStr(name.c_str());
        if (newest < version)
            newest = version;
    }
    return newest;
}

std::wstring UpdateCheck::displayVersion(qzCVersion version)
{
    // Changes only this method's own copy. With the last part at zero, cutting two characters
    // removes that digit and the separator before it, however long the number was: 0.9.5.1735 is
    // shown as 0.9.5.
    version.setSvnVN(0);
    const std::string text = version.getStr();
    return widen(text.size() >= 2 ? text.substr(0, text.size() - 2) : text);
}

// True means that reply holds a version newer than the estimate, ready to be downloaded. A missing
// address, a missing connection and an answer of no update are only logged; the other ways out
// count as failures.
bool UpdateCheck::queryUpdateServer(const qzCVersion& estimate, UpdateReply& reply)
{
    const std::string address = updateAddress();
    if (address.empty()) {
        log(__LINE__, "No update server is configured");
        return false;
    }
    if (!checkIfConnectToInternet()) {
        log(__LINE__, "Not connected to the internet");
        return false;
    }
    log(__LINE__, "Init the stream to connect to server\n");
    qzStreamNetwork client;
    prepareClient(client);
    client.setMaxBodyBytes(UpdateReply::MaxBodyBytes);
    client.addVariable("clientVersion", estimate.getStr().c_str());
    client.addVariable("installMode", "on");
    // The question may take the default time of the network class, but no more than the whole
    // check has left.
    client.setTransferDeadline(std::min(remainingMs(), qzNetwork::DefaultTransferDeadlineMs));
    if (statistic_)
        client.addVariable("lastUsedTime", statistic_->getOldUsingTimeStr(true).c_str());

    const int status = client.httpPost(address.c_str(), nullptr);
    if (status != 200) {
        failed(__LINE__, "The update server gave no usable answer: status " + std::to_string(status) + " " +
                             client.getLastError());
        return false;
    }
    // Cleared only after the server has answered with 200, so the usage time of a failed question
    // is still there for the next one.
    if (statistic_)
        statistic_->clearOldUsingTimeLog();
    std::istream* body = client.getBodyStream();
    if (!body) {
        failed(__LINE__, "Not downloading stream found when we require the update information from server\n");
        return false;
    }
    reply = UpdateReply::parse(readAll(*body));
    if (reply.kind == UpdateReply::Kind::Invalid) {
        failed(__LINE__, reply.problem);
        return false;
    }
    if (reply.kind == UpdateReply::Kind::NoUpdate) {
        log(__LINE__, reply.problem);
        return false;
    }
    // A replayed or forged reply could otherwise offer an older signed installer and freeze updates.
    if (!(estimate < reply.version)) {
        failed(__LINE__, "The server offered version " + reply.version.getStr() + ", not newer than " +
                             estimate.getStr() + "; it is not downloaded");
        return false;
    }
    return true;
}

// Makes up to three tries, each with a fresh client and the time still left of the shared bound.
// Only a failed transfer is repeated; once status 200 has arrived, the outcome of storing the pack
// is final.
bool UpdateCheck::downloadUpdatePack(const qzCVersion& version, const std::string& address,
                                     const std::string& extension)
{
    const std::string staging = folder(EGP_DOWNLOAD_TEMP) + version.getStr();
    const std::string temp = staging + ".dat";
    for (int attempt = 1; attempt <= kDownloadTries; ++attempt) {
        deleteIfExists(temp);
        const unsigned long remaining = remainingMs();
        if (remaining == 0) {
            failed(__LINE__, "The update pack could not be downloaded within the bound of the whole check");
            return false;
        }
        qzStreamNetwork client;
        prepareClient(client);
        client.setBodyFile(temp.c_str());
        client.setTransferDeadline(remaining);
        const int status = client.httpGet(address.c_str());
        if (status == 200) {
            const std::string pack = folder(EGP_UPDATE_PACKS) + version.getStr() + extension;
            deleteIfExists(pack);
            std::istream* body = client.getBodyStream();
            if (!body) {
                failed(__LINE__, "The update pack arrived without a body");
                return false;
            }
            rewind(*body);
            return storePack(*body, staging + ".unpacked", pack);
        }
        // An error status such as 404 leads to another try. Without an HTTP status the connection
        // is checked first, and its loss ends the tries early.
        if (status < 1 && !checkIfConnectToInternet()) {
            failed(__LINE__, "The update pack could not be downloaded: no connection");
            return false;
        }
        log(__LINE__, "Download of the update pack failed (try " + std::to_string(attempt) + "): status " +
                          std::to_string(status) + " " + client.getLastError());
    }
    failed(__LINE__, "The update pack could not be downloaded");
    return false;
}

// The pack is written beside the download and moved into the pack folder only
// once complete, so no partial pack is ever found under a version's name.
bool UpdateCheck::storePack(std::istream& body, const std::string& stagedPath, const std::string& packPath)
{
    deleteIfExists(stagedPath);
    bool written = false;
    if (isZipStream(body)) {
        std::ofstream out(std::filesystem::path(widen(stagedPath)), std::ios::binary | std::ios::trunc);
        written = out.is_open() && gunZipStream(body, out);
        // Closing writes out what is still buffered, so a full disk may show only now; this is why
        // fail is asked after it.
        out.close();
        written = written && !out.fail();
    } else {
        written = writeFile(stagedPath.c_str(), body, true);
    }
    // The copy flag allows the two folders to lie on different volumes.
    if (written && MoveFileExW(widen(stagedPath).c_str(), widen(packPath).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    deleteIfExists(stagedPath);
    failed(__LINE__, written ? "The update pack could not be put in place, error " + std::to_string(GetLastError())
                             : "The update pack could not be unpacked or written");
    return false;
}

// The version passed in is only compared for the log; what gets installed is the newest pack found
// in the folder. A refused pack is deleted from there, while one that was started stays, and a
// later run clears it once the registry holds its version.
void UpdateCheck::installUpdatePack(const qzCVersion& version)
{
    const qzCVersion newest = newestDownloadedPackVersion();
    if (newest != version)
        log(__LINE__, "Our estimate version and the lastDownloadedVersion are not same");
    const std::wstring name = widen(newest.getStr()) + L".exe";
    const std::wstring stored = GlobalPath::getPathW(EGP_UPDATE_PACKS) + name;
    // MAX_PATH counts the terminator, so 259 characters is the longest path let through.
    if (newest.isEmpty() || stored.size() >= MAX_PATH || !GlobalPath::isFileExisted(stored.c_str())) {
        // Only a program can be started; a pack of another kind would otherwise
        // stand for an installed version in every later estimate.
        failed(__LINE__, "No installer to offer: " + convertWstringToUtf8(stored));
        clearPackFolder();
        return;
    }
    const std::wstring downloads = GlobalPath::getPathW(EGP_DOWNLOAD_TEMP);
    // Has to come before the new folder is made, as it would remove that one as well.
    InstallerFolder::removeOld(downloads);
    const std::wstring runFolder = InstallerFolder::create(downloads);
    const std::wstring installer = runFolder + name;
    if (runFolder.empty() || installer.size() >= MAX_PATH || !CopyFileW(stored.c_str(), installer.c_str(), TRUE)) {
        failed(__LINE__, "The installer could not be put in a folder of its own, error " +
                             std::to_string(GetLastError()));
        return;
    }
    // From here on, what is checked is the very file that will run, held so that nobody changes it.
    PackLock lock(installer);
    const bool accepted = acceptPack(installer, lock, newest);
    if (!accepted)
        DeleteFileW(stored.c_str());
    else if (askToInstall(newest)) {
        // The lock is still held during the start and goes with its destructor on return. The run
        // folder is left alone, since the installer runs from it.
        startInstaller(installer, runFolder);
        return;
    } else
        log(__LINE__, "The installation was put off; the pack stays for a later run");
    // The open handle does not share deletion, so it must be closed before the copy and its folder
    // can be removed; the destructor would come too late.
    lock.release();
    InstallerFolder::removeOld(downloads);
}

bool UpdateCheck::askToInstall(const qzCVersion& newest)
{
    const std::wstring caption = L"澄屿桌面更新";
    const std::wstring text = L"澄屿桌面更新程序已经准备完成。\n您当前的版本号为:\t" + displayVersion(builtInVersion()) +
                              L"\n新版本号为:\t" + displayVersion(newest) +
                              L"\n更新将修复软件中已发现的错误，我们强烈建议您进行更新。\n\n"
                              L"点击[是]将立即安装更新程序；\n点击[否]稍后再提醒；";
    return CShareInfo::MessageText(text, caption, MB_YESNO) == IDYES;
}

bool UpdateCheck::acceptPack(const std::wstring& path, PackLock& lock, const qzCVersion& claimed)
{
    // A failed open says nothing about the content of the pack, so no entry is made in the refused
    // list.
    if (!lock.held()) {
        failed(__LINE__, "The update pack could not be held for verification, error " + std::to_string(lock.error()));
        return false;
    }
    // Only verificationRefusal can clear this, so a refusal by version always counts against the
    // pack. It is then listed under the version it was offered as, which is what run looks up
    // before a download.
    bool packAtFault = true;
    std::string refusal = verificationRefusal(path, lock, packAtFault);
    if (refusal.empty())
        refusal = versionRefusal(lock, claimed);
    if (refusal.empty())
        return true;
    if (packAtFault)
        RefusedPacks::remember(claimed, RefusedPacks::hashOf(lock.handle()));
    failed(__LINE__, "The update pack was refused and deleted (" + refusal + "): " + convertWstringToUtf8(path));
    return false;
}

// Gives an empty string when the pack passes and otherwise the reason for the log, as
// versionRefusal does.
std::string UpdateCheck::verificationRefusal(const std::wstring& path, const PackLock& lock, bool& packAtFault)
{
    const PackVerifier verifier(readPublisherPin());
    std::wstring detail;
    const PackVerifier::Result result = verifier.verify(path, detail, lock.handle());
    if (result == PackVerifier::Result::Trusted)
        return std::string();
    // Without a pin no pack could pass; the same pack may pass once the installer has set one.
    packAtFault = result != PackVerifier::Result::NoPublisherConfigured;
    return convertWstringToUtf8(std::wstring(PackVerifier::describe(result)) + (detail.empty() ? L"" : L", " + detail));
}

// A genuinely signed old installer offered under a higher version would otherwise install the old version
// and, named after the higher one, make every real update look older than what is installed.
std::string UpdateCheck::versionRefusal(const PackLock& lock, const qzCVersion& claimed) const
{
    qzCVersion declared;
    std::string problem;
    if (!PackVersion::read(lock.handle(), declared, problem))
        return problem;
    if (declared != claimed)
        return "it declares version " + declared.getStr() + ", not the " + claimed.getStr() + " it was offered as";
    // An equal version is refused too: with 1.2 installed, 1.1 and 1.2 are turned down and 1.3
    // passes.
    if (!(installedVersion_ < declared))
        return "its version " + declared.getStr() + " is not newer than the installed " + installedVersion_.getStr();
    return std::string();
}

// By its full path as a program, from its own folder: neither a file association of the user's nor a
// library put beside the stored pack decides what runs.
void UpdateCheck::startInstaller(const std::wstring& path, const std::wstring& folder)
{
    // CreateProcessW may write into the command line, so it gets a string that can be changed; the
    // quotes keep a path with spaces in one argument.
    std::wstring commandLine = L"\"" + path + L"\" /u";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    HANDLE started = nullptr;
    if (CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &process)) {
        CloseHandle(process.hThread);
        started = process.hProcess;
    } else if (GetLastError() == kElevationRequired) {
        started = startElevated(path, folder);
    } else {
        failed(__LINE__, "The installer could not be started, error " + std::to_string(GetLastError()));
    }
    if (!started)
        return;
    // The lock is let go only once the installer is up and its image can no longer be changed.
    WaitForInputIdle(started, kInstallerStartWaitMs);
    // Closes only the handle; the installer goes on running.
    CloseHandle(started);
}

// An installer that asks for administrator rights: through the shell, but with the machine's own class of
// programs, never the user's.
HANDLE UpdateCheck::startElevated(const std::wstring& path, const std::wstring& folder)
{
    HKEY programClass = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\exefile", 0, KEY_READ, &programClass) != ERROR_SUCCESS) {
        failed(__LINE__, "The installer needs administrator rights, and the machine's program class is missing");
        return nullptr;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // The first flag makes the shell use programClass, the second returns the process handle,
    // which startInstaller waits on and closes, and the third keeps the shell from showing error
    // boxes.
    info.fMask = SEE_MASK_CLASSKEY | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hkeyClass = programClass;
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpParameters = L"/u";
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL ok = ShellExecuteExW(&info);
    // Read before RegCloseKey, which could replace it.
    const DWORD error = GetLastError();
    RegCloseKey(programClass);
    // The shell can report success without giving a process; with no handle to wait on, that
    // counts as a failure too.
    if (!ok || !info.hProcess) {
        failed(__LINE__, "The installer could not be started with administrator rights, error " + std::to_string(error));
        return nullptr;
    }
    return info.hProcess;
}

void UpdateCheck::clearDownloadFolder()
{
    GlobalPath::removeAllFilesFromPath(EGP_DOWNLOAD_TEMP);
}

void UpdateCheck::clearPackFolder()
{
    GlobalPath::removeAllFilesFromPath(EGP_UPDATE_PACKS);
}
