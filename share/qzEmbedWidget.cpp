/*
 * Decides whether an embed widget has anything to show and turns it, with its size and colour
 * filter, into text from which it can be added again.
 */
#include "share/qzEmbedWidget.h"

#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"

qzEmbedWidget::qzEmbedWidget(const std::shared_ptr<qzLibraryCore>& core) : qzWidget(core, EWK_EMBED)
{
}

bool qzEmbedWidget::canShow()
{
    return !getCode(false).empty();
}

Utf8StringRet qzEmbedWidget::getInstanceCode(qzObjectIns* instance)
{
    // The fallback values and the code come from this one copy of the record. For a 400 x 300
    // widget with a 300 x 200 instance the text carries qzw="300" and qzh="200".
    _qzWidgetRecord w = record();
    int width = instance ? instance->getWidth() : w.width;
    int height = instance ? instance->getHeight() : w.height;
    int filterStatus = instance ? instance->getColorFilterStatus() : w.filterStatus;
    COLORREF filterColor = instance ? instance->getFilterColor() : w.filterColor;
    // Quoted values: the code parser reads a key's number from its quoted tail.
    std::string text = w.code + "<!--QZ qzid=\"" + std::to_string(w.serverId) + "\" qzw=\"" +
                       std::to_string(width) + "\" qzh=\"" + std::to_string(height) + "\" qzcolorfilterstatus=\"" +
                       std::to_string(filterStatus) + "\" qzfiltercolor=\"" +
                       std::to_string(static_cast<unsigned long>(filterColor)) + "\" -->";
    return Utf8StringRet(text);
}
