// Plays the desktop program with the real supervision for a test that must kill it: shows workstation 0's
// instances, and once every host has beaten writes their process ids (one a line) to the file named
// first on its command line. Runs until killed (at most two minutes).
#include "deskhub/qzShowWidget.h"
#include "deskhub/qzWidgetProcessControl.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

namespace {
std::set<DWORD> g_beating;

void onCommand(qzCmdMsg* msg)
{
    if (msg->getMsg() == QZCMD_WIDGET_HOST_ALIVE)
        g_beating.insert(static_cast<DWORD>(msg->getWidgetDatabaseID()));
    onDesktopCommand(msg);
}

bool allBeating(const qzShowWidget& shower)
{
    for (const auto& entry : shower.getHosts())
        if (!g_beating.count(entry.second->processInfo.dwProcessId))
            return false;
    return !shower.getHosts().empty();
}

void writePids(const wchar_t* path, const qzShowWidget& shower)
{
    std::string text;
    for (const auto& entry : shower.getHosts())
        text += std::to_string(entry.second->processInfo.dwProcessId) + "\n";
    const std::wstring temporary = std::wstring(path) + L".tmp";
    FILE* file = _wfopen(temporary.c_str(), L"wb");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    qzLibrary library;
    if (!library.initialize(ELR_DESKTOP))
        return 3;
    qzShowWidget& shower = qzShowWidget::instance();
    shower.setLibrary(&library);
    shower.setWorkstationSource([] { return 0; });
    library.setShowWidgetCallbacks(&shower);
    library.getCommChannel()->setCmdProcessFunc(&onCommand);
    shower.showWorkstationWidgets(0);
    bool written = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 120000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        library.dispatchCmdMsgs(false);
        if (!written && allBeating(shower)) {
            writePids(argv[1], shower);
            written = true;
        }
    }
    library.setShowWidgetCallbacks(nullptr);
    shower.endAllHosts();
    return 0;
}
