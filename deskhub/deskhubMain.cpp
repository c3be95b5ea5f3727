// The desktop program's entry: the command line, the link handed to the manager, the application's run and the
// exit error code shown at the end.
#include <windows.h>

#include "deskhub/DeskCommandLine.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/GdiplusFwd.h"
#include "deskhub/ImageItem.h"
#include "deskhub/ProgramLauncher.h"
#include "deskhub/TLXApp.h"
#include "deskhub/WidgetHostSupervision.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "share/qzSharedMemory.h"

namespace {

const wchar_t* const Source = L".\\deskhubMain";

// Hands the link to the manager. True when another desktop program runs and this one ends.
bool forwardLink(const std::string& link, bool anotherRuns)
{
    SetCurrentDirectoryW(GlobalPath::getProgramFolder().c_str());
    TLXApp& app = TLXApp::Instance();
    app.CreateLibrary(false);
    qzLibrary* library = app.library();
    qzCmdMsgDuplexChannel* channel = library->createNewChannel("", DESKTOP_TO_MANAGER_CHANNEL_NAME);
    if (channel && !channel->isPeerAlive())
        launchManager();
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_ADD_WIDGET_BY_LINK);
    qzSharedMemory* memory = library->getLibSharedMemoryAndAddRef();
    msg->setCustomizedStringData(memory, link.c_str(), nullptr);
    if (memory)
        memory->Release();
    if (channel) {
        msg->AddRef();
        if (!channel->sendMsg(msg, true))
            CErrLog::Write(Source, __LINE__, L"The link could not be handed to the manager.");
        channel->Release();
    }
    if (anotherRuns) {
        if (channel)
            library->freeExistingChannel(channel);
        msg->Release();
        return true;
    }
    app.CreateLibrary(true);
    msg->Release();
    return false;
}

// The box for the code the start-up or the run ended with; a picture that could not be loaded is named in it.
void showExitError()
{
    const int code = static_cast<int>(getExitErrorCode());
    if (code == 111 && !unreadablePicture().empty())
        CShareInfo::ErrMsg(code, 105, L"无法读取的图片：" + unreadablePicture());
    else
        CShareInfo::ErrMsg(code, 105);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    static WidgetHostSupervision widgetHosts;
    TLXApp::SetWidgetHostSupervision(&widgetHosts);
    TLXApp& app = TLXApp::Instance();
    app.instance = instance;
    // Before anything else: a second program must end whatever the first is doing (starting, quitting).
    const bool anotherRuns = app.checkSingleInstance(false);
    const DeskCommandLine options = DeskCommandLine::parse(DeskCommandLine::processArguments());
    if (options.hasLink() && forwardLink(options.link(), anotherRuns))
        return 0;
    if (anotherRuns) {
        app.checkSingleInstance(true);
        showExitError();
        return 0;
    }
    TLXApp::SetHourlyTimer();

    CoInitialize(nullptr);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplusToken = 0;
    const Gdiplus::Status status = Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    if (status != Gdiplus::Ok) {
        CErrLog::Write(Source, __LINE__, static_cast<DWORD>(status), L"Gdiplus::GdiplusStartup");
    } else {
        if (app.Initialize())
            app.Run();
        if (getExitErrorCode() != 0)
            showExitError();
        app.Cleanup();
        Gdiplus::GdiplusShutdown(gdiplusToken);
    }
    CoUninitialize();
    return 0;
}
