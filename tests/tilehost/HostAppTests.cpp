// The application object's own fault and shutdown handling, on share records of a fresh data folder.
#include "tilehost/MyApp.h"
#include "tilehost/HostSkin.h"

#include "tests/share_data/LibraryFixture.h"
#include "tests/support/TestEnvironment.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <gdiplus.h>
#include <wx/init.h>

#include <stdexcept>

namespace {

// Checks that an exception in the main loop is logged without ending the program, and that the
// program's end destroys its widget windows but leaves their instances stored as shown. The
// fixture opens a fresh library, chooses a log file name and fills in the skin paths before a test
// creates the application, and logText reads that log back.
class HostApp : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        CoInitialize(nullptr);  // the application's own, which its end gives back
        library->setCurrentDesktopNo(2);
        CErrLog::AutoGenRandomFileName(nullptr);
        fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
    }
    void TearDown() override
    {
        CoUninitialize();
        LibraryTest::TearDown();
    }
    std::string logText() const { return qztest::readFile(CErrLog::GetLogFileName()).value_or(""); }
};

TEST_F(HostApp, AFaultInAHandlerIsLoggedAndTheLoopGoesOn)
{
    MyApp app;
    const struct
    {
        std::function<void()> fault;
        const char* logged;
    } cases[] = {
        {[] { throw std::runtime_error("the heartbeat handler failed"); }, "the heartbeat handler failed"},
        {[] { throw 17; }, "unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        bool goesOn = false;
        try {
            c.fault();
        } catch (...) {
            // Called inside the catch block because it takes no argument: the handler can learn
            // what was thrown only while the exception is still being handled.
            goesOn = app.OnExceptionInMainLoop();
        }
        EXPECT_TRUE(goesOn) << "the widget stays on the desktop";
        EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
    }
}

TEST_F(HostApp, TheEndDestroysTheRemainingWindowsAndKeepsTheirRecords)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock", "<i>tick</i>"));
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
    ASSERT_TRUE(instance);
    auto app = std::make_unique<MyApp>();
    qzOpenWidgetManager& windows = app->getWidgetManager();
    windows.setLibrary(library.get());
    ASSERT_TRUE(windows.showEmbedWidget(widget, instance, false, false));
    ASSERT_EQ(windows.getWidgetWindowCount(), 1u);

    // Called directly with the application object still alive, so its window manager can be asked
    // for the count afterwards; the object itself goes last.
    app->OnExit();
    EXPECT_EQ(windows.getWidgetWindowCount(), 0u) << "gone before GDI+ and COM are shut down";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM instance WHERE shown = 1"), 1) << "the process end is no close";
    app.reset();
}

}  // namespace
