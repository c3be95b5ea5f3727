#pragma once
// The widget host application: attaches to the channel deskhub made for it, shows one instance, beats
// every 4000 ms, watches deskhub every 2000 ms and ends when its last widget window closes.
#include "tilehost/qzHostCommandTarget.h"
#include "tilehost/qzOpenWidgetManager.h"

#include "share/qzICmdProcess.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

class qzWidgetLibrary;
class qzCmdMsgDuplexChannel;

class MyApp : public wxApp, public qzICmdProcess, public qzHostCommandTarget
{
public:
    static const int HeartbeatMs = 4000;
    static const int ParentCheckMs = 2000;
    static const int AttachBeatRetryMs = 20;

    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    wxAppTraits* CreateTraits() override;

    virtual void sendHeartbeat(wxTimerEvent& event);
    void answerPing() override;
    virtual void checkParent(wxTimerEvent& event);

    void process(qzCmdMsg* msg) override;

    qzWidgetLibrary* getLibrary() const { return m_library.get(); }
    qzCmdMsgDuplexChannel* getParentChannel() const;
    qzCmdMsgDuplexChannel* getManagerChannel() const;
    qzOpenWidgetManager& getWidgetManager() { return m_widgets; }

    // One log line and one crash report; the host goes on.
    static void reportHandlerFault(const char* what);

    // qzHostCommandTarget
    void updateWidget(int id) override;
    void updateObjectIns(int id) override;
    void closeAllWidgets() override;
    void closeInstance(int id, bool keepInDatabase) override;

private:
    bool installCrashReporter();
    bool startGdiplus();
    void loadCursors();
    void fillSkinPaths();
    bool showInstance(long id, bool notify);
    void requestExit();
    void beatAtAttach();

    qzOpenWidgetManager m_widgets;
    std::unique_ptr<qzWidgetLibrary> m_library;
    wxTimer m_heartbeat;
    wxTimer m_parentCheck;
    ULONG_PTR m_gdiplusToken = 0;
    bool m_exitRequested = false;
    bool m_loopRunning = false;
    bool m_firstBeatSent = false;
};

wxDECLARE_APP(MyApp);
