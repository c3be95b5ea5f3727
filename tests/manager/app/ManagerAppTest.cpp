// The application object in-process, without its start-up: the F5 filter, the command switch's
// failures and the exception hook of the main loop.
#include "manager/app/MyApp.h"
#include "share/CErrLog.h"
#include "share/qzCmdMsg.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzPaintScheduleEvent.h"
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <memory>
#include <optional>

namespace {

// wx runs with the manager's application object, without its start-up: no crash reporter, library or
// timers of its own.
class MyAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        wxApp::SetInstance(new MyApp());
        int argc = 0;
        wxChar* argv[] = {nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv));
    }
    void TearDown() override { wxEntryCleanup(); }
};
::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new MyAppEnvironment);

MyApp& app()
{
    return *static_cast<MyApp*>(wxApp::GetInstance());
}

// Replays what the application deferred, as its idle time does.
void replayDeferred()
{
    for (int i = 0; i < 100 && wxTheApp->ProcessIdle(); ++i) {
    }
}

qzCmdMsg* command(int kind, int number = 0)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(static_cast<EnumQZCmdMsg>(kind));
    msg->setWidgetDatabaseID(number);
    return msg;
}

struct Repaint
{
    int id, mode, force, sendPaintScreen;
    bool applyRegion;
    wxRect region;
};

class FilterF5 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 150),
                            wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
        child = new wxPanel(frame, wxID_ANY);
        frame->Bind(qzEVT_PAINT_SCHEDULE, [this](qzPaintScheduleEvent& event) {
            repaint = Repaint{event.GetId(), event.getMode(), event.getForce(), event.getSendPaintScreen(),
                              event.isApplyRgn(), event.getRegion().GetBox()};
        });
    }
    void TearDown() override { delete frame; }
    int filterKey(wxEventType type, int key)
    {
        wxKeyEvent event(type);
        event.m_keyCode = key;
        event.SetEventObject(child);
        return app().FilterEvent(event);
    }

    qztest::TestEnvironment env;
    wxFrame* frame = nullptr;
    wxPanel* child = nullptr;
    std::optional<Repaint> repaint;
};

TEST_F(FilterF5, ReleasedF5RepaintsTheWholeTopLevelWindowAndOtherKeysPass)
{
    EXPECT_EQ(-1, filterKey(wxEVT_KEY_DOWN, WXK_F5));
    EXPECT_EQ(-1, filterKey(wxEVT_KEY_UP, WXK_F4));
    EXPECT_EQ(-1, filterKey(wxEVT_KEY_UP, 'R'));
    EXPECT_FALSE(repaint);

    EXPECT_EQ(1, filterKey(wxEVT_KEY_UP, WXK_F5));
    ASSERT_TRUE(repaint);
    EXPECT_EQ(frame->GetId(), repaint->id);
    EXPECT_EQ(EPSM_BOTH, repaint->mode);
    EXPECT_EQ(1, repaint->force);
    EXPECT_EQ(1, repaint->sendPaintScreen);
    EXPECT_TRUE(repaint->applyRegion);
    EXPECT_EQ(frame->GetClientRect(), repaint->region);
}

TEST(ManagerCommands, FailedWidgetCommandsThrowForTheLoopToReport)
{
    qztest::TestEnvironment env;
    CErrLog::AutoGenRandomFileName(nullptr);  // a log file inside this test's folder
    for (int kind : {QZCMD_START_WIDGET_FAILED, QZCMD_WIDGET_WINDOW_FAILED}) {
        try {
            app().process(command(kind, 5));
            ADD_FAILURE() << kind << " did not throw";
        } catch (const ToBeImplementedException& error) {
            EXPECT_NE(std::wstring::npos, error.getMessage().find(L"We open thw widget failed")) << kind;
        }
    }
    // The loop's hook logs what escaped a handler and asks to go on.
    try {
        app().process(command(QZCMD_WIDGET_WINDOW_FAILED, 6));
    } catch (...) {
        EXPECT_TRUE(app().OnExceptionInMainLoop());
    }
    const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
    EXPECT_NE(std::string::npos, log.find("We open thw widget failed"));
}

TEST(ManagerCommands, UnknownKindsAndMissingObjectsDoNothing)
{
    qztest::TestEnvironment env;
    for (int kind : {0, 1, 3, 7, 9, 12, 14, 15, 18, 99, -1})
        EXPECT_NO_THROW(app().process(command(kind, 123456))) << kind;
    EXPECT_NO_THROW(replayDeferred());
}

// The last window going ends the main loop; the quits that follow change nothing.
TEST(ManagerCommands, TheLastWindowGoingEndsTheMainLoopAndQuittingAgainIsHarmless)
{
    bool endedByQuit = true;
    wxTimer fallback;
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        endedByQuit = false;
        wxTheApp->ExitMainLoop();
    });
    fallback.StartOnce(5000);
    app().CallAfter([] {
        app().onManagerWindowDestroyed();  // no add-widget window either: the program ends
        app().onAddWidgetWindowDestroyed();
        app().quit();
    });
    app().MainLoop();
    fallback.Stop();
    EXPECT_TRUE(endedByQuit) << "the main loop did not end when the last window went";
}

}  // namespace
