// The desktop program's supervision with real widget hosts: one host per shown instance, heartbeats,
// the restart offer for a silent host, the end of a host that ignores a close, and the hosts' end when
// the desktop program dies.
#include "tests/tilehost/HostTestDesk.h"

#include "deskhub/WidgetHostRules.h"
#include "deskhub/qzShowWidget.h"
#include "deskhub/qzWidgetProcessControl.h"

#include "share/AutoCleanComInterface.h"
#include "share/CShareInfo.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

// The desk with the real supervision registered as show callbacks and command handler.
struct SupervisedDesk
{
    // The constructor only ties the parts together: commands the desk receives go on to the
    // supervision through the lambda, and the current workstation is fixed at 0. The show
    // callbacks wait for prepare().
    SupervisedDesk()
    {
        shower.setLibrary(&desk.library);
        shower.setWorkstationSource([] { return 0; });
        desk.setNext([this](qzCmdMsg* msg) { shower.onDesktopCommand(msg); });
    }
    // Prepared instances, then the supervision takes over showing.
    std::vector<int> prepare(int count)
    {
        std::vector<int> ids = desk.prepareInstances(count);
        // Registered after the instances exist, so preparing them can't reach the supervision. A
        // test starts its hosts itself, by a show call, a command or a direct start.
        desk.library.setShowWidgetCallbacks(&shower);
        return ids;
    }
    // Undoes the wiring before the members go: the handler captures this object and the library
    // holds a pointer to the shower. Ending the hosts keeps their processes from running into the
    // next test, and the UI hook is reset because it is static and would otherwise stay set.
    ~SupervisedDesk()
    {
        desk.setNext(nullptr);
        desk.library.setShowWidgetCallbacks(nullptr);
        shower.endAllHosts();
        CShareInfo::SetUiHook(nullptr);
    }
    // Needs at least one host, since begin() of an empty map can't be dereferenced. The control is
    // borrowed; a test that reads it after the host may have left the map takes its own reference
    // first.
    qzWidgetProcessControl* only() const { return shower.getHosts().begin()->second; }
    // One prepared instance shown on workstation 0; its control once the host has beaten, else null.
    qzWidgetProcessControl* startOneBeatingHost(int* id = nullptr)
    {
        const int prepared = prepare(1)[0];
        if (id)
            *id = prepared;
        shower.showWorkstationWidgets(0);
        // allBeat() is false without hosts, so a host that never started ends in null after the 60
        // seconds, just like one that started but stays silent.
        return desk.waitFor([&] { return allBeat(); }, 60000) ? only() : nullptr;
    }
    // Every supervised host has beaten on its own channel.
    bool allBeat() const
    {
        for (const auto& entry : shower.getHosts()) {
            bool seen = false;
            // A beat carries the sender's process id as its number. Both that id and the channel
            // it came in on must match, so one host's beat can't stand in for another's.
            for (const auto& beat : desk.received(QZCMD_WIDGET_HOST_ALIVE))
                seen = seen || (static_cast<DWORD>(beat.number) == entry.second->processInfo.dwProcessId &&
                                beat.source == entry.second->channel);
            if (!seen)
                return false;
        }
        // With no hosts the loop checks nothing, and a plain true would let a test go on although
        // nothing was started.
        return !shower.getHosts().empty();
    }
    // Compares addresses only and doesn't touch the control, so it may be asked about one that has
    // already been freed.
    bool hasControl(qzWidgetProcessControl* control) const
    {
        for (const auto& entry : shower.getHosts())
            if (entry.second == control)
                return true;
        return false;
    }

    // Declared before the shower so that it is destroyed after it: the shower points to this
    // desk's library.
    HostTestDesk desk;
    qzShowWidget shower;
};

qzCmdMsg* command(int kind, int number)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(static_cast<EnumQZCmdMsg>(kind));
    // One field serves every kind of command here: a process id for a heartbeat, an instance id
    // for closed, failed and show-instance commands, a widget id for show-widget and
    // update-widget.
    msg->setWidgetDatabaseID(number);
    return msg;
}

struct DialogSeen
{
    std::vector<int> states;
    std::wstring text;
    int answer = IDYES;
};

// Stands in for the message boxes. Only text 141, the host dialog, is recorded, with its state
// arriving as the caption id; other prompts get the same answer but leave states empty, so a test
// waiting on states isn't woken by them.
int recordDialog(int textId, int captionId, const wchar_t* text, void* context)
{
    auto* seen = static_cast<DialogSeen*>(context);
    if (textId == 141) {
        seen->states.push_back(captionId);
        seen->text = text ? text : L"";
    }
    return seen->answer;
}

TEST(Supervision, FiveInstancesGiveFiveBeatingHostsAndExitKeepsEveryRecord)
{
    SupervisedDesk s;
    const std::vector<int> ids = s.prepare(5);
    s.shower.showWorkstationWidgets(0);
    ASSERT_EQ(s.shower.getHosts().size(), 5u);
    std::set<DWORD> pids;
    std::vector<HANDLE> processes;
    for (const auto& entry : s.shower.getHosts()) {
        pids.insert(entry.second->processInfo.dwProcessId);
        // Opened while the controls are still listed, because saveShownInstances() empties the
        // map. An open handle also keeps naming the same process after it ends, which a bare id
        // doesn't.
        processes.push_back(openForWait(entry.second->processInfo.dwProcessId));
    }
    EXPECT_EQ(pids.size(), 5u);
    ASSERT_TRUE(s.desk.waitFor([&] { return s.allBeat(); }, 90000));

    // A second visit starts nothing new.
    s.shower.showWorkstationWidgets(0);
    EXPECT_EQ(s.shower.getHosts().size(), 5u);

    // Exit: each host is asked to close and keep its record.
    s.shower.saveShownInstances();
    EXPECT_TRUE(s.shower.getHosts().empty());
    for (HANDLE process : processes) {
        EXPECT_TRUE(waitForProcessEnd(process, 20000));
        CloseHandle(process);
    }
    // The result isn't asserted. The wait gives a late closed report time to arrive, so that the
    // next check, which expects none, means something.
    s.desk.waitFor([&] { return s.shower.getClosing().empty(); }, 12000);
    EXPECT_TRUE(s.desk.received(QZCMD_WIDGET_WINDOW_CLOSED).empty());
    EXPECT_EQ(s.desk.countInstances(), 5);
    // Exit is not a close by the user: the five records must still count as shown, or the widgets
    // would be missing at the next start.
    EXPECT_EQ(s.desk.countShownInstances(), 5);
}

TEST(Supervision, ShowCommandsStartHostsAndUnknownIdsDoNothing)
{
    SupervisedDesk s;
    const int id = s.prepare(1)[0];
    AutoCleanComInterface<qzObjectIns> prepared(s.desk.library.searchObjInsByID(id, nullptr));
    ASSERT_TRUE(prepared);
    AutoCleanComInterface<qzWidget> widget(prepared->getWidget());
    s.shower.onDesktopCommand(command(QZCMD_SHOW_WIDGET, 9999));
    s.shower.onDesktopCommand(command(QZCMD_SHOW_OBJECT_INS, 9999));
    EXPECT_TRUE(s.shower.getHosts().empty());

    s.shower.onDesktopCommand(command(QZCMD_SHOW_OBJECT_INS, id));
    ASSERT_EQ(s.shower.getHosts().size(), 1u);
    EXPECT_EQ(s.shower.getHosts().begin()->first, prepared.get()) << "keyed by the library's own object";
    // The same number field is now read as a widget id, so this doesn't find the running instance
    // but makes a second one, with its own record and host.
    s.shower.onDesktopCommand(command(QZCMD_SHOW_WIDGET, widget->getDatabaseID()));
    ASSERT_EQ(s.shower.getHosts().size(), 2u) << "a new instance of the widget";
    EXPECT_EQ(s.desk.countInstances(), 2);
    std::set<std::string> channels;
    for (const auto& entry : s.shower.getHosts())
        channels.insert(entry.second->channelName);
    EXPECT_EQ(channels.size(), 2u);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    for (const std::string& name : channels)
        EXPECT_EQ(name.rfind("DesktopCommunWidgetExe", 0), 0u);
}

TEST(Supervision, CommandsNamingAHostCountOnlyFromThatHostsChannel)
{
    SupervisedDesk s;
    int id = 0;
    qzWidgetProcessControl* control = s.startOneBeatingHost(&id);
    ASSERT_TRUE(control);
    const DWORD pid = control->processInfo.dwProcessId;

    // Another peer on a channel of its own names the host's process and instance.
    qzCmdMsgDuplexChannel* foreignEnd = s.desk.library.createNewChannel("", "DesktopCommunWidgetExeForeign");
    ASSERT_TRUE(foreignEnd);
    qzCmdMsgDuplexChannel* intruder = qzCmdMsgDuplexChannel::createClient("DesktopCommunWidgetExeForeign", QZCR_HOST, QZCR_DESKTOP);
    ASSERT_TRUE(intruder);
    ASSERT_TRUE(qztest::waitFor([&] { intruder->poll(); return foreignEnd->isConnected() && intruder->isConnected(); }, 15000));
    // A marker value: any accepted heartbeat would overwrite it, so finding 12345 later proves
    // that none was accepted.
    control->lastHeartbeat = 12345;
    qzCmdMsg* beat = command(QZCMD_WIDGET_HOST_ALIVE, static_cast<int>(pid));
    beat->AddRef();
    ASSERT_TRUE(intruder->sendMsg(beat, false));
    beat->Release();
    qzCmdMsg* closed = command(QZCMD_WIDGET_WINDOW_CLOSED, id);
    closed->AddRef();
    ASSERT_TRUE(intruder->sendMsg(closed, false));
    closed->Release();
    // A host may not have widgets shown: that is the manager's word, on the main channel.
    AutoCleanComInterface<qzWidget> widget(control->instance->getWidget());
    // The widget must really exist. With an unknown id the show requests would do nothing anyway,
    // and the test would pass without checking where they came from.
    ASSERT_TRUE(widget);
    for (int kind : {QZCMD_SHOW_WIDGET, QZCMD_UPDATE_WIDGET}) {
        qzCmdMsg* request = command(kind, widget->getDatabaseID());
        request->AddRef();
        ASSERT_TRUE(intruder->sendMsg(request, false));
        request->Release();
    }
    // Only the foreign channel's commands are delivered, to the desktop's handler.
    int delivered = 0;
    // Uses the plain wait, not the desk's, because the desk's wait also delivers the real host's
    // beats and would overwrite the marker. The count is summed over passes since the four
    // commands (beat, closed, show, update) may arrive in several portions.
    ASSERT_TRUE(qztest::waitFor([&] {
        delivered += foreignEnd->dispatchCmdMsgsTo(s.desk.library.getCommChannel(), 16);
        return delivered == 4;
    }, 10000));
    EXPECT_EQ(s.shower.getHosts().size(), 1u) << "no host started at a host's request";
    EXPECT_EQ(s.desk.countInstances(), 1);
    EXPECT_EQ(control->lastHeartbeat, 12345u) << "a heartbeat from another channel is ignored";
    EXPECT_TRUE(s.hasControl(control)) << "a closed report from another channel is ignored";

    // Commands the desktop made itself carry no channel and count neither.
    s.shower.onDesktopCommand(command(QZCMD_WIDGET_HOST_ALIVE, static_cast<int>(pid)));
    EXPECT_EQ(control->lastHeartbeat, 12345u);
    // A failed window report is ignored.
    s.shower.onDesktopCommand(command(QZCMD_WIDGET_WINDOW_FAILED, id));
    EXPECT_TRUE(s.hasControl(control));

    // The host's own beat still counts.
    ASSERT_TRUE(s.desk.waitFor([&] { return control->lastHeartbeat != 12345u; }, 12000));
    intruder->Release();
    foreignEnd->Release();
    s.desk.library.freeExistingChannel(foreignEnd);
}

TEST(Supervision, ASuspendedHostIsOfferedForRestartAndRestarted)
{
    SupervisedDesk s;
    DialogSeen seen;
    CShareInfo::SetUiHook(&recordDialog, &seen);  // restart
    qzWidgetProcessControl* old = s.startOneBeatingHost();
    ASSERT_TRUE(old);
    HANDLE oldProcess = openForWait(old->processInfo.dwProcessId);
    // Stops the beats while the process still exists, which is what separates a silent host from
    // an ended one. SuspendThread reports failure as -1, not 0.
    ASSERT_NE(SuspendThread(old->processInfo.hThread), static_cast<DWORD>(-1));

    // The silence must exceed 10000 ms before the dialog is due (10000 still waits, 10001 gives
    // it), so 40 seconds leaves ample room.
    ASSERT_TRUE(s.desk.waitFor([&] { return !seen.states.empty(); }, 40000));
    // Comparing the whole vector also proves that the dialog was offered once and not again on
    // later checks.
    EXPECT_EQ(seen.states, std::vector<int>{2}) << "silent, not ended";
    EXPECT_NE(seen.text.find(L"widget 0"), std::wstring::npos);
    EXPECT_NE(seen.text.find(L"\u6CA1\u6709\u54CD\u5E94"), std::wstring::npos) << "the not-answering text";
    EXPECT_TRUE(waitForProcessEnd(oldProcess, 10000)) << "the silent host is ended";
    CloseHandle(oldProcess);
    ASSERT_EQ(s.shower.getHosts().size(), 1u);
    // Read from the map again: the restart replaced the control, and the old pointer may be
    // dangling by now.
    qzWidgetProcessControl* fresh = s.only();
    EXPECT_NE(fresh->processInfo.dwProcessId, 0u);
    EXPECT_EQ(fresh->dialogState, 0);
    // Beats of the old host are dropped first, so only new ones can satisfy allBeat(), even if a
    // process id or channel address were used again.
    s.desk.clearReceived();
    EXPECT_TRUE(s.desk.waitFor([&] { return s.allBeat(); }, 60000)) << "the new host beats";
    EXPECT_EQ(s.desk.countInstances(), 1);
}

TEST(Supervision, ARestartFromADialogOverAnOlderHostEndsTheNewerOne)
{
    SupervisedDesk s;
    qzWidgetProcessControl* old = s.startOneBeatingHost();
    ASSERT_TRUE(old);
    old->AddRef();  // as its open dialog holds it
    // Hosts are keyed by instance, so this start takes the old control's place in the map. From
    // here only the reference taken above is sure to keep the old one alive.
    ASSERT_TRUE(s.shower.startWidgetProcess(nullptr, old->instance, true, false));  // the instance shown again
    qzWidgetProcessControl* newer = s.only();
    ASSERT_NE(newer, old);
    // The old control is no longer the listed one. The restart must go by its instance, and must
    // move the newer host to the closing list; merely dropping it would leave a process that
    // nobody ends.
    s.shower.restartWidgetProcess(old);
    ASSERT_EQ(s.shower.getHosts().size(), 1u);
    EXPECT_NE(s.only(), newer);
    const auto& closing = s.shower.getClosing();
    EXPECT_NE(std::find(closing.begin(), closing.end(), newer), closing.end()) << "the replaced host still ends";
    old->Release();
}

TEST(Supervision, AHostThatEndedUnannouncedGetsTheDialogWhoseCloseHidesTheWidget)
{
    SupervisedDesk s;
    qzWidgetProcessControl* control = s.startOneBeatingHost();
    ASSERT_TRUE(control);
    // Closing the widget takes the control out of the map, yet its dialogState is read afterwards.
    control->AddRef();
    TerminateProcess(control->processInfo.hProcess, 7);  // a crash: no closed report
    // No UI hook is set here, so a real dialog window opens. It is due once the process is gone
    // and the last beat is more than 5000 ms old.
    ASSERT_TRUE(s.desk.waitFor([&] { return control->dialog != nullptr; }, 25000));
    EXPECT_EQ(control->dialogState, 1);
    HWND dialog = control->dialog;
    ASSERT_TRUE(IsWindow(dialog));
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, 0xFFFF, text, 512);
    EXPECT_NE(std::wstring(text).find(L"widget 0"), std::wstring::npos);
    EXPECT_NE(std::wstring(text).find(L"\u975E\u6B63\u5E38\u7684\u5173\u95ED"), std::wstring::npos) << "the ended text";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1005))) << "'fine' is offered only for a silent host";
    // While the dialog is open the watchdog leaves the host alone.
    s.desk.waitFor([] { return false; }, 6000);
    EXPECT_EQ(control->dialog, dialog);

    // SendMessageW returns only after the dialog has handled the click, so the results can be
    // checked at once without waiting.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);  // close the widget
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(control->dialogState, 0);
    EXPECT_TRUE(s.shower.getHosts().empty());
    EXPECT_EQ(s.desk.countInstances(), 1);
    EXPECT_EQ(s.desk.countShownInstances(), 0) << "stored hidden, kept";
    control->Release();
}

TEST(Supervision, AHostThatIgnoresACloseIsEndedAfterTenSeconds)
{
    SupervisedDesk s;
    qzWidgetProcessControl* control = s.startOneBeatingHost();
    ASSERT_TRUE(control);
    HANDLE process = openForWait(control->processInfo.dwProcessId);
    // A suspended host can't act on the close request, so only the supervision's own time limit
    // can end it.
    ASSERT_NE(SuspendThread(control->processInfo.hThread), static_cast<DWORD>(-1));
    AutoCleanComInterface<qzObjectIns> instance(control->instance, true);
    const DWORD asked = GetTickCount();
    s.shower.closeWidget(instance, true);
    ASSERT_EQ(s.shower.getClosing().size(), 1u);
    // Probes with a zero timeout, so the desk keeps running between probes; the supervision needs
    // that to notice that the grace is over.
    ASSERT_TRUE(s.desk.waitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 25000));
    const DWORD took = GetTickCount() - asked;
    // Less than 10 seconds would cut short the time a host has to save and close. The upper bound
    // leaves room for the interval between checks.
    EXPECT_GE(took, 10000u);
    EXPECT_LE(took, 20000u);
    // Starts at 99 so that a failed GetExitCodeProcess can't be mistaken for exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u) << "ended with TerminateProcess(0)";
    CloseHandle(process);
    EXPECT_TRUE(s.desk.waitFor([&] { return s.shower.getClosing().empty(); }, 8000));
}

TEST(Supervision, EveryHostEndsWhenTheDesktopProgramIsKilled)
{
    // No desktop library of the test's own: its presence would keep the hosts' parent alive.
    qztest::TestEnvironment env;
    {
        // The inner scope destroys this library before the driver starts; the three instances stay
        // behind in the environment for the driver to show.
        qzLibrary preparing;
        ASSERT_TRUE(preparing.initialize(ELR_DESKTOP));
        prepareInstances(preparing, 3);
    }
    const std::wstring pidFile = env.path(L"hosts.txt");
    qztest::ChildProcess driver;
    ASSERT_TRUE(driver.start(qztest::binPath(L"deskhub_desk_driver.exe"), {pidFile}));
    ASSERT_TRUE(qztest::waitFor([&] { return qztest::fileExists(pidFile); }, 90000));
    std::vector<HANDLE> hosts;
    std::istringstream lines(qztest::readFile(pidFile).value_or(""));
    for (DWORD pid; lines >> pid;)
        hosts.push_back(openForWait(pid));
    ASSERT_EQ(hosts.size(), 3u);
    // A kill gives the driver no chance to close its hosts, so they have to notice the loss of
    // their parent themselves.
    ASSERT_TRUE(driver.kill());
    const DWORD killed = GetTickCount();
    for (HANDLE host : hosts) {
        EXPECT_TRUE(waitForProcessEnd(host, 10000));
        DWORD code = 99;
        GetExitCodeProcess(host, &code);
        // A host still running would give 259 (STILL_ACTIVE) here, so 0 confirms both that it
        // ended and how.
        EXPECT_EQ(code, 0u) << "the host ended by itself";
        CloseHandle(host);
    }
    EXPECT_LE(GetTickCount() - killed, 8000u) << "within the parent-check period plus start-up slack";
    EXPECT_EQ(countInstances(env), 3);
    EXPECT_EQ(countShownInstances(env), 3);
}

// A host held before it has attached: started, but its channel not yet connected.
qzWidgetProcessControl* startHeldHost(SupervisedDesk& s, AutoCleanComInterface<qzObjectIns>& shown)
{
    const int id = s.prepare(1)[0];
    shown = AutoCleanComInterface<qzObjectIns>(s.desk.library.searchObjInsByID(id, nullptr));
    if (!shown || !s.shower.startWidgetProcess(nullptr, shown, true, false))
        return nullptr;
    qzWidgetProcessControl* control = s.only();
    // Suspended right after the start, before the host has had time to connect. Null means the
    // setup failed; callers assert on it before going on.
    return SuspendThread(control->processInfo.hThread) == static_cast<DWORD>(-1) ? nullptr : control;
}

TEST(Supervision, AHostSlowToAttachGetsNoFalseNotAnsweringDialog)
{
    SupervisedDesk s;
    DialogSeen seen;
    CShareInfo::SetUiHook(&recordDialog, &seen);
    AutoCleanComInterface<qzObjectIns> shown;
    qzWidgetProcessControl* control = startHeldHost(s, shown);
    ASSERT_TRUE(control);
    // Longer than the silence that gives the dialog, counted from the start.
    s.desk.waitFor([&] { return !seen.states.empty(); }, 17000);
    EXPECT_TRUE(seen.states.empty());
    // Once released, the host must still attach and beat, which shows that the supervision hadn't
    // given it up in the meantime.
    ResumeThread(control->processInfo.hThread);
    EXPECT_TRUE(s.desk.waitFor([&] { return s.allBeat(); }, 60000));
    EXPECT_TRUE(seen.states.empty());
}

TEST(Supervision, ClosingAHostThatHasNotAttachedDoesNotWaitForIt)
{
    SupervisedDesk s;
    AutoCleanComInterface<qzObjectIns> shown;
    qzWidgetProcessControl* control = startHeldHost(s, shown);
    ASSERT_TRUE(control);
    HANDLE process = openForWait(control->processInfo.dwProcessId);
    const DWORD asked = GetTickCount();
    s.shower.closeWidget(shown, true);
    // The close request can't be delivered yet, and closeWidget() must not block the desktop until
    // the channel connects. The host goes to the closing list instead, where its grace runs.
    EXPECT_LT(GetTickCount() - asked, 5000u) << "not the peer's connect time";
    ASSERT_EQ(s.shower.getClosing().size(), 1u);
    EXPECT_TRUE(s.desk.waitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 30000))
        << "ended all the same once its grace is over";
    CloseHandle(process);
}

TEST(Supervision, AHostWhoseChannelCannotBeMadeIsNeverStarted)
{
    SupervisedDesk s;
    const int id = s.prepare(1)[0];
    AutoCleanComInterface<qzObjectIns> shown(s.desk.library.searchObjInsByID(id, nullptr));
    ASSERT_TRUE(shown);
    // Every name the next hosts of this instance can get is held by another server.
    std::vector<qzCmdMsgDuplexChannel*> taken;
    // A name is built from the instance pointer, the id and a counter in hex, so the same pointer
    // and id must be used here. The counter may have advanced in earlier tests, hence the whole
    // range 0 to 511.
    for (unsigned counter = 0; counter < 512; ++counter)
        taken.push_back(qzCmdMsgDuplexChannel::createServer(makeHostChannelName(shown.get(), id, counter).c_str(),
                                                            QZCR_DESKTOP, QZCR_HOST));
    EXPECT_FALSE(s.shower.startWidgetProcess(nullptr, shown, true, false));
    EXPECT_TRUE(s.shower.getHosts().empty()) << "a host without its channel could never be ended";
    for (qzCmdMsgDuplexChannel* channel : taken)
        if (channel)
            channel->Release();
}

}  // namespace
