#pragma once
// What the desktop program and the widget host give the library to show and close widget windows.
// Called on the GUI thread, with no library lock held; the callee may call the library again.
class qzEmbedWidget;
class qzWebWidget;
class qzObjectIns;

class qzIShowWidget
{
public:
    virtual ~qzIShowWidget() {}
    virtual int embedWidgetType() = 0;
    virtual int webWidgetType() = 0;
    virtual int getCurrentDesktopNo() = 0;
    virtual bool showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) = 0;
    virtual bool showWebWidget(qzWebWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) = 0;
    virtual bool closeWidget(qzObjectIns* instance, bool notify) = 0;
};
