#pragma once
// Joins the widget host supervision (qzShowWidget's process-wide object) to the desktop program's
// start-up and shutdown.
#include "deskhub/IWidgetHostSupervision.h"

class WidgetHostSupervision : public IWidgetHostSupervision
{
public:
    qzIShowWidget* showWidgetCallbacks(qzLibrary& library) override;
    void onDesktopCommand(qzCmdMsg* msg) override;
    void showFirstWorkstation(qzLibrary& library) override;
    void saveShownInstances(qzLibrary& library) override;
    void setWorkstationSource(std::function<int()> source) override;
    void showWorkstation(int index) override;
};
