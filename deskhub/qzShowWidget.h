#pragma once
// The desktop program's side of showing widgets: one tilehost process per shown instance, watched by
// heartbeat, pinged, offered for restart when it stops answering, and ended when it ignores a close.
#include "deskhub/WidgetHostRules.h"

#include "share/qzIShowWidget.h"
#include "share/qzShareConstants.h"

#include <windows.h>
#include <functional>
#include <list>
#include <map>

class qzCmdMsg;
class qzLibrary;
class qzWidget;
class qzWidgetProcessControl;

class qzShowWidget : public qzIShowWidget
{
public:
    static const UINT TimerPeriodMs = 5000;
    static const DWORD CloseGraceMs = 10000;

    // The process-wide object (made on first use, on the GUI thread).
    static qzShowWidget& instance();

    qzShowWidget();
    ~qzShowWidget() override;

    int embedWidgetType() override { return EWK_EMBED; }
    int webWidgetType() override { return EWK_WEB; }
    int getCurrentDesktopNo() override;
    bool showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) override;
    bool showWebWidget(qzWebWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) override;
    bool closeWidget(qzObjectIns* instance, bool notify) override;
    virtual bool getDefaultPosition(int& x, int& y);
    virtual bool startWidgetProcess(qzWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify);

    // Handles one command of the main channel (or of a host channel) and releases it.
    void onDesktopCommand(qzCmdMsg* msg);
    void onClosingTimer();
    void onWatchdogTimer();
    void showWorkstationWidgets(int index);
    void saveShownInstances();
    void restartWidgetProcess(qzWidgetProcessControl* control);

    // The error dialog's buttons, also used when a test answers the dialog.
    void onDialogCommand(qzWidgetProcessControl* control, int command);
    void closeDialog(qzWidgetProcessControl* control);

    void setLibrary(qzLibrary* library) { m_library = library; }
    qzLibrary* getLibrary() const { return m_library; }
    // The strip's current workstation; without one the answer is -1 (no strip).
    void setWorkstationSource(std::function<int()> source) { m_workstation = std::move(source); }
    bool hasStrip() const { return static_cast<bool>(m_workstation); }

    // For the desktop program's tests and benchmarks.
    const std::map<qzObjectIns*, qzWidgetProcessControl*>& getHosts() const { return m_hosts; }
    const std::list<qzWidgetProcessControl*>& getClosing() const { return m_closing; }
    // Ends every supervised and closing host and forgets it (the destructor does not).
    void endAllHosts();

private:
    void handleHeartbeat(qzCmdMsg* msg);
    void handleWindowClosed(qzCmdMsg* msg);
    void showErrorDialog(qzWidgetProcessControl* control, int state);
    void moveToClosing(qzWidgetProcessControl* control);
    void sendToManager(int kind, int number);
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD);

    qzLibrary* m_library = nullptr;
    std::function<int()> m_workstation;
    std::map<qzObjectIns*, qzWidgetProcessControl*> m_hosts;
    bool m_shownWorkstations[7] = {};
    std::list<qzWidgetProcessControl*> m_closing;
    CascadePosition m_cascade;
    UINT_PTR m_closingTimer = 0;
    UINT_PTR m_watchdogTimer = 0;
};

// The main channel's handler: forwards to the process-wide object.
void onDesktopCommand(qzCmdMsg* msg);
