// The real tilehost.exe against a desktop side played by the test: command line, heartbeat, ping and the
// close, remove and terminate commands.
#include "tests/tilehost/ColourKey.h"
#include "tests/tilehost/HostTestDesk.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace {

// A host started on its own channel for one prepared instance.
struct RunningHost
{
    RunningHost(HostTestDesk& desk, int id, const char* channelName, const wchar_t* notify = L"true")
    {
        // Created before the process starts, so the channel exists by the time the host looks for
        // it under the name on its command line.
        channel = desk.library.createNewChannel("", channelName);
        // EXPECT and not ASSERT, because an ASSERT returns from the function and cannot be used in
        // a constructor. A failure is recorded and the test goes on.
        EXPECT_TRUE(channel);
        EXPECT_TRUE(process.start(tilehostPath(), {qztest::widen(channelName), std::to_wstring(id), notify}));
    }
    ~RunningHost()
    {
        // The host is ended before the channel is released, so it is not left running on a channel
        // that the test has let go.
        process.kill();
        if (channel)
            channel->Release();
    }
    qzCmdMsgDuplexChannel* channel = nullptr;
    qztest::ChildProcess process;
};

std::vector<ReceivedCommand> beatsOf(const HostTestDesk& desk, DWORD pid)
{
    std::vector<ReceivedCommand> beats;
    // A beat carries the sender's process id as its number, which tells this host's beats from
    // those of another.
    for (const auto& r : desk.received(QZCMD_WIDGET_HOST_ALIVE))
        if (static_cast<DWORD>(r.number) == pid)
            beats.push_back(r);
    return beats;
}

// A report folder below folder with its description, written last.
bool hasCompleteReport(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    bool any = false;
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // FindFirstFileW has already delivered the first entry, so it is examined before the next is
    // fetched. The entries "." and ".." are directories too; without the test on them a
    // crashinfo.txt lying directly in the folder would pass for a report.
    do {
        const std::wstring name = found.cFileName;
        any = any || ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L".." &&
                      GetFileAttributesW((folder + L"\\" + name + L"\\crashinfo.txt").c_str()) != INVALID_FILE_ATTRIBUTES);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return any;
}

TEST(HostProcess, BadCommandLinesEndTheHostWithALogLineAndNoChange)
{
    HostTestDesk desk;
    desk.prepareInstances(1);
    // The logged count includes the program name, so an empty list gives 1 and three words give 4.
    const struct
    {
        std::vector<std::wstring> args;
        const char* logged;
    } cases[] = {
        {{}, "Arguments: 1"},
        {{L"DesktopCommunWidgetExeBad"}, "Arguments: 2"},
        {{L"DesktopCommunWidgetExeBad", L"12a", L"true"}, "Arguments: 4"},
        {{L"DesktopCommunWidgetExeBad", L"0x11", L"true"}, "Arguments: 4"},
        {{L"DesktopCommunWidgetExeBad", L"", L"true"}, "Arguments: 4"},
        {{L"DesktopCommunWidgetExeBad", L"1", L"true", L"--debug"}, "Arguments: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        qztest::ChildProcess host;
        ASSERT_TRUE(host.start(tilehostPath(), c.args));
        std::optional<DWORD> code = host.waitForExit(30000);
        ASSERT_TRUE(code);
        // The offset 11 skips "Arguments: " in the expected text and leaves the number, because
        // the sentence before it already ends with that word.
        EXPECT_NE(*code, 0u);
        // The log layer turns the message's line break into '?', as it does every control character.
        EXPECT_NE(desk.allLogText().find(std::string("The number of running arguments are not valid, Please restart! ? Arguments: ") +
                                         (c.logged + 11)),
                  std::string::npos);
    }
    EXPECT_EQ(desk.countInstances(), 1);
    EXPECT_EQ(desk.countShownInstances(), 1);
}

TEST(HostProcess, AnInstanceThatDoesNotExistEndsTheHostAfterItsBox)
{
    HostTestDesk desk;
    desk.prepareInstances(1);
    const std::wstring boxes = desk.env.path(L"boxes.txt");
    // Set before the host starts, since a child process takes its environment at creation. The box
    // text then goes to the file, where it can be read.
    qztest::ScopedEnvVar ui(L"QZSHARE_UI", L"record:" + boxes);
    RunningHost host(desk, 9999, "DesktopCommunWidgetExeMissing");
    std::optional<DWORD> code;
    ASSERT_TRUE(desk.waitFor([&] { return (code = host.process.waitForExit(0)).has_value(); }, 30000));
    EXPECT_NE(*code, 0u);
    const char missing[] = "\xE6\x88\x91\xE4\xBB\xAC\xE6\x89\xBE\xE4\xB8\x8D\xE5\x88\xB0";  // "we cannot find"
    EXPECT_NE(desk.allLogText().find(missing), std::string::npos);
    EXPECT_NE(qztest::readFile(boxes).value_or("").find(missing), std::string::npos) << "the box shows the line";
    EXPECT_TRUE(hasCompleteReport(desk.env.path(L"ErrorReports"))) << "a complete crash report is written";
    EXPECT_EQ(desk.countInstances(), 1);
}

TEST(HostProcess, BeatsEveryFourSecondsAndAnswersAPingAtOnce)
{
    HostTestDesk desk;
    const int id = desk.prepareInstances(1)[0];
    RunningHost host(desk, id, "DesktopCommunWidgetExeBeat");
    const DWORD pid = host.process.pid();
    ASSERT_TRUE(desk.waitFor([&] { return beatsOf(desk, pid).size() >= 2; }, 40000));
    std::vector<ReceivedCommand> beats = beatsOf(desk, pid);
    // Unsigned subtraction, so the difference stays right even if the tick count wraps between the
    // two beats.
    const DWORD period = beats[1].tick - beats[0].tick;
    EXPECT_GE(period, 3000u);
    EXPECT_LE(period, 6000u);
    EXPECT_EQ(beats[0].source, host.channel) << "beats arrive on the host's own channel";

    // A ping a second after a beat: the answer comes at once, the next beat a full period later.
    desk.waitFor([] { return false; }, 1000);
    // The number of beats so far is also the index of the next one, so beats[before] is the answer
    // to the ping and beats[before + 1] the beat after it.
    const size_t before = beatsOf(desk, pid).size();
    const DWORD pinged = GetTickCount();
    ASSERT_TRUE(qzSendCmdMsg(host.channel, QZCMD_PING_WIDGET_HOST, 0, false));
    ASSERT_TRUE(desk.waitFor([&] { return beatsOf(desk, pid).size() > before; }, 5000));
    const DWORD answer = beatsOf(desk, pid)[before].tick;
    // With a beat at 0 and the ping at about 1000 ms, an unchanged schedule would beat at 4000,
    // some 3000 after the ping. The limit of 2500 tells an answer from that beat.
    EXPECT_LE(answer - pinged, 2500u) << "the old schedule would beat about 3000 ms after the ping";
    ASSERT_TRUE(desk.waitFor([&] { return beatsOf(desk, pid).size() > before + 1; }, 8000));
    const DWORD next = beatsOf(desk, pid)[before + 1].tick;
    // A restarted period puts the next beat about 4000 ms after the answer and an unchanged one at
    // most about 3000, so 3300 separates the two.
    EXPECT_GE(next - answer, 3300u) << "not the old schedule's remaining 3000 ms";
}

// Plays the manager: records what reaches its end of the shared channel.
struct ManagerEnd
{
    ManagerEnd() : hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER))
    {
        EXPECT_TRUE(hub);
        // The channel's callback is a plain function without a context argument, so it finds its
        // object through this pointer. It is set before the callback is installed, so no command
        // arrives without a recorder.
        s_current = this;
        if (hub)
            hub->setCmdProcessFunc(&ManagerEnd::record);
    }
    ~ManagerEnd()
    {
        // Cleared first, so a command delivered while the hub closes is released but no longer
        // written into an object that is going away.
        s_current = nullptr;
        if (hub) {
            hub->close();
            hub->Release();
        }
    }
    static void record(qzCmdMsg* msg)
    {
        if (s_current)
            s_current->received.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
        // Released whether or not it was recorded: the callback owns the message it is given.
        msg->Release();
    }
    size_t count(int kind, int number) const
    {
        size_t n = 0;
        for (const auto& r : received)
            n += r.first == kind && r.second == number ? 1 : 0;
        return n;
    }
    qzCmdMsgDuplexChannel* hub;
    std::vector<std::pair<int, int>> received;
    static ManagerEnd* s_current;
};
ManagerEnd* ManagerEnd::s_current = nullptr;

TEST(HostProcess, TellsTheManagerOfTheOpenedWindowOnlyWhenAskedTo)
{
    for (const wchar_t* notify : {L"true", L"false"}) {
        SCOPED_TRACE(qztest::narrow(notify));
        // Declared in this order so that destruction runs backwards: the host is killed first,
        // then the manager's end closes, and the desk goes last.
        HostTestDesk desk;
        ManagerEnd manager;
        const int id = desk.prepareInstances(1)[0];
        RunningHost host(desk, id, "DesktopCommunWidgetExeNotify", notify);
        const DWORD pid = host.process.pid();
        // The window opens before the first beat, so by then its report has been handed over.
        ASSERT_TRUE(desk.waitFor([&] {
            // Commands reach record only through this call, so it is repeated on each try.
            manager.hub->dispatchCmdMsgs();
            return !beatsOf(desk, pid).empty() && (notify[0] == L'f' || manager.count(QZCMD_WIDGET_WINDOW_OPENED, id));
        }, 40000));
        // Half a second more, for a report that comes late or twice. The count must be exactly 1
        // or 0, and the wait above would be content with the first one.
        desk.waitFor([&] { manager.hub->dispatchCmdMsgs(); return false; }, 500);
        EXPECT_EQ(manager.count(QZCMD_WIDGET_WINDOW_OPENED, id), notify[0] == L't' ? 1u : 0u);
    }
}

// Carries the question to the EnumWindows callback and its answer back, because the callback gets
// a single LPARAM.
struct WindowSearch
{
    DWORD pid;
    const std::wstring* name;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND wnd, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    wchar_t name[128] = {};
    GetClassNameW(wnd, name, 128);
    // TRUE asks for the next window and FALSE ends the search, so the first match is the one kept.
    // The zeroed buffer compares as an empty name if the class cannot be read.
    if (owner != search->pid || *search->name != name)
        return TRUE;
    search->found = wnd;
    return FALSE;
}

// The process's top-level window of a class, or null.
HWND windowOfProcess(DWORD pid, const std::wstring& className)
{
    WindowSearch search{pid, &className, nullptr};
    // The return value is not used: EnumWindows also returns FALSE when the callback stops it at a
    // match, so found alone holds the answer.
    EnumWindows(&matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

long long storedField(const HostTestDesk& desk, const char* column, int id)
{
    // The column name goes into the query text as it stands, so callers pass a literal name.
    return desk.committedValue(std::string("SELECT ") + column + " FROM instance WHERE id = " + std::to_string(id));
}

TEST(HostProcess, TheWidgetShowsWhereItsRecordSaysAndAMoveIsStored)
{
    HostTestDesk desk;
    const int id = desk.prepareInstances(1)[0];
    RunningHost host(desk, id, "DesktopCommunWidgetExePlace");
    const DWORD pid = host.process.pid();
    HWND widget = nullptr;
    ASSERT_TRUE(desk.waitFor([&] {
        // Found is not enough: the window must also be visible before its rectangle is compared
        // with the record.
        widget = windowOfProcess(pid, L"\u6F84\u5C7F Widget Browser - Embed Code");
        return widget && IsWindowVisible(widget);
    }, 40000));
    RECT rect = {};
    GetWindowRect(widget, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.right - rect.left, 200) << "the widget's default size";
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_TRUE(IsWindowVisible(widget));
    HWND bar = windowOfProcess(pid, L"_Embed_Web_Widget_Handle_");
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetWindow(bar, GW_OWNER), widget);
    EXPECT_FALSE(IsWindowVisible(bar)) << "the bar waits for a click and a hover";

    // The desktop program's road: the window moved, then told so.
    SetWindowPos(widget, nullptr, 300, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageW(widget, 3054, 0, 0);
    // The message was only posted, so the new place is awaited in the database. Both coordinates
    // must match, since x alone would not show that y was stored too.
    EXPECT_TRUE(desk.waitFor([&] { return storedField(desk, "x", id) == 300 && storedField(desk, "y", id) == 220; }, 15000));
    EXPECT_EQ(storedField(desk, "desktop_no", id), 0);
}

TEST(HostProcess, TheBarsCloseButtonHidesTheWidgetAndKeepsItsInstance)
{
    HostTestDesk desk;
    const int id = desk.prepareInstances(1)[0];
    RunningHost host(desk, id, "DesktopCommunWidgetExeBarClose");
    const DWORD pid = host.process.pid();
    HWND bar = nullptr;
    ASSERT_TRUE(desk.waitFor([&] { return (bar = windowOfProcess(pid, L"_Embed_Web_Widget_Handle_")) != nullptr; }, 40000));
    // The close button at (4, 81) of the bar's window, in the bar's client coordinates.
    RECT window = {};
    GetWindowRect(bar, &window);
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    // Five pixels into the button is 9,86 in window coordinates. The distance from the window's
    // corner to its client origin is then taken off: without a frame the point stays 9,86, with a
    // frame of one pixel it becomes 8,85.
    const LPARAM inside = MAKELPARAM(4 + 5 - (origin.x - window.left), 81 + 5 - (origin.y - window.top));
    const LPARAM outside = MAKELPARAM(1, 1);

    // Pressed elsewhere and released over the button: nothing.
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, outside);
    PostMessageW(bar, WM_LBUTTONUP, 0, inside);
    // The full 1.5 seconds pass, since only time can show that the host did not close.
    desk.waitFor([] { return false; }, 1500);
    EXPECT_FALSE(host.process.waitForExit(0).has_value());

    // Posted straight to the window handle, so the messages reach the bar although nothing in this
    // test has made it visible.
    PostMessageW(bar, WM_MOUSEMOVE, 0, inside);
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    PostMessageW(bar, WM_LBUTTONUP, 0, inside);
    std::optional<DWORD> code;
    ASSERT_TRUE(desk.waitFor([&] { return (code = host.process.waitForExit(0)).has_value(); }, 15000));
    EXPECT_EQ(*code, 0u);
    desk.waitFor([] { return false; }, 300);
    std::vector<ReceivedCommand> closed = desk.received(QZCMD_WIDGET_WINDOW_CLOSED);
    // Checked for exactly one, so a close reported twice fails as well; the assertion also guards
    // the access to the first entry below.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].number, id);
    EXPECT_EQ(desk.countInstances(), 1) << "the user removes an instance, a close only hides it";
    EXPECT_EQ(desk.countShownInstances(), 0);
}

TEST(HostProcess, CloseRemoveAndTerminateEndTheHost)
{
    const struct
    {
        int command;
        bool reportsClosed;
        long long shownAfter;
    } cases[] = {
        {QZCMD_CLOSE_WIDGET, true, 0},           // the user hid it: stored hidden, reported
        {QZCMD_REMOVE_WIDGET, false, 1},         // closed at exit: nothing reported, record untouched
        {QZCMD_TERMINATE_WIDGET_HOST, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        HostTestDesk desk;
        const int id = desk.prepareInstances(1)[0];
        RunningHost host(desk, id, "DesktopCommunWidgetExeClose");
        const DWORD pid = host.process.pid();
        // The first beat shows that the host is up and working, so the command meets a running
        // host and not one still starting.
        ASSERT_TRUE(desk.waitFor([&] { return !beatsOf(desk, pid).empty(); }, 30000));
        ASSERT_TRUE(qzSendCmdMsg(host.channel, static_cast<EnumQZCmdMsg>(c.command), id, true));
        std::optional<DWORD> code;
        ASSERT_TRUE(desk.waitFor([&] { return (code = host.process.waitForExit(0)).has_value(); }, 15000));
        EXPECT_EQ(*code, 0u);
        desk.waitFor([] { return false; }, 300);  // whatever the host wrote before it ended
        std::vector<ReceivedCommand> closed = desk.received(QZCMD_WIDGET_WINDOW_CLOSED);
        EXPECT_EQ(closed.size(), c.reportsClosed ? 1u : 0u);
        if (!closed.empty())
            EXPECT_EQ(closed[0].number, id);
        // The instance stays in all three cases, even for the remove command. They differ only in
        // whether it is still marked as shown and whether a close is reported.
        EXPECT_EQ(desk.countInstances(), 1);
        EXPECT_EQ(desk.countShownInstances(), c.shownAfter);
    }
}

TEST(HostProcess, AColourFilterSetFromTheMenuIsStoredAndKeyedAgainAtTheNextStart)
{
    HostTestDesk desk;
    const int id = desk.prepareInstances(1)[0];
    // The filter is stored with the widget as well as with the instance, and this subquery finds
    // the widget that the instance belongs to.
    const std::string widgetOfInstance = "(SELECT widget_id FROM instance WHERE id = " + std::to_string(id) + ")";
    const std::wstring widgetClass = L"\u6F84\u5C7F Widget Browser - Embed Code";
    const char* const channels[] = {"DesktopCommunWidgetExeFilterFirst", "DesktopCommunWidgetExeFilterAgain"};
    // Both starts share one desk and so one database. The first host is killed at the end of its
    // pass, which is why that pass waits until the filter is committed: the second host knows only
    // what was stored.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(channels[start]);
        RunningHost host(desk, id, channels[start]);
        const DWORD pid = host.process.pid();
        HWND widget = nullptr, bar = nullptr;
        ASSERT_TRUE(desk.waitFor([&] {
            widget = windowOfProcess(pid, widgetClass);
            bar = windowOfProcess(pid, L"_Embed_Web_Widget_Handle_");
            return widget && bar && IsWindowVisible(widget);
        }, 40000));
        if (start == 0) {
            EXPECT_EQ(colourKeyOf(widget), CLR_INVALID) << "no filter yet";
            PostMessageW(bar, WM_COMMAND, 40014, 0);
            EXPECT_TRUE(desk.waitFor([&] {
                // The stored number and the key checked below are one colour. A COLORREF holds
                // blue, green and red from high byte to low, so 0x474B49 is blue 0x47, green 0x4B
                // and red 0x49, which is RGB(73, 75, 71).
                return storedField(desk, "filter_status", id) == 1 && storedField(desk, "filter_color", id) == 0x474B49 &&
                       desk.committedValue("SELECT filter_status FROM widget WHERE id = " + widgetOfInstance) == 1;
            }, 15000));
            EXPECT_TRUE(desk.waitFor([&] { return colourKeyOf(widget) == RGB(73, 75, 71); }, 15000));
        } else {
            // The new host keys the stored colour once its page shows; restoring switches it off for good.
            EXPECT_TRUE(desk.waitFor([&] { return colourKeyOf(widget) == RGB(73, 75, 71); }, 40000));
            PostMessageW(bar, WM_COMMAND, 40011, 0);
            EXPECT_TRUE(desk.waitFor([&] { return storedField(desk, "filter_status", id) == 0; }, 15000));
            // Awaited on its own, because the stored status and the window's colour key are
            // separate results and the record may change before the window does.
            EXPECT_TRUE(desk.waitFor([&] { return colourKeyOf(widget) == CLR_INVALID; }, 15000));
            EXPECT_EQ(storedField(desk, "filter_color", id), 0x474B49) << "the colour stays for the next time";
        }
    }
}

}  // namespace
