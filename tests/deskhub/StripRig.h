#pragma once
// The workstation strip in this process, on a desktop of its own beside a stand-in for the shell's desktop
// windows (Progman > SHELLDLL_DefView > SysListView32) that records the private messages it gets and answers
// the strip's questions. Everything runs on the rig's own thread; call() runs work there.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

class CShrinkWstWnd;

namespace dhtest {

struct ReceivedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ReceivedMessage& other) const
    {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

class StripRig
{
public:
    // Writes WorkstationCount and the names "ws0".. before the strip reads them.
    explicit StripRig(int workstations = 3);
    ~StripRig();

    bool ready() const { return ready_; }
    // The step the rig could not take, with the system's error code, or the one it was still at when the
    // constructor stopped waiting; empty when it is ready.
    std::string failure() const;
    // Runs work on the rig's thread and waits for it.
    void call(const std::function<void()>& work);
    CShrinkWstWnd& strip() { return *strip_; }
    HWND listView() const { return listView_; }
    std::wstring desktopName() const { return L"WinSta0\\" + desktopShortName_; }
    // The private messages the list view got, in order, once those already posted are handled;
    // clearListViewMessages() forgets them.
    std::vector<ReceivedMessage> listViewMessages();
    void clearListViewMessages();
    // The message boxes shown ("<text id> <caption id>"), answered at once.
    std::vector<std::string> boxes();

    // What the list view answers.
    std::atomic<LRESULT> workstationEmpty{1};
    std::atomic<LRESULT> selectedCount{0};

    const qztest::TestEnvironment& environment() const { return env_; }

private:
    void run(int workstations);
    bool createShellWindows();
    bool prepare(int workstations);
    bool step(const char* what, const std::function<bool()>& action);
    static LRESULT CALLBACK listViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static int answerBox(int textId, int captionId, const wchar_t* text, void* context);

    qztest::TestEnvironment env_;
    std::wstring desktopShortName_;
    HDESK desktop_ = nullptr;
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
    std::atomic<bool> done_{false};
    std::atomic<const char*> currentStep_{"starting the rig's thread"};
    std::string failure_;  // written by the rig's thread before done_
    HWND progman_ = nullptr;
    HWND listView_ = nullptr;
    std::unique_ptr<CShrinkWstWnd> strip_;
    std::mutex mutex_;
    std::vector<ReceivedMessage> received_;
    std::vector<std::string> boxes_;
};

}  // namespace dhtest
