// Test helper: a second process on the library file.
//   hold <readyFile>: commits widget "committed", then saves "uncommitted" inside a bracket, writes readyFile
//                     and waits to be killed.
//   host <channel>: a widget host's library on the desktop program's channel: sends its heartbeat with its
//                     process id, then ends with 0 when told to terminate (1 without a channel, 4 after 20 s).
//   write <count> <startedFile> <doneFile>: writes startedFile once the library is open, then saves count widgets
//                     named "child <i>", one bracket each; writes doneFile with the number of saves that failed.
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"

#include <windows.h>
#include <fstream>
#include <string>

namespace {

void writeText(const std::wstring& path, const std::string& text)
{
    std::string temp = convertWstringToUtf8(path) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
    }
    MoveFileExA(temp.c_str(), convertWstringToUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool saveWidget(qzLibrary& library, const std::string& name)
{
    AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
    widget->setName(name.c_str());
    widget->setEmbedCode("<b>child</b>");
    AutoCleanComInterface<qzIWidget> previous;
    return widget->save(previous, false) && widget->getDatabaseID() > 0;
}

int hold(const std::wstring& readyFile)
{
    qzLibrary library;
    if (!library.initialize(ELR_HOST))
        return 2;
    if (!saveWidget(library, "committed"))
        return 3;
    library.beginDatabase();
    saveWidget(library, "uncommitted");
    writeText(readyFile, "ready");
    Sleep(INFINITE);  // the test kills this process here
    return 0;
}

bool g_terminate = false;

void onHostCommand(qzCmdMsg* msg)
{
    if (msg->getMsg() == QZCMD_TERMINATE_WIDGET_HOST)
        g_terminate = true;
    msg->Release();
}

int host(const std::string& channelName)
{
    qzWidgetLibrary library;
    library.initialize(ELR_HOST, channelName.c_str());
    qzCmdMsgDuplexChannel* desktop = library.getChannel(0);
    if (!desktop)
        return 1;
    desktop->setCmdProcessFunc(onHostCommand);
    qzCmdMsg* alive = new qzCmdMsg();
    alive->setMsg(QZCMD_WIDGET_HOST_ALIVE);
    alive->setWidgetDatabaseID(static_cast<int>(GetCurrentProcessId()));
    desktop->sendMsg(alive, false);
    DWORD start = GetTickCount();
    while (!g_terminate && GetTickCount() - start < 20000) {
        desktop->dispatchCmdMsgs();
        Sleep(10);
    }
    return g_terminate ? 0 : 4;
}

int write(int count, const std::wstring& startedFile, const std::wstring& doneFile)
{
    qzLibrary library;
    if (!library.initialize(ELR_HOST))
        return 2;
    writeText(startedFile, "started");
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        library.beginDatabase();
        if (!saveWidget(library, "child " + std::to_string(i)))
            ++failures;
        if (!library.commitDatabase())
            ++failures;
    }
    writeText(doneFile, std::to_string(failures));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"hold" && argc == 3)
        return hold(argv[2]);
    if (mode == L"host" && argc == 3)
        return host(convertWstringToUtf8(argv[2]));
    if (mode == L"write" && argc == 5)
        return write(_wtoi(argv[2]), argv[3], argv[4]);
    return 1;
}
