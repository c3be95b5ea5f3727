#pragma once
// A widget showing part of a web page: the address, the visible size and the scroll offsets.
#include "share/qzWidget.h"

class qzWebWidget : public qzWidget
{
public:
    explicit qzWebWidget(const std::shared_ptr<qzLibraryCore>& core);

    Utf8StringRet getURL();
    void setURL(const char* url);
    int getViewWidth();
    void setViewWidth(int width);
    int getViewHeight();
    void setViewHeight(int height);
    int getOffsetX();
    void setOffsetX(int x);
    int getOffsetY();
    void setOffsetY(int y);

    bool canShow() override;
    // A "<qzWeb>" description of the widget (or of the instance's view of it).
    Utf8StringRet getInstanceCode(qzObjectIns* instance) override;
    // The address the instance shows.
    Utf8StringRet getInstanceURL(qzObjectIns* instance);
};
