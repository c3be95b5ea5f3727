#pragma once
// What the desktop program's start-up and shutdown need of the widget host supervision, which lives in a library
// of its own. Until one is registered the program shows no widgets and handles no host commands.
#include <functional>

class qzCmdMsg;
class qzIShowWidget;
class qzLibrary;

class IWidgetHostSupervision
{
public:
    virtual ~IWidgetHostSupervision() = default;
    // Binds the supervision to the library as soon as the library is made, since commands and show requests can
    // reach it before the first workstation is shown; the result is registered as the show-widget callback.
    virtual qzIShowWidget* showWidgetCallbacks(qzLibrary& library) = 0;
    // Every command the library dispatches on the GUI thread; owns the command's reference.
    virtual void onDesktopCommand(qzCmdMsg* msg) = 0;
    // Start-up: workstation 0 becomes current and its instances get their hosts.
    virtual void showFirstWorkstation(qzLibrary& library) = 0;
    // Exit: every supervised instance set hidden in one transaction.
    virtual void saveShownInstances(qzLibrary& library) = 0;
    // The strip's current workstation, where shown widgets land; empty: the strip is gone.
    virtual void setWorkstationSource(std::function<int()> source) = 0;
    // After a switch: the instances placed on that workstation get their hosts.
    virtual void showWorkstation(int index) = 0;
};
