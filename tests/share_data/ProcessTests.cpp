// Two processes on one library file: a killed transaction, and writers side by side.
#include "LibraryFixture.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/WaitFor.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"

namespace {

// Runs qzLibrary against a second process, share_data_child.exe, whose first argument selects
// holding a transaction open, writing many rows or acting as a widget host. The two sides keep in
// step through small files: the child writes one when it reaches a certain point, and the test
// polls for it before going on. The results are then read through rawQueryInt, which sees only
// committed data, and from the child's exit code. The host test uses a command channel instead and
// collects incoming messages in a global list.
std::wstring childProgram()
{
    return qztest::binPath(L"share_data_child.exe");
}

}  // namespace

TEST(LibraryProcesses, AKilledTransactionLosesOnlyItselfAndTheFileStaysReadable)
{
    qztest::TestEnvironment env;
    int before;
    {
        qzLibrary library;
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName("earlier");
        widget->save(false);
        // Only the id leaves this block; the library is closed before the child opens the file.
        before = widget->getDatabaseID();
    }
    std::wstring ready = env.path(L"ready.txt");
    qztest::ChildProcess child;
    ASSERT_TRUE(child.start(childProgram(), {L"hold", ready}));
    // The child writes this file after saving "uncommitted" inside its open bracket, so the kill
    // lands in the middle of a transaction.
    ASSERT_TRUE(qztest::waitFor([&] { return qztest::fileExists(ready); }, 20000));
    ASSERT_TRUE(child.kill());

    std::wstring db = env.path(L"qzLibrary.db");
    qzLibrary library;
    ASSERT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
    EXPECT_EQ(rawQueryInt(db, "SELECT count(*) FROM widget WHERE name = 'committed'"), 1);
    EXPECT_EQ(rawQueryInt(db, "SELECT count(*) FROM widget WHERE name = 'uncommitted'"), 0);
    AutoCleanComInterface<qzWidget> earlier(library.searchWidgetByID(before));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->getName(), "earlier");
    // The write lock died with the process: this one writes at once.
    AutoCleanComInterface<qzEmbedWidget> after(library.createNewEmbedWidget());
    after->setName("after");
    EXPECT_FALSE(after->save(false) != nullptr);  // new row: no previous state
    // Save also returns null when it refuses, so the new id is what shows that the row was
    // written.
    EXPECT_GT(after->getDatabaseID(), 0);
    EXPECT_EQ(rawQueryInt(db, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}

TEST(LibraryProcesses, TwoWritersAtOnceNeverSeeLocked)
{
    qztest::TestEnvironment env;
    const int perProcess = 600;
    qzLibrary library;
    ASSERT_TRUE(library.initialize(ELR_DESKTOP));
    std::wstring started = env.path(L"started.txt");
    std::wstring done = env.path(L"done.txt");
    qztest::ChildProcess child;
    ASSERT_TRUE(child.start(childProgram(), {L"write", std::to_wstring(perProcess), started, done}));
    // Waits until the child has its library open, so that its writes overlap the loop below.
    ASSERT_TRUE(qztest::waitFor([&] { return qztest::fileExists(started); }, 20000));
    int failures = 0;
    for (int i = 0; i < perProcess; ++i) {
        library.beginDatabase();
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName(("parent " + std::to_string(i)).c_str());
        AutoCleanComInterface<qzIWidget> previous;
        // This form of save reports success by its return value and hands the previous state out
        // separately, so a new row without one is not taken for a failure.
        if (!widget->save(previous, false))
            ++failures;
        // Readers run while the other process writes.
        AutoCleanComInterface<qzIGroup> desktop(library.getSystemWidgetGroup(ESWGT_DESKTOP));
        // No widget is ever placed on the desktop here, so the group must exist and be empty, even
        // when read inside the open bracket.
        if (!desktop || desktop->getViewCount() != 0)
            ++failures;
        if (!library.commitDatabase())
            ++failures;
    }
    ASSERT_TRUE(qztest::waitFor([&] { return qztest::fileExists(done); }, 120000));
    // A child that has not ended in time yields 99, which fails the check just as a bad exit code
    // would.
    EXPECT_EQ(child.waitForExit(20000).value_or(99), 0u);
    EXPECT_EQ(failures, 0);
    // Both really wrote at the same time: their rows interleave.
    EXPECT_LT(rawQueryInt(env.path(L"qzLibrary.db"), "SELECT min(id) FROM widget WHERE name LIKE 'child %'"),
              rawQueryInt(env.path(L"qzLibrary.db"), "SELECT max(id) FROM widget WHERE name LIKE 'parent %'"));
    EXPECT_EQ(qztest::readFile(done).value_or("?"), "0");
    // The file started without widgets, so 600 rows from each side make exactly 1200.
    EXPECT_EQ(rawQueryInt(env.path(L"qzLibrary.db"), "SELECT count(*) FROM widget"), 2 * perProcess);
}

namespace {

std::vector<std::pair<int, int>> g_atDesktop;

// Notes the command and the id it carries for the test to look at. Both are read before Release,
// because the message may be gone after it.
void desktopHandler(qzCmdMsg* msg)
{
    g_atDesktop.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
    msg->Release();
}

}  // namespace

// The desktop program makes a host channel, the host's library attaches to it at its start; freeing the
// channel tells the host to end.
TEST(LibraryProcesses, AWidgetHostAttachesToItsChannelAndEndsWhenFreed)
{
    qztest::TestEnvironment env;
    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    desktop.getCommChannel()->setCmdProcessFunc(desktopHandler);
    // The list is global and outlives a single test, so it is emptied before the child can send.
    g_atDesktop.clear();
    const char* name = "DesktopCommunWidgetExe7F3A";
    qzCmdMsgDuplexChannel* channel = desktop.createNewChannel("", name);
    ASSERT_TRUE(channel);
    qztest::ChildProcess child;
    ASSERT_TRUE(child.start(childProgram(), {L"host", qztest::widen(name)}));
    // Messages reach desktopHandler only while dispatchCmdMsgs runs, so each poll has to pump the
    // channel before looking at the list.
    ASSERT_TRUE(qztest::waitFor([&] { desktop.dispatchCmdMsgs(); return !g_atDesktop.empty(); }, 15000));
    // The host puts its process id in the widget id field, which ties the message to this very
    // child.
    EXPECT_EQ(g_atDesktop[0], std::make_pair(static_cast<int>(QZCMD_WIDGET_HOST_ALIVE), static_cast<int>(child.pid())));
    EXPECT_TRUE(channel->isPeerAlive());
    channel->Release();
    desktop.freeExistingChannel(channel);
    // The host returns 0 only after the terminate command; its own 20-second limit would end it
    // with 4.
    EXPECT_EQ(child.waitForExit(10000).value_or(99), 0u);
}
