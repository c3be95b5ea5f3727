#include "upgrader/UpdateCheck.h"

#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzStatistic.h"
#include "share/qzStreamNetwork.h"
#include "upgrader/PackLock.h"
#include "upgrader/PackVerifier.h"
#include "upgrader/UpdateReply.h"
#include "upgrader/UpgraderLog.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>

namespace {

const char* const kSource = "UpdateCheck";
const int kDownloadTries = 3;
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
    const qzCVersion estimate = estimateInstalledVersion(builtIn, registry, newestPack);

    log(__LINE__, "Check with server version");
    UpdateReply reply;
    bool installed = false;
    if (queryUpdateServer(estimate, reply)) {
        log(__LINE__, "Need to download new pack from server");
        if (readPublisherPin().empty())
            failed(__LINE__, "No publisher is set under HKEY_LOCAL_MACHINE\\Software\\deskhub: a pack could"
                             " never be installed, so none is downloaded");
        else if (downloadUpdatePack(reply.version, reply.downloadFile, reply.extension)) {
            log(__LINE__, "Install new update pack now.");
            installUpdatePack(reply.version);
            installed = true;
        }
    }
    if (!installed)
        offerStoredPackOrClear(estimate, registry, newestPack);

    log(__LINE__, "Upgrader-Clean up");
    clearDownloadFolder();
    PostQuitMessage(0);
}

void UpdateCheck::offerStoredPackOrClear(const qzCVersion& estimate, const qzCVersion& registry,
                                         const qzCVersion& newestPack)
{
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
        const qzCVersion version = qzCVersion::convertVersionFromStr(name.c_str());
        if (newest < version)
            newest = version;
    }
    return newest;
}

std::wstring UpdateCheck::displayVersion(qzCVersion version)
{
    version.setSvnVN(0);
    const std::string text = version.getStr();
    return widen(text.size() >= 2 ? text.substr(0, text.size() - 2) : text);
}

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
    if (statistic_)
        client.addVariable("lastUsedTime", statistic_->getOldUsingTimeStr(true).c_str());

    const int status = client.httpPost(address.c_str(), nullptr);
    if (status != 200) {
        failed(__LINE__, "The update server gave no usable answer: status " + std::to_string(status) + " " +
                             client.getLastError());
        return false;
    }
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

bool UpdateCheck::downloadUpdatePack(const qzCVersion& version, const std::string& address,
                                     const std::string& extension)
{
    const std::string staging = folder(EGP_DOWNLOAD_TEMP) + version.getStr();
    const std::string temp = staging + ".dat";
    for (int attempt = 1; attempt <= kDownloadTries; ++attempt) {
        deleteIfExists(temp);
        qzStreamNetwork client;
        prepareClient(client);
        client.setBodyFile(temp.c_str());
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
        out.close();
        written = written && !out.fail();
    } else {
        written = writeFile(stagedPath.c_str(), body, true);
    }
    if (written && MoveFileExW(widen(stagedPath).c_str(), widen(packPath).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    deleteIfExists(stagedPath);
    failed(__LINE__, written ? "The update pack could not be put in place, error " + std::to_string(GetLastError())
                             : "The update pack could not be unpacked or written");
    return false;
}

void UpdateCheck::installUpdatePack(const qzCVersion& version)
{
    const qzCVersion newest = newestDownloadedPackVersion();
    if (newest != version)
        log(__LINE__, "Our estimate version and the lastDownloadedVersion are not same");
    const std::wstring installer = GlobalPath::getPathW(EGP_UPDATE_PACKS) + widen(newest.getStr()) + L".exe";
    if (newest.isEmpty() || installer.size() >= MAX_PATH || !GlobalPath::isFileExisted(installer.c_str())) {
        // Only a program can be started; a pack of another kind would otherwise
        // stand for an installed version in every later estimate.
        failed(__LINE__, "No installer to offer: " + convertWstringToUtf8(installer));
        clearPackFolder();
        return;
    }
    PackLock lock(installer);
    if (!verifyPack(installer, lock))
        return;
    if (!askToInstall(newest)) {
        log(__LINE__, "The installation was put off; the pack stays for a later run");
        return;
    }
    startInstaller(installer);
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

bool UpdateCheck::verifyPack(const std::wstring& path, PackLock& lock)
{
    if (!lock.held()) {
        failed(__LINE__, "The update pack could not be held for verification, error " + std::to_string(lock.error()));
        return false;
    }
    const PackVerifier verifier(readPublisherPin());
    std::wstring detail;
    const PackVerifier::Result result = verifier.verify(path, detail, lock.handle());
    if (result == PackVerifier::Result::Trusted)
        return true;
    lock.release();
    DeleteFileW(path.c_str());
    failed(__LINE__, L"The update pack was refused and deleted (" + std::wstring(PackVerifier::describe(result)) +
                         (detail.empty() ? L"" : L", " + detail) + L"): " + path);
    return false;
}

void UpdateCheck::startInstaller(const std::wstring& path)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", path.c_str(), L"/u", nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        failed(__LINE__, "The installer could not be started, code " +
                             std::to_string(reinterpret_cast<INT_PTR>(result)));
}

void UpdateCheck::clearDownloadFolder()
{
    GlobalPath::removeAllFilesFromPath(EGP_DOWNLOAD_TEMP);
}

void UpdateCheck::clearPackFolder()
{
    GlobalPath::removeAllFilesFromPath(EGP_UPDATE_PACKS);
}
