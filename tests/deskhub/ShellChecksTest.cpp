// deskhub's shell checks: the slide-show theme repair and shell restart (with a recording stand-in for everything
// that would touch the real shell), the system checks, and the message filter.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "deskhub/ShellChecks.h"
#include "share/DeskMessages.h"
#include "tests/shelltap/RecordingShellActions.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Runs work on a thread attached to a desktop of its own, where the shell windows this test makes are the only ones.
void onOwnDesktop(const std::function<void()>& work)
{
    // The process id and tick count go into the name so that test runs going on at the same time
    // do not open each other's desktop.
    wchar_t name[64];
    swprintf(name, 64, L"qzt-checks-%lx-%lx", GetCurrentProcessId(), GetTickCount());
    const HDESK desktop = CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(desktop, nullptr);
    std::exception_ptr failure;
    // SetThreadDesktop fails on a thread that already has windows or hooks, so the work gets a
    // fresh thread. Capturing by reference is sound because the thread is joined before this
    // function returns.
    std::thread helper([&] {
        try {
            if (!SetThreadDesktop(desktop))
                throw std::runtime_error("SetThreadDesktop failed");
            work();
        } catch (...) {
            // An exception that left the thread function would end the process through
            // std::terminate. It is kept here and rethrown on the calling thread once the desktop
            // is closed.
            failure = std::current_exception();
        }
    });
    // The join must come before CloseDesktop, which fails while a thread still uses the desktop.
    // The end of the thread also destroys the windows it created, so work may leave its windows
    // behind.
    helper.join();
    CloseDesktop(desktop);
    if (failure)
        std::rethrow_exception(failure);
}

// Makes an invisible window that can be found by class and title; with a parent it becomes a
// child, otherwise a top-level popup. Registering a class a second time fails, but CreateWindowExW
// then uses the class already there, so the result is not checked.
HWND makeWindow(const wchar_t* className, const wchar_t* title = L"", HWND parent = nullptr)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A Progman, with or without the desktop view under it.
HWND makeProgman(bool withDefView)
{
    const HWND progman = makeWindow(L"Progman", L"Program Manager");
    if (withDefView)
        makeWindow(L"SHELLDLL_DefView", L"", progman);
    return progman;
}

// Takes GetSystemDirectoryW or GetWindowsDirectoryW, which share this signature, so expected paths
// follow the machine the test runs on.
std::wstring systemFile(UINT(WINAPI* folder)(LPWSTR, UINT), const wchar_t* file)
{
    wchar_t path[MAX_PATH] = {};
    folder(path, MAX_PATH);
    return std::wstring(path) + L"\\" + file;
}

// A missing file, section or key reads as an empty string, which is how a test sees that an entry
// is gone. An entry with an empty value reads the same.
std::wstring profileString(const std::wstring& file, const wchar_t* section, const wchar_t* key)
{
    wchar_t value[260] = {};
    GetPrivateProfileStringW(section, key, L"", value, 260, file.c_str());
    return value;
}

// Each test gets its own recorder and temporary files. The optional lets a test replace the system
// version midway: emplace destroys the old override before it builds the new one.
class ShellCheckShell : public ::testing::Test
{
protected:
    void SetUp() override { osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(L"3")); }

    // The restart as the recording actions play it: ending the shell takes Progman away, starting it brings a new
    // Progman with its view, the list view and the Alt-Tab window.
    void playShellRestart(HWND progman)
    {
        // DestroyWindow works only on the thread that created the window, so checkShell has to run
        // inside the same onOwnDesktop call that made progman. A program whose path lacks taskkill
        // counts as the shell being started.
        actions_.onRun = [this, progman](const std::wstring& program) {
            if (program.find(L"taskkill") != std::wstring::npos) {
                DestroyWindow(progman);
            } else {
                const HWND newProgman = makeProgman(true);
                // makeProgman returns only the outer window, so its view is looked up again to
                // become the list view's parent.
                actions_.listView = makeWindow(L"SysListView32", L"", FindWindowExW(newProgman, nullptr,
                                                                                   L"SHELLDLL_DefView", nullptr));
                makeWindow(L"TaskSwitcherWnd", L"Task Switching");
            }
        };
    }

    // The two steps in the recorder's wording: "run ", the program, a space, the arguments.
    // Explorer is started without arguments, hence the trailing space in its entry.
    std::vector<std::wstring> restartActions() const
    {
        return {L"run " + systemFile(GetSystemDirectoryW, L"taskkill.exe") + L" /f /im explorer.exe",
                L"run " + systemFile(GetWindowsDirectoryW, L"explorer.exe") + L" "};
    }

    // Declared first and so destroyed last, after the version override and the recorder.
    qztest::TestEnvironment env_;
    std::optional<qztest::ScopedEnvVar> osVersion_;
    RecordingShellActions actions_;
};

TEST_F(ShellCheckShell, ShellWithItsViewUnderProgmanIsLeftAlone)
{
    for (const wchar_t* version : {L"1", L"3"}) {
        osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(version));
        onOwnDesktop([&] {
            const HWND progman = makeProgman(true);
            // The theme does have a slide show, so the empty action list shows that a view under
            // Progman is enough to stop the repair before the user is asked.
            actions_.theme = env_.writeFile(L"user.theme", "[Slideshow]\r\nInterval=1000\r\n");
            EXPECT_TRUE(ShellChecks(actions_).checkShell());
            DestroyWindow(progman);
        });
        EXPECT_TRUE(actions_.actions.empty());
    }
}

TEST_F(ShellCheckShell, WaitsForTheShellToStart)
{
    onOwnDesktop([&] {
        int polls = 0;
        actions_.onShortPause = [&] {
            // The window appears during the fifth pause, on the polling thread itself, so there is
            // no race. Exactly five polls means the wait ends as soon as the shell is there.
            if (++polls == 5)
                makeProgman(true);
        };
        EXPECT_TRUE(ShellChecks(actions_).checkShell());
        EXPECT_EQ(polls, 5);
    });
    EXPECT_TRUE(actions_.actions.empty());
}

TEST_F(ShellCheckShell, WindowsXpWithoutTheViewIsLeftAlone)
{
    osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(L"1"));
    onOwnDesktop([&] {
        makeProgman(false);
        // With version 3 the same missing view and slide show theme lead to the question; here the
        // version alone must prevent it.
        actions_.theme = env_.writeFile(L"user.theme", "[Slideshow]\r\nInterval=1000\r\n");
        EXPECT_TRUE(ShellChecks(actions_).checkShell());
    });
    EXPECT_TRUE(actions_.actions.empty());
}

TEST_F(ShellCheckShell, MissingThemeChangesNothing)
{
    onOwnDesktop([&] {
        // One Progman serves both calls, since neither may restart the shell.
        makeProgman(false);
        actions_.theme = env_.path(L"gone.theme");
        EXPECT_TRUE(ShellChecks(actions_).checkShell());
        actions_.theme.clear();  // the registry value could not be read
        EXPECT_TRUE(ShellChecks(actions_).checkShell());
    });
    EXPECT_TRUE(actions_.actions.empty());
}

TEST_F(ShellCheckShell, ThemeWithoutSlideShowRestartsTheShellWithoutAsking)
{
    onOwnDesktop([&] {
        const HWND progman = makeProgman(false);
        playShellRestart(progman);
        actions_.theme = env_.writeFile(L"user.theme", "[Theme]\r\nDisplayName=Mine\r\n");
        EXPECT_TRUE(ShellChecks(actions_).checkShell());
    });
    // The whole list is compared, so an "ask", "open" or "pause" entry would fail the test, as
    // would starting the shell before ending it.
    EXPECT_EQ(actions_.actions, restartActions());
}

struct SlideshowCase
{
    const char* name;
    bool windowsTheme;       // under the resources folder's Themes
    // Brings its own line break, so an empty string leaves the line out altogether.
    const char* displayLine;  // the [Theme] DisplayName line, or empty
    bool answerYes;
    const wchar_t* expectedDisplayName;  // of the copy; null: no copy
};

// A Windows theme gets no copy even after a yes, because aero.theme is opened in its place. A
// theme without a display name gets Customize as the base of the copy's name.
const SlideshowCase slideshowCases[] = {
    {"answer no", false, "DisplayName=Mine\r\n", false, nullptr},
    {"windows theme", true, "DisplayName=Aero\r\n", true, nullptr},
    {"own theme", false, "DisplayName=Mine\r\n", true, L"Mine_NoSlideshow"},
    {"own theme without a name", false, "", true, L"Customize_NoSlideshow"},
};

TEST_F(ShellCheckShell, SlideShowThemeIsReplacedWhenTheUserAgrees)
{
    for (const SlideshowCase& c : slideshowCases) {
        SCOPED_TRACE(c.name);
        // A new recorder drops the previous case's actions and its onRun hook, which holds a
        // window handle from a desktop already closed.
        actions_ = RecordingShellActions();
        actions_.answerYes = c.answerYes;
        actions_.resources = env_.makeFolder(L"Resources");
        const std::wstring folder = c.windowsTheme ? env_.makeFolder(L"Resources\\Themes") : env_.makeFolder(L"Me");
        actions_.theme = env_.writeFile(c.windowsTheme ? L"Resources\\Themes\\slides.theme" : L"Me\\slides.theme",
                                        std::string("[Theme]\r\n") + c.displayLine
                                            + "[Slideshow]\r\nInterval=1000\r\nShuffle=1\r\n");
        const std::wstring copy = folder + L"\\NoSlideshow_slides.theme";
        // The cases share one folder, and both own-theme cases write the same copy. Without the
        // delete, the file left by the third case would satisfy the existence check of the fourth.
        DeleteFileW(copy.c_str());
        onOwnDesktop([&] {
            const HWND progman = makeProgman(false);
            playShellRestart(progman);
            EXPECT_TRUE(ShellChecks(actions_).checkShell());
        });

        std::vector<std::wstring> expected = {L"ask"};
        if (c.answerYes) {
            // For "own theme" the full list is ask, open Me\NoSlideshow_slides.theme, pause 5000,
            // taskkill, explorer. After a no it is "ask" alone, with no restart.
            expected.push_back(L"open " + (c.windowsTheme ? folder + L"\\aero.theme" : copy));
            expected.push_back(L"pause 5000");
            for (const std::wstring& step : restartActions())
                expected.push_back(step);
        }
        EXPECT_EQ(actions_.actions, expected);
        EXPECT_EQ(qztest::fileExists(copy), c.expectedDisplayName != nullptr);
        if (c.expectedDisplayName) {
            EXPECT_EQ(profileString(copy, L"Theme", L"DisplayName"), c.expectedDisplayName);
            EXPECT_EQ(profileString(copy, L"Slideshow", L"Interval"), L"");
            EXPECT_EQ(profileString(actions_.theme, L"Slideshow", L"Interval"), L"1000") << "the original stays";
        }
    }
}

TEST(ShellCheckNames, SlideshowFreeCopyLiesBesideTheTheme)
{
    // The prefix goes after the last backslash, and the space in the file name survives.
    EXPECT_EQ(ShellChecks::slideshowFreeCopyPath(L"C:\\Users\\me\\My Theme.theme"),
              L"C:\\Users\\me\\NoSlideshow_My Theme.theme");
}

struct SystemCase
{
    const char* name;
    const wchar_t* bits;
    const wchar_t* version;
    bool hideIcons;
    bool activeDesktop;
    bool passes;
    int exitCode;
    int refreshes;  // F5 press-and-release pairs posted to the list view
};

// Each refused case breaks just one condition, so its exit code belongs to that condition: 115 for
// 64 bits, 106 for the version. Each setting that is switched off costs one refresh, so two
// settings give two.
const SystemCase systemCases[] = {
    {"64-bit system", L"64", L"3", true, true, false, 115, 0},
    {"unsupported version", L"32", L"0", true, false, false, 106, 0},
    {"XP with hidden icons", L"32", L"1", true, false, true, 0, 1},
    {"7 with hidden icons and active desktop", L"32", L"3", true, true, true, 0, 2},
    {"7 with nothing to switch off", L"32", L"3", false, false, true, 0, 0},
};

TEST(ShellCheckSystem, RefusesUnsupportedSystemsAndSwitchesOffHidingSettings)
{
    for (const SystemCase& c : systemCases) {
        SCOPED_TRACE(c.name);
        qztest::TestEnvironment env;
        qztest::ScopedEnvVar bits(L"QZSHARE_OSBITS", std::wstring(c.bits));
        qztest::ScopedEnvVar version(L"QZSHARE_OSVER", std::wstring(c.version));
        RecordingShellActions actions;
        actions.flags = {{SSF_HIDEICONS, c.hideIcons}, {SSF_DESKTOPHTML, c.activeDesktop}};
        // The window belongs to this thread, so the keys posted to it wait in this thread's queue
        // until the loop below takes them out.
        actions.listView = makeWindow(L"qzt list view");
        int exitCode = 0;
        EXPECT_EQ(ShellChecks(actions).checkSystem(exitCode), c.passes);
        EXPECT_EQ(exitCode, c.exitCode);
        if (c.passes) {
            EXPECT_FALSE(actions.flags[SSF_HIDEICONS]);
            EXPECT_FALSE(actions.flags[SSF_DESKTOPHTML]);
        } else {
            EXPECT_EQ(actions.flags[SSF_HIDEICONS], c.hideIcons) << "nothing changed before refusing";
        }
        int presses = 0;
        int releases = 0;
        MSG message;
        while (PeekMessageW(&message, actions.listView, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
            EXPECT_EQ(message.wParam, WPARAM(VK_F5));
            // A release counts only with bit 31 of lParam set and the other bits clear. On 64-bit
            // builds the value is not sign-extended, so a sign-extended one would leave the count
            // short.
            if (message.message == WM_KEYDOWN)
                ++presses;
            else if (message.message == WM_KEYUP && message.lParam == LPARAM(0x80000000u))
                ++releases;
        }
        EXPECT_EQ(presses, c.refreshes);
        EXPECT_EQ(releases, c.refreshes);
        DestroyWindow(actions.listView);
    }
}

// The filters are plain function pointers and cannot capture, so they report through these
// globals. Each test resets what it compares before calling.
std::vector<UINT> filterCalls;
std::vector<std::pair<HWND, UINT>> windowFilterCalls;
// Zero means that no call fails, as message 0 is in none of the expected lists.
UINT failingMessage = 0;

BOOL WINAPI recordingMessageFilter(UINT message, DWORD flag)
{
    // Recorded before the result is decided, so the failing message is itself the last entry.
    filterCalls.push_back(message);
    EXPECT_EQ(flag, DWORD(1)) << "MSGFLT_ADD";
    return message != failingMessage;
}

BOOL WINAPI recordingWindowFilter(HWND window, UINT message, DWORD action, void* status)
{
    windowFilterCalls.emplace_back(window, message);
    EXPECT_EQ(action, DWORD(1)) << "MSGFLT_ALLOW";
    EXPECT_EQ(status, nullptr);
    return message != failingMessage;
}

// Made-up handles that only need to differ; the recording filters store them and never use them as
// windows.
const HWND Strip = reinterpret_cast<HWND>(0x100);
const HWND Bar = reinterpret_cast<HWND>(0x200);
const HWND Switcher = reinterpret_cast<HWND>(0x300);

TEST(ShellCheckMessageFilter, OnWindows7EachWindowIsOpenedForTheMessagesItTakesFromOtherProcessesAlone)
{
    const std::vector<std::pair<HWND, UINT>> expected = {
        {Strip, 3029}, {Strip, 3031}, {Strip, 3035}, {Strip, 3037}, {Strip, 3040}, {Strip, 3041}, {Strip, 3042},
        {Strip, 3046}, {Strip, 3048}, {Strip, 3051}, {Strip, 563}, {Bar, 3047}, {Switcher, 3030}};
    const auto receivers = ShellChecks::receiversOf(Strip, Bar, Switcher);

    windowFilterCalls.clear();
    filterCalls.clear();
    failingMessage = 0;
    // Both filters are on offer, and the one for single windows must win.
    EXPECT_TRUE(ShellChecks::allowPrivateMessages(receivers, recordingWindowFilter, recordingMessageFilter));
    EXPECT_EQ(windowFilterCalls, expected);
    EXPECT_EQ(filterCalls, std::vector<UINT>{}) << "the process stays closed";

    windowFilterCalls.clear();
    failingMessage = 3047;
    EXPECT_FALSE(ShellChecks::allowPrivateMessages(receivers, recordingWindowFilter, recordingMessageFilter));
    // 3047 for Bar is the twelfth of the thirteen pairs, so Switcher is never reached.
    EXPECT_EQ(windowFilterCalls.size(), 12u) << "stops at the failure";

    windowFilterCalls.clear();
    failingMessage = 0;
    // The recording filter would accept every message here, so the false has to come from the null
    // receiver.
    EXPECT_FALSE(ShellChecks::allowPrivateMessages(ShellChecks::receiversOf(Strip, nullptr, Switcher),
                                                   recordingWindowFilter, recordingMessageFilter))
        << "a receiver that does not exist cannot be opened";

    // The default filters are used from here on, which takes a real window; one window plays all
    // three receivers.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ShellChecks::allowPrivateMessages(ShellChecks::receiversOf(window, window, window)))
        << "the system's own filter";
    DestroyWindow(window);
}

TEST(ShellCheckMessageFilter, OnVistaThePrivateRangeThenDroppedFilesOnlyAreOpenedForTheProcess)
{
    std::vector<UINT> expected;
    // Gives 39 messages, both ends included; with the one added below, 40 calls are expected in
    // this order.
    for (UINT message = 3025; message <= 3063; ++message)
        expected.push_back(message);
    expected.push_back(563u);  // WM_DROPFILES; never WM_COPYDATA (74) or WM_COPYGLOBALDATA (73)
    const auto receivers = ShellChecks::receiversOf(Strip, Bar, Switcher);

    filterCalls.clear();
    failingMessage = 0;
    // A null window filter stands for a system without it, so the whole process is opened instead.
    EXPECT_TRUE(ShellChecks::allowPrivateMessages(receivers, nullptr, recordingMessageFilter));
    EXPECT_EQ(filterCalls, expected);

    filterCalls.clear();
    failingMessage = 3030;
    EXPECT_FALSE(ShellChecks::allowPrivateMessages(receivers, nullptr, recordingMessageFilter));
    // 3025 to 3030 are six messages, the refused one included.
    EXPECT_EQ(filterCalls, std::vector<UINT>(expected.begin(), expected.begin() + 6)) << "stops at the failure";

    EXPECT_TRUE(ShellChecks::allowPrivateMessages(receivers, nullptr, nullptr)) << "no filter on this system";
}

}  // namespace
