/*
 * Stores and reads a web widget's address, view size and scroll offsets through the field helpers
 * it inherits, and renders them as a small XML text. For that text, getInstanceCode starts from a
 * copy of the widget's record and lets a given instance replace the view and filter values, while
 * the address stays the widget's. A widget with an empty address reports that it cannot be shown,
 * which makes the inherited show refuse it.
 */
#include "share/qzWebWidget.h"

#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"

namespace {

// Goes through the text once, so an ampersand it has just added is not escaped again. Bytes of
// multi-byte UTF-8 characters match none of the five cases and pass unchanged.
std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Puts the value in as it stands, so free text has to go through escapeXml first.
std::string element(const char* name, const std::string& value)
{
    return std::string("<") + name + ">" + value + "</" + name + ">";
}

std::string element(const char* name, long long value)
{
    return element(name, std::to_string(value));
}

}  // namespace

qzWebWidget::qzWebWidget(const std::shared_ptr<qzLibraryCore>& core) : qzWidget(core, EWK_WEB)
{
}

Utf8StringRet qzWebWidget::getURL() { return readField(m_rec.url); }
void qzWebWidget::setURL(const char* url) { writeText(m_rec.url, url); }
int qzWebWidget::getViewWidth() { return readField(m_rec.viewW); }
void qzWebWidget::setViewWidth(int width) { writeField(m_rec.viewW, width); }
int qzWebWidget::getViewHeight() { return readField(m_rec.viewH); }
void qzWebWidget::setViewHeight(int height) { writeField(m_rec.viewH, height); }
int qzWebWidget::getOffsetX() { return readField(m_rec.offsetX); }
void qzWebWidget::setOffsetX(int x) { writeField(m_rec.offsetX, x); }
int qzWebWidget::getOffsetY() { return readField(m_rec.offsetY); }
void qzWebWidget::setOffsetY(int y) { writeField(m_rec.offsetY, y); }

bool qzWebWidget::canShow()
{
    return !getURL().empty();
}

Utf8StringRet qzWebWidget::getInstanceURL(qzObjectIns*)
{
    // Instances show the widget's page; only their view of it differs.
    return getURL();
}

Utf8StringRet qzWebWidget::getInstanceCode(qzObjectIns* instance)
{
    // The fallbacks below all read this one copy, so they describe a single state of the widget.
    _qzWidgetRecord w = record();
    // An instance 640 wide gives a viewWidth of 640 even when the widget's own viewW is 400.
    int viewW = instance ? instance->getWidth() : w.viewW;
    int viewH = instance ? instance->getHeight() : w.viewH;
    int offsetX = instance ? instance->getOffsetX() : w.offsetX;
    int offsetY = instance ? instance->getOffsetY() : w.offsetY;
    int filterStatus = instance ? instance->getColorFilterStatus() : w.filterStatus;
    long long filterColor = instance ? instance->getFilterColor() : w.filterColor;
    int reducedW = instance ? instance->getReducedWidth() : w.reducedW;
    int reducedH = instance ? instance->getReducedHeight() : w.reducedH;
    std::string text = "<qzWeb>" + element("url", escapeXml(w.url)) + element("viewWidth", viewW) +
                       element("viewHeight", viewH) + element("offsetX", offsetX) + element("offsetY", offsetY) +
                       element("colorFilterStatus", filterStatus) + element("filterColor", filterColor) +
                       element("reducedWidth", reducedW) + element("reducedHeight", reducedH) + "</qzWeb>";
    return Utf8StringRet(text);
}
