/*
 * Loads XML from memory and reads texts and numbers out of it. Callers load a document, walk its
 * elements, take each text with firstText and pass it to a number reader, which checks the whole
 * text before converting it.
 */
#include "manager/data/ServerXml.h"
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <cstdlib>

namespace ServerXml {

std::unique_ptr<wxXmlDocument> load(const std::string& utf8)
{
    wxLogNull quiet;
    std::unique_ptr<wxXmlDocument> document(new wxXmlDocument());
    // The stream reads the string's own bytes without copying them, so utf8 must outlive the
    // loading, as it does here.
    wxMemoryInputStream in(utf8.data(), utf8.size());
    if (utf8.empty() || !document->Load(in, "UTF-8") || !document->GetRoot())
        return nullptr;
    return document;
}

wxString firstText(const wxXmlNode* element)
{
    // Later pieces are not joined: for "ab<b/>cd" the result is "ab".
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            return child->GetContent();
    return wxString();
}

namespace {
bool isOptionallySignedDigits(const wxString& text)
{
    // A lone sign passes too and converts to 0, while a blank or a decimal point makes the text
    // fail.
    const size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    for (size_t i = start; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}
}

bool readSigned(const wxString& text, int32_t& value)
{
    if (!isOptionallySignedDigits(text))
        return false;
    // strtol stops at the limits of long, which has 32 bits on Windows: "3000000000" gives
    // 2147483647.
    value = static_cast<int32_t>(strtol(text.utf8_str().data(), nullptr, 10));
    return true;
}

bool readUnsigned(const wxString& text, uint32_t& value)
{
    if (!isOptionallySignedDigits(text))
        return false;
    // "-5" wraps, as the server's unsigned fields always have.
    value = static_cast<uint32_t>(strtoul(text.utf8_str().data(), nullptr, 10));
    return true;
}

}
