// A workstation switch as the shell runs it: 200 desktop items in a real list view and 20 top-level windows slid
// along, switched back and forth. Prints each step's work against the step's period (the configured pause).
// Runs on a data folder of its own under %TEMP%.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "share/CCfgFile.h"
#include "shelltap/CDskWstMnr.h"
#include "share/DeskIconKey.h"

namespace {
constexpr int Items = 200;
constexpr int Windows = 20;
constexpr int Switches = 10;
constexpr int Steps = 10;
constexpr int PauseMs = 10;

void useFreshDataFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qz-switch-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"QZSHARE_ROOT", folder.c_str());
    SetEnvironmentVariableW(L"QZSHARE_INSTANCE", (L"bench" + std::to_wstring(GetCurrentProcessId())).c_str());
}

std::wstring itemName(int i)
{
    return L"item" + std::to_wstring(1000 + i) + L".txt";
}

double secondsNow()
{
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// Bounded: a window that keeps asking to be painted must not hold the run.
void pump()
{
    MSG message;
    for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
DWORD WINAPI runWindows(void* ready)
{
    std::vector<HWND> windows;
    for (int i = 0; i < Windows; ++i) {
        windows.push_back(CreateWindowExW(0, L"STATIC", L"slid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20 * i, 10 * i,
                                          300, 200, nullptr, nullptr, nullptr, nullptr));
    }
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the main thread goes on
    SetEvent(static_cast<HANDLE>(ready));
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    for (HWND window : windows)
        DestroyWindow(window);
    return 0;
}
}  // namespace

int wmain()
{
    useFreshDataFolder();
    if (!CCfgFile::CheckConfigFile()) {
        std::fprintf(stderr, "configuration could not be made\n");
        return 1;
    }
    CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 2);
    CCfgFile::WriteValue(L"WORKSTATION", L"RefreshCountOnScroll", Steps);
    CCfgFile::WriteValue(L"WORKSTATION", L"RefreshSpeedOnScroll", PauseMs);
    for (int i = 0; i < Items; ++i)
        CCfgFile::WriteValue(L"DSKICON", deskIconKey(0, itemName(i)).c_str(), i % 2);

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const HWND frame = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                       nullptr, nullptr, nullptr, nullptr);
    // No scroll bars, as on the desktop's list view: the items of other workstations lie beside the screen.
    const HWND listView = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_NOSCROLL, 0, 0,
                                          width, height, frame, nullptr, nullptr, nullptr);
    std::vector<std::wstring> names;
    for (int i = 0; i < Items; ++i) {
        names.push_back(itemName(i));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = &names.back()[0];
        SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The slid windows belong to another thread, as the shell's slider finds them in other programs.
    const HANDLE windowsReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD windowThreadId = 0;
    const HANDLE windowThread = CreateThread(nullptr, 0, runWindows, windowsReady, 0, &windowThreadId);
    WaitForSingleObject(windowsReady, 30000);
    pump();

    // Every reading of the clock, in the order the pacing takes them: step start, step end, next step start...
    std::vector<double> readings;
    CDskWstMnr::Seams seams;
    seams.listView = [listView] { return listView; };
    seams.osVersion = [] { return 3; };
    seams.listItems = [&names](CDskIconMnr& inventory, HWND, int*) {
        for (int i = 0; i < Items; ++i)
            inventory.setItem(i, 0, names[i].c_str(), L"Text", 0);
        inventory.setCount(Items);
        return 1;
    };
    seams.clock = [&readings] {
        readings.push_back(secondsNow());

        return GetTickCount();
    };
    CDskWstMnr manager(seams);
    if (!manager.Initialize()) {
        std::fprintf(stderr, "workstations could not start (%d)\n", manager.failureCode());
        return 1;
    }
    manager.PlaceIcons();

    double work = 0;
    double worst = 0;
    int measured = 0;
    for (int s = 0; s < Switches; ++s) {
        readings.clear();
        manager.SwitchWorkstationAnimated(false, (s + 1) % 2);
        pump();
        for (size_t i = 0; i + 1 < readings.size(); i += 2) {
            const double took = (readings[i + 1] - readings[i]) * 1000.0;
            work += took;
            worst = took > worst ? took : worst;
            ++measured;
        }
    }
    const double mean = measured ? work / measured : 0;
    std::printf("switches: %d, steps each: %d, items: %d, windows: %d (slid: %zu)\n", Switches, Steps, Items,
                Windows, manager.slider().entries().size());
    std::printf("step work: mean %.2f ms, worst %.2f ms; step period: %d ms\n", mean, worst, PauseMs);
    std::printf("ratio step work / step period: %.3f\n", mean / PauseMs);
    PostThreadMessageW(windowThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(windowThread, 30000);
    DestroyWindow(frame);
    return 0;
}
