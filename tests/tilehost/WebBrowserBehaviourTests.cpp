// How a widget browser window behaves while it shows a page: the subclassing of the control's windows,
// the keyboard, closing, and the pending save of its place to the widget instance.
#include "BrowserTestSupport.h"

#include "tests/share_data/LibraryFixture.h"
#include "tests/support/WaitFor.h"

#include "share/CShareInfo.h"
#include "share/DeskMessages.h"

#include <exdispid.h>

#include <set>
#include <thread>

namespace {

// Changes a row without the library's knowledge. An object already loaded keeps its old value
// until the test has the library read the row again.
void rawExec(const std::wstring& dbPath, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(qztest::narrow(dbPath).c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Counts the share boxes answered for the test.
int g_boxes = 0;
// Stands for what happens while a modal box is open, such as timer ticks; it runs after the box
// has been counted.
std::function<void()> g_insideBox;
// Answers at once with IDOK instead of showing anything. The hook is a plain function pointer, so
// the count and the callback are globals, which SetUp resets for each test.
int countBox(int, int, const wchar_t*, void*)
{
    ++g_boxes;
    if (g_insideBox)
        g_insideBox();
    return IDOK;
}

// Prepares a saved widget with one shown instance, but leaves the window to open(), because the
// tests differ in whether they need the real control and in which workstation is shown.
class BrowserBehaviourTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        g_boxes = 0;
        g_insideBox = nullptr;
        CShareInfo::SetUiHook(&countBox);
        widget.attach(savedEmbed("clock"));
        instance.attach(shownInstance(widget));
        ASSERT_TRUE(instance);
    }
    void TearDown() override
    {
        // Destroy ends the object here, so a browser whose flag is already set must not be touched
        // again.
        if (browser && !deleted)
            browser->Destroy();
        CShareInfo::SetUiHook(nullptr);
        LibraryTest::TearDown();
    }

    // A window for the instance, on the given workstation now shown.
    void open(bool withControl, int current = 2)
    {
        // The workstation reported as shown. Saving a position compares it with the instance's
        // own, and -1 makes it unknown.
        shower.desktopNo = current;
        browser = new TestBrowser(&deleted, withControl);
        ASSERT_TRUE(browser->make(300, 200, 200, 200));
        browser->setShowWidget(&shower);
        browser->setLibrary(library.get());
        browser->setWidget(widget);
        browser->setObjectIns(instance);
    }
    // Reads the committed row and not the instance object, so a test can tell a pending position
    // from a saved one.
    long long storedX() const
    {
        return committed("SELECT x FROM instance WHERE id = " + std::to_string(instance->getDatabaseID()));
    }

    AutoCleanComInterface<qzEmbedWidget> widget;
    AutoCleanComInterface<qzObjectIns> instance;
    TestBrowser* browser = nullptr;
    bool deleted = false;
};

// The control's window chain, built under a window that has no control of its own.
struct StandInChain
{
    // Nests the four windows, each the child of the one before: embedding, view, server, combo.
    // Ordinary windows under the control's class names are enough for the subclassing, so no page
    // has to be loaded.
    explicit StandInChain(HWND host)
    {
        registerClass(L"Shell Embedding");
        registerClass(L"Shell DocObject View");
        registerClass(L"Internet Explorer_Server");
        registerClass(L"Internet Explorer_TridentCmboBx");
        embedding = make(L"Shell Embedding", host);
        view = make(L"Shell DocObject View", embedding);
        server = make(L"Internet Explorer_Server", view);
        combo = make(L"Internet Explorer_TridentCmboBx", server);
    }
    static void registerClass(const wchar_t* name)
    {
        WNDCLASSW kind = {};
        kind.lpfnWndProc = DefWindowProcW;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.lpszClassName = name;
        // A second registration of the same name in one process fails and leaves the first class
        // in place, so the result needs no check.
        RegisterClassW(&kind);
    }
    // The extended style is 0, so Windows sends WM_PARENTNOTIFY up the parents when such a child
    // is created or destroyed. The windows made late in the test are noticed that way.
    static HWND make(const wchar_t* name, HWND parent)
    {
        return CreateWindowExW(0, name, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    HWND embedding, view, server, combo;
};

// The count runs 0 without windows, 2 for server and combo, 3 with the late window, 2 when that is
// destroyed and 1 when the combo goes too.
TEST_F(BrowserBehaviourTest, TheControlsWindowsAreSubclassedOnceAndDroppedWhenTheyGo)
{
    open(false);
    // Before the page's windows exist an event subclasses nothing and still succeeds.
    EXPECT_FALSE(browser->SetIEServerWndProc(true));
    EXPECT_EQ(browser->getSubclassCount(), 0u);

    StandInChain chain(browser->GetHwnd());
    ASSERT_TRUE(browser->SetIEServerWndProc(true));
    EXPECT_TRUE(browser->isSubclassed(chain.server));
    EXPECT_TRUE(browser->isSubclassed(chain.combo));
    EXPECT_FALSE(browser->isSubclassed(chain.embedding));
    EXPECT_FALSE(browser->isSubclassed(chain.view));
    EXPECT_EQ(browser->getSubclassCount(), 2u);
    // A second round subclasses nothing twice.
    EXPECT_TRUE(browser->SetIEServerWndProc(true));
    browser->subclassChildren();
    EXPECT_EQ(browser->getSubclassCount(), 2u);

    // A window the page makes later under the server is caught by the server's parent notice.
    HWND late = StandInChain::make(L"Internet Explorer_TridentCmboBx", chain.server);
    EXPECT_TRUE(browser->isSubclassed(late));
    EXPECT_EQ(browser->getSubclassCount(), 3u);

    // A subclassed window that goes takes its entry along.
    DestroyWindow(late);
    EXPECT_FALSE(browser->isSubclassed(late));
    DestroyWindow(chain.combo);
    EXPECT_EQ(browser->getSubclassCount(), 1u);

    // A handler's fault stays on our side of the subclass procedure.
    HWND child = StandInChain::make(L"Internet Explorer_TridentCmboBx", chain.server);
    ASSERT_TRUE(browser->isSubclassed(child));
    // The handler throws on this one message. The send must still return 0 and leave the child
    // standing, because an exception must not travel out through a window procedure.
    browser->throwOnChildMessage = WM_APP + 7;
    EXPECT_EQ(SendMessageW(child, WM_APP + 7, 0, 0), 0);
    EXPECT_TRUE(IsWindow(child));

    browser->Destroy();
    EXPECT_TRUE(deleted);
}

TEST(WebBrowserKeys, EditCommandsFollowTheKeysHeld)
{
    // Static, so the lambda needs no capture and can turn into a plain function pointer.
    static std::set<int> held;
    auto isHeld = [](int key) { return held.count(key) != 0; };
    struct Case
    {
        std::set<int> keys;
        int command;
    };
    // Delete comes first: with Ctrl and C held as well the answer is 33, not 12. A letter without
    // Ctrl, or Ctrl without a known letter, gives 0. Shift turns Ctrl+Z from 15 into 16, the same
    // command as Ctrl+Y.
    const Case cases[] = {
        {{VK_DELETE}, 33},
        {{VK_DELETE, VK_CONTROL, 'C'}, 33},
        {{'C'}, 0},
        {{VK_CONTROL}, 0},
        {{VK_CONTROL, 'C'}, 12},
        {{VK_CONTROL, 'V'}, 13},
        {{VK_CONTROL, 'X'}, 11},
        {{VK_CONTROL, 'Z'}, 15},
        {{VK_CONTROL, VK_SHIFT, 'Z'}, 16},
        {{VK_CONTROL, 'Y'}, 16},
        {{VK_CONTROL, 'A'}, 17},
        {{VK_CONTROL, 'Q'}, 0},
    };
    for (const Case& c : cases) {
        held = c.keys;
        EXPECT_EQ(static_cast<int>(WebBrowser::keyToEditCommand(isHeld)), c.command);
    }
}

TEST_F(BrowserBehaviourTest, AltF4HidesTheWidgetThroughItsOwner)
{
    open(true);
    HWND window = browser->GetHwnd();
    // The owner (the widget window manager) ends the window when share closes the instance.
    shower.onClose = [this](qzObjectIns*) { browser->Destroy(); };
    // Windows turns Alt+F4 into a WM_CLOSE for the window, so sending that message takes the same
    // path without the keyboard.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_FALSE(shower.calls.empty());
    EXPECT_EQ(shower.calls.back(), "close " + std::to_string(instance->getDatabaseID()) + " notify=1");
    // The closing reaches the database too: the row stays but is no longer marked as shown.
    EXPECT_EQ(committed("SELECT shown FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())), 0);
}

TEST_F(BrowserBehaviourTest, ACloseNoOwnerTakesEndsTheWindowAllTheSame)
{
    open(false);
    HWND window = browser->GetHwnd();
    // No onClose is set here, so nobody destroys the window in answer to the close and it has to
    // end itself.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(window));

    // Without an instance the window goes at once and nothing is saved.
    bool otherDeleted = false;
    auto* bare = new TestBrowser(&otherDeleted, false);
    ASSERT_TRUE(bare->make());
    bare->close();
    EXPECT_TRUE(otherDeleted);
}

// A stored x counts from the instance's own workstation, one virtual screen width per step. The
// window stands at 40 while workstation 2 is shown and the instance belongs to 0, so 40 + 2 *
// width is stored: 3880 for a width of 1920. y has no such shift and stays 60.
TEST_F(BrowserBehaviourTest, AMoveByTheShellIsSavedASecondLaterOnTheInstancesWorkstation)
{
    // The instance lives on workstation 0; workstation 2 is shown.
    instance->setDesktopNo(0);
    instance->setX(5);
    instance->save(false);
    open(false, 2);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    SetWindowPos(browser->GetHwnd(), nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(browser->isMoved()) << "a move by nobody's drag is no move";

    const DWORD posted = GetTickCount();
    HWND target = browser->GetHwnd();
    // Posting from a second thread brings the message in through the window's queue. The thread
    // gets a copy of the handle, so it does not touch the browser object.
    std::thread other([target] { PostMessageW(target, WM_DESK_WIDGET_MOVED, 0, 0); });
    other.join();
    // The save hangs on the window's timer, which runs only while this thread pumps messages. The
    // row starts at 5, so any other value means that the save has happened.
    ASSERT_TRUE(qztest::waitForPumping([&] { return storedX() != 5; }, 15000));
    // Eleven ticks, the first possibly at once, then ten of at least 100 ms (less the clock's coarseness).
    EXPECT_GE(GetTickCount() - posted, 900u);
    EXPECT_EQ(storedX(), 40 + 2 * width);
    EXPECT_EQ(committed("SELECT y FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())), 60);
    EXPECT_EQ(committed("SELECT desktop_no FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())),
              0);
    EXPECT_FALSE(browser->isMoved());
}

// A new change starts the wait again. Five ticks pass, markChanged restarts the count, and ten
// more still save nothing although fifteen have gone by since the move; the tick after them writes
// 77.
TEST_F(BrowserBehaviourTest, ChangesCloseTogetherAreSavedOnceAfterTheLast)
{
    open(false, instance->getDesktopNo());
    SetWindowPos(browser->GetHwnd(), nullptr, 77, 88, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const long long before = storedX();
    browser->markMoved();
    browser->tick(5);
    browser->markChanged();
    browser->tick(10);
    EXPECT_EQ(storedX(), before);
    EXPECT_TRUE(browser->isMoved());
    browser->tick();
    EXPECT_EQ(storedX(), 77);
    EXPECT_FALSE(browser->isMoved());
    EXPECT_FALSE(browser->isChanged());

    // Idle ticks save nothing more.
    instance->setX(1);
    browser->tick(30);
    EXPECT_EQ(storedX(), 77);
}

TEST_F(BrowserBehaviourTest, ALockedPositionStaysPending)
{
    open(false, instance->getDesktopNo());
    // The lock is set in the row itself, so the instance has to be reloaded before it knows of it;
    // the ASSERT checks that it does.
    rawExec(dbPath(), "UPDATE instance SET position_locked = 1 WHERE id = " + std::to_string(instance->getDatabaseID()));
    ASSERT_TRUE(library->updateObjectIns(instance->getDatabaseID()));
    ASSERT_TRUE(instance->isPositionLocked());
    SetWindowPos(browser->GetHwnd(), nullptr, 77, 88, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const long long before = storedX();
    browser->markMoved();
    // Thirty ticks are far more than a save needs. The row stays as it was and the mark stays set,
    // so the move is still pending.
    browser->tick(30);
    EXPECT_EQ(storedX(), before);
    EXPECT_TRUE(browser->isMoved());
}

TEST_F(BrowserBehaviourTest, AnUnknownWorkstationIsToldOnceWhileTheTimerGoesOn)
{
    open(false, -1);
    SetWindowPos(browser->GetHwnd(), nullptr, 77, 88, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    browser->markMoved();
    // The box is modal: the window's timer keeps ticking under it.
    g_insideBox = [this] { browser->tick(25); };
    // The eleventh tick opens the box, and 25 more run while it is up, enough for two further
    // rounds. The count of one shows that ticks under an open box start no second one.
    browser->tick(11);
    g_insideBox = nullptr;
    EXPECT_EQ(g_boxes, 1);
    EXPECT_FALSE(browser->isMoved());
}

TEST_F(BrowserBehaviourTest, OnlyDragsAndSystemMovesMarkTheWindowMoved)
{
    open(false, instance->getDesktopNo());
    struct Case
    {
        UINT flags;
        bool moved;
    };
    // The system move flag marks a move unless SWP_NOMOVE says that the position stayed.
    // SWP_NOSIZE makes no difference, and a change without the system flag is ignored.
    const Case cases[] = {
        {SWP_NOZORDER, false},
        {WebBrowser::SystemMoveFlag, true},
        {WebBrowser::SystemMoveFlag | SWP_NOMOVE, false},
        {SWP_NOSIZE | WebBrowser::SystemMoveFlag, true},
    };
    for (const Case& c : cases) {
        // Clears the mark left by the case before; without it a false in the next case could not
        // be told from a leftover true.
        browser->savePosition(false);
        ASSERT_FALSE(browser->isMoved());
        WINDOWPOS pos = {};
        pos.hwnd = browser->GetHwnd();
        pos.flags = c.flags;
        browser->OnWindowPosChanged(0, reinterpret_cast<LPARAM>(&pos));
        EXPECT_EQ(browser->isMoved(), c.moved) << std::hex << c.flags;
    }
    // Without an instance nothing is pending.
    bool bareDeleted = false;
    auto* bare = new TestBrowser(&bareDeleted, false);
    ASSERT_TRUE(bare->make());
    WINDOWPOS pos = {};
    pos.flags = WebBrowser::SystemMoveFlag;
    bare->OnWindowPosChanged(0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_FALSE(bare->isMoved());
    bare->Destroy();
}

// Drags nest: two beginMove calls need two endMove calls. The first end leaves one drag open and
// saves nothing; the second saves at once, without waiting for timer ticks.
TEST_F(BrowserBehaviourTest, DragsMarkTheWindowMovedAndSaveWhenTheLastEnds)
{
    open(false, instance->getDesktopNo());
    browser->beginMove();
    browser->beginMove();
    SetWindowPos(browser->GetHwnd(), nullptr, 150, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(browser->isMoved());
    browser->endMove();
    EXPECT_TRUE(browser->isMoving());
    EXPECT_NE(storedX(), 150);
    browser->endMove();
    EXPECT_FALSE(browser->isMoving());
    EXPECT_EQ(storedX(), 150);
    EXPECT_FALSE(browser->isMoved());
}

TEST_F(BrowserBehaviourTest, TheInitialPositionCentresByTheWidgetsRule)
{
    open(false);
    struct Case
    {
        int initialX, initialY;
        bool clearOnce;
        bool centred;
        int afterX;
    };
    // -11 in both coordinates centres and stays stored, so it centres every time. -10 in both
    // centres too, but with clearOnce it is replaced by -1, which no longer centres. A mix of -11
    // and -10 does not count as a request.
    const Case cases[] = {
        {-11, -11, true, true, -11},
        {-10, -10, false, true, -10},
        {-10, -10, true, true, -1},
        {-11, -10, true, false, -11},
        {-1, -1, true, false, -1},
        {30, 30, true, false, 30},
    };
    // Half of 300 by 250 is taken off the middle of the screen: on 1920 by 1080 that gives x = 960
    // - 150 = 810 and y = 540 - 125 = 415.
    const SIZE size{300, 250};
    for (const Case& c : cases) {
        widget->setInitialX(c.initialX);
        widget->setInitialY(c.initialY);
        widget->save(false);
        int x = -999, y = -999;
        EXPECT_EQ(browser->getCentredPosition(x, y, c.clearOnce, &size), c.centred) << c.initialX << "," << c.initialY;
        if (c.centred) {
            EXPECT_EQ(x, GetSystemMetrics(SM_CXSCREEN) / 2 - 150);
            EXPECT_EQ(y, GetSystemMetrics(SM_CYSCREEN) / 2 - 125);
            EXPECT_TRUE(browser->isMoved());
        }
        EXPECT_EQ(committed("SELECT initial_x FROM widget WHERE id = " + std::to_string(widget->getDatabaseID())),
                  c.afterX);
        // Centring marks the window as moved; this clears the mark, so the next case has to set it
        // itself.
        browser->savePosition(false);
    }
}

TEST_F(BrowserBehaviourTest, TheSystemControlReportsANavigationThroughTheSink)
{
    open(true);
    ASSERT_NE(browser->getControl(), nullptr);
    ASSERT_EQ(browser->navigate(L"about:blank", 1), S_OK);
    // The events come in through this thread's message loop. Any one of the three names is enough,
    // since it proves that the control calls the sink.
    EXPECT_TRUE(qztest::waitForPumping(
        [&] {
            for (const std::string& name : browser->handled)
                if (name == "BeforeNavigate2" || name == "NavigateComplete2" || name == "DocumentComplete")
                    return true;
            return false;
        },
        10000));
}

}  // namespace
