// The application object's seams and order: commands from the manager reach the widget host supervision through
// the 50 ms dispatch timer, the final clean-up waits for the switching-window manager's thread, and the program's
// resources.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DeskhubTestSupport.h"
#include "deskhub/AboutDlg.h"
#include "deskhub/IWidgetHostSupervision.h"
#include "deskhub/ShrinkWstWnd.h"
#include "deskhub/SwitchingWndMnr.h"
#include "deskhub/TLXApp.h"
#include "deskhub/resource.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "share/GlobalPath.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// Stands in for the widget host supervision and only records what the application asks of it, so
// the tests can compare counters and lists.
class FakeSupervision : public IWidgetHostSupervision
{
public:
    qzIShowWidget* showWidgetCallbacks(qzLibrary& library) override
    {
        // Kept for comparison only; the fake never uses the library through it.
        boundTo = &library;
        ++callbacksAsked;
        return nullptr;
    }
    void onDesktopCommand(qzCmdMsg* msg) override
    {
        // Both values are read before Release, since the message may be gone once this reference
        // is given up.
        commands.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
        msg->Release();
    }
    void showFirstWorkstation(qzLibrary&) override { ++firstShown; }
    void saveShownInstances(qzLibrary&) override { ++saved; }
    // An empty function is stored as well, which is how a test sees that the source was withdrawn.
    void setWorkstationSource(std::function<int()> source) override { workstation = std::move(source); }
    void showWorkstation(int index) override { shownWorkstations.push_back(index); }

    qzLibrary* boundTo = nullptr;
    int callbacksAsked = 0;
    int firstShown = 0;
    int saved = 0;
    // Message and widget database id of each command, in order of arrival.
    std::vector<std::pair<int, int>> commands;
    std::function<int()> workstation;
    std::vector<int> shownWorkstations;
};

// The application with its library, a manager's end of the main channel and a recording supervision.
class ApplicationWithManager : public ::testing::Test
{
protected:
    // The supervision is registered before CreateLibrary, because creating the library asks it for
    // the show callbacks. If the channel cannot be created, the assertion leaves here with manager
    // still null, which TearDown allows for.
    void SetUp() override
    {
        manager = qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER);
        ASSERT_NE(manager, nullptr);
        TLXApp::SetWidgetHostSupervision(&supervision);
        app.CreateLibrary(true);
    }
    // Cleanup comes first because it still calls the supervision to save the shown instances. The
    // pointer must then be withdrawn: the application is a singleton and outlives the fixture's
    // supervision.
    void TearDown() override
    {
        app.Cleanup();
        TLXApp::SetWidgetHostSupervision(nullptr);
        if (manager) {
            manager->close();
            manager->Release();
        }
    }
    // Polls the manager's end by hand while the wait pumps this thread's messages, which the
    // application's timers need in order to run. Gives up after 15 seconds.
    bool connected()
    {
        return qztest::waitForPumping([&] { manager->poll(); return manager->isConnected(); }, 15000);
    }
    // Returns as soon as one command is recorded; when none comes, it takes the full timeout and
    // returns false.
    bool commandArrives(int timeoutMs)
    {
        return qztest::waitForPumping([&] { manager->poll(); return !supervision.commands.empty(); }, timeoutMs);
    }

    qztest::TestEnvironment env;
    // This reference belongs to the fixture, which closes and releases it in TearDown.
    qzCmdMsgDuplexChannel* manager = nullptr;
    FakeSupervision supervision;
    TLXApp& app = TLXApp::Instance();
};

TEST_F(ApplicationWithManager, TheDispatchTimerHandsManagerCommandsToTheSupervision)
{
    // SetUp has already created the library, so the one request for callbacks is counted before
    // the test body starts.
    EXPECT_EQ(supervision.callbacksAsked, 1);
    EXPECT_EQ(supervision.boundTo, app.library()) << "bound before any command can be dispatched";

    // Nothing here dispatches the library's commands: only its timer does, while this thread pumps messages.
    ASSERT_TRUE(connected());
    // The 42 is the widget database id and must come back as the second half of the recorded pair.
    ASSERT_TRUE(qzSendCmdMsg(manager, QZCMD_SHOW_WIDGET, 42, false));
    EXPECT_TRUE(commandArrives(10000));
    EXPECT_EQ(supervision.commands, (std::vector<std::pair<int, int>>{{QZCMD_SHOW_WIDGET, 42}}));

    // Called here, ahead of TearDown, so that the effects of the clean-up can be checked.
    app.Cleanup();
    EXPECT_EQ(supervision.saved, 1) << "the exit pass over the shown instances";
    EXPECT_EQ(app.library(), nullptr);
}

TEST_F(ApplicationWithManager, NothingIsDispatchedOnceTheQuitHasBegun)
{
    // The channel must be up before the quit; otherwise the missing command would prove nothing.
    ASSERT_TRUE(connected());
    app.Quit();
    // The quit message would end the program's loop; here it would only keep the timers from being served.
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    ASSERT_TRUE(qzSendCmdMsg(manager, QZCMD_SHOW_WIDGET, 42, false));
    // The result is ignored because a timeout is expected. Two seconds are about 40 periods of the
    // 50 ms timer, ample time for one still running to dispatch the command.
    commandArrives(2000);
    EXPECT_TRUE(supervision.commands.empty()) << "the timers stopped with the quit";
}

TEST(Application, WidgetsLandOnTheStripsCurrentWorkstation)
{
    qztest::TestEnvironment env;
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    // Three workstations make index 2, used below, the last valid one.
    CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 3);
    GlobalPath::setShareModulePathForTest(qztest::binDir());
    // Lives until the end of the test, so the strip is created and cleaned up while GDI+ is
    // running.
    dhtest::GdiplusSession gdiplus;
    FakeSupervision supervision;
    TLXApp::SetWidgetHostSupervision(&supervision);
    TLXApp& app = TLXApp::Instance();
    ASSERT_TRUE(app.CreateStrip());
    // An assertion, not an expectation: calling an empty std::function on the next line would
    // throw.
    ASSERT_TRUE(supervision.workstation) << "the supervision asks the strip";
    EXPECT_EQ(supervision.workstation(), 0);
    app.strip()->SwitchTo(2, 0);
    EXPECT_EQ(supervision.workstation(), 2);
    // The test reports the end of the switch itself. SendMessageW returns only after the window
    // has handled the message, so the list can be checked at once without pumping.
    SendMessageW(app.strip()->GetHwnd(), WM_DESK_SWITCH_DONE, 0, 0);
    EXPECT_EQ(supervision.shownWorkstations, std::vector<int>{2});
    app.Cleanup();
    // A source left in place would go on asking a strip that is gone.
    EXPECT_FALSE(supervision.workstation) << "no strip, no workstation";
    TLXApp::SetWidgetHostSupervision(nullptr);
    GlobalPath::setShareModulePathForTest(L"");
}

TEST(Application, TheCleanUpEndsTheSwitchingManagersThreadBeforeFreeingIt)
{
    TLXApp& app = TLXApp::Instance();
    ASSERT_TRUE(app.CreateSwitchingManager());
    CSwitchingWndMnr* manager = app.switchingManager();
    ASSERT_NE(manager, nullptr);
    HANDLE thread = nullptr;
    // A handle of the test's own stays valid after the clean-up has freed the manager. SYNCHRONIZE
    // is all that waiting on it needs.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), manager->GetThread(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                                FALSE, 0));
    // A window queued on the manager's thread when the clean-up starts: the thread still ends first. (Whether the
    // queued window is placed is not looked at here.)
    HWND window = CreateWindowExW(0, L"STATIC", L"far away", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  3 * GetSystemMetrics(SM_CXSCREEN), 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Posting does not wait for the manager's thread, so the clean-up can begin with this message
    // still queued.
    PostMessageW(manager->GetHwnd(), WM_DESK_RESTORE_WINDOW, RESTORE_FROM_TASK_BAR, reinterpret_cast<LPARAM>(window));
    app.Cleanup();
    EXPECT_EQ(app.switchingManager(), nullptr);
    // With a timeout of 0 this only looks at the state: a thread still running would give
    // WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the thread ended before the object was freed";
    CloseHandle(thread);
    DestroyWindow(window);
}

TEST(Resources, AcceleratorsManifestAndTheAboutDialogInChinese)
{
    // Loaded as data, the program's resources can be read without running any of its code.
    HMODULE program = LoadLibraryExW(qztest::binPath(L"deskhub.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(IDR_ACCELERATORS), RT_ACCELERATOR), nullptr);
    // Resource id 1 is where Windows looks for the manifest of an executable.
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    // Resource data has no terminating zero, so the length has to come from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("6.0.0.0"), std::string::npos);

    // Registers the link control class. A dialog whose template names an unregistered class is not
    // created, and CreateDialogParamW returns null.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    // The template comes from the loaded program, while the dialog procedure is the one linked
    // into this test.
    HWND about = CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, &CAboutDlg::DialogProc, 0);
    ASSERT_NE(about, nullptr);
    wchar_t caption[64] = {};
    GetWindowTextW(about, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"关于澄屿桌面");
    wchar_t ok[16] = {};
    GetDlgItemTextW(about, IDOK, ok, 16);
    EXPECT_EQ(std::wstring(ok), L"确定");
    EXPECT_NE(GetDlgItem(about, IDC_ABOUT_SITE_LINK), nullptr);
    EXPECT_NE(GetDlgItem(about, IDC_ABOUT_LICENSE_LINK), nullptr);
    // The window goes before the module that supplied its template.
    DestroyWindow(about);
    FreeLibrary(program);
}

}  // namespace
