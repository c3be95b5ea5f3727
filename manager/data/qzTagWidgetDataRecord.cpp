/*
 * Reads the tag cloud reply into records and writes a single record into a tag widget. The base
 * address is settled once per reply, from the root's attribute or the caller's default, and then
 * put before each tag's own link part. Writing a record touches only the properties that differ
 * and reports whether there was one.
 */
#include "manager/data/qzTagWidgetDataRecord.h"
#include "manager/data/ServerXml.h"
#include "manager/data/WebAddress.h"
#include "manager/data/Utf8Text.h"
#include "share/CCfgFile.h"
#include "share/qzTagWidget.h"
#include <wx/xml/xml.h>

namespace {

// The link is joined without a separator, so the tag's part must bring its own: a base ending in
// "?type=tag" and the part "&id=7" give "?type=tag&id=7".
_qzTagWidgetDataRecord tagFromElement(const wxXmlNode* element, const wxString& base)
{
    _qzTagWidgetDataRecord tag;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = child->GetName();
        const wxString value = ServerXml::firstText(child);
        if (name == "id")
            ServerXml::readUnsigned(value, tag.id);
        else if (name == "size")
            ServerXml::readUnsigned(value, tag.size);
        else if (name == "fontsize")
            ServerXml::readUnsigned(value, tag.fontsize);
        else if (name == "name")
            tag.name = value;
        else if (name == "href")
            tag.href = base + value;
    }
    return tag;
}

}  // namespace

std::string defaultTagSearchAddress()
{
    return CCfgFile::serverUrl("/Widgets/search/?type=tag");
}

bool parseTagListReply(const std::string& body, const std::string& defaultBase, qzTagRecordList& tags)
{
    tags.clear();
    const std::unique_ptr<wxXmlDocument> document = ServerXml::load(body);
    if (!document || document->GetRoot()->GetName() != "tag_list")
        return false;
    const wxXmlNode* root = document->GetRoot();
    // A missing attribute reads as an empty string and goes through the same test as a given one.
    const std::string given = root->GetAttribute("baseHref").utf8_string();
    const wxString base = fromUtf8(WebAddress::isHttpOrHttps(given) ? given : defaultBase);
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "tag")
            tags.push_back(tagFromElement(child, base));
    return true;
}

// Each property is compared first, so a tag that did not change makes no setter call and the
// caller can skip the save.
bool _qzTagWidgetDataRecord::applyToTagWidget(qzTagWidget* widget) const
{
    if (!widget)
        return false;
    bool changed = false;
    const std::string utf8Name = name.utf8_string();
    if (widget->getName().str() != utf8Name) {
        widget->setName(utf8Name.c_str());
        changed = true;
    }
    const std::string link = href.utf8_string();
    if (widget->getWidgetURL().str() != link) {
        widget->setWidgetURL(link.c_str());
        changed = true;
    }
    if (widget->getServerWidgetID() != id) {
        widget->setServerWidgetID(id);
        changed = true;
    }
    // A tag widget's height is its font size.
    if (widget->getHeight() != static_cast<int>(fontsize)) {
        widget->setHeight(static_cast<int>(fontsize));
        changed = true;
    }
    // The record holds unsigned numbers and the widget signed ones; the cast makes both sides of
    // the comparison the same type.
    if (widget->getTagSize() != static_cast<int>(size)) {
        widget->setTagSize(static_cast<int>(size));
        changed = true;
    }
    return changed;
}
