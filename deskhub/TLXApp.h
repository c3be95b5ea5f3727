#pragma once
// The desktop program's application object: the start-up checks in their fixed order, share's library and
// statistics, the windows, the shell hooks, the message loop, the timers, the quit and the final clean-up.
#include <windows.h>

#include <ctime>
#include <memory>
#include <string>

#include "deskhub/InstanceLock.h"

class CButtonBar;
class CDesktopSearchWnd;
class CShrinkWstWnd;
class CSwitchingWndMnr;
class IWidgetHostSupervision;
class qzLibrary;
class qzStatistic;
class qzCmdMsg;
class ShellHooks;

class TLXApp
{
public:
    static constexpr UINT DispatchIntervalMs = 50;
    static constexpr UINT UsageIntervalMs = 300000;
    static constexpr UINT HourlyIntervalMs = 3600000;
    // How long the start-up waits for the switching-window manager's window, and the clean-up for its thread.
    static constexpr DWORD SwitchingThreadWaitMs = 5000;

    static TLXApp& Instance();

    // The widget host supervision, registered by its library before Initialize; null: no widgets are shown.
    static void SetWidgetHostSupervision(IWidgetHostSupervision* supervision);

    // False: no message loop (the exit error code says why). True: run the loop, also after a start-up failure,
    // which has already posted the quit message.
    bool Initialize();
    void Run();
    void CreateLibrary(bool initialize);
    bool InstallShellHooks();
    void Quit();
    void Cleanup();

    // True when another desktop program runs (it holds the instance lock, or its strip exists); with show, its
    // button bar and strip are shown and the code is 104. The first call takes the lock, for the whole process.
    bool checkSingleInstance(bool show);
    // Starts the clean-up program when it is due at `now` and records the time of this clean-up.
    bool startCleanupIfDue(__time64_t now);
    // Once at start: the hourly start of the updater.
    static void SetHourlyTimer();

    static void CALLBACK onDispatchTimer(HWND, UINT, UINT_PTR, DWORD);
    static void CALLBACK onUsageTimer(HWND, UINT, UINT_PTR, DWORD);
    static void CALLBACK onHourlyTimer(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK crashCallback(LPVOID state);
    // The session's whole time so far (it replaces the stored value): now - start, or one period when the tick
    // count has not advanced (it wrapped).
    static unsigned long usageMilliseconds(DWORD now, DWORD start);
    // "<program folder>\Image\"
    static std::wstring skinFolder();

    // The strip with its skin and the configured workstations; false: the start-up fails (code 111 or logged).
    bool CreateStrip();
    // The switching-window manager with its thread and window; false: code 111.
    bool CreateSwitchingManager();
    // The button bar with its skin, under the caption band at the top of the screen; false: the start-up fails.
    bool CreateButtonBar();
    CButtonBar* buttonBar() const { return bar_.get(); }
    // The desktop search, made on first use and shown again later; false: it cannot be made (code 111 or logged).
    bool ShowDesktopSearch();
    // The shell side's key: hides a visible search, shows it otherwise.
    void ToggleDesktopSearch();
    CDesktopSearchWnd* desktopSearch() const { return search_.get(); }
    CShrinkWstWnd* strip() const { return strip_.get(); }
    CSwitchingWndMnr* switchingManager() const { return switching_.get(); }

    HINSTANCE instance = nullptr;
    qzLibrary* library() const { return library_; }
    qzStatistic* statistic() const { return statistic_; }

private:
    TLXApp();
    ~TLXApp();

    static void onMainChannelCommand(qzCmdMsg* msg);
    bool installCrashReporter();
    bool createTipWindow();
    bool failStartup();
    void destroyWindows();
    void removeHooks();
    void stopSwitchingThread();
    void runOneMessage(MSG& message, HACCEL accelerators);
    // Once the quit begins nothing may start again: no command dispatch, no updater start, no usage count.
    void stopTimers();

    qzLibrary* library_ = nullptr;
    qzStatistic* statistic_ = nullptr;
    std::unique_ptr<ShellHooks> hooks_;
    std::unique_ptr<CButtonBar> bar_;
    std::unique_ptr<CDesktopSearchWnd> search_;
    std::unique_ptr<CShrinkWstWnd> strip_;
    std::unique_ptr<CSwitchingWndMnr> switching_;
    UINT_PTR dispatchTimer_ = 0;
    UINT_PTR usageTimer_ = 0;
    UINT_PTR hourlyTimer_ = 0;
    CInstanceLock instanceLock_;
    DWORD usageStartTick_ = 0;
    IWidgetHostSupervision* supervision_ = nullptr;
};
