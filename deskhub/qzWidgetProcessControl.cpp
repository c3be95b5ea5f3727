/*
 * Owns what belongs to one host process: its channel, process handles, dialog and a reference to
 * the shown instance. startHostProcess fills these in and the destructor gives them back. Ending
 * the process is a separate step, so dropping a control does not stop its host.
 */
#include "deskhub/qzWidgetProcessControl.h"

#include "deskhub/WidgetHostRules.h"

#include "share/CErrLog.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"

#include <cstdio>

unsigned qzWidgetProcessControl::s_channelCounter = 0;

qzWidgetProcessControl::qzWidgetProcessControl(qzLibrary* owner) : library(owner), lastHeartbeat(GetTickCount())
{
}

qzWidgetProcessControl::~qzWidgetProcessControl()
{
    freeChannel();
    // Closed whether or not a channel was made, so no handle is left behind.
    if (processInfo.hProcess)
        CloseHandle(processInfo.hProcess);
    if (processInfo.hThread)
        CloseHandle(processInfo.hThread);
    if (dialog)
        DestroyWindow(dialog);
    if (instance)
        instance->Release();
}

void qzWidgetProcessControl::freeChannel()
{
    if (!channel)
        return;
    channel->Release();
    if (library)
        library->freeExistingChannel(channel);
    channel = nullptr;
}

bool qzWidgetProcessControl::startHostProcess(qzObjectIns* shown, bool notify)
{
    if (!shown || !library)
        return false;
    // The counter rises with each attempt, so a restart for the same instance passes a different
    // number while the older channel may still exist.
    channelName = makeHostChannelName(shown, shown->getDatabaseID(), s_channelCounter++);
    channel = library->createNewChannel("", channelName.c_str());
    // Without its channel a host could never be told to close, nor be watched.
    if (!channel) {
        CErrLog::Write(L".\\qzWidgetProcessControl", __LINE__, L"The host's channel could not be made: " +
                                                             convertUtf8ToWstring(channelName));
        return false;
    }
    const std::wstring folder = GlobalPath::getProgramFolder();
    const std::wstring program = folder + L"\\tilehost.exe";
    // Kept in a writable string because CreateProcessW may modify the command line it is given.
    std::wstring commandLine =
        makeHostCommandLine(folder, convertUtf8ToWstring(channelName), shown->getDatabaseID(), notify);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &processInfo)) {
        std::printf("CreateProcess failed (%lu).\n", GetLastError());
        std::fflush(stdout);
        // Cleared so that hasEnded and the destructor see no process.
        processInfo = PROCESS_INFORMATION();
        freeChannel();
        return false;
    }
    // Taken only after a successful start, so the destructor releases only a reference that was
    // added.
    shown->AddRef();
    instance = shown;
    return true;
}

bool qzWidgetProcessControl::hasEnded() const
{
    // A timeout of zero polls the handle without blocking the caller.
    return !processInfo.hProcess || WaitForSingleObject(processInfo.hProcess, 0) == WAIT_OBJECT_0;
}

// Returns without waiting for the end; hasEnded tells when the process is gone.
void qzWidgetProcessControl::terminateHost()
{
    if (processInfo.hProcess)
        TerminateProcess(processInfo.hProcess, 0);
}
