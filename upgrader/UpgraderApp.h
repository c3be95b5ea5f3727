#pragma once
// The updater's application object: single instance, the start of the desktop
// program when it is not running, the crash reporter and log, one update check
// and a message loop that ends once the check has posted its quit message.
#include <windows.h>

#include <memory>
#include <string>

class qzExistingEvent;
class qzStatistic;

class UpgraderApp {
public:
    UpgraderApp();
    ~UpgraderApp();
    UpgraderApp(const UpgraderApp&) = delete;
    UpgraderApp& operator=(const UpgraderApp&) = delete;

    void setInstance(HINSTANCE instance) { instance_ = instance; }
    // 0 when another instance runs (the program then ends at once), 1 otherwise.
    int initializeApp();
    void runMessageLoop();

    static BOOL CALLBACK onCrash(LPVOID reserved);

private:
    bool holdSingleInstance();
    void launchDeskhub();
    void installCrashReporter();

    HINSTANCE instance_ = nullptr;
    std::unique_ptr<qzExistingEvent> singleInstance_;
    std::unique_ptr<qzStatistic> statistic_;
    std::string deskhubProblem_;  // logged once this run's log exists
    bool keepLog_ = false;
};

extern UpgraderApp theApp;
