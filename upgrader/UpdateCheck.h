#pragma once
// The updater's one job: ask the server for a newer version, fetch and store
// its pack, offer it and start the verified installer; otherwise offer a pack
// stored by an earlier run when it is newer than what is installed.
#include "share/qzCVersion.h"
#include "upgrader/IdleWait.h"

#include <windows.h>

#include <istream>
#include <string>

class PackLock;
class qzStatistic;
struct UpdateReply;

class UpdateCheck {
public:
    UpdateCheck(qzStatistic* statistic, IdleWaitHooks idleWait);

    // The whole check; ends by posting the quit message.
    void run();
    // True when a step failed on the way (the run's log is then kept).
    bool hadFailure() const { return failure_; }

    static qzCVersion builtInVersion();
    static qzCVersion readLastSuccessUpdateVersion();
    // The thumbprint of the publisher whose signed installers may run: the installer writes it to the
    // product key under HKEY_LOCAL_MACHINE, which only an administrator can change. Empty when unset.
    static std::wstring readPublisherPin();
    static qzCVersion newestDownloadedPackVersion();
    // The largest of the three.
    static qzCVersion estimateInstalledVersion(const qzCVersion& builtIn, const qzCVersion& registry,
                                               const qzCVersion& newestPack);
    // Display form: the first three parts ("0.9.5").
    static std::wstring displayVersion(qzCVersion version);

private:
    bool queryUpdateServer(const qzCVersion& estimate, UpdateReply& reply);
    bool downloadUpdatePack(const qzCVersion& version, const std::string& address, const std::string& extension);
    bool storePack(std::istream& body, const std::string& stagedPath, const std::string& packPath);
    void installUpdatePack(const qzCVersion& version);
    bool askToInstall(const qzCVersion& newest);
    // Signature, publisher and the pack's own version, all read through the lock; a refusal is remembered.
    bool acceptPack(const std::wstring& path, PackLock& lock, const qzCVersion& claimed);
    static std::string verificationRefusal(const std::wstring& path, const PackLock& lock, bool& packAtFault);
    std::string versionRefusal(const PackLock& lock, const qzCVersion& claimed) const;
    void startInstaller(const std::wstring& path, const std::wstring& folder);
    HANDLE startElevated(const std::wstring& path, const std::wstring& folder);
    // What is left of the bound of the whole check (0 once it is spent).
    unsigned long remainingMs() const;
    void offerStoredPackOrClear(const qzCVersion& estimate, const qzCVersion& registry, const qzCVersion& newestPack);
    static void clearDownloadFolder();
    static void clearPackFolder();
    void failed(int line, const std::string& message);
    void failed(int line, const std::wstring& message);

    qzStatistic* statistic_;
    IdleWaitHooks idleWait_;
    bool failure_ = false;
    // The larger of the built-in and the registry's version.
    qzCVersion installedVersion_;
    unsigned long checkStarted_ = 0;
};
