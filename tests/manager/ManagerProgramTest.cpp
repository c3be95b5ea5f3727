// Manager.exe under Wine, driven by a fake desktop program on the main channel, with a local server.
#include "share/CCfgFile.h"
#include "share/GlobalPath.h"
#include "share/ShareEnv.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/AutoCleanComInterface.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <optional>
#include <thread>

namespace {

// An upper limit for each wait, not a delay: the waits end as soon as their condition holds. It is
// long because a whole program has to start within it.
const int StartMs = 30000;

// Closing comes before giving up the reference, so that the connection ends at this point even if
// something else still holds the channel.
struct ChannelRelease
{
    void operator()(qzCmdMsgDuplexChannel* channel) const
    {
        channel->close();
        channel->Release();
    }
};
using ChannelPtr = std::unique_ptr<qzCmdMsgDuplexChannel, ChannelRelease>;

// Each test gets its own data folder, server and settings, then starts the real program as a child
// process and talks to it through the channel. Results are observed from outside: requests that
// reach the server, the record of message boxes, the library file and the exit code.
class ManagerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        server.routePrefix("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
        // A widget description: a link's add-widget window fills itself without a message.
        server.routePrefix("GET", "/qz/", qztest::HttpReply::text(200, "<qz><widget><title>t</title></widget></qz>"));
        qztest::HttpReply hanging;
        // A request under this path gets no answer, which keeps a link's task running for as long
        // as a test needs.
        hanging.hang = true;
        server.routePrefix("GET", "/qz/hang", hanging);
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        // The server's port is known only at run time, so the address has to be written to the
        // settings before the manager is started and reads them.
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        uiRecord = env.path(L"ui.txt");
    }
    bool start(qztest::ChildProcess& child)
    {
        qztest::ChildOptions options;
        // With this setting the child writes its message boxes to the file instead of waiting for
        // someone to press a button; recordedUi reads them from there.
        options.extraEnv = {{L"QZSHARE_UI", L"record:" + uiRecord}, {L"QZMANAGER_ONLINE", L"1"}};
        return child.start(qztest::binPath(L"Manager.exe"), {}, options);
    }
    // The desktop program's end of the main channel, connected once the manager listens.
    ChannelPtr connectAsDesktop()
    {
        return connectAs(QZCR_DESKTOP);
    }
    // An end of the manager's hub in the given role (a widget host, a forwarded link).
    ChannelPtr connectAs(EnumQZChannelRole role)
    {
        ChannelPtr channel(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, role, QZCR_MANAGER));
        if (!channel)
            return channel;
        // The result is not looked at here: after a timeout the caller still gets a channel, but
        // one that is not connected. Callers therefore check isConnected as well as the pointer.
        qztest::waitFor([&] { return channel->waitForConnection(200); }, StartMs);
        return channel;
    }
    // A started manager and the desktop program's connected end; null when either failed.
    ChannelPtr startServing(qztest::ChildProcess& manager)
    {
        if (!start(manager))
            return ChannelPtr();
        ChannelPtr channel = connectAsDesktop();
        // An unconnected channel is turned into null, so tests that use this function need to
        // check only the pointer.
        return channel && channel->isConnected() ? std::move(channel) : ChannelPtr();
    }
    // The kind is a plain number so that tests can send any command. A null payload leaves the
    // string data unset, which is not the same as an empty string and is what the unreadable link
    // test relies on.
    static bool send(qzCmdMsgDuplexChannel* channel, int kind, int number = 0, const char* payload = nullptr)
    {
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(static_cast<EnumQZCmdMsg>(kind));
        msg->setWidgetDatabaseID(number);
        if (payload)
            msg->setCustomizedStringData(nullptr, payload);
        return channel->sendMsg(msg, true);
    }
    std::vector<std::string> linkTargets()
    {
        std::vector<std::string> targets;
        for (const auto& request : server.requests())
            if (request.path.compare(0, 4, "/qz/") == 0)
                targets.push_back(request.target);
        // Links are fetched on separate threads, so the order of arrival is not fixed. Sorting
        // makes the lists comparable.
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    // Sends a link and waits until its request arrived: every command sent before it was handled.
    void expectStillServing(qzCmdMsgDuplexChannel* channel, const std::string& marker)
    {
        // The marker must be new within the test: the server keeps its old requests, and a
        // repeated name would be found at once without proving anything.
        ASSERT_TRUE(send(channel, 13, 0, ("QZ://" + marker).c_str()));
        EXPECT_TRUE(qztest::waitFor([&] {
            const auto targets = linkTargets();
            return std::find(targets.begin(), targets.end(), "/qz/" + marker) != targets.end();
        }, StartMs)) << marker;
    }
    std::string recordedUi()
    {
        // A file that does not exist yet reads as empty, which is how a run without any message
        // box looks.
        return qztest::readFile(uiRecord).value_or("");
    }
    static size_t countOf(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // The search goes on one character after each hit, so overlapping occurrences count too:
        // "aa" is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    void exitManager(qzCmdMsgDuplexChannel* channel, qztest::ChildProcess& manager)
    {
        ASSERT_TRUE(send(channel, 2));
        // If the manager does not end in time there is no exit code; 99 stands in for it, so a
        // timeout fails the comparison with 0.
        EXPECT_EQ(0u, manager.waitForExit(StartMs).value_or(99));
    }

    qztest::TestEnvironment env;
    qztest::HttpServer server;
    std::wstring uiRecord;
};

TEST_F(ManagerProgram, SecondStartEndsSilentlyAndTheFirstKeepsServing)
{
    qztest::ChildProcess first, second;
    ASSERT_TRUE(start(first));
    ChannelPtr desktop = connectAsDesktop();
    ASSERT_TRUE(desktop && desktop->isConnected());
    ASSERT_TRUE(start(second));
    // The second program must end by itself, since no exit command is sent to it. Both children
    // write to the same record, so the empty record checked below covers them both.
    EXPECT_TRUE(second.waitForExit(StartMs).has_value());
    EXPECT_TRUE(first.running());
    expectStillServing(desktop.get(), "after-second");
    EXPECT_EQ("", recordedUi());
    exitManager(desktop.get(), first);
}

TEST_F(ManagerProgram, AbandonedInstanceLockCountsAsTaken)
{
    const std::wstring name = L"ManagerInstanceLockMutex." + env.instance();
    // This handle stays open until the manager has ended. A named mutex disappears with its last
    // handle, and the abandoned state would go with it before the manager could meet it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_TRUE(mutex);
    // A thread that ends while owning the mutex leaves it abandoned.
    std::thread([mutex] { WaitForSingleObject(mutex, 0); }).join();
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    // The wait on an abandoned mutex succeeds with a result of its own. A program that accepted
    // only the ordinary success would take itself for a second instance and end here.
    EXPECT_TRUE(manager.running());
    exitManager(desktop.get(), manager);
    CloseHandle(mutex);
}

TEST_F(ManagerProgram, LinksAreCheckedAndTheirIdEncodedIntoTheServerPath)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    const char* links[] = {
        "qz://12345/", "QZ://12346", "QZ://12347//", "Qz://MixedCase", "QZ://a b?c#d%",
        "http://example.com/qz/1", "QZ://../admin", "QZ://x/./y", "QZ://", "QZ:///", "qz:/1",
    };
    for (const char* link : links)
        ASSERT_TRUE(send(desktop.get(), 13, 0, link)) << link;
    expectStillServing(desktop.get(), "marker");
    const std::vector<std::string> expected = {"/qz/12345", "/qz/12346", "/qz/12347/", "/qz/MixedCase",
                                               "/qz/a%20b%3Fc%23d%25", "/qz/marker"};
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    // Each link runs on a thread of its own: the marker may arrive before the others.
    EXPECT_TRUE(qztest::waitFor([&] { return linkTargets().size() >= expected.size(); }, StartMs));
    // The whole lists are compared, so a request made for one of the refused links would fail the
    // test just as a missing one would.
    EXPECT_EQ(sortedExpected, linkTargets());
    EXPECT_EQ("", recordedUi());
    exitManager(desktop.get(), manager);
}

TEST_F(ManagerProgram, SameLinkWhileItsRequestRunsAddsNoTaskAndExitEndsTheRequest)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(send(desktop.get(), 13, 0, "QZ://hang"));
    // The first request must have reached the server before the link is repeated; otherwise the
    // repeat might not meet a running task.
    ASSERT_TRUE(server.waitForRequests(1, StartMs));
    // Written differently, but the same id once letter case and the trailing slash are taken away,
    // so it must be recognised as the link already running.
    ASSERT_TRUE(send(desktop.get(), 13, 0, "qz://hang/"));
    expectStillServing(desktop.get(), "other");
    EXPECT_TRUE(qztest::waitFor([&] { return linkTargets().size() >= 2; }, StartMs));
    EXPECT_EQ(std::vector<std::string>({"/qz/hang", "/qz/other"}), linkTargets());
    // The hanging request is still running: the exit must not wait for it for good.
    exitManager(desktop.get(), manager);
}

TEST_F(ManagerProgram, UnreadableLinkShowsTheProtocolErrorBox)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(send(desktop.get(), 13));  // no payload
    expectStillServing(desktop.get(), "after-box");
    // Exactly one box: the command without text has to be reported once, and the link sent after
    // it must not add another.
    EXPECT_EQ(1u, countOf(recordedUi(), "MessageBox 0 0 我们发现你的电脑在从网页里面添加widget出错。"));
    exitManager(desktop.get(), manager);
}

TEST_F(ManagerProgram, FailedWidgetCommandsAreReportedAndTheManagerGoesOn)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ChannelPtr host = connectAs(QZCR_HOST);
    ASSERT_TRUE(host && host->isConnected());
    // Each failing command is sent by the role it belongs to, the first by the desktop end and the
    // second by a widget host. Neither id exists in the fresh library.
    ASSERT_TRUE(send(desktop.get(), 6, 41));
    ASSERT_TRUE(send(host.get(), 17, 42));
    expectStillServing(desktop.get(), "after-failures");
    EXPECT_TRUE(qztest::waitFor([&] { return countOf(recordedUi(), "ErrMsg 117 105") == 2; }, StartMs))
        << recordedUi();
    const std::wstring reports = GlobalPath::getPathW(EGP_ERROR_REPORTS);
    // A report is counted wherever it is by now, already posted to the server or still a folder on
    // disk, because the test cannot know how far the upload has come.
    EXPECT_TRUE(qztest::waitFor([&] {
        size_t uploads = 0;
        for (const auto& request : server.requests())
            uploads += request.path.compare(0, 4, "/CR/") == 0;
        return uploads + qzshare::namesInFolder(reports, L"*", true).size() >= 2;
    }, StartMs));
    exitManager(desktop.get(), manager);
}

// Every row of the library as text, read on a connection of its own.
std::string libraryRows(const std::wstring& path)
{
    sqlite3* raw = nullptr;
    std::string rows;
    if (sqlite3_open_v2(qztest::narrow(path).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The manager has the same file open and may be writing. Without a timeout a short lock
        // would make the read fail at once and rows would be missing from the text.
        sqlite3_busy_timeout(raw, 5000);
        // Sorting by the first column gives the same text for the same content, so two snapshots
        // can be compared as strings.
        for (const char* table : {"widget", "instance", "grp", "view", "setting"}) {
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(raw, (std::string("SELECT * FROM ") + table + " ORDER BY 1").c_str(), -1, &read, nullptr);
            // A statement that could not be prepared leaves read null; that table is then skipped,
            // and finalizing null does nothing.
            while (read && sqlite3_step(read) == SQLITE_ROW) {
                rows += table;
                for (int i = 0; i < sqlite3_column_count(read); ++i) {
                    const unsigned char* text = sqlite3_column_text(read, i);
                    // A database null is written as a word, so a change from null to an empty
                    // string shows up as a difference.
                    rows += std::string("|") + (text ? reinterpret_cast<const char*>(text) : "null");
                }
                rows += "\n";
            }
            sqlite3_finalize(read);
        }
    }
    sqlite3_close(raw);
    return rows;
}

TEST_F(ManagerProgram, OtherCommandsOnUnknownObjectsChangeNothingAndAreSurvived)
{
    {
        // The block closes this library before the manager starts. The widget is put in the
        // favourites because one that belongs to no group would be removed at the start.
        qzLibrary library;
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName("kept");
        AutoCleanComInterface<qzIWidget> previous;
        ASSERT_TRUE(widget->save(previous, false));
        AutoCleanComInterface<qzIGroup> favourites(library.getSystemWidgetGroup(ESWGT_FAVORITES));
        AutoCleanComInterface<qzIView>(favourites->addWidget(widget));
    }
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    const std::wstring libraryFile = env.path(L"qzLibrary.db");
    // Taken once the manager is connected and not before its start, so that its own start-up work
    // on the library is less likely to be mistaken for an effect of the commands.
    const std::string before = libraryRows(libraryFile);
    // Makes sure the snapshot holds real rows. If reading failed, both texts would be empty and
    // the comparison at the end would agree for the wrong reason.
    ASSERT_NE(std::string::npos, before.find("kept"));
    // The id belongs to no object in the library, so each of these commands has to look it up,
    // find nothing and leave the rows unchanged.
    for (int kind : {4, 5, 7, 8, 9, 10, 11, 14, 15, 16, 18, 22})
        ASSERT_TRUE(send(desktop.get(), kind, 987654)) << kind;
    expectStillServing(desktop.get(), "after-others");
    EXPECT_EQ("", recordedUi());
    EXPECT_EQ(before, libraryRows(libraryFile));
    exitManager(desktop.get(), manager);
}

TEST_F(ManagerProgram, CommandsAreObeyedOnlyFromTheRoleThatSendsThem)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ChannelPtr host = connectAs(QZCR_HOST);
    ChannelPtr link = connectAs(QZCR_LINK);
    ASSERT_TRUE(host && host->isConnected());
    ASSERT_TRUE(link && link->isConnected());
    // An exit command from a widget host or a link end must be ignored; if either were obeyed, the
    // links sent later would not arrive.
    ASSERT_TRUE(send(host.get(), 2));
    ASSERT_TRUE(send(link.get(), 2));
    ASSERT_TRUE(send(host.get(), 13, 0, "QZ://from-host"));
    // From a host this command would end in a recorded error message, as the failed commands test
    // shows. The empty record below proves that it was dropped because of its sender.
    ASSERT_TRUE(send(desktop.get(), 17, 43));  // a widget host's failure, claimed by the desktop end
    ASSERT_TRUE(send(link.get(), 13, 0, "QZ://from-link"));
    // The host's commands were in the pipe before the link's, and the hub reads every peer each round.
    EXPECT_TRUE(qztest::waitFor([&] {
        const auto targets = linkTargets();
        // The same command from the link role is obeyed, so the refusal of the host's link comes
        // from the role and not from the command.
        return std::count(targets.begin(), targets.end(), "/qz/from-link") == 1;
    }, StartMs));
    expectStillServing(desktop.get(), "after-roles");
    EXPECT_TRUE(manager.running());
    const auto targets = linkTargets();
    EXPECT_EQ(0, std::count(targets.begin(), targets.end(), "/qz/from-host"));
    EXPECT_EQ("", recordedUi());
    exitManager(desktop.get(), manager);
}

TEST_F(ManagerProgram, ServerHostWrittenWithASchemeStillReceivesTheLinkRequest)
{
    const std::wstring host = L"HTTP://127.0.0.1:" + std::to_wstring(server.port()) + L"/";
    // Replaces the address from SetUp before the manager starts. The upper-case scheme and the
    // closing slash must both be stripped, or the request would not arrive as a plain /qz/ path.
    ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    expectStillServing(desktop.get(), "with-scheme");
    exitManager(desktop.get(), manager);
}

// A 1x1 PNG.
const std::string TinyPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
                          "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60"
                          "\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
                          "\x82", 70);

TEST_F(ManagerProgram, UpdatedThumbnailThatDoesNotLoadFallsBackToTheDefault)
{
    // The flag becomesDefault covers two effects together: the widget shows the default picture,
    // and its own file is gone. Only a broken picture that was not downloaded gets there.
    struct Case { const char* name; std::string bytes; bool downloaded; bool becomesDefault; };
    const std::vector<Case> cases = {
        {"broken.png", "not a picture", false, true},
        {"server.png", "not a picture either", true, false},  // downloaded from the server: left alone
        {"good.png", TinyPng, false, false},
    };
    qzLibrary library;  // the widget host's view of the same database
    ASSERT_TRUE(library.initialize(ELR_DESKTOP));
    // Widgets in no group are swept away when the manager starts.
    AutoCleanComInterface<qzIGroup> favourites(library.getSystemWidgetGroup(ESWGT_FAVORITES));
    ASSERT_TRUE(favourites);
    std::vector<int> ids;
    for (const Case& c : cases) {
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        ASSERT_TRUE(widget);
        widget->setName(c.name);
        widget->setEmbedCode("<embed src=\"x\">");
        // The name is set first because it determines the path to which the bytes are written
        // below.
        ASSERT_TRUE(widget->setThumbnail(c.name));
        widget->setDownloadedThumbnail(c.downloaded);
        widget->save(false);
        ASSERT_TRUE(qzshare::writeFileBytes(convertUtf8ToWstring(widget->getThumbnailPath().str()), c.bytes, false));
        AutoCleanComInterface<qzIView> view;
        ASSERT_TRUE(favourites->appendWidget(view, widget.get()));
        // Kept in the order of the cases, so that ids[i] and cases[i] describe the same widget in
        // the final loop.
        ids.push_back(widget->getDatabaseID());
    }
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ChannelPtr host = connectAs(QZCR_HOST);
    ASSERT_TRUE(host && host->isConnected());
    for (int id : ids)
        ASSERT_TRUE(send(host.get(), 9, id));
    expectStillServing(desktop.get(), "after-thumbnails");
    // The commands wait in the deferred queue and are replayed when the manager is idle.
    for (size_t i = 0; i < cases.size(); ++i) {
        AutoCleanComInterface<qzWidget> widget(library.searchWidgetByID(ids[i]));
        ASSERT_TRUE(widget);
        // The path is put together from the folder and the original name, because after the
        // fallback the widget's own thumbnail path no longer leads to this file.
        const std::wstring file = convertUtf8ToWstring(widget->getThumbnailFolder().str()) +
                                  convertUtf8ToWstring(cases[i].name);
        EXPECT_TRUE(qztest::waitFor([&] {
            // The manager changes the row from another process, so this object has to be read
            // again on each try to see it.
            widget->reload();
            return widget->isDefaultThumbnail() == cases[i].becomesDefault &&
                   qzshare::isPlainFile(file) == !cases[i].becomesDefault;
        }, StartMs)) << cases[i].name;
    }
    exitManager(desktop.get(), manager);
}

// The main window: opened and brought back by the desktop program's request, ended by its close button.
struct MainWindowSearch
{
    DWORD pid;
    std::vector<HWND> found;
};

// The enumeration covers the windows of all programs, hence the check of the process as well as
// the title. It goes on after a match so that a second main window would be found too, which the
// callers need in order to rule one out.
BOOL CALLBACK collectMainWindow(HWND window, LPARAM data)
{
    MainWindowSearch& search = *reinterpret_cast<MainWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (owner == search.pid && std::wstring(title) == L"\u684c\u9762\u7ba1\u7406\u5668")
        search.found.push_back(window);
    return TRUE;
}

std::vector<HWND> mainWindowsOf(DWORD pid)
{
    MainWindowSearch search{pid, {}};
    EnumWindows(collectMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(ManagerProgram, ShowManagerOpensTheMainWindowOnceAndItsCloseButtonEndsTheProgram)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(send(desktop.get(), QZCMD_SHOW_MANAGER_WINDOW));
    HWND window = nullptr;
    ASSERT_TRUE(qztest::waitFor([&] {
        const std::vector<HWND> found = mainWindowsOf(manager.pid());
        // Exactly one visible window is accepted; with none, or with two, the wait goes on and
        // finally fails.
        window = found.size() == 1 && IsWindowVisible(found[0]) ? found[0] : nullptr;
        return window != nullptr;
    }, StartMs));
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_EQ(811, rect.right - rect.left);
    EXPECT_EQ(620, rect.bottom - rect.top);

    // Minimised, the request brings the same window back.
    ShowWindow(window, SW_MINIMIZE);
    // The window belongs to another process, so the test waits until it is really minimised;
    // otherwise the next request could overtake the change and have nothing to restore.
    ASSERT_TRUE(qztest::waitFor([&] { return IsIconic(window) != FALSE; }, StartMs));
    ASSERT_TRUE(send(desktop.get(), QZCMD_SHOW_MANAGER_WINDOW));
    EXPECT_TRUE(qztest::waitFor([&] { return !IsIconic(window) && IsWindowVisible(window); }, StartMs));
    // The same handle and nothing else: the second request must not have closed the window and
    // opened a new one, nor added another.
    EXPECT_EQ(std::vector<HWND>{window}, mainWindowsOf(manager.pid()));

    HWND close = GetDlgItem(window, 8);
    ASSERT_TRUE(close);
    // Posted and not sent, so the test does not hang in the call while the other process closes
    // its window. No exit command follows; the program has to end by itself.
    PostMessageW(close, BM_CLICK, 0, 0);
    EXPECT_EQ(0u, manager.waitForExit(StartMs).value_or(99)) << "with no other window open the program ends";
}

// The add-widget window of the manager process, found from this one; null while there is none.
HWND addWidgetWindow()
{
    // The search goes by title over all top-level windows, so it works across processes, but it
    // would also find a window of another manager if one were running.
    return FindWindowW(nullptr, L"添加widget");
}

struct ButtonSearch
{
    HWND top;
    POINT at;
    HWND found;
};

BOOL CALLBACK matchButton(HWND child, LPARAM data)
{
    ButtonSearch& search = *reinterpret_cast<ButtonSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    RECT rect;
    GetWindowRect(child, &rect);
    // The rectangle is in screen coordinates while the wanted point is relative to the window, so
    // the corner is converted before the comparison. That makes the result independent of where
    // the window was placed.
    POINT corner{rect.left, rect.top};
    ScreenToClient(search.top, &corner);
    // Part of the class name is enough, so that variants of the button class match. Both
    // coordinates must agree exactly; the first match ends the enumeration.
    if (wcsstr(name, L"Button") && corner.x == search.at.x && corner.y == search.at.y) {
        search.found = child;
        return FALSE;
    }
    return TRUE;
}

// The window's child button whose top left is at the given client point.
HWND buttonAt(HWND top, POINT at)
{
    ButtonSearch search{top, at, nullptr};
    EnumChildWindows(top, &matchButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The channel calls back a plain function, so the list to fill has to be reachable from here.
// While this is null, commands are dropped.
std::vector<std::pair<int, int>>* desktopCommands = nullptr;

void recordDesktopCommand(qzCmdMsg* msg)
{
    if (desktopCommands)
        desktopCommands->push_back({msg->getMsg(), msg->getWidgetDatabaseID()});
    // Each received message is given up here whether it was recorded or not; skipping this while
    // nobody listens would leak it.
    msg->Release();
}

TEST_F(ManagerProgram, WidgetLinkFillsTheAddWidgetWindowWhoseWidgetTheDesktopProgramIsToldToShow)
{
    server.route("GET", "/qz/777", qztest::HttpReply::text(200,
        "<qz><widget><widgetId>777</widgetId><title>Server clock</title>"
        "<embedCode><![CDATA[<embed src=\"http://clock.test/c.swf\" width=\"120\">]]></embedCode>"
        "<width>120</width><height>90</height></widget></qz>"));
    server.route("GET", "/qz/broken", qztest::HttpReply::text(200, "<qz><widget><title>cut"));
    server.route("GET", "/qz/missing", qztest::HttpReply::text(404, "no"));
    qzLibrary library;
    ASSERT_TRUE(library.initialize(ELR_DESKTOP));
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    std::vector<std::pair<int, int>> received;
    desktopCommands = &received;
    desktop->setCmdProcessFunc(&recordDesktopCommand);

    // The server's errors reach the window as its one message, each time.
    for (const char* link : {"QZ://missing", "QZ://broken"}) {
        // The count is taken before each link, so the second error is recognised as a new message
        // although its text is the same as the first.
        const size_t before = countOf(recordedUi(), "从服务器下载widget信息失败");
        ASSERT_TRUE(send(desktop.get(), 13, 0, link));
        EXPECT_TRUE(qztest::waitFor([&] { return countOf(recordedUi(), "从服务器下载widget信息失败") == before + 1; },
                                    StartMs)) << link << ": " << recordedUi();
    }
    // The window must be there although both downloads failed: an error reaches the user in it and
    // does not close it.
    ASSERT_TRUE(qztest::waitFor([] { return addWidgetWindow() != nullptr; }, StartMs));

    ASSERT_TRUE(send(desktop.get(), 13, 0, "QZ://777"));
    // Waiting for the request comes first. Checked straight after sending, the window could still
    // be enabled from before the download, and the click would come too early.
    ASSERT_TRUE(qztest::waitFor([&] {
        for (const auto& request : server.requests())
            if (request.target == "/qz/777")
                return true;
        return false;
    }, StartMs));
    HWND window = addWidgetWindow();
    ASSERT_TRUE(window);
    // Enabled again once the busy window went with the result.
    ASSERT_TRUE(qztest::waitFor([&] { return IsWindowEnabled(window) != FALSE; }, StartMs));
    HWND add = buttonAt(window, POINT{264, 498});
    ASSERT_TRUE(add);
    PostMessageW(add, BM_CLICK, 0, 0);
    EXPECT_TRUE(qztest::waitFor([] { return addWidgetWindow() == nullptr; }, StartMs)) << "the window closes after adding";

    AutoCleanComInterface<qzIGroup> favourites(library.getSystemWidgetGroup(ESWGT_FAVORITES));
    // The widget is added by the other process, so the group has to be refreshed on each try to
    // show it.
    ASSERT_TRUE(qztest::waitFor([&] {
        favourites->refresh();
        return favourites->getViewCount() == 1;
    }, StartMs));
    qzIViewVector views;
    ASSERT_EQ(1, favourites->getViews(views));
    qzWidget* widget = views[0]->getWidget();
    widget->reload();
    EXPECT_EQ("Server clock", widget->getName().str());
    EXPECT_EQ("<embed src=\"http://clock.test/c.swf\" width=\"120\">", widget->getCode().str());
    EXPECT_EQ(777u, widget->getServerWidgetID());
    // The id is taken out before the views are released, because the widget pointer came from a
    // view and must not be used after that.
    const int id = widget->getDatabaseID();
    views.releaseAll();
    EXPECT_TRUE(qztest::waitFor([&] {
        // Commands from the manager reach recordDesktopCommand only when this end dispatches them,
        // so every try has to do so. The pair must appear exactly once.
        desktop->dispatchCmdMsgs();
        return std::count(received.begin(), received.end(), std::make_pair(int(QZCMD_SHOW_WIDGET), id)) == 1;
    }, StartMs));
    // The list is a local variable of this test, so the pointer must be cleared before it goes out
    // of scope.
    desktopCommands = nullptr;
    // The manager ends with its last window.
    EXPECT_EQ(0u, manager.waitForExit(StartMs).value_or(99));
}

TEST_F(ManagerProgram, ShowAddWidgetWindowOpensOneWindowAndItsCloseButtonEndsTheManager)
{
    qztest::ChildProcess manager;
    ChannelPtr desktop = startServing(manager);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(send(desktop.get(), 10));
    ASSERT_TRUE(send(desktop.get(), 10));
    ASSERT_TRUE(qztest::waitFor([] { return addWidgetWindow() != nullptr; }, StartMs));
    // This link is handled after both show commands, so a second window, if there were one, would
    // have been created by now.
    expectStillServing(desktop.get(), "after-show");
    HWND window = addWidgetWindow();
    // The search continues behind the window already found. A second one with the same title turns
    // the right side into null, which makes the comparison fail.
    EXPECT_EQ(window, FindWindowExW(nullptr, window, nullptr, L"添加widget") ? nullptr : window) << "one window only";
    HWND close = buttonAt(window, POINT{283, 7});
    ASSERT_TRUE(close);
    PostMessageW(close, BM_CLICK, 0, 0);
    // Closing the only window is enough to end the manager normally, although the desktop end is
    // still connected.
    EXPECT_EQ(0u, manager.waitForExit(StartMs).value_or(99));
    EXPECT_EQ("", recordedUi());
}

}  // namespace
