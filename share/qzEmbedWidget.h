#pragma once
// A widget made of embed code, which the widget host places in a page of its own.
#include "share/qzWidget.h"

class qzEmbedWidget : public qzWidget
{
public:
    explicit qzEmbedWidget(const std::shared_ptr<qzLibraryCore>& core);

    Utf8StringRet getEmbedCode() { return getCode(false); }
    void setEmbedCode(const char* code) { setCode(code); }
    bool canShow() override;
    // The code followed by a "<!--QZ ... -->" comment with the widget's (or the instance's) keys.
    Utf8StringRet getInstanceCode(qzObjectIns* instance) override;
};
