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

#include "deskhub/AboutDlg.h"
#include "deskhub/IWidgetHostSupervision.h"
#include "deskhub/TLXApp.h"
#include "deskhub/resource.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

class FakeSupervision : public IWidgetHostSupervision
{
public:
    qzIShowWidget* showWidgetCallbacks(qzLibrary& library) override
    {
        boundTo = &library;
        ++callbacksAsked;
        return nullptr;
    }
    void onDesktopCommand(qzCmdMsg* msg) override
    {
        commands.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
        msg->Release();
    }
    void showFirstWorkstation(qzLibrary&) override { ++firstShown; }
    void saveShownInstances(qzLibrary&) override { ++saved; }

    qzLibrary* boundTo = nullptr;
    int callbacksAsked = 0;
    int firstShown = 0;
    int saved = 0;
    std::vector<std::pair<int, int>> commands;
};

TEST(Application, TheDispatchTimerHandsManagerCommandsToTheSupervision)
{
    qztest::TestEnvironment env;
    qzCmdMsgDuplexChannel* manager = qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER);
    ASSERT_NE(manager, nullptr);
    FakeSupervision supervision;
    TLXApp::SetWidgetHostSupervision(&supervision);
    TLXApp& app = TLXApp::Instance();
    app.CreateLibrary(true);
    EXPECT_EQ(supervision.callbacksAsked, 1);
    EXPECT_EQ(supervision.boundTo, app.library()) << "bound before any command can be dispatched";

    // Nothing here dispatches the library's commands: only its timer does, while this thread pumps messages.
    ASSERT_TRUE(qztest::waitForPumping([&] { manager->poll(); return manager->isConnected(); }, 15000));
    ASSERT_TRUE(qzSendCmdMsg(manager, QZCMD_SHOW_WIDGET, 42, false));
    EXPECT_TRUE(qztest::waitForPumping([&] { manager->poll(); return !supervision.commands.empty(); }, 10000));
    EXPECT_EQ(supervision.commands, (std::vector<std::pair<int, int>>{{QZCMD_SHOW_WIDGET, 42}}));

    app.Cleanup();
    EXPECT_EQ(supervision.saved, 1) << "the exit pass over the shown instances";
    EXPECT_EQ(app.library(), nullptr);
    TLXApp::SetWidgetHostSupervision(nullptr);
    manager->close();
    manager->Release();
}

TEST(Application, TheCleanUpWaitsForTheSwitchingManagersThread)
{
    std::atomic<bool> ready{false};
    std::atomic<bool> ended{false};
    std::thread switching([&] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TLX Switching-Wnd Manager";
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
        ready = window != nullptr;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == 3037) {
                // Bringing the windows back takes a while before the thread can end.
                Sleep(300);
                break;
            }
            DispatchMessageW(&message);
        }
        DestroyWindow(window);
        ended = true;
    });
    ASSERT_TRUE(qztest::waitFor([&] { return ready.load(); }, 5000));
    TLXApp::Instance().Cleanup();
    EXPECT_TRUE(ended) << "the thread ended before the objects were freed";
    switching.join();
}

TEST(Resources, AcceleratorsManifestAndTheAboutDialogInChinese)
{
    HMODULE program = LoadLibraryExW(qztest::binPath(L"deskhub.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(IDR_ACCELERATORS), RT_ACCELERATOR), nullptr);
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("6.0.0.0"), std::string::npos);

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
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
    DestroyWindow(about);
    FreeLibrary(program);
}

}  // namespace
