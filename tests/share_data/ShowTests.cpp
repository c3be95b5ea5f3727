// Showing and hiding: the show callback, what is stored, and the commands the manager's side sends.
#include "LibraryFixture.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/WaitFor.h"

TEST_F(LibraryTest, ShowingANewInstancePlacesItOnTheDesktop)
{
    AutoCleanComInterface<qzWebWidget> web(library->createNewWebWidget());
    web->setURL("http://x.test/");
    web->setOffsetX(3);
    web->save(false);
    ASSERT_TRUE(web->show(nullptr, true));
    ASSERT_EQ(shower.calls.size(), 1u);
    qzObjectIns* instance = shower.instances[0];
    EXPECT_EQ(shower.calls[0], "show " + std::to_string(instance->getDatabaseID()) + " keep=0 notify=1");
    EXPECT_EQ(instance->getDesktopNo(), 2);
    EXPECT_EQ(instance->getWidth(), 400);  // a web widget without a view size
    EXPECT_EQ(instance->getHeight(), 400);
    EXPECT_EQ(instance->getOffsetX(), 3);
    EXPECT_TRUE(instance->isShown());
    AutoCleanComInterface<qzObjectIns> found(library->searchObjInsByID(instance->getDatabaseID()));
    EXPECT_EQ(found.get(), instance);  // the very object the callback saw
    AutoCleanComInterface<qzIView> view(instance->getView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getObjectIns(), instance);
    AutoCleanComInterface<qzIGroup> desktop(library->getSystemWidgetGroup(ESWGT_DESKTOP));
    EXPECT_EQ(view->getGroup(), desktop.get());
    EXPECT_EQ(desktop->getViewCount(), 1);

    // Showing the existing instance keeps its place; tags and empty widgets never show.
    shower.calls.clear();
    EXPECT_TRUE(web->show(instance, false));
    EXPECT_EQ(shower.calls[0], "show " + std::to_string(instance->getDatabaseID()) + " keep=1 notify=0");
    AutoCleanComInterface<qzEmbedWidget> empty(library->createNewEmbedWidget());
    empty->save(false);
    EXPECT_FALSE(empty->show(nullptr, true));
}

// The table of setShown, inside and outside a bracket. "stored" is what another connection sees afterwards.
TEST_F(LibraryTest, SetShownTable)
{
    struct Case
    {
        bool startShown;
        bool shown;
        bool flag;
        const char* call;  // with the id in place of %
        int stored;
        long long position;  // of the desktop view afterwards (0 = first, -1 = none)
    };
    const Case cases[] = {
        {false, true, true, "show % keep=1 notify=1", 1, 0},
        {false, true, false, "show % keep=1 notify=0", 1, 0},
        {true, false, true, "close % notify=1", 0, -1},
        {true, false, false, "close % notify=0", 1, 0},
        {false, false, false, "close % notify=0", 0, -1},
    };
    for (bool inBracket : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inBracket ? "in bracket " : "") + c.call + " startShown=" +
                         std::to_string(c.startShown));
            AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("s"));
            AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
            ASSERT_TRUE(instance);
            if (!c.startShown)
                instance->setShown(false, true);
            std::string id = std::to_string(instance->getDatabaseID());
            std::string expectedCall = c.call;
            expectedCall.replace(expectedCall.find('%'), 1, id);
            shower.calls.clear();

            if (inBracket)
                library->beginDatabase();
            EXPECT_TRUE(instance->setShown(c.shown, c.flag));
            ASSERT_EQ(shower.calls.size(), 1u);
            EXPECT_EQ(shower.calls[0], expectedCall);
            if (inBracket) {
                // Nothing reaches the file before the outermost commit.
                EXPECT_EQ(committed("SELECT shown FROM instance WHERE id = " + id), c.startShown ? 1 : 0);
                library->commitDatabase();
            }
            EXPECT_EQ(committed("SELECT shown FROM instance WHERE id = " + id), c.stored);
            EXPECT_EQ(instance->isShown(), c.stored == 1);
            EXPECT_EQ(committed("SELECT count(*) FROM view WHERE instance_id = " + id), 1);  // never deleted
            AutoCleanComInterface<qzIView> view(instance->getView());
            ASSERT_TRUE(view);
            EXPECT_EQ(view->getPosition() < 0 ? -1 : 0, c.position);
            instance->setShown(false, true);  // out of the next case's desktop count
        }
    }
}

TEST_F(LibraryTest, ClosingTheWindowKeepsTheInstanceEvenWhenTheCallbackDropsIt)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("kept"));
    qzObjectIns* instance = shownInstance(widget);
    ASSERT_TRUE(instance);
    int id = instance->getDatabaseID();
    // As the widget host does: the close drops the collection's entry and the window's reference.
    shower.onClose = [&](qzObjectIns* closing) {
        library->removeObjectInsFromCollection(closing);
        closing->Release();
    };
    EXPECT_TRUE(instance->setShown(false, false));
    shower.onClose = nullptr;
    library->releaseUnusedMemory();
    EXPECT_EQ(committed("SELECT count(*) FROM instance WHERE id = " + std::to_string(id)), 1);
    AutoCleanComInterface<qzObjectIns> again(library->searchObjInsByID(id));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isShown());  // reappears at the next start

    // Only removing its desktop view removes it.
    AutoCleanComInterface<qzIView> view(again->getView());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->remove());
    EXPECT_EQ(committed("SELECT count(*) FROM instance WHERE id = " + std::to_string(id)), 0);
    EXPECT_EQ(library->searchObjInsByID(id), nullptr);
    EXPECT_TRUE(again->save(false) == nullptr);  // never written back
    EXPECT_EQ(committed("SELECT count(*) FROM instance"), 0);
}

TEST_F(LibraryTest, InstanceSaveAndReloadRoundTrip)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("w"));
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
    ASSERT_TRUE(instance);
    instance->setX(-1500);
    instance->setY(20);
    instance->setDesktopNo(4);
    instance->setColorFilterStatus(2);
    instance->setFilterColor(RGB(9, 8, 7));
    AutoCleanComInterface<qzObjectIns> previous = instance->save(false);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->getDesktopNo(), 2);
    EXPECT_TRUE(previous->save(false) == nullptr);
    instance->setX(1);
    previous = instance->reload();
    EXPECT_EQ(instance->getX(), -1500);
    EXPECT_EQ(previous->getX(), 1);
    EXPECT_EQ(committed("SELECT desktop_no FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())), 4);
    AutoCleanComInterface<qzWidget> owner(instance->getWidget());
    EXPECT_EQ(owner.get(), widget.get());
    EXPECT_FALSE(instance->isPositionLocked());
}

TEST_F(LibraryTest, UpdateObjectInsFollowsAnotherProcessesChange)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("w"));
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
    ASSERT_TRUE(instance);
    int id = instance->getDatabaseID();
    {
        // Another process hides it and moves it.
        qzLibrary other;
        ASSERT_TRUE(other.initialize(ELR_HOST));
        AutoCleanComInterface<qzObjectIns> theirs(other.searchObjInsByID(id));
        ASSERT_TRUE(theirs);
        theirs->setX(77);
        theirs->save(false);
        theirs->setShown(false, true);
    }
    shower.calls.clear();
    EXPECT_TRUE(library->updateObjectIns(id));
    EXPECT_EQ(instance->getX(), 77);
    ASSERT_EQ(shower.calls.size(), 1u);
    EXPECT_EQ(shower.calls[0], "close " + std::to_string(id) + " notify=1");
    EXPECT_TRUE(library->updateObjectIns(id));  // no change: no call
    EXPECT_EQ(shower.calls.size(), 1u);
}

namespace {

std::vector<std::pair<int, int>> g_received;

void recordCommand(qzCmdMsg* msg)
{
    g_received.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
    msg->Release();
}

}  // namespace

// The manager has no show callback: its shows and hides become commands to the desktop program,
// sent only after the outermost commit.
TEST(ManagerCommands, ShowAndHideBecomeCommandsAfterCommit)
{
    qztest::TestEnvironment env;
    qzLibrary manager;
    ASSERT_TRUE(manager.initialize(ELR_MANAGER));
    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    desktop.getCommChannel()->setCmdProcessFunc(recordCommand);
    g_received.clear();
    auto pump = [&] {
        manager.dispatchCmdMsgs(true);
        desktop.dispatchCmdMsgs(true);
    };
    ASSERT_TRUE(qztest::waitFor([&] { pump(); return desktop.getCommChannel()->isConnected(); }, 10000));

    AutoCleanComInterface<qzEmbedWidget> widget(manager.createNewEmbedWidget());
    widget->setEmbedCode("<b>c</b>");
    widget->save(false);
    manager.beginDatabase();
    EXPECT_TRUE(widget->show(nullptr, true));
    // Only the desktop side is pumped here: a dispatch on the manager's side would commit the open bracket.
    EXPECT_FALSE(qztest::waitFor([&] { desktop.dispatchCmdMsgs(true); return !g_received.empty(); }, 300));
    manager.commitDatabase();
    ASSERT_TRUE(qztest::waitFor([&] { pump(); return !g_received.empty(); }, 5000));
    EXPECT_EQ(g_received[0], std::make_pair(static_cast<int>(QZCMD_SHOW_WIDGET), widget->getDatabaseID()));
    std::wstring db = env.path(L"qzLibrary.db");
    EXPECT_EQ(rawQueryInt(db, "SELECT count(*) FROM instance"), 0);  // the desktop program places it

    // The desktop program shows it; the manager hides it for good.
    RecordingShow shower;
    desktop.setShowWidgetCallbacks(&shower);
    AutoCleanComInterface<qzWidget> desktopWidget(desktop.searchWidgetByID(widget->getDatabaseID()));
    ASSERT_TRUE(desktopWidget->show(nullptr, true));
    int id = shower.instances.at(0)->getDatabaseID();
    AutoCleanComInterface<qzObjectIns> managerInstance(manager.searchObjInsByID(id));
    ASSERT_TRUE(managerInstance);
    g_received.clear();
    EXPECT_TRUE(managerInstance->setShown(false, true));
    ASSERT_TRUE(qztest::waitFor([&] { pump(); return !g_received.empty(); }, 5000));
    EXPECT_EQ(g_received[0], std::make_pair(static_cast<int>(QZCMD_UPDATE_OBJECT_INS), id));
    EXPECT_EQ(rawQueryInt(db, "SELECT shown FROM instance WHERE id = " + std::to_string(id)), 0);
    // A save with notice reaches the other side only after the outermost commit.
    std::vector<std::pair<int, int>> atManager;
    static std::vector<std::pair<int, int>>* managerInbox;
    managerInbox = &atManager;
    manager.getCommChannel()->setCmdProcessFunc([](qzCmdMsg* msg) {
        managerInbox->emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
        msg->Release();
    });
    desktop.beginDatabase();
    desktopWidget->setName("renamed");
    desktopWidget->save(true);
    EXPECT_FALSE(qztest::waitFor([&] { manager.dispatchCmdMsgs(true); return !atManager.empty(); }, 300));
    desktop.commitDatabase();
    ASSERT_TRUE(qztest::waitFor([&] { pump(); return !atManager.empty(); }, 5000));
    EXPECT_EQ(atManager[0], std::make_pair(static_cast<int>(QZCMD_UPDATE_WIDGET), widget->getDatabaseID()));
    EXPECT_TRUE(manager.updateWidget(widget->getDatabaseID()));
    EXPECT_EQ(widget->getName(), "renamed");
    manager.getCommChannel()->setCmdProcessFunc(nullptr);

    // The desktop program's handler re-reads it, which closes the window.
    shower.calls.clear();
    EXPECT_TRUE(desktop.updateObjectIns(id));
    ASSERT_EQ(shower.calls.size(), 1u);
    EXPECT_EQ(shower.calls[0], "close " + std::to_string(id) + " notify=1");
    desktop.setShowWidgetCallbacks(nullptr);
}

// The manager may show a widget while the desktop program is still starting: the command waits for it.
TEST(ManagerCommands, AShowWaitsForTheDesktopProgramToConnect)
{
    qztest::TestEnvironment env;
    qzLibrary manager;
    ASSERT_TRUE(manager.initialize(ELR_MANAGER));
    AutoCleanComInterface<qzEmbedWidget> widget(manager.createNewEmbedWidget());
    widget->setEmbedCode("<b>c</b>");
    widget->save(false);
    EXPECT_TRUE(widget->show(nullptr, true));
    manager.dispatchCmdMsgs(true);

    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    desktop.getCommChannel()->setCmdProcessFunc(recordCommand);
    g_received.clear();
    ASSERT_TRUE(qztest::waitFor([&] {
        manager.dispatchCmdMsgs(true);
        desktop.dispatchCmdMsgs(true);
        return !g_received.empty();
    }, 10000));
    EXPECT_EQ(g_received[0], std::make_pair(static_cast<int>(QZCMD_SHOW_WIDGET), widget->getDatabaseID()));
}
