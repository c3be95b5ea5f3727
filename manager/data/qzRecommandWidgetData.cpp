/*
 * Turns the server's XML replies into widget records and copies such a record into a library
 * widget. Both reply parsers load the body through ServerXml, test the root's name and let
 * fromElement build each record. applyToWidget then compares value by value and calls a setter
 * only where something differs, so its result tells the caller whether a save is needed. The
 * output of a parser is emptied before anything is read, so a failed parse never leaves old
 * records behind.
 */
#include "manager/data/qzRecommandWidgetData.h"
#include "manager/data/ServerXml.h"
#include <wx/xml/xml.h>

namespace {

// The getter and setter come as member pointers, so one comparison serves all the plain text
// properties. The UTF-8 copy is a named local because the setter receives a pointer into it, which
// must stay valid during the call.
bool updateText(qzIWidget* widget, Utf8StringRet (qzIWidget::*get)(), void (qzIWidget::*set)(const char*),
                const wxString& value)
{
    const std::string utf8 = value.utf8_string();
    if ((widget->*get)().str() == utf8)
        return false;
    (widget->*set)(utf8.c_str());
    return true;
}

// T follows from the getter and setter and V from the record, so the two may differ in type. The
// value is cast before the comparison: what is compared is exactly what would be stored, and
// applying the same record twice reports no second change.
template <class T, class V> bool updateNumber(qzIWidget* widget, T (qzIWidget::*get)(), void (qzIWidget::*set)(T),
                                              V value)
{
    if ((widget->*get)() == static_cast<T>(value))
        return false;
    (widget->*set)(static_cast<T>(value));
    return true;
}

// The element names that make parseWidgetInfoReply refuse a whole "qz" reply.
bool isPackElement(const wxString& name)
{
    return name == "wallpaperPack" || name == "wallpaper" || name == "widgetPack";
}

}  // namespace

// The three flags guard the name, the code and the size, which a caller may want to keep as they
// are in the library; the other values are written whenever they differ.
bool _qzRecommandWidgetData::applyToWidget(qzIWidget* widget, bool setName, bool setCode, bool setSize) const
{
    if (!widget)
        return false;
    bool changed = updateText(widget, &qzIWidget::getDescription, &qzIWidget::setDescription, description);
    if (setName)
        changed |= updateText(widget, &qzIWidget::getName, &qzIWidget::setName, title);
    changed |= updateText(widget, &qzIWidget::getTags, &qzIWidget::setTags, tags);
    // getCode takes an argument and so does not fit updateText; the compare and set steps are
    // spelled out here instead.
    if (setCode && widget->getCode(false).str() != embedCode.utf8_string()) {
        widget->setCode(embedCode.utf8_string().c_str());
        changed = true;
    }
    // The downloaded mark is cleared only when the address really changes; clearing it every time
    // would fetch an unchanged picture again.
    if (updateText(widget, &qzIWidget::getThumbnailURL, &qzIWidget::setThumbnailURL, thumbnail)) {
        widget->setDownloadedThumbnail(false);  // the new picture is fetched again
        changed = true;
    }
    if (setSize) {
        changed |= updateNumber(widget, &qzIWidget::getHeight, &qzIWidget::setHeight, height);
        changed |= updateNumber(widget, &qzIWidget::getWidth, &qzIWidget::setWidth, width);
    }
    changed |= updateNumber(widget, &qzIWidget::getServerWidgetID, &qzIWidget::setServerWidgetID, widgetId);
    changed |= updateNumber(widget, &qzIWidget::getVersion, &qzIWidget::setVersion, version);
    changed |= updateText(widget, &qzIWidget::getWidgetURL, &qzIWidget::setWidgetURL, widgetURL);
    return changed;
}

// A child that is absent leaves its member at the default. Of several text children with the same
// name the last one counts, since each assignment replaces the one before.
_qzRecommandWidgetData _qzRecommandWidgetData::fromElement(const wxXmlNode* element)
{
    _qzRecommandWidgetData record;
    const struct { const char* name; wxString _qzRecommandWidgetData::*field; } texts[] = {
        {"title", &_qzRecommandWidgetData::title},         {"description", &_qzRecommandWidgetData::description},
        {"thumbnail", &_qzRecommandWidgetData::thumbnail}, {"tags", &_qzRecommandWidgetData::tags},
        {"embedCode", &_qzRecommandWidgetData::embedCode}, {"widgetURL", &_qzRecommandWidgetData::widgetURL},
    };
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = child->GetName();
        const wxString value = ServerXml::firstText(child);
        if (name == "widgetId")
            ServerXml::readUnsigned(value, record.widgetId);
        else if (name == "version")
            ServerXml::readUnsigned(value, record.version);
        else if (name == "visited")
            ServerXml::readSigned(value, record.visited);
        else if (name == "width")
            ServerXml::readSigned(value, record.width);
        else if (name == "height")
            ServerXml::readSigned(value, record.height);
        // Runs for number elements too, but their names are not in the table, so nothing is
        // assigned for them.
        for (const auto& text : texts)
            if (name == text.name)
                record.*text.field = value;
    }
    return record;
}

bool parseWidgetInfoReply(const std::string& body, qzRecommandWidgetDataPtr& record)
{
    record.reset();
    const std::unique_ptr<wxXmlDocument> document = ServerXml::load(body);
    if (!document)
        return false;
    const wxXmlNode* root = document->GetRoot();
    // A bare "widget" root is itself the record; under "qz" the widgets are children.
    if (root->GetName() == "widget") {
        record = std::make_shared<_qzRecommandWidgetData>(_qzRecommandWidgetData::fromElement(root));
        return true;
    }
    if (root->GetName() != "qz")
        return false;
    // Collected in a local, so that a refusal later in the loop leaves the caller's record empty:
    // a "widget" followed by a "wallpaper" returns false and hands out nothing.
    qzRecommandWidgetDataPtr last;
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (isPackElement(node->GetName()))
            return false;
        if (node->GetName() == "widget")
            last = std::make_shared<_qzRecommandWidgetData>(_qzRecommandWidgetData::fromElement(node));
    }
    // Without any "widget" child this stays empty and the call still succeeds, so callers must
    // test the pointer as well as the result.
    record = last;
    return true;
}

bool parseRecommendListReply(const std::string& body, std::vector<_qzRecommandWidgetData>& list)
{
    list.clear();
    const std::unique_ptr<wxXmlDocument> document = ServerXml::load(body);
    if (!document || document->GetRoot()->GetName() != "recommand_list")
        return false;
    // Only direct children count; a "widget" nested deeper is not picked up.
    for (const wxXmlNode* child = document->GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "widget")
            list.push_back(_qzRecommandWidgetData::fromElement(child));
    return true;
}
