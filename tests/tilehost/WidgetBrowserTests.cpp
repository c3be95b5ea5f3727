// The widget windows on the system's browser control and share records of a fresh data folder: how the
// window manager opens, places and closes them, the embed page and its loading, the web page's view, the
// loading overlay and the mouse rules.
#include "BrowserTestSupport.h"

#include "tilehost/CEmbedWebWidgetHandle.h"
#include "tilehost/CEmbedWebWidgetSizeBtn.h"
#include "tilehost/HostSkin.h"
#include "tilehost/HostText.h"
#include "tilehost/ThumbnailRetry.h"
#include "tilehost/qzEmbedWidgetBrowser.h"
#include "tilehost/qzOpenWidgetManager.h"
#include "tilehost/qzWebWidgetBrowser.h"

#include "tests/tilehost/DrawnWidget.h"
#include "tests/tilehost/FakeScrollElement.h"
#include "tests/share_data/LibraryFixture.h"
#include "tests/support/HttpServer.h"
#include "tests/support/WaitFor.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzWebWidget.h"

#include <exdispid.h>
#include <gdiplus.h>
#include <wx/bitmap.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Joins a fresh library with a real window manager. Nothing here ends the process when the manager
// runs empty: the callback counts in ends, and the tests compare that count before and after each
// close.
class WidgetManagerTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the library used by the lines below.
        LibraryTest::SetUp();
        fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
        // Positions are worked out relative to the current workstation. With 1 as the current one,
        // a record on workstation 3 opens two screen widths to the right.
        library->setCurrentDesktopNo(1);
        windows.setLibrary(library.get());
        windows.setOnEmpty([this] { ++ends; });
    }
    void TearDown() override
    {
        // The manager holds a plain pointer to the library, so its windows have to go before the
        // base takes the library down.
        windows.destroyAllWindows();
        LibraryTest::TearDown();
    }

    // A new instance of the widget stored at (x, y) on a workstation.
    AutoCleanComInterface<qzObjectIns> storedInstance(qzWidget* widget, int x, int y, int workstation)
    {
        AutoCleanComInterface<qzObjectIns> instance(shownInstance(widget));
        // A fatal ASSERT needs a void function, so a missing instance is reported here and then
        // skipped. The caller gets an empty pointer back.
        EXPECT_TRUE(instance);
        if (instance) {
            instance->setX(x);
            instance->setY(y);
            instance->setDesktopNo(workstation);
            // The position has to be in the record before the test asks the manager to open the
            // window.
            instance->save(false);
        }
        return instance;
    }
    // Looks the window up by the instance it was opened for. The result is null both for an
    // instance without a listed window and for a window of another type. The pointer is borrowed,
    // so a test that closes the window takes its HWND first.
    qzWidgetBrowser* windowOf(qzObjectIns* instance)
    {
        auto found = windows.getWidgetWindows().find(instance);
        return found == windows.getWidgetWindows().end() ? nullptr : dynamic_cast<qzWidgetBrowser*>(found->second);
    }
    std::wstring classOf(qzWidgetBrowser* window)
    {
        wchar_t name[128] = {};
        GetClassNameW(window->GetHwnd(), name, 128);
        return name;
    }

    qzOpenWidgetManager windows;
    // How often the manager has reported that no window is left. A test with several rounds sets
    // it back to 0 itself.
    int ends = 0;
};

// Opens three stored embed widgets one after the other and compares each window with its record.
// The windows stay open through the loop, which is why the count at the end is 3.
TEST_F(WidgetManagerTest, AnEmbedWidgetOpensWhereItsRecordSaysAtItsDefaultSize)
{
    // One workstation is as wide as the whole virtual screen, all monitors together, and not just
    // the primary one.
    const int screen = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    struct Case
    {
        int width, height;  // the widget's default size
        int workstation;
        int initial;  // the widget's initial-position code, both axes
        int expectedWidth, expectedHeight;
        bool centred;
    } cases[] = {
        {300, 250, 3, -1, 300, 250, false},  // two workstations right of the current one
        {0, 300, 1, -1, 200, 200, false},    // no default size: the window keeps its own
        {300, 250, 0, -11, 300, 250, true},  // always centred, whatever the record says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workstation);
        AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock", "<i>tick</i>"));
        widget->setWidth(c.width);
        widget->setHeight(c.height);
        widget->setInitialX(c.initial);
        widget->setInitialY(c.initial);
        widget->save(false);
        AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 100, 120, c.workstation);
        ASSERT_TRUE(windows.showEmbedWidget(widget, instance, false, true));
        qzWidgetBrowser* window = windowOf(instance);
        ASSERT_TRUE(window);
        EXPECT_EQ(classOf(window), std::wstring(L"\u6F84\u5C7F Widget Browser - Embed Code"));
        EXPECT_TRUE(IsWindowVisible(window->GetHwnd()));
        const RECT rect = window->GetScreenRect();
        EXPECT_EQ(rect.right - rect.left, c.expectedWidth);
        EXPECT_EQ(rect.bottom - rect.top, c.expectedHeight);
        if (c.centred) {
            // Centring goes by the primary screen and ignores the stored position and workstation.
            // On a screen 1920 wide, a window of 300 starts at 960 - 150 = 810.
            EXPECT_EQ(rect.left, GetSystemMetrics(SM_CXSCREEN) / 2 - c.expectedWidth / 2);
            EXPECT_EQ(rect.top, GetSystemMetrics(SM_CYSCREEN) / 2 - c.expectedHeight / 2);
        } else {
            // With a virtual screen 1920 wide, workstation 3 gives 100 + 2 * 1920 = 3940, and
            // workstation 1 gives the stored 100. The top edge does not depend on the workstation.
            EXPECT_EQ(rect.left, 100 + (c.workstation - 1) * screen);
            EXPECT_EQ(rect.top, 120);
        }
        EXPECT_TRUE(window->getHandle()) << "every widget has its bar";
        EXPECT_FALSE(window->getTopLeftGrip()) << "an embed widget has no grips";
        EXPECT_EQ(dynamic_cast<qzEmbedWidgetBrowser*>(window)->getEmbedCode(), "<i>tick</i>");
    }
    // Opening a widget does not close the ones already open for other instances. TearDown destroys
    // the three.
    EXPECT_EQ(windows.getWidgetWindowCount(), 3u);
}

// Follows a web widget through its two sizes: it opens at the window's own 400 and takes the 320 x
// 200 of its instance once the page counts as shown.
TEST_F(WidgetManagerTest, AWebWidgetGetsItsAddressGripsAndLaterTheInstanceSize)
{
    AutoCleanComInterface<qzWebWidget> widget(library->createNewWebWidget());
    widget->setName("news");
    // The six escaped bytes are two characters of three bytes each: E6 96 B0 is U+65B0 and E9 97
    // BB is U+95FB. The address read back below must hold these two as wide characters.
    widget->setURL("http://127.0.0.1:9/\xE6\x96\xB0\xE9\x97\xBB.html");  // UTF-8, as the record keeps it
    widget->save(false);
    AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 40, 50, 1);
    instance->setWidth(320);
    instance->setHeight(200);
    instance->save(false);
    ASSERT_TRUE(windows.showWebWidget(widget, instance, false, false));
    auto* window = dynamic_cast<qzWebWidgetBrowser*>(windowOf(instance));
    ASSERT_TRUE(window);
    EXPECT_EQ(classOf(window), std::wstring(L"\u6F84\u5C7F Widget Browser - Web"));
    EXPECT_EQ(window->getAddress(), L"http://127.0.0.1:9/\u65B0\u95FB.html");
    DOCHOSTUIINFO info = {};
    window->GetHostInfo(&info);
    // The comparison is exact, so a flag added or dropped in the window shows up here. The next
    // line names the one bit that must survive a deliberate change of the value.
    EXPECT_EQ(info.dwFlags, 0x18500A6u);
    EXPECT_TRUE(info.dwFlags & DOCHOSTUIFLAG_LOCAL_MACHINE_ACCESS_CHECK);
    EXPECT_TRUE(window->getTopLeftGrip() && window->getBottomRightGrip());
    EXPECT_EQ(window->GetSize().cx, 400) << "the instance size waits for the page";
    EXPECT_EQ(window->GetScreenRect().left, 40);

    // Sets the state by hand in place of a completed page, so the resize can be checked without
    // any loading.
    window->setLoadState(qzWidgetBrowser::PageShown);
    EXPECT_TRUE(window->isPageShown());
    EXPECT_EQ(window->GetClientArea().right, 320);
    EXPECT_EQ(window->GetClientArea().bottom, 200);
}

// Uses a live local server to show that opening the window really sends a request. What the page
// looks like plays no part.
TEST_F(WidgetManagerTest, AWebWidgetsPageIsAskedForAtItsAddress)
{
    qztest::HttpServer server;
    ASSERT_TRUE(server.started()) << server.error();
    // The route has to exist before the window opens, as the request may come at any time after
    // that.
    server.route("GET", "/widget.html", qztest::HttpReply{200, "", {{"Content-Type", "text/html"}}, "<p>news</p>"});
    AutoCleanComInterface<qzWebWidget> widget(library->createNewWebWidget());
    widget->setName("news");
    widget->setURL(qztest::narrow(server.wurl("/widget.html")).c_str());
    widget->save(false);
    AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 40, 50, 1);
    ASSERT_TRUE(windows.showWebWidget(widget, instance, false, false));
    // The browser control does its work through this thread's message loop, so the wait has to
    // pump messages. A plain sleep would hold up the very request it waits for.
    EXPECT_TRUE(qztest::waitForPumping([&] { return server.requestCount() > 0; }, 20000));
    // A copy of the list, so requests that come in later, for instance for an icon, cannot change
    // it during the checks.
    const std::vector<qztest::HttpRequest> requests = server.requests();
    // Stops the test here, since the next line reads the first element.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/widget.html");
}

// Two windows of one widget show when the empty callback fires: not at the first close, not at a
// repeated close, but when the second and last window goes.
TEST_F(WidgetManagerTest, ClosingKeepsTheHostUntilTheLastWindowGoes)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock"));
    AutoCleanComInterface<qzObjectIns> first = storedInstance(widget, 10, 10, 1);
    AutoCleanComInterface<qzObjectIns> second = storedInstance(widget, 300, 10, 1);
    ASSERT_TRUE(windows.showEmbedWidget(widget, first, false, false));
    ASSERT_TRUE(windows.showEmbedWidget(widget, second, false, false));
    // Both handles are taken while the window exists. After the close there is no window object
    // left to ask, but IsWindow still answers for a handle.
    const HWND firstWindow = windowOf(first)->GetHwnd();
    const HWND firstBar = windowOf(first)->getHandle()->GetHwnd();

    EXPECT_TRUE(windows.closeWidget(first, true));
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_FALSE(IsWindow(firstBar)) << "the bar goes with its widget";
    EXPECT_EQ(ends, 0);
    // The first instance has no window any more, yet the call succeeds. The second window is still
    // open, so the callback must stay silent.
    EXPECT_TRUE(windows.closeWidget(first, true)) << "a close without a window only reports";
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(windows.closeWidget(second, false));
    EXPECT_EQ(ends, 1);
}

// Another program's write transaction on the library, held until the end of the scope.
class ForeignWriteLock
{
public:
    // Opens a second connection to the same database file. The flags leave out SQLITE_OPEN_CREATE,
    // so a wrong path is an error and does not make a new file. A failed open makes BEGIN fail
    // too, so one result covers both steps.
    explicit ForeignWriteLock(const std::wstring& path)
    {
        sqlite3_open_v2(qztest::narrow(path).c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // EXCLUSIVE takes the lock at once. A plain BEGIN would take none until its first
        // statement, and the code under test could still write.
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Nothing was written, so the rollback only gives up the lock. From here on other connections
    // can write again.
    ~ForeignWriteLock()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    // A constructor cannot use a fatal ASSERT, so each test asserts this before it relies on the
    // lock.
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// A global, because the hook is a plain function and has no object to count in.
int g_boxes = 0;
int countBox(int, int, const wchar_t*, void*)
{
    // Counts the box and answers as if OK had been pressed. No real message box opens, which would
    // wait for a user and stop the test.
    ++g_boxes;
    return IDOK;
}

// Each round refuses a close by locking the database, checks that nothing was half done, and then
// ends the window in another way. The later end shows that the refused close left no state behind
// that blocks it.
TEST_F(WidgetManagerTest, ARefusedCloseKeepsTheWindowWholeAndListedAndALaterEndWorks)
{
    CShareInfo::SetUiHook(&countBox);
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock"));
    const struct
    {
        const char* laterEnd;
        std::function<void(qzWidgetBrowser*)> end;
        // The shown column after the later end. A close by the user writes 0, while the host's
        // exit destroys the window and leaves the record at 1.
        long long shownAfter;
    } cases[] = {
        {"its own close again", [](qzWidgetBrowser* window) { window->close(); }, 0},
        {"close-all", [this](qzWidgetBrowser*) { windows.closeAllWidgets(true); }, 0},
        {"the host's exit", [this](qzWidgetBrowser*) { windows.destroyAllWindows(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.laterEnd);
        // Each round ends with an empty manager, which may have raised the count.
        ends = 0;
        AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 10, 10, 1);
        ASSERT_TRUE(windows.showEmbedWidget(widget, instance, false, false));
        qzWidgetBrowser* window = windowOf(instance);
        ASSERT_TRUE(window);
        // Handles outlive the window object, so they are what the checks after the later end use.
        const HWND hwnd = window->GetHwnd();
        const HWND bar = window->getHandle()->GetHwnd();
        // Set to 0 after the opening, so just the refused close is counted.
        g_boxes = 0;
        {
            // The lock lives for this block only. It has to be gone before the queries below and
            // before the later end, which needs to write.
            ForeignWriteLock lock(dbPath());
            ASSERT_TRUE(lock.held());
            window->close();
        }
        EXPECT_TRUE(IsWindow(hwnd) && IsWindow(bar)) << "the widget stays whole";
        EXPECT_FALSE(window->isDestroyed());
        EXPECT_EQ(windowOf(instance), window) << "and in the list of windows";
        EXPECT_EQ(g_boxes, 1) << "the user is told";
        EXPECT_EQ(ends, 0);
        // Reads the committed row and not the object in memory, so a change that never reached the
        // database cannot pass for a stored one.
        EXPECT_EQ(committed("SELECT shown FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())), 1);

        // The window may be gone after this call, so the pointer is not used again in this round.
        // What follows works with the handle and the instance.
        c.end(window);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_FALSE(windows.hasWidgetWindow(instance));
        EXPECT_EQ(windows.getWidgetWindowCount(), 0u);
        EXPECT_EQ(committed("SELECT shown FROM instance WHERE id = " + std::to_string(instance->getDatabaseID())),
                  c.shownAfter);
    }
    // The hook is static state of the process and would otherwise stay in place for the tests that
    // run later.
    CShareInfo::SetUiHook(nullptr);
}

// The manager's end of the shared channel, played by the test: records the commands that reach it.
class ManagerHub
{
public:
    ManagerHub() : m_hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER))
    {
        // The list is static and outlives a single hub, so commands from an earlier test have to
        // be dropped.
        s_received.clear();
        if (m_hub)
            m_hub->setCmdProcessFunc(&record);
    }
    ~ManagerHub()
    {
        if (m_hub) {
            // Closes the channel first, then gives back the reference held since createHub.
            m_hub->close();
            m_hub->Release();
        }
    }
    // Whether the library's channel got through to the hub.
    bool connects(qzCmdMsgDuplexChannel* channel)
    {
        // A missing hub or channel gives false at once. Otherwise the hub is polled by hand inside
        // the wait, since the connection needs work from both ends and the test plays the
        // manager's end.
        return m_hub && channel && qztest::waitForPumping([&] {
            m_hub->poll();
            return channel->isConnected();
        }, 10000);
    }
    // How many of the command arrived, waiting up to waitMs for the first one.
    size_t received(int kind, int number, DWORD waitMs = 1000)
    {
        // The outcome of the wait is ignored on purpose: after a timeout the count below is 0, and
        // that is the answer. The hub must exist, so tests call connects() first. The count is a
        // total since the hub was made, so a command already received satisfies a later call
        // without waiting.
        qztest::waitForPumping([&] {
            m_hub->poll();
            m_hub->dispatchCmdMsgs();
            return count(kind, number) > 0;
        }, waitMs);
        return count(kind, number);
    }

private:
    static size_t count(int kind, int number)
    {
        return static_cast<size_t>(std::count(s_received.begin(), s_received.end(), std::make_pair(kind, number)));
    }
    // The callback receives the message with a reference to give back, so it copies the two
    // numbers it needs before the release.
    static void record(qzCmdMsg* msg)
    {
        s_received.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
        msg->Release();
    }

    qzCmdMsgDuplexChannel* m_hub;
    // Pairs of command and widget database ID, in order of arrival. Static because record() is
    // called without an object.
    static std::vector<std::pair<int, int>> s_received;
};
std::vector<std::pair<int, int>> ManagerHub::s_received;

// Makes the opening fail for real and checks both consequences: the manager hears of it through
// the channel, and a host left without a window reports itself empty.
TEST_F(WidgetManagerTest, AWindowThatCannotBeMadeIsReportedAsFailedAndEndsAnEmptyHost)
{
    ManagerHub manager;
    // The connection is proved first. Without it, a missing report further down could not be told
    // from a missing channel.
    ASSERT_TRUE(manager.connects(library->getChannel(0))) << "a desktop program's library reaches the manager";

    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock"));
    AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 10, 10, 1);
    // On a thread whose COM is of the other model the browser window cannot be made.
    bool shown = true;
    // The lambda writes to locals of the test by reference. They are read only after the join,
    // which also keeps them alive for the thread.
    std::thread opener([&] {
        // The browser control needs a single-threaded apartment. This thread joins the
        // multithreaded one, so creating the control fails.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        shown = windows.showEmbedWidget(widget, instance, false, true);
        CoUninitialize();
    });
    opener.join();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(windows.lastOpenFailed());
    EXPECT_EQ(windows.getWidgetWindowCount(), 0u);
    // The callback fires although no window was ever listed. A failed opening counts as reaching
    // the empty state.
    EXPECT_EQ(ends, 1) << "a host with no window ends";
    EXPECT_EQ(manager.received(QZCMD_WIDGET_WINDOW_FAILED, instance->getDatabaseID(), 10000), 1u)
        << "the failure is reported";
    // The failure report is already in, so this needs no wait of its own. A failed opening must
    // not be announced as an opened window as well.
    EXPECT_EQ(manager.received(QZCMD_WIDGET_WINDOW_OPENED, instance->getDatabaseID(), 0), 0u);
}

// Opening the same instance twice leaves one window. The old one goes during the second call, and
// this moment must not count as empty, or the host would end in the middle of a replacement.
TEST_F(WidgetManagerTest, ASecondOpenReplacesTheWindow)
{
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed("clock"));
    AutoCleanComInterface<qzObjectIns> instance = storedInstance(widget, 10, 10, 1);
    ASSERT_TRUE(windows.showEmbedWidget(widget, instance, false, false));
    const HWND old = windowOf(instance)->GetHwnd();
    ASSERT_TRUE(windows.showEmbedWidget(widget, instance, false, false));
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(windows.getWidgetWindowCount(), 1u);
    EXPECT_EQ(ends, 0);
}

// The embed page ------------------------------------------------------------------------------------

TEST(EmbedPage, TheCodeGoesIntoThePageAsItStands)
{
    // Holds tags, quotes and an entity, so escaping or decoding anywhere on the way would change
    // the text and the search below would miss it.
    const std::string code = "<script>document.write('<b>&amp;</b>')</script>";
    const std::string page = qzEmbedWidgetBrowser::pageText(code);
    size_t lines = 0;
    for (char c : page)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 24u) << "25 lines, the last without a line feed";
    EXPECT_EQ(page.find('\r'), std::string::npos);
    // The first 30 characters are two lines of 7 with their line feeds, 7 for the title tag and 9
    // for the name with its blank.
    EXPECT_EQ(page.substr(0, 30), "<html>\n<head>\n<title>OrvoMura ");
    // The code stands on lines of its own in a box of no size whose overflow is visible, so the
    // content shows without the box taking up room.
    EXPECT_NE(page.find("\n<div id=\"UserWidget\" style=\"height:0px;width:0px;overflow:visible;\">\n" + code +
                        "\n</div>\n</body>\n</html>"),
              std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
    EXPECT_NE(page.find("\n\tbackground-color:transparent;\n"), std::string::npos);

    // The stream comes with a reference that belongs to the caller, given back by the Release at
    // the end.
    IStream* stream = qzEmbedWidgetBrowser::buildPageStream(code);
    ASSERT_TRUE(stream);
    STATSTG stat = {};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, page.size() + 1) << "the text and one zero byte";
    // Filled with 'x', so bytes the stream did not deliver differ from the expected text. Above
    // all, the closing zero must really come from the stream.
    std::string read(page.size() + 1, 'x');
    ULONG got = 0;
    LARGE_INTEGER start = {};
    // Reading starts at the current position, which need not be the start after the stream was
    // written.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    stream->Read(&read[0], static_cast<ULONG>(read.size()), &got);
    // The zero is added as a string with a length of 1, since a literal would end at it and the
    // comparison would lose the last byte.
    EXPECT_EQ(read, page + std::string(1, '\0'));
    stream->Release();
}

// Drives the retry with made-up times, so no real waiting is involved. A delay of 5000 ms set at
// 1000 comes due at 6000, and a failed try puts the next one a second later.
TEST(ThumbnailRetry, SixTriesAfterTheFirstArmingThenOneTryPerArming)
{
    ThumbnailRetry retry(5000);
    retry.arm(1000);
    EXPECT_FALSE(retry.isDue(5999));
    std::vector<DWORD> tries;
    // Runs on far beyond the sixth try, so a seventh would show up in the list. The steps of 100
    // ms fall exactly on the expected times.
    for (DWORD now = 6000; now < 30000; now += 100) {
        if (retry.isDue(now)) {
            tries.push_back(now);
            retry.attempted(false, now);
        }
    }
    EXPECT_EQ(tries, (std::vector<DWORD>{6000, 7000, 8000, 9000, 10000, 11000}));
    EXPECT_FALSE(retry.isArmed());
    // Arming again restores the delay, so 40000 + 5000 is due, but not the number of tries. One
    // failure therefore disarms it.
    retry.arm(40000);
    ASSERT_TRUE(retry.isDue(45000));
    retry.attempted(false, 45000);
    EXPECT_FALSE(retry.isArmed()) << "the count is spent: one try only";

    ThumbnailRetry succeeding(1500);
    succeeding.arm(0);
    // Success disarms at once, though most of the tries are still unused.
    succeeding.attempted(true, 1500);
    EXPECT_FALSE(succeeding.isArmed());
}

// The search must find the whole word: the third text contains "frame" without the leading "i" and
// does not count.
TEST(EmbedPage, IframesAreFoundInAnyCaseAndColoursAreWrittenAsHtml)
{
    EXPECT_EQ(qzEmbedWidgetBrowser::containsIframe("<IFRAME src=x>"), 1);
    EXPECT_EQ(qzEmbedWidgetBrowser::containsIframe("<iFrame>"), 1);
    EXPECT_EQ(qzEmbedWidgetBrowser::containsIframe("<embed src=frame>"), 0);
    // A COLORREF keeps red in its lowest byte, so printing it as a plain hexadecimal number would
    // give 474B49. The channels have to be written one by one, red first: 73 is 49, 75 is 4B, 71
    // is 47.
    EXPECT_EQ(qzEmbedWidgetBrowser::htmlColour(RGB(73, 75, 71)), L"#494B47");
    // Each channel takes two digits. Without the padding, 0 and 10 would give #FF0A, which is a
    // different colour.
    EXPECT_EQ(qzEmbedWidgetBrowser::htmlColour(RGB(255, 0, 10)), L"#FF000A");
}

// The embed widget's loading, on a window of its own -------------------------------------------------

using EmbedWindowTest = EmbedWindowFixture<qzEmbedWidgetBrowser>;

// Calls loadContent() by hand for each step in place of the completed documents, so the test sees
// every load state in turn.
TEST_F(EmbedWindowTest, TheBlankPageLeadsToTheGeneratedPageThenToTheShownPageAtTheDefaultSize)
{
    // Differs from the default size on purpose. It shows that the content size wins over the
    // stored one, and that this marks the window as changed.
    instance->setWidth(120);
    instance->setHeight(90);
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::NothingLoaded);
    window->loadContent();
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::Loading);
    EXPECT_FALSE(window->isPageShown());
    window->loadContent();
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::PageShown);
    EXPECT_TRUE(window->isPageShown());
    // No document under this browser control: the widget's default size (300 x 200) is used.
    EXPECT_EQ(window->GetClientArea().right, 300);
    EXPECT_EQ(window->GetClientArea().bottom, 200);
    EXPECT_EQ(instance->getWidth(), 300);
    EXPECT_TRUE(window->isChanged()) << "the new size is saved with the next save";
}

// The counterpart of the test before: the size is applied, but it equals the stored 300 x 200, so
// there is nothing to save.
TEST_F(EmbedWindowTest, AnInstanceAlreadyAtTheContentSizeIsNotMarked)
{
    instance->setWidth(300);
    instance->setHeight(200);
    window->setLoadState(qzWidgetBrowser::PageShown);
    EXPECT_FALSE(window->isChanged());
}

TEST_F(EmbedWindowTest, OnlyItsOwnControlOrAFrameOfAnIframeCodeMovesTheLoadingOn)
{
    // A completed document of another browser (a frame inside the page) while nothing is loaded.
    auto* other = new TestBrowser();
    ASSERT_TRUE(other->make());
    VARIANT otherBrowser = {};
    otherBrowser.vt = VT_DISPATCH;
    otherBrowser.pdispVal = other->getControl();
    VARIANT url = {};
    ASSERT_TRUE(otherBrowser.pdispVal);
    // DocumentComplete passes the browser object first and the address second. The browser object
    // tells a frame's document from the page's own.
    EventArguments foreign({otherBrowser, url});
    // Nothing is loaded yet, so a foreign document must not start the loading.
    window->onDocumentComplete(0, 0, foreign.params(), nullptr, nullptr, nullptr);
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::NothingLoaded);

    VARIANT own = {};
    own.vt = VT_DISPATCH;
    own.pdispVal = window->getControl();
    EventArguments mine({own, url});
    // The same event from the window's own control is what takes the state one step on, here from
    // the blank page to the generated one.
    window->onDocumentComplete(0, 0, mine.params(), nullptr, nullptr, nullptr);
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::Loading);
    window->onDocumentComplete(0, 0, foreign.params(), nullptr, nullptr, nullptr);
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::Loading) << "the code holds no iframe";
    window->onDocumentComplete(0, 0, mine.params(), nullptr, nullptr, nullptr);
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::PageShown);
    // The shown page starts the delayed tries for a thumbnail.
    EXPECT_TRUE(window->getThumbnailRetry().isArmed());
    other->Destroy();
}

// Checks the answers by which the host keeps the control quiet. Both work through return values,
// so a wrong code would bring back the control's own boxes and menus.
TEST_F(EmbedWindowTest, NoScriptErrorBoxAndNoContextMenu)
{
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(window->Exec(&qzWidgetBrowser::CgidDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BOOL);
    // VARIANT_TRUE in the out value tells the control to go on running the page's scripts after
    // the error.
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    // The same command number without its group, or with another group, is not this command and
    // has to be refused.
    EXPECT_EQ(window->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    const GUID other = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    EXPECT_EQ(window->Exec(&other, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    // S_OK tells the control that the host has dealt with the menu, so it does not show its own.
    for (DWORD kind : {CONTEXT_MENU_DEFAULT, CONTEXT_MENU_TEXTSELECT, CONTEXT_MENU_ANCHOR})
        EXPECT_EQ(window->ShowContextMenu(kind, nullptr, nullptr, nullptr), S_OK) << kind;
    DOCHOSTUIINFO info = {};
    window->GetHostInfo(&info);
    EXPECT_EQ(info.dwFlags, 0x185002Eu) << "the local-machine access check among them: the code is someone else's";
    EXPECT_TRUE(info.dwFlags & DOCHOSTUIFLAG_LOCAL_MACHINE_ACCESS_CHECK);
}

// Sends a failed navigation whose texts carry line breaks and control characters, then reads the
// log back. The words must stay and the characters must go.
TEST_F(EmbedWindowTest, WhatAPageNamesReachesTheLogWithoutControlCharacters)
{
    CErrLog::AutoGenRandomFileName(nullptr);
    // A page chooses its frame names and addresses: with a line break it would write lines of its own.
    TestBstr url(L"http://widgets.test/a\r\n2026-01-01 forged address line\x1b[2J");
    TestBstr frame(L"top\r\n2026-01-01 forged frame line\x07");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT none;
    VariantInit(&none);
    // The order is that of NavigateError: browser, address, frame name, status code, and the
    // cancel flag by reference.
    EventArguments args({none, url.variant(), frame.variant(), variantOfInt(404), variantBoolByRef(&cancel)});
    // Goes through the event sink's Invoke, the way the control itself delivers events, so the
    // dispatch to the handler is covered as well.
    EXPECT_EQ(window->getEventSink()->Invoke(DISPID_NAVIGATEERROR, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                             args.params(), nullptr, nullptr, nullptr),
              S_OK);
    // A log that cannot be read becomes an empty text, and the next line then fails in an orderly
    // way.
    const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
    ASSERT_NE(log.find("Navigation error"), std::string::npos) << log;
    EXPECT_NE(log.find("forged frame line"), std::string::npos) << "the text itself is kept";
    // The log has line breaks of its own, so the search is for the forged date directly after one.
    // Escape and bell have no business in a log and are searched for alone.
    for (const char* forged : {"\n2026-01-01 forged", "\r2026-01-01 forged", "\x1b", "\x07"})
        EXPECT_EQ(log.find(forged), std::string::npos) << log;
}

// The web page's view, on a page element of the test's own ------------------------------------------

// A web widget window whose page is one scrolling element.
class FakePageWeb : public qzWebWidgetBrowser
{
public:
    // A null id stands for the page itself and gets the scrolling element. Any real id finds
    // nothing, as this page has no named elements.
    AutoCleanComInterface<IHTMLElement2> getElementById(const wchar_t* id) override
    {
        AutoCleanComInterface<IHTMLElement2> found;
        if (!id)
            found.attach(page.element());
        return found;
    }
    AutoCleanComInterface<IHTMLElement2> getBodyElement2() override { return AutoCleanComInterface<IHTMLElement2>(); }
    // Scroll tracking looks once a second: the test's clock says when.
    void checkScrollNow()
    {
        // The timer code measures real time, so the pause has to outlast the check interval, with
        // 50 ms to spare. Calling OnTimer directly then makes the check happen without a message
        // loop.
        Sleep(ScrollCheckMs + 50);
        OnTimer(TimerId, 0);
    }

    // Tests write the scroll position here to play the user and read it to see what the window
    // did.
    FakeScrollElement page;
    bool controlHeld = false;

protected:
    // Replaces the state of the real keyboard, so a key held on the test machine has no influence.
    bool isControlHeld() const override { return controlHeld; }
    // The page's windows, when a test wants them, are stand-ins of its own.
    void embebWebControl() override {}
};

// What reached the stand-ins of the control's windows.
std::vector<std::pair<HWND, UINT>> g_pageReceived;
LRESULT CALLBACK recordPageMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The upper limit is the horizontal wheel, written as a number because WM_MOUSELAST depends on
    // the Windows version the headers are set for and may end below it.
    if (message >= WM_MOUSEFIRST && message <= 0x020E)
        g_pageReceived.emplace_back(wnd, message);
    return DefWindowProcW(wnd, message, wParam, lParam);
}

HWND makeStandIn(const wchar_t* className, HWND parent)
{
    WNDCLASSW kind = {};
    kind.lpfnWndProc = &recordPageMessage;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = className;
    // From the second call with the same name this fails, which is ignored: the class registered
    // first stays in force.
    RegisterClassW(&kind);
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Asks for the window as well as the message. DefWindowProc hands a wheel message on to the
// parent, so the list may hold the same message for several windows.
bool pageReceived(HWND wnd, UINT message)
{
    for (const auto& r : g_pageReceived)
        if (r.first == wnd && r.second == message)
            return true;
    return false;
}

class WebViewTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
        widget.attach(library->createNewWebWidget());
        widget->setName("news");
        widget->setURL("http://127.0.0.1:9/page.html");
        widget->save(false);
        instance.attach(shownInstance(widget));
        ASSERT_TRUE(instance);
        instance->setWidth(320);
        instance->setHeight(200);
        instance->save(false);
    }
    void TearDown() override
    {
        // A test may have destroyed its window already and set the pointer to null. A window still
        // open goes before the library it uses.
        if (window)
            window->Destroy();
        LibraryTest::TearDown();
    }
    // The window on the stored instance, its page at a size of its own, scrolled to its start.
    void open(int storedX, int storedY, bool pageScrolls = true)
    {
        // The record is written first, because the view is restored from it when the page shows.
        instance->setOffsetX(storedX);
        instance->setOffsetY(storedY);
        instance->save(false);
        window = new FakePageWeb();
        // The instance is 320 x 200 and the page sees 303 x 183 of it, so both scroll bars take
        // 17.
        window->page.clientWidth = 303;
        window->page.clientHeight = 183;
        // With the full size equal to the visible one there is nowhere to scroll, as on a page
        // still loading.
        window->page.scrollWidth = pageScrolls ? 1000 : 303;
        window->page.scrollHeight = pageScrolls ? 3000 : 183;
        ASSERT_TRUE(window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"WebWidgetBrowser", 40, 50,
                                   400, 400));
        // The library, widget and instance are set before the page counts as shown, because that
        // step takes the size and the scroll position from them.
        window->setLibrary(library.get());
        window->setWebWidget(widget);
        window->setWidget(widget);
        window->setObjectIns(instance);
        window->show(true);
        window->setLoadState(qzWidgetBrowser::PageShown);
    }
    long long storedField(const char* column) const
    {
        // Reads from the database, so a test sees what was stored and not what the object holds.
        // The column name goes into the query as it is and must be a plain column of the table.
        return committed(std::string("SELECT ") + column + " FROM instance WHERE id = " +
                         std::to_string(instance->getDatabaseID()));
    }
    POINT storedOffsets() const
    {
        return POINT{static_cast<LONG>(storedField("offset_x")), static_cast<LONG>(storedField("offset_y"))};
    }

    AutoCleanComInterface<qzWebWidget> widget;
    AutoCleanComInterface<qzObjectIns> instance;
    FakePageWeb* window = nullptr;
};

// Each round opens a window on a stored view, scrolls, saves and compares the record. The last two
// rounds scroll back to 0, which has to be stored like any other position: from 150, 400 to 0, 400
// the x value must not stay at 150.
TEST_F(WebViewTest, EveryScrollOfTheUserIsStoredAVerticalOnlyOneOfANewWidgetToo)
{
    struct Case
    {
        const char* name;
        int storedX, storedY;  // what the record held when the widget opened
        int scrollX, scrollY;  // where the user then scrolled
        int expectedX, expectedY;
    };
    const Case cases[] = {
        {"a new widget, scrolled down", 0, 0, 0, 300, 0, 300},
        {"a new widget, scrolled right", 0, 0, 250, 0, 250, 0},
        {"a new widget, scrolled both ways", 0, 0, 250, 300, 250, 300},
        {"a stored view, scrolled back to the left edge", 150, 400, 0, 400, 0, 400},
        {"a stored view, scrolled back to the start", 150, 400, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.storedX, c.storedY);
        EXPECT_EQ(window->page.scrollLeft, c.storedX) << "the stored view is restored when the page shows";
        EXPECT_EQ(window->page.scrollTop, c.storedY);
        window->page.scrollLeft = c.scrollX;
        window->page.scrollTop = c.scrollY;
        window->checkScrollNow();
        EXPECT_TRUE(window->isChanged()) << "noticed";
        // Noticing a scroll only marks the window. The values reach the record with this call.
        window->savePosition(false);
        EXPECT_EQ(storedOffsets().x, c.expectedX);
        EXPECT_EQ(storedOffsets().y, c.expectedY);
        EXPECT_EQ(widget->getOffsetY(), c.expectedY) << "the widget keeps the view for its next instance";
        window->Destroy();
        // Keeps TearDown from destroying the window a second time.
        window = nullptr;
    }
}

TEST_F(WebViewTest, TheStartOfAPageNotYetRestoredIsNoScroll)
{
    // The page cannot scroll yet (still loading): the restore does not take.
    open(150, 400, false);
    EXPECT_EQ(window->page.scrollTop, 0);
    // The page stands at 0, 0 and the record says 150, 400. Taken for a scroll by the user, this
    // difference would overwrite the stored view before it was ever restored.
    window->checkScrollNow();
    EXPECT_FALSE(window->isChanged());
    EXPECT_EQ(storedOffsets().x, 150);
    EXPECT_EQ(storedOffsets().y, 400);
    // Once it can, the next page completion restores the view.
    window->page.scrollWidth = 1000;
    window->page.scrollHeight = 3000;
    // Repeats the step of a completed page. The restore is still pending and takes effect now that
    // the page is large enough.
    window->sizeToContent();
    EXPECT_EQ(window->page.scrollLeft, 150);
    EXPECT_EQ(window->page.scrollTop, 400);
}

// Follows the client area between its two sizes, 303 x 183 without the bar and 320 x 200 with it,
// and then checks that a saved scroll also stores the difference.
TEST_F(WebViewTest, WithTheBarHiddenTheScrollBarsAreTrimmedOffAndWithItShownTheyAreBack)
{
    open(0, 0);
    window->applyTrim(false);
    ASSERT_TRUE(window->isTrimmed());
    EXPECT_EQ(window->GetClientArea().right, 303) << "the page's client area, without the vertical bar";
    EXPECT_EQ(window->GetClientArea().bottom, 183);
    int barWidth = 0, barHeight = 0;
    // The sizes are what is left of the instance's size beside the page: 320 - 303 and 200 - 183,
    // both 17.
    window->getScrollBarSizes(barWidth, barHeight);
    EXPECT_EQ(barWidth, 17);
    EXPECT_EQ(barHeight, 17);

    // A click makes the widget interactive: the bar may show.
    window->onIEServerMessage(window->GetHwnd(), WM_LBUTTONUP, 0, 0);
    // The activation follows the click and completes it. The bar is asked for only after both.
    window->OnNcActivate(1, 0);
    window->showHandle(true);
    ASSERT_TRUE(window->isHandleShown());
    EXPECT_FALSE(window->isTrimmed());
    EXPECT_EQ(window->GetClientArea().right, 320);
    EXPECT_EQ(window->GetClientArea().bottom, 200);
    window->showHandle(false);
    EXPECT_TRUE(window->isTrimmed());

    // A scroll is stored with the sizes the trim took off.
    window->page.scrollTop = 90;
    window->checkScrollNow();
    window->savePosition(false);
    EXPECT_EQ(storedOffsets().y, 90);
    // The record keeps the difference of 17 beside the offset, as the scroll was made while the
    // window was trimmed.
    EXPECT_EQ(storedField("reduced_w"), 17);
    EXPECT_EQ(storedField("reduced_h"), 17);
}

TEST_F(WebViewTest, ThePageGetsTheMouseOnlyWithTheBarShownButTheVerticalWheelAlways)
{
    open(0, 0);
    const HWND embedding = makeStandIn(L"Shell Embedding", window->GetHwnd());
    const HWND view = makeStandIn(L"Shell DocObject View", embedding);
    const HWND server = makeStandIn(L"Internet Explorer_Server", view);
    const HWND child = makeStandIn(L"Internet Explorer_TridentCmboBx", server);
    // The whole chain of windows has to exist before this call, which puts the widget's procedure
    // in front of the server window and its child.
    ASSERT_TRUE(window->SetIEServerWndProc(true));
    ASSERT_TRUE(window->isSubclassed(server) && window->isSubclassed(child));
    const UINT kHorizontalWheel = 0x020E;
    struct Case
    {
        UINT message;
        bool withoutBar;  // reaches the page while the bar is hidden
    };
    const Case cases[] = {
        {WM_MOUSEWHEEL, true},
        {kHorizontalWheel, false},
        {WM_LBUTTONDOWN, false},
        {WM_RBUTTONDOWN, false},
        {WM_RBUTTONUP, false},
        {WM_MBUTTONDOWN, false},
        {WM_LBUTTONDBLCLK, false},
    };
    // The hidden state has to come first: the click and activation of the second round make the
    // widget interactive, and nothing takes that back.
    for (bool barShown : {false, true}) {
        if (barShown) {
            window->onIEServerMessage(window->GetHwnd(), WM_LBUTTONUP, 0, 0);
            window->OnNcActivate(1, 0);
            window->showHandle(true);
            ASSERT_TRUE(window->isHandleShown());
        }
        for (const Case& c : cases) {
            for (HWND target : {server, child}) {
                SCOPED_TRACE(std::to_string(c.message) + (barShown ? " with the bar" : " without the bar") +
                             (target == child ? " at a child window" : " at the page"));
                g_pageReceived.clear();
                // SendMessage returns after the window has dealt with the message, so the record
                // is complete for the check that follows.
                SendMessageW(target, c.message, 0, 0);
                EXPECT_EQ(pageReceived(target, c.message), barShown || c.withoutBar);
            }
        }
    }
    // Its children go with it, so the other three need no call of their own.
    DestroyWindow(embedding);
}

// Plays a drag with the real cursor, because the messages carry no position and the window has to
// look the cursor up. Panning is a mode that lasts as long as Ctrl is held, while the drag itself
// ends with the button.
TEST_F(WebViewTest, WithCtrlHeldADragPansThePageInsteadOfReachingIt)
{
    open(0, 0);
    window->controlHeld = true;
    SetCursorPos(300, 300);
    EXPECT_EQ(window->onIEServerMessage(window->GetHwnd(), WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_TRUE(window->isPanning());
    SetCursorPos(280, 240);
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    // The hand moves from 300, 300 to 280, 240, so the page scrolls 20 to the right and 60 down,
    // against the movement.
    EXPECT_EQ(window->page.scrollLeft, 20) << "the page follows the hand";
    EXPECT_EQ(window->page.scrollTop, 60);
    window->onIEServerMessage(window->GetHwnd(), WM_LBUTTONUP, 0, 0);
    SetCursorPos(200, 200);
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(window->page.scrollTop, 60) << "no drag after the button is up";
    EXPECT_TRUE(window->isPanning());

    window->controlHeld = false;
    // The end of the mode is noticed at the next message. A hit test will do, as it comes before
    // any click on the page.
    window->onIEServerMessage(window->GetHwnd(), WM_NCHITTEST, 0, MAKELPARAM(200, 200));
    EXPECT_FALSE(window->isPanning()) << "Ctrl let go: the page is the page again";
    // The cursor belongs to the whole desktop and is moved out of the area where the test windows
    // open.
    SetCursorPos(0, 0);
}

// The loading overlay, on a clock of the test's own ------------------------------------------------

class ClockedEmbed : public qzEmbedWidgetBrowser
{
public:
    DWORD now = 0;
    void tick(DWORD ms)
    {
        // The time moves on before the call, so the handler already reads the new value.
        now += ms;
        OnTimer(TimerId, 0);
    }

protected:
    DWORD tickNow() const override { return now; }
};

// Steps the overlay through its frames and past its time limit. No page is ever loaded, so the
// limit alone makes the page show.
TEST(WidgetOverlay, FramesCycleEvery300MsAndThePageShowsAfterSevenSeconds)
{
    fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
    auto* window = new ClockedEmbed();
    window->now = GetTickCount();
    ASSERT_TRUE(window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"EmbedWidgetBrowser", 0, 0, 200, 200));
    window->show(true);
    std::vector<int> frames;
    window->tick(200);
    // The 200 ms alone give no frame. The first step in the loop brings the total to 500 and gives
    // one frame, not two.
    EXPECT_EQ(window->getAnimationTime(), 0u) << "not yet 300 ms";
    for (int i = 0; i < 4; ++i) {
        window->tick(300);
        frames.push_back(window->getShownFrame());
    }
    // After frame 3 the cycle goes back to 1. Four steps are just enough to see the return.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 1}));
    ASSERT_TRUE(window->GetBackBuffer());
    Gdiplus::Color corner;
    window->GetBackBuffer()->GetPixel(1, 1, &corner);
    EXPECT_EQ(corner.GetAlpha(), 178) << "a dark translucent area";
    while (window->getAnimationTime() <= qzWidgetBrowser::LoadingLimitMs)
        window->tick(300);
    EXPECT_FALSE(window->isPageShown());
    // Shorter than a frame on purpose: the limit is checked at each tick and does not wait for the
    // next frame.
    window->tick(100);
    EXPECT_TRUE(window->isPageShown()) << "shown at the first tick past the limit";
    // Showing the page by timeout does not pretend that something was loaded, so the two states
    // have to be asked separately.
    EXPECT_EQ(window->getLoadState(), qzWidgetBrowser::NothingLoaded);
    window->Destroy();
}

}  // namespace

// Thumbnails, on a page drawn by the test ----------------------------------------------------------

namespace {

// Adds the thumbnail folder to a window whose page is drawn by the test. Results are read from the
// database and from the disk, since the two must agree after every update.
class ThumbnailTest : public EmbedWindowFixture<DrawnEmbed>
{
protected:
    void SetUp() override
    {
        EmbedWindowFixture<DrawnEmbed>::SetUp();
        // File names are appended to this text directly, so it relies on the folder ending with a
        // separator.
        folder = utf8ToWide(widget->getThumbnailFolder().str());
        CreateDirectoryW(folder.c_str(), nullptr);
        window->show(true);
        window->setLoadState(qzWidgetBrowser::PageShown);
    }
    std::string storedName() const
    {
        // The object may hold a value that was never stored, so it is read again from the database
        // first.
        widget->reload();
        return widget->getThumbnail().str();
    }
    std::vector<std::wstring> files() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*.png").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileW has already delivered the first match, so the loop handles it before
        // asking for the next.
        do
            if (std::wstring(found.cFileName) != L"qzdefaultTumbnail.png")  // the shared default picture
                names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }
    static bool isMadeName(const std::string& name)
    {
        // lower-case hexadecimal time, eight upper-case hexadecimal digits, ".png"
        if (name.size() < 13 || name.substr(name.size() - 4) != ".png")
            return false;
        // Cuts from the end, as the time part has no fixed length. In "65a1b2c31A2B3C4D.png" the
        // last 12 characters are the 8 digits and the ending, and "65a1b2c3" is left as the time.
        const std::string value = name.substr(name.size() - 12, 8);
        const std::string time = name.substr(0, name.size() - 12);
        return value.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
               time.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    std::wstring folder;
};

TEST_F(ThumbnailTest, TheButtonSavesAPngUnderANewNameAndReplacesTheOldOne)
{
    ASSERT_TRUE(window->updateThumbnail(true, false));
    const std::string first = storedName();
    EXPECT_TRUE(isMadeName(first)) << first;
    ASSERT_EQ(files(), std::vector<std::wstring>{utf8ToWide(first)});
    {
        // GDI+ keeps the file open while the bitmap lives. The block ends before the next update,
        // which has to delete this file.
        Gdiplus::Bitmap saved((folder + utf8ToWide(first)).c_str());
        ASSERT_EQ(saved.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(static_cast<LONG>(saved.GetWidth()), window->GetClientArea().right);
        EXPECT_EQ(static_cast<LONG>(saved.GetHeight()), window->GetClientArea().bottom);
        Gdiplus::Color pixel;
        saved.GetPixel(10, 10, &pixel);
        EXPECT_EQ(pixel.GetRed(), 200) << "what the page drew";
    }
    // Again within the same second: a name of its own, the old file gone.
    ASSERT_TRUE(window->updateThumbnail(true, false));
    // Two pictures within one second share their time part, so the other eight digits have to keep
    // the names apart.
    const std::string second = storedName();
    EXPECT_NE(second, first);
    EXPECT_EQ(files(), std::vector<std::wstring>{utf8ToWide(second)});
}

// Goes through the combinations of picture, origin and force. Force overrides a picture made here
// but not one that was downloaded.
TEST_F(ThumbnailTest, OnlyTheDefaultPictureIsReplacedAutomaticallyAndAServerPictureNever)
{
    struct Case
    {
        const char* picture;
        bool downloaded;
        bool force;
        bool replaced;
    } cases[] = {
        {"qzdefaultTumbnail.png", false, false, true},
        {"made.png", false, false, false},
        {"made.png", false, true, true},
        {"server.png", true, false, false},
        {"server.png", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + (c.force ? " forced" : ""));
        widget->setThumbnail(c.picture);
        widget->setDownloadedThumbnail(c.downloaded);
        widget->save(false);
        // The names in the table stand only in the record and have no files, so a replacement adds
        // one file and removes none.
        const size_t before = files().size();
        // Leaving the picture alone is a success too. Whether it was replaced shows in the name
        // and the number of files, not in this result.
        EXPECT_TRUE(window->updateThumbnail(c.force, false));
        EXPECT_EQ(storedName() != c.picture, c.replaced);
        EXPECT_EQ(files().size(), before + (c.replaced ? 1 : 0));
    }
}

TEST_F(ThumbnailTest, APageThatDidNotDrawIsNeverSavedAsTheThumbnail)
{
    // The page now refuses to draw, which must count as a failure and not as an empty picture.
    window->draws = false;
    EXPECT_FALSE(window->updateThumbnail(false, false));
    EXPECT_EQ(storedName(), "qzdefaultTumbnail.png");
    EXPECT_TRUE(files().empty()) << "no empty picture left behind";

    // The user's request may fall back to a copy of the screen.
    const std::wstring boxes = env.path(L"boxes.txt");
    // Holds for this scope and sends message boxes to a file, so a box would leave a trace there
    // and not stop the test.
    qztest::ScopedEnvVar ui(L"QZSHARE_UI", L"record:" + boxes);
    ASSERT_TRUE(window->updateThumbnail(true, true)) << "the widget stands on the screen: its copy is the picture";
    EXPECT_TRUE(isMadeName(storedName()));
    EXPECT_EQ(files(), std::vector<std::wstring>{utf8ToWide(storedName())});
    EXPECT_EQ(qztest::readFile(boxes).value_or(""), "") << "nothing failed, so nothing to tell";
}

TEST_F(ThumbnailTest, ANewPictureThatCannotBeStoredKeepsTheOldOne)
{
    ASSERT_TRUE(window->updateThumbnail(true, false));
    const std::string old = storedName();
    {
        ForeignWriteLock lock(dbPath());
        ASSERT_TRUE(lock.held());
        // The file is written before the record can refuse it, so a failed update has to remove
        // the new file and keep the old one.
        EXPECT_FALSE(window->updateThumbnail(true, false)) << "a picture that is not stored is no success";
    }
    // The lock is gone by now, and the name comes fresh from the database.
    EXPECT_EQ(storedName(), old);
    EXPECT_EQ(files(), std::vector<std::wstring>{utf8ToWide(old)}) << "the old picture stays, the new one goes";
    EXPECT_EQ(widget->getThumbnail().str(), old);
}

// In a widget host, with the manager at the other end of its channel.
class HostThumbnailTest : public ThumbnailTest
{
protected:
    void SetUp() override
    {
        // The role has to be set before the base creates the library, which takes it up there.
        libraryRole = ELR_HOST;
        ThumbnailTest::SetUp();
        ASSERT_TRUE(manager.connects(library->getChannel(1)));
    }
    // A total since the start of the test, so an unchanged number means that no further notice
    // came.
    size_t noticesReceived() { return manager.received(QZCMD_THUMBNAIL_UPDATED, widget->getDatabaseID()); }

    // Built with the fixture and therefore already listening when SetUp opens the library.
    ManagerHub manager;
};

// One stored picture, then two failures of different kinds, a locked database and a page that does
// not draw. The total has to stay at 1 through both.
TEST_F(HostThumbnailTest, TheManagerIsToldOfEveryStoredThumbnailAndOfNoOther)
{
    ASSERT_TRUE(window->updateThumbnail(true, false));
    EXPECT_EQ(noticesReceived(), 1u) << "the gallery shows the new picture";
    {
        ForeignWriteLock lock(dbPath());
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(window->updateThumbnail(true, false));
    }
    EXPECT_EQ(noticesReceived(), 1u) << "a picture that was not stored is not told";
    window->draws = false;
    EXPECT_FALSE(window->updateThumbnail(true, false));
    EXPECT_EQ(noticesReceived(), 1u);
}

TEST_F(ThumbnailTest, TheColourPickerGetsAPictureOfThePage)
{
    wxBitmap picture = window->snapshot();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetWidth(), window->GetClientArea().right);
    window->draws = false;
    // A page that did not draw gives an invalid bitmap, so callers have to check IsOk() before
    // they use the picture.
    EXPECT_FALSE(window->snapshot().IsOk());
}

}  // namespace
