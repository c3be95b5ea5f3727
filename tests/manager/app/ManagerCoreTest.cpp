// The manager's classes in-process: widget links, the deferred queue, the desktop-program start and the
// online switch.
#include "manager/data/DesktopProgramLauncher.h"
#include "manager/data/OnlineState.h"
#include "manager/data/WidgetLink.h"
#include "manager/app/qzDelayEventQueue.h"
#include "manager/app/qzDelayHandleCmdEvent.h"
#include "share/GlobalPath.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <vector>

namespace {

// Checks link parsing and path building from case tables, replays deferred commands through an
// event handler, starts a copied recorder program, and compares the online answer with the routing
// table. A queued command travels from pushCommand through qzDelayEventQueue and Owner::onDelay to
// deliver, which ends in a processor or handler that releases the message. The launch tests share
// a fixture that puts the recorder under the desktop program's name and reads back the file it
// writes. Environment variables steer the launch and online code, so they are set before the call
// under test.
TEST(WidgetLink, PrefixIsCheckedInAnyCaseAndOneTrailingSlashCut)
{
    struct Case { const char* link; std::optional<std::string> id; };
    const std::vector<Case> cases = {
        {"qz://12345/", "12345"},  {"QZ://12345", "12345"},   {"QZ://12345//", "12345/"},
        {"Qz://AbC", "AbC"},       {"QZ://", ""},             {"QZ:///", ""},
        {"http://x/qz/1", {}},     {"qz:/1", {}},             {"QZ:", {}},
        {" QZ://1", {}},           {"QZ://é/", "é"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, WidgetLink::idOf(c.link)) << c.link;
}

TEST(WidgetLink, IdIsEncodedAndDotSegmentsOrEmptyIdsAreRefused)
{
    // An empty path means the id is refused. Slashes stay as separators and other reserved bytes
    // become %XX, byte by byte, so the two UTF-8 bytes of é give %C3%A9. Dots are refused only as
    // a whole segment: "..x" passes, "a/.." does not.
    struct Case { const char* id; std::optional<std::string> path; };
    const std::vector<Case> cases = {
        {"12345", "/qz/12345"},
        {"12345/", "/qz/12345/"},
        {"a-b_c.d~e", "/qz/a-b_c.d~e"},
        {"a b?c#d%", "/qz/a%20b%3Fc%23d%25"},
        {"x&y=z", "/qz/x%26y%3Dz"},
        {"\xC3\xA9", "/qz/%C3%A9"},
        {"..x", "/qz/..x"},
        {"", {}},
        {"..", {}},
        {"../admin", {}},
        {"a/./b", {}},
        {"a/..", {}},
        {".", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path, WidgetLink::serverPath(c.id)) << c.id;
}

// A command processor that records the numbers and whether the queue was replaying at that moment.
struct Recorder : qzICmdProcess
{
    // Stays null in tests without a queue; process then records false for replaying.
    const qzDelayEventQueue* queue = nullptr;
    std::vector<int> numbers;
    std::vector<bool> replaying;
    void process(qzCmdMsg* msg) override
    {
        // The number is read before Release, because the processor owns a reference here and
        // giving it up may destroy the message.
        numbers.push_back(msg->getWidgetDatabaseID());
        replaying.push_back(queue && queue->isBusy());
        msg->Release();
    }
};

class Owner : public wxEvtHandler
{
public:
    Owner() { Connect(qzEVT_DELAY_HANDLE_CMD, wxCommandEventHandler(Owner::onDelay)); }

private:
    // The downcast holds because the constructor connects this method to the one event type that
    // qzDelayHandleCmdEvent carries.
    void onDelay(wxCommandEvent& event) { static_cast<qzDelayHandleCmdEvent&>(event).deliver(); }
};

void pushCommand(qzDelayEventQueue& queue, qzICmdProcess* processor, int number)
{
    // The new message starts with a reference owned by this function, which is given up below once
    // the event has taken its own.
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_WIDGET_WINDOW_OPENED);
    msg->setWidgetDatabaseID(number);
    qzDelayHandleCmdEvent event;
    event.setCmdMsg(msg);
    event.setCmdProcess(processor);
    msg->Release();  // the queued clone keeps its own
    queue.push(event);
}

TEST(DelayEventQueue, ReplaysInArrivalOrderOnePerIdleAndNoneWhileTheViewIsBusy)
{
    // Declared before the queue, so it is destroyed after the queue that points to it.
    Owner owner;
    qzDelayEventQueue queue(&owner);
    Recorder recorder;
    recorder.queue = &queue;
    for (int number : {1, 2, 3})
        pushCommand(queue, &recorder, number);

    EXPECT_FALSE(queue.replayOnIdle(true));  // busy view: nothing, and no more idle time asked for
    EXPECT_TRUE(recorder.numbers.empty());
    // True asks for more idle time: 1 has been replayed, 2 and 3 still wait. A busy view in
    // between delays them without losing or reordering any.
    EXPECT_TRUE(queue.replayOnIdle(false));
    EXPECT_EQ(std::vector<int>({1}), recorder.numbers);
    EXPECT_FALSE(queue.replayOnIdle(true));
    EXPECT_TRUE(queue.replayOnIdle(false));
    EXPECT_FALSE(queue.replayOnIdle(false));  // the last one: the queue is empty afterwards
    EXPECT_EQ(std::vector<int>({1, 2, 3}), recorder.numbers);
    // Replayed while the queue is busy, so the command is handled at once and not deferred again.
    EXPECT_EQ(std::vector<bool>({true, true, true}), recorder.replaying);
    EXPECT_FALSE(queue.isBusy());
    EXPECT_TRUE(queue.isEmpty());
}

TEST(DelayEventQueue, EventHoldsItsOwnReferenceAndAHandlerWinsOverTheProcessor)
{
    // Static, so that the lambda below can reach it without a capture. It outlives the test body,
    // hence the clear before use.
    static std::vector<int> handled;
    handled.clear();
    Recorder recorder;
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setWidgetDatabaseID(7);
    qzDelayHandleCmdEvent event;
    event.setCmdMsg(msg);
    event.setCmdProcess(&recorder);
    // A handler has the same duty as a processor: it must release the message it is given.
    event.setHandler([](qzCmdMsg* m) { handled.push_back(m->getWidgetDatabaseID()); m->Release(); });
    std::unique_ptr<wxEvent> clone(event.Clone());
    // The test lets go before delivery, so the message now lives on the references held by the
    // events.
    msg->Release();
    static_cast<qzDelayHandleCmdEvent&>(*clone).deliver();
    EXPECT_EQ(std::vector<int>({7}), handled);
    EXPECT_TRUE(recorder.numbers.empty());
    // The derived name appears here only if Clone made the derived type and that type has its own
    // wxWidgets class information.
    EXPECT_EQ(std::string("qzDelayHandleCmdEvent"),
              std::string(wxString(clone->GetClassInfo()->GetClassName()).utf8_str()));
}

TEST(DelayEventQueue, ExceptionDuringReplayClearsTheBusyFlag)
{
    struct Thrower : qzICmdProcess
    {
        void process(qzCmdMsg* msg) override
        {
            // Released before the throw, as nothing after it in this method runs.
            msg->Release();
            throw std::runtime_error("handler failed");
        }
    } thrower;
    Owner owner;
    qzDelayEventQueue queue(&owner);
    pushCommand(queue, &thrower, 1);
    // Calls process directly, so the exception arrives here without an idle call in between.
    EXPECT_ANY_THROW(queue.process(1));
    EXPECT_FALSE(queue.isBusy());
}

class DesktopProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The space in the folder name is what makes quoting matter: an unquoted path can be split
        // there.
        moduleFolder = env.makeFolderWithSpace(L"bin dir");
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"manager_test_recorder.exe").c_str(),
                              (moduleFolder + L"\\deskhub.exe").c_str(), FALSE));
        // What an unquoted command line without the program's name would run first.
        const std::wstring planted = moduleFolder.substr(0, moduleFolder.find(L' ')) + L".exe";
        // With a folder such as C:\t\bin dir the planted copy is C:\t\bin.exe, cut at the first
        // space of the whole path.
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"manager_test_recorder.exe").c_str(), planted.c_str(), FALSE));
        GlobalPath::setShareModulePathForTest(moduleFolder + L"\\");
        record = env.path(L"started.txt");
    }
    // The path override is static state, so it must be undone before another test runs.
    void TearDown() override { GlobalPath::setShareModulePathForTest(L""); }
    // The recorder writes raw wide characters, so the byte count is divided by their size. A file
    // that does not exist yet gives an empty string, which is what the waits poll for.
    std::wstring started()
    {
        const std::string bytes = qztest::readFile(record).value_or("");
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    }

    qztest::TestEnvironment env;
    std::wstring moduleFolder;
    std::wstring record;
};

TEST_F(DesktopProgramStart, StartsTheProgramByItsFullPathWithAQuotedCommandLine)
{
    // The started program inherits this variable, so it has to be set before the launch.
    qztest::ScopedEnvVar recordVar(L"QZTEST_RECORD", record);
    ASSERT_TRUE(launchDesktopProgram(false, true));
    ASSERT_TRUE(qztest::waitFor([&] { return !started().empty(); }, 20000));
    const std::wstring path = moduleFolder + L"\\deskhub.exe";
    // The part before the bar is the program that really ran; the part after it is the command
    // line it received, quotes included.
    EXPECT_EQ(path + L"|\"" + path + L"\"\n", started());
}

TEST_F(DesktopProgramStart, AnsweringNoStartsNothing)
{
    qztest::ScopedEnvVar recordVar(L"QZTEST_RECORD", record);
    qztest::ScopedEnvVar ui(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    qztest::ScopedEnvVar answer(L"QZSHARE_UI_ANSWER", std::wstring(L"no"));
    EXPECT_FALSE(launchDesktopProgram(true, false));
    // Finding YesNo in the recorded user interface shows that the question was asked, so the false
    // result came from the answer.
    EXPECT_NE(std::string::npos, qztest::readFile(env.path(L"ui.txt")).value_or("").find("YesNo"));
    {
        // Overrides "no" for this block. The successful start shows that the answer, not a broken
        // set-up, stopped the first call.
        qztest::ScopedEnvVar yes(L"QZSHARE_UI_ANSWER", std::wstring(L"yes"));
        EXPECT_TRUE(launchDesktopProgram(true, false));
    }
    EXPECT_TRUE(qztest::waitFor([&] { return !started().empty(); }, 20000));
}

TEST_F(DesktopProgramStart, MissingProgramIsAFailure)
{
    // The planted copy stays in place, so a launch that fell back to it would succeed and fail
    // this test.
    ASSERT_TRUE(DeleteFileW((moduleFolder + L"\\deskhub.exe").c_str()));
    EXPECT_FALSE(launchDesktopProgram(false, false));
    EXPECT_TRUE(started().empty());
}

TEST(OnlineState, TheTestSwitchDecidesAndTheRoutingTableIsReadWithoutIt)
{
    {
        qztest::ScopedEnvVar off(L"QZMANAGER_ONLINE", std::wstring(L"0"));
        EXPECT_FALSE(OnlineState::hasDefaultRoute());
    }
    {
        qztest::ScopedEnvVar on(L"QZMANAGER_ONLINE", std::wstring(L"1"));
        EXPECT_TRUE(OnlineState::hasDefaultRoute());
    }
    // Without the switch the answer is this machine's: a default route is the best route to an address
    // outside every local network.
    qztest::ScopedEnvVar unset(L"QZMANAGER_ONLINE", std::nullopt);
    MIB_IPFORWARDROW best{};
    // The route is looked at only when the lookup succeeded. A destination of 0 marks the default
    // route; a failed lookup counts as having none.
    const bool defaultRoute = GetBestRoute(inet_addr("203.0.113.7"), 0, &best) == NO_ERROR && best.dwForwardDest == 0;
    EXPECT_EQ(defaultRoute, OnlineState::hasDefaultRoute());
}

}  // namespace
