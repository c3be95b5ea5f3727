// Widget host start-up: time from starting tilehost.exe to its first heartbeat, against starting a bare
// wx program that shows its frame and signals an event, in alternating rounds of the same run; then the
// private memory of the last of each, both idle. Runs on a data folder of its own under %TEMP%.
#include "share/AutoCleanComInterface.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Odd, so the median is a measured value: the third of five sorted times.
const int kRounds = 5;
// Process id carried by the latest heartbeat, 0 while none has come. It is global because the
// channel's callback is a plain function that receives only the message.
DWORD g_beatFrom = 0;

// A heartbeat carries the sender's process id in the field for the widget's database id; hostRound
// compares it with the process it started. The callback releases every message it is given,
// whatever its kind.
void onBeat(qzCmdMsg* msg)
{
    if (msg->getMsg() == QZCMD_WIDGET_HOST_ALIVE)
        g_beatFrom = static_cast<DWORD>(msg->getWidgetDatabaseID());
    msg->Release();
}

// The folder without a trailing separator; the callers add their own. Both measured programs are
// expected beside this one.
std::wstring folderOfThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path);
    return full.substr(0, full.find_last_of(L"\\/"));
}

// The command line is taken by value because CreateProcessW may write into the buffer it gets. On
// failure the returned handles are null, which end() takes as nothing to stop.
PROCESS_INFORMATION start(const std::wstring& program, std::wstring commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        std::fprintf(stderr, "CreateProcess failed (%lu)\n", GetLastError());
    return info;
}

// Leaves the closed handles in info, so the same info must not be passed again until a new start
// has filled it.
void end(PROCESS_INFORMATION& info)
{
    if (!info.hProcess)
        return;
    TerminateProcess(info.hProcess, 0);
    // TerminateProcess only asks for the end; the wait keeps the dying process from overlapping
    // the next measurement, for at most 5 seconds.
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

// Places the instance without starting anything.
class PlacingShow : public qzIShowWidget
{
public:
    int embedWidgetType() override { return 2; }
    int webWidgetType() override { return 1; }
    int getCurrentDesktopNo() override { return 0; }
    // Keeps the id of the instance that show() makes, which the host later gets on its command
    // line.
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns* instance, bool, bool) override
    {
        id = instance->getDatabaseID();
        return true;
    }
    bool showWebWidget(qzWebWidget*, qzObjectIns*, bool, bool) override { return false; }
    bool closeWidget(qzObjectIns*, bool) override { return true; }
    int id = 0;
};

// Time until the bare program signals; it is left running in kept (the last round's is measured idle).
double bareRound(const std::wstring& folder, int round, PROCESS_INFORMATION& kept)
{
    // The process id and round give every round its own event, so a signal from an earlier round
    // cannot end this one.
    const std::wstring name = L"qzTilehostBench" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(round);
    // Created before the program starts, since that program opens the event by name and quits when
    // it is not there.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    LARGE_INTEGER frequency, begin, finish;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    kept = start(folder + L"\\tilehost_bench_wxframe.exe", L"\"tilehost_bench_wxframe.exe\" " + name);
    // Gives up after 60 seconds, and the round then counts with about 60000 ms.
    WaitForSingleObject(event, 60000);
    QueryPerformanceCounter(&finish);
    CloseHandle(event);
    return 1000.0 * (finish.QuadPart - begin.QuadPart) / frequency.QuadPart;
}

// The private bytes of a process (page-file commit where PrivateUsage stays empty).
SIZE_T privateBytesOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    // If the call fails the structure stays zeroed and the result is 0, which the ratio at the end
    // checks for.
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory)))
        std::fprintf(stderr, "GetProcessMemoryInfo failed (%lu)\n", GetLastError());
    return memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
}

// Time to the first heartbeat; the host is left running in kept (the last round's is measured idle).
double hostRound(qzLibrary& library, const std::wstring& folder, int instanceId, int round, PROCESS_INFORMATION& kept)
{
    // A new channel name each round keeps beats of an earlier host out of this one. It must stay
    // plain ASCII: it is widened character by character for the command line.
    const std::string channelName = "DesktopCommunWidgetExeBench" + std::to_string(round);
    // The channel and its handler are in place before the host starts, so its first beat finds a
    // receiver.
    qzCmdMsgDuplexChannel* channel = library.createNewChannel("", channelName.c_str());
    channel->setCmdProcessFunc(&onBeat);
    g_beatFrom = 0;
    LARGE_INTEGER frequency, begin, finish;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    // Program, channel name, instance id and a last argument "false", each quoted except the
    // number.
    std::wstring line = L"\"" + folder + L"\\tilehost.exe\" \"" + std::wstring(channelName.begin(), channelName.end()) +
                        L"\" " + std::to_wstring(instanceId) + L" \"false\"";
    kept = start(folder + L"\\tilehost.exe", line);
    const DWORD deadline = GetTickCount() + 60000;
    // Only a beat with the id of the process just started ends the wait, or the 60-second
    // deadline.
    while (g_beatFrom != kept.dwProcessId && GetTickCount() < deadline) {
        // Beats reach onBeat through this call, so the loop has to keep making it. The sleep sets
        // the resolution of the result: a beat may lie waiting for a millisecond or more.
        channel->dispatchCmdMsgs();
        Sleep(1);
    }
    QueryPerformanceCounter(&finish);
    channel->Release();
    return 1000.0 * (finish.QuadPart - begin.QuadPart) / frequency.QuadPart;
}

// Works on a copy and needs at least one value; main passes kRounds of them.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int wmain()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"qz-tilehost-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root.c_str(), nullptr);
    // Set before the library is initialized. The started programs inherit this environment, so the
    // host looks for the instance in the same data folder.
    SetEnvironmentVariableW(L"QZSHARE_ROOT", root.c_str());
    SetEnvironmentVariableW(L"QZSHARE_INSTANCE", (L"bench" + std::to_wstring(GetCurrentProcessId())).c_str());
    const std::wstring folder = folderOfThisProgram();

    qzLibrary library;
    if (!library.initialize(ELR_DESKTOP)) {
        std::fprintf(stderr, "library: %s\n", library.getDatabaseError().c_str());
        return 1;
    }
    PlacingShow placing;
    library.setShowWidgetCallbacks(&placing);
    AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
    widget->setName("bench");
    widget->setEmbedCode("<b>x</b>");
    widget->save(false);
    // Showing the widget makes the instance and hands it to placing, whose id is used in every
    // round.
    widget->show(nullptr, false);
    // placing is destroyed before the library, being declared after it, so the library must not
    // keep the pointer.
    library.setShowWidgetCallbacks(nullptr);

    std::vector<double> hostTimes, bareTimes;
    PROCESS_INFORMATION lastHost = {}, lastBare = {};
    for (int round = 0; round < kRounds; ++round) {
        // Each program is stopped just before its successor starts, outside the timed part. After
        // the last round one of each is therefore still running for the memory reading.
        end(lastBare);
        bareTimes.push_back(bareRound(folder, round, lastBare));
        end(lastHost);
        hostTimes.push_back(hostRound(library, folder, placing.id, round, lastHost));
    }
    // The last host and bare program idle a while before their memory is read.
    const DWORD idleUntil = GetTickCount() + 3000;
    // The library goes on handling its messages during these 3 seconds, so the host idles beside a
    // desktop side that still responds.
    while (GetTickCount() < idleUntil) {
        library.dispatchCmdMsgs(true);
        Sleep(50);
    }
    // Both readings need live processes and open handles, so they come before the two calls of
    // end().
    const SIZE_T hostBytes = privateBytesOf(lastHost.hProcess);
    const SIZE_T bareBytes = privateBytesOf(lastBare.hProcess);
    end(lastHost);
    end(lastBare);

    const double host = median(hostTimes);
    const double bare = median(bareTimes);
    std::printf("start to first heartbeat (median of %d): %.1f ms\n", kRounds, host);
    std::printf("bare wx program showing its frame and signalling (median of %d): %.1f ms\n", kRounds, bare);
    std::printf("ratio start-up / bare: %.2f\n", bare > 0 ? host / bare : 0.0);
    // SIZE_T is wider than unsigned long in a 64-bit build, so the KiB values are cast to fit the
    // format.
    std::printf("private memory idle: host %lu KiB, bare wx program %lu KiB\n",
                static_cast<unsigned long>(hostBytes / 1024), static_cast<unsigned long>(bareBytes / 1024));
    std::printf("ratio idle memory / bare: %.2f\n", bareBytes > 0 ? double(hostBytes) / double(bareBytes) : 0.0);
    return 0;
}
