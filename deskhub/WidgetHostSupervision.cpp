/*
 * Forwards start-up, shutdown and workstation calls to the single qzShowWidget object. Methods
 * that receive a library hand it over first, because the work that follows runs on that shared
 * object.
 */
#include "deskhub/WidgetHostSupervision.h"

#include "deskhub/qzShowWidget.h"

qzIShowWidget* WidgetHostSupervision::showWidgetCallbacks(qzLibrary& library)
{
    qzShowWidget::instance().setLibrary(&library);
    return &qzShowWidget::instance();
}

// The leading :: selects the global function; without it the method would call itself endlessly.
void WidgetHostSupervision::onDesktopCommand(qzCmdMsg* msg)
{
    ::onDesktopCommand(msg);
}

void WidgetHostSupervision::showFirstWorkstation(qzLibrary& library)
{
    qzShowWidget::instance().setLibrary(&library);  // the same library, when the callbacks were registered
    qzShowWidget::instance().showWorkstationWidgets(0);
}

void WidgetHostSupervision::saveShownInstances(qzLibrary& library)
{
    qzShowWidget::instance().setLibrary(&library);
    qzShowWidget::instance().saveShownInstances();
}

void WidgetHostSupervision::setWorkstationSource(std::function<int()> source)
{
    qzShowWidget::instance().setWorkstationSource(std::move(source));
}

void WidgetHostSupervision::showWorkstation(int index) { qzShowWidget::instance().showWorkstationWidgets(index); }
