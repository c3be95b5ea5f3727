// deskhub.exe itself, from a folder whose path has a space: the link handed to a fake manager, the second start
// against a running program's windows, and a start-up that fails at the shell hooks and ends in order.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "DeskhubTestSupport.h"
#include "deskhub/InstanceLock.h"
#include "share/CCfgFile.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// The private messages a second start is expected to send to the windows it finds: 3046 to the
// strip, 3047 to the button bar. Both lie inside the range 3025 to 3063 that RunningProgramWindows
// records, so a change of number has to stay in that range to be seen.
const UINT WM_DESK_SHOW_STRIP = 3046;
const UINT WM_DESK_SHOW_BUTTON_BAR = 3047;

// Windows of a running desktop program's classes (empty titles), on a desktop of their own so that parallel tests
// never find them; they record the private messages they get.
class RunningProgramWindows
{
public:
    // Makes the desktop here but the windows on a thread of their own, because a window's messages
    // are handled by the thread that created it and that thread has to stay in a message loop. The
    // wait of up to 10 s has no result to report, so a caller must check ready() before it uses
    // the object.
    explicit RunningProgramWindows(std::vector<std::wstring> classes) : classes_(std::move(classes))
    {
        swprintf(name_, 64, L"qzt-deskhub-%lx-%lx", GetCurrentProcessId(), GetTickCount());
        desktop_ = CreateDesktopW(name_, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        // Started in the constructor's body, not in the initialiser list: run() uses the atomics,
        // the mutex and the list that are declared after thread_, and they exist only from here
        // on.
        thread_ = std::thread([this] { run(); });
        qztest::waitFor([this] { return ready_.load(); }, 10000);
    }
    // The order matters: WM_QUIT ends the loop in run(), the join waits until the thread has left
    // the desktop and its windows are gone with it, and only then is the desktop's handle closed.
    // The join also keeps the members alive while procedure() may still write to them.
    ~RunningProgramWindows()
    {
        if (threadId_)
            PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        if (desktop_)
            CloseDesktop(desktop_);
    }
    // True only when each requested class got its window. A desktop that could not be made or
    // entered leaves created_ at 0, so a list with one class gives 0 == 1 and the test stops at
    // its assertion.
    bool ready() const { return ready_ && created_ == classes_.size(); }
    // Window station and desktop in one string, the form in which a new process is told its
    // desktop.
    std::wstring desktopName() const { return std::wstring(L"WinSta0\\") + name_; }
    // Returns a copy made under the lock, since the windows' thread may append while the test
    // compares.
    std::vector<std::pair<std::wstring, UINT>> received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    // Runs on the windows' thread. Messages sent during CreateWindowExW arrive before the object's
    // pointer is stored, find self null and get the default handling. A recorded message is kept
    // with the class name instead of the handle, so a test can compare it with a literal.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RunningProgramWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message >= 3025 && message <= 3063) {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->received_.emplace_back(className, message);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // The thread id is stored before anything that can fail, so the destructor can end the loop
    // even without a desktop. SetThreadDesktop has to come before the first window, as it fails
    // for a thread that already has one.
    void run()
    {
        threadId_ = GetCurrentThreadId();
        if (desktop_ && SetThreadDesktop(desktop_)) {
            for (const std::wstring& name : classes_) {
                WNDCLASSW windowClass = {};
                windowClass.lpfnWndProc = &procedure;
                windowClass.hInstance = GetModuleHandleW(nullptr);
                windowClass.lpszClassName = name.c_str();
                // Fails when an earlier object in this process registered the same class. The
                // window is then made from that class, which has the same procedure, so only the
                // window's creation is counted.
                RegisterClassW(&windowClass);
                // Created without WS_VISIBLE and with an empty title: a search by class and empty
                // title finds it all the same, and nothing appears.
                HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, name.c_str(), L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), nullptr);
                if (window) {
                    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
                    ++created_;
                }
            }
        }
        MSG message;
        // Peeking forces the thread's message queue into being, even when no window was made. Only
        // after that is ready_ set, so a WM_QUIT posted once the constructor has returned finds a
        // queue to go to.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        ready_ = true;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on
        // both.
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }

    std::vector<std::wstring> classes_;
    wchar_t name_[64] = {};
    HDESK desktop_ = nullptr;
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
    std::atomic<size_t> created_{0};
    std::mutex mutex_;
    std::vector<std::pair<std::wstring, UINT>> received_;
};

struct ReceivedCommand
{
    int kind;
    std::string payload;
};
// Filled by a plain callback that has no object to store into, hence shared by the tests of this
// file. Program::SetUp empties it so that one test's commands are not counted in the next.
std::vector<ReceivedCommand> managerReceived;

void recordManagerCommand(qzCmdMsg* msg)
{
    // The payload's characters are copied into the record within this statement, before the
    // message is released. A command without string data is recorded with an empty payload.
    managerReceived.push_back({msg->getMsg(), msg->hasCustomizedStringData() ? msg->getCustomizeStringData(true).c_str() : ""});
    msg->Release();
}

// Gives each test its own folder with a copy of deskhub.exe and recorders under the names of the
// programs it may start. What the program shows ends up in uiRecord(), what it starts in
// programRecord(), and the tests compare these two files with what they expect.
class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = env.makeFolderWithSpace(L"desk hub");
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"deskhub.exe").c_str(), (folder + L"\\deskhub.exe").c_str(), FALSE));
        ASSERT_TRUE(dhtest::placeRecorders(folder, {L"Manager.exe", L"sweeper.exe", L"upgrader.exe"}));
        managerReceived.clear();
    }
    bool start(const std::vector<std::wstring>& args, const std::wstring& desktop, const qztest::EnvVars& env = {})
    {
        return startAs(child, args, desktop, env);
    }
    // The parameter env hides the fixture's member of the same name; uiRecord() and
    // programRecord() still use the member. The caller's variables are added after the two record
    // settings, so a test need only name what differs.
    bool startAs(qztest::ChildProcess& process, const std::vector<std::wstring>& args, const std::wstring& desktop,
                 const qztest::EnvVars& env = {})
    {
        qztest::ChildOptions options;
        options.desktop = desktop;
        options.extraEnv = {{L"QZSHARE_UI", L"record:" + uiRecord()}, {L"QZTEST_STANDIN_RECORD", programRecord()}};
        options.extraEnv.insert(options.extraEnv.end(), env.begin(), env.end());
        return process.start(folder + L"\\deskhub.exe", args, options);
    }
    // Runs the program against a stand-in shell on a desktop of its own until it ends (killed after 60 s).
    std::optional<DWORD> runAgainstOwnShell(qztest::StandInShell& shell)
    {
        qztest::StandInShellOptions shellOptions;
        shellOptions.ownDesktop = true;
        if (!shell.start(shellOptions) || !start({}, shell.desktopName()))
            return std::nullopt;
        // An empty result stands both for a start that failed and for a program killed after the
        // minute, so a comparison with exit code 0 fails in either case. The shell is left running
        // for the caller, who may start another program on its desktop and has to stop it.
        const auto exitCode = child.waitForExit(60000);
        if (!exitCode)
            child.kill();
        return exitCode;
    }
    std::wstring uiRecord() const { return env.path(L"ui.txt"); }
    std::wstring programRecord() const { return env.path(L"programs.txt"); }
    std::vector<std::string> messageBoxes() const
    {
        std::vector<std::string> ids;
        // Keeps the first three words of a line. In "ErrMsg 104 105 text" the search from 7 skips
        // "ErrMsg " and finds the space at 10, the next search starts at 11 and finds 14, and the
        // first 14 characters are "ErrMsg 104 105". Without a third space the whole line is kept.
        for (const std::string& line : dhtest::readLines(uiRecord()))
            ids.push_back(line.substr(0, line.find(' ', line.find(' ', 7) + 1)));
        return ids;
    }

    // Declared before child, so it is destroyed after it.
    qztest::TestEnvironment env;
    std::wstring folder;
    qztest::ChildProcess child;
};

TEST_F(Program, ALinkGoesToTheManagerAndASecondProgramEnds)
{
    // An empty-titled window of the strip's class is what makes the started program the second one
    // here.
    RunningProgramWindows running({L"TLX Shrink Window"});
    ASSERT_TRUE(running.ready());
    qzCmdMsgDuplexChannel* manager = qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER);
    ASSERT_NE(manager, nullptr);
    manager->setCmdProcessFunc(&recordManagerCommand);

    // The two characters outside ASCII check that the link survives the way through the command
    // line and the channel; the payload is compared with the same text passed through narrow().
    const std::wstring link = L"QZ://\u6F84\u5C7F/4711";
    ASSERT_TRUE(start({L"--protocol=" + link}, running.desktopName()));
    // The condition does work as well as testing: commands reach recordManagerCommand when they
    // are dispatched, so each poll pumps the channel. It also waits for the program's end, so that
    // the checks below see its final records.
    EXPECT_TRUE(qztest::waitFor([&] { manager->dispatchCmdMsgs(); return managerReceived.size() == 1 && !child.running(); }, 30000));
    ASSERT_EQ(managerReceived.size(), 1u);
    EXPECT_EQ(managerReceived[0].kind, QZCMD_ADD_WIDGET_BY_LINK);
    EXPECT_EQ(managerReceived[0].payload, qztest::narrow(link));
    EXPECT_EQ(child.waitForExit(5000), std::optional<DWORD>(0));
    EXPECT_TRUE(messageBoxes().empty()) << "the second program shows nothing";
    EXPECT_TRUE(dhtest::readLines(programRecord()).empty()) << "a running manager is not started again";
    EXPECT_TRUE(running.received().empty()) << "the running program is not told anything";
    manager->close();
    manager->Release();
}

TEST_F(Program, ALinkWithoutAManagerStartsIt)
{
    RunningProgramWindows running({L"TLX Shrink Window"});
    ASSERT_TRUE(running.ready());
    ASSERT_TRUE(start({L"--protocol=QZ://17"}, running.desktopName()));
    EXPECT_EQ(child.waitForExit(30000), std::optional<DWORD>(0));
    // The recorder is a process of its own and may write after the program has ended. The wait's
    // result is not needed, as the comparison below fails with the actual content if no line came.
    qztest::waitFor([&] { return !dhtest::readLines(programRecord()).empty(); }, 10000);
    EXPECT_EQ(dhtest::readLines(programRecord()), std::vector<std::string>{"Manager.exe|"});
}

TEST_F(Program, ASecondStartShowsTheRunningOneAndEndsWithMessage104EvenWithABrokenLine)
{
    RunningProgramWindows running({L"TLX Shrink Window", L"TLX Button Bar"});
    ASSERT_TRUE(running.ready());
    // "--protocol" without its value: logged, and the program goes on as if no option were given.
    ASSERT_TRUE(start({L"--protocol"}, running.desktopName()));
    EXPECT_EQ(child.waitForExit(30000), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 104 105"});
    // The windows' thread records on its own time, so the messages may be seen only after the
    // program's exit. The checks that follow also fix their order: the button bar is told first,
    // then the strip.
    EXPECT_TRUE(qztest::waitFor([&] { return running.received().size() == 2; }, 5000));
    const auto received = running.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::make_pair(std::wstring(L"TLX Button Bar"), WM_DESK_SHOW_BUTTON_BAR));
    EXPECT_EQ(received[1], std::make_pair(std::wstring(L"TLX Shrink Window"), WM_DESK_SHOW_STRIP));
    EXPECT_TRUE(dhtest::readLines(programRecord()).empty());
}

// Another desktop program early in its start-up: it holds the instance lock, and no window of it exists yet.
class StartingProgram
{
public:
    // Asks for ownership at creation. The last error is 0 only when the mutex is new; if another
    // process already has it, CreateMutexW still returns a handle but sets ERROR_ALREADY_EXISTS,
    // and holds() is false.
    StartingProgram()
        : lock_(CreateMutexW(nullptr, TRUE, CInstanceLock::Name().c_str())), holds_(lock_ && GetLastError() == 0)
    {
    }
    // A mutex belongs to the thread that took it, so the object must be destroyed on the thread
    // that made it.
    ~StartingProgram()
    {
        if (lock_) {
            ReleaseMutex(lock_);
            CloseHandle(lock_);
        }
    }
    bool holds() const { return holds_; }

private:
    // Must stay declared before holds_, whose initialiser reads this handle and the last error
    // left by its creation.
    HANDLE lock_;
    bool holds_;
};

TEST_F(Program, AStartWhileAnotherIsStartingEndsByItselfWithMessage104AndALinkStillReachesTheManager)
{
    StartingProgram starting;
    ASSERT_TRUE(starting.holds());
    dhtest::GdiplusSession gdiplus;
    ASSERT_TRUE(dhtest::copySkin(folder + L"\\Image\\"));
    qztest::StandInShell shell;
    EXPECT_EQ(runAgainstOwnShell(shell), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 104 105"});
    EXPECT_TRUE(dhtest::readLines(programRecord()).empty()) << "nothing started, not even the clean-up program";

    qzCmdMsgDuplexChannel* manager = qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER);
    ASSERT_NE(manager, nullptr);
    manager->setCmdProcessFunc(&recordManagerCommand);
    // A process object of its own, beside the fixture's child. The lock is still held during this
    // start, which shows that a link is delivered without it.
    qztest::ChildProcess linkStart;
    ASSERT_TRUE(startAs(linkStart, {L"--protocol=QZ://4712"}, shell.desktopName()));
    EXPECT_TRUE(qztest::waitFor([&] { manager->dispatchCmdMsgs(); return managerReceived.size() == 1 && !linkStart.running(); }, 30000));
    EXPECT_EQ(linkStart.waitForExit(5000), std::optional<DWORD>(0));
    // The record was not cleared since the first run, so its one entry must still be the only one.
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 104 105"}) << "the link's start shows nothing";
    manager->close();
    manager->Release();
    shell.stop();
}

TEST_F(Program, AStartUpThatFailsAtTheShellHooksEndsInOrderWithMessage103)
{
    dhtest::GdiplusSession gdiplus;
    ASSERT_TRUE(dhtest::copySkin(folder + L"\\Image\\"));
    qztest::StandInShell shell;
    // No shelltap.dll beside the program: the hooks cannot be installed, after the clean-up program was started.
    EXPECT_EQ(runAgainstOwnShell(shell), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 103 105"});
    // The stand-in may write its line after the program ended.
    qztest::waitFor([&] { return !dhtest::readLines(programRecord()).empty(); }, 10000);
    EXPECT_EQ(dhtest::readLines(programRecord()), std::vector<std::string>{"sweeper.exe|"});
    shell.stop();
}

TEST_F(Program, AMissingPictureEndsTheStartWithBox111NamingIt)
{
    dhtest::GdiplusSession gdiplus;
    ASSERT_TRUE(dhtest::copySkin(folder + L"\\Image\\"));
    const std::wstring missing = folder + L"\\Image\\OperTipWinBtnCloseHover.png";
    ASSERT_TRUE(DeleteFileW(missing.c_str()));
    qztest::StandInShell shell;
    EXPECT_EQ(runAgainstOwnShell(shell), std::optional<DWORD>(0));
    // Read with recordedBoxes() because this box's text runs over several lines, while
    // messageBoxes() makes an entry of each line.
    EXPECT_EQ(dhtest::recordedBoxes(uiRecord()), std::vector<std::string>{"ErrMsg 111 105"});
    const std::string record = qztest::readFile(uiRecord()).value_or("");
    const size_t named = record.find(qztest::narrow(missing));
    EXPECT_NE(named, std::string::npos) << record;
    // Needs the check before it: for a path that is not found, named is npos, the greatest value,
    // and this comparison alone would pass. A text without a line break gives npos on the left and
    // fails.
    EXPECT_LT(record.find("\r\n"), named) << "named on a line under the text: " << record;
    shell.stop();
}

TEST_F(Program, AFullStartUpReachesTheMessageLoopWithTheTipShown)
{
    dhtest::GdiplusSession gdiplus;
    ASSERT_TRUE(dhtest::copySkin(folder + L"\\Image\\"));
    ASSERT_TRUE(CopyFileW(qztest::binPath(L"shelltap.dll").c_str(), (folder + L"\\shelltap.dll").c_str(), FALSE));
    qztest::StandInShell shell;
    // The shell side and the program agree on Windows XP, whose task bar the stand-in has.
    qztest::StandInShellOptions shellOptions;
    shellOptions.ownDesktop = true;
    shellOptions.child.extraEnv = {{L"QZSHARE_OSVER", L"1"}};
    ASSERT_TRUE(shell.start(shellOptions));
    ASSERT_TRUE(start({}, shell.desktopName(), {{L"QZSHARE_OSVER", L"1"}}));

    EXPECT_TRUE(qztest::waitFor([&] { return !dhtest::readLines(programRecord()).empty(); }, 60000));
    // Returns 0 once the process waits for input with none pending, which is the sign that it has
    // reached its message loop.
    EXPECT_EQ(WaitForInputIdle(child.handle(), 60000), 0u);
    bool tipShown = false;
    shell.onDesktop([&] {
        HWND tip = FindWindowW(L"TLX Operation Tip", L"");
        tipShown = tip && IsWindowVisible(tip);
    });
    EXPECT_TRUE(tipShown);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{});
    child.kill();
    shell.stop();
}

// The program started as the user starts it, against the stand-in shell with the real hook library.
class RunningProgram : public Program
{
protected:
    void SetUp() override
    {
        Program::SetUp();
        ASSERT_TRUE(dhtest::copySkin(folder + L"\\Image\\"));
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"shelltap.dll").c_str(), (folder + L"\\shelltap.dll").c_str(), FALSE));
        qztest::StandInShellOptions shellOptions;
        shellOptions.ownDesktop = true;
        shellOptions.child.extraEnv = {{L"QZSHARE_OSVER", L"1"}};
        ASSERT_TRUE(shell.start(shellOptions));
        ASSERT_TRUE(start({}, shell.desktopName(), {{L"QZSHARE_OSVER", L"1"}}));
        // The tests address the strip directly, so the set-up ends only when it is visible. The
        // minute and a half allows for a slow first start.
        ASSERT_TRUE(qztest::waitFor([&] { return visibleStrip() != nullptr; }, 90000)) << "the strip appears";
    }
    void TearDown() override
    {
        // Some tests end the program themselves, hence the check. The program goes before the
        // shell it is attached to.
        if (child.running())
            child.kill();
        shell.stop();
    }
    // As the updater and a second start find it: by class, with an empty title.
    HWND visibleStrip()
    {
        HWND strip = nullptr;
        shell.onDesktop([&] {
            HWND found = FindWindowW(L"TLX Shrink Window", L"");
            // A strip that exists but is hidden counts as none, so waiting for this to be non-null
            // means waiting for the strip to be shown.
            strip = found && IsWindowVisible(found) ? found : nullptr;
        });
        return strip;
    }
    LRESULT sendToStrip(UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        // Bounds the wait to 30 s, so a strip that does not answer cannot hang the test. The
        // result starts at 0 to be defined even when no answer sets it.
        SendMessageTimeoutW(visibleStrip(), message, wParam, lParam, SMTO_NORMAL, 30000, &result);
        return static_cast<LRESULT>(result);
    }

    qztest::StandInShell shell;
};

TEST_F(RunningProgram, ItsStripMakesASecondStartEndByItself)
{
    // The strip's answer to 3041 must be the workstation count of the configuration.
    EXPECT_EQ(sendToStrip(3041, 0, 0), CCfgFile::GetIntValue(L"WORKSTATION", L"WorkstationCount"));
    qztest::ChildProcess second;
    qztest::ChildOptions options;
    options.desktop = shell.desktopName();
    // Both programs record their boxes in the same file, so the single entry expected below also
    // shows that the first one put up none.
    options.extraEnv = {{L"QZSHARE_UI", L"record:" + uiRecord()}, {L"QZSHARE_OSVER", L"1"}};
    ASSERT_TRUE(second.start(folder + L"\\deskhub.exe", {}, options));
    EXPECT_EQ(second.waitForExit(60000), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 104 105"});
    EXPECT_TRUE(child.running());
    EXPECT_NE(visibleStrip(), nullptr);
}

TEST_F(RunningProgram, QuittingFromTheStripEndsTheProgramAndLeavesTheShellRunning)
{
    // With both parameters 0 the message asks for a plain end, without a box.
    PostMessageW(visibleStrip(), 3037, 0, 0);
    EXPECT_EQ(child.waitForExit(60000), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(shell.process().running());
    EXPECT_EQ(shell.findWindows().listView != nullptr, true);
}

TEST_F(RunningProgram, TheShellSidesFailureReportEndsTheProgramWithItsBox)
{
    // The same message as for quitting, but with 1 in the first parameter and the box's number,
    // 117, in the second.
    PostMessageW(visibleStrip(), 3037, 1, 117);
    EXPECT_EQ(child.waitForExit(60000), std::optional<DWORD>(0));
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 117 105"});
}

// A box of the process on the stand-in's desktop, null when it shows none.
HWND boxOf(const qztest::StandInShell& shell, DWORD processId)
{
    HWND box = nullptr;
    shell.onDesktop([&] {
        // "#32770" is the system's class for dialogs, message boxes included. Each step continues
        // after the window found last, and the owner's process id sorts out boxes of other
        // programs on the same desktop.
        for (HWND window = FindWindowW(L"#32770", nullptr); window && !box;
             window = FindWindowExW(nullptr, window, L"#32770", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId && IsWindowVisible(window))
                box = window;
        }
    });
    return box;
}

TEST_F(RunningProgram, AStartWhileTheFirstShowsItsExitBoxEndsByItself)
{
    // The first program with real boxes: the one it shows at exit waits for the user.
    PostMessageW(visibleStrip(), 3037, 0, 0);
    // The fixture's program has to be gone first, or the next start would be the second one and
    // end at once.
    child.waitForExit(60000);
    qztest::ChildProcess first;
    qztest::ChildOptions options;
    options.desktop = shell.desktopName();
    // No QZSHARE_UI here: this program shows real boxes, which is what keeps it alive at its exit.
    options.extraEnv = {{L"QZSHARE_OSVER", L"1"}};
    ASSERT_TRUE(first.start(folder + L"\\deskhub.exe", {}, options));
    ASSERT_TRUE(qztest::waitFor([&] { return visibleStrip() != nullptr; }, 90000));
    PostMessageW(visibleStrip(), 3037, 1, 117);
    HWND box = nullptr;
    ASSERT_TRUE(qztest::waitFor([&] { return (box = boxOf(shell, first.pid())) != nullptr; }, 60000));
    // With the strip gone, the second start cannot learn of the first from its window, although
    // the process still runs.
    EXPECT_EQ(visibleStrip(), nullptr) << "its windows are gone while the box shows";

    qztest::ChildProcess second;
    ASSERT_TRUE(startAs(second, {}, shell.desktopName(), {{L"QZSHARE_OSVER", L"1"}}));
    EXPECT_EQ(second.waitForExit(60000), std::optional<DWORD>(0)) << "the second still runs";
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ErrMsg 104 105"});
    EXPECT_EQ(visibleStrip(), nullptr);
    EXPECT_TRUE(first.running()) << "the first still shows its box";

    // What a click on OK sends to the box; it lets the first program finish.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(first.waitForExit(30000), std::optional<DWORD>(0));
}

TEST_F(Program, ChecksBeforeTheCrashReporterEndWithTheirCodeAndNothingElse)
{
    qztest::StandInShell shell;
    qztest::StandInShellOptions shellOptions;
    shellOptions.ownDesktop = true;
    ASSERT_TRUE(shell.start(shellOptions));
    // A file where the configuration case needs a folder for its root.
    const std::wstring rootIsAFile = env.writeFile(L"not a folder", "x");
    struct
    {
        const char* name;
        qztest::EnvVars env;
        const char* messageBox;
    } cases[] = {
        {"64-bit", {{L"QZSHARE_OSBITS", L"64"}}, "ErrMsg 115 105"},
        {"unsupported version", {{L"QZSHARE_OSVER", L"0"}}, "ErrMsg 106 105"},
        {"configuration", {{L"QZSHARE_ROOT", rootIsAFile}}, "ErrMsg 123 105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the boxes of the case before, so that each case is compared with its own box
        // alone.
        DeleteFileW(uiRecord().c_str());
        qztest::ChildProcess run;
        // Puts an unused process object in place of the one that ran the case before.
        child = std::move(run);
        ASSERT_TRUE(start({}, shell.desktopName(), c.env));
        // The exit code is 0 in all three cases; only the box's number tells which check failed.
        EXPECT_EQ(child.waitForExit(30000), std::optional<DWORD>(0));
        EXPECT_EQ(messageBoxes(), std::vector<std::string>{c.messageBox});
        EXPECT_TRUE(dhtest::readLines(programRecord()).empty());
    }
    shell.stop();
}

}  // namespace
