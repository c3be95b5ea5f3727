#pragma once
// A tag of the server's tag cloud: name = the tag, height = its font size in pixels, widget URL = its page.
#include "share/qzWidget.h"

class qzTagWidget : public qzWidget
{
public:
    explicit qzTagWidget(const std::shared_ptr<qzLibraryCore>& core);

    int getTagSize();
    void setTagSize(int size);
    bool canShow() override { return false; }
    Utf8StringRet getInstanceCode(qzObjectIns*) override { return Utf8StringRet(); }
};
