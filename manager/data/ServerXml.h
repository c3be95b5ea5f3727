#pragma once
// Small readers shared by the parsers of the server's and the user's XML.
#include <wx/string.h>
#include <cstdint>
#include <memory>
#include <string>

class wxXmlDocument;
class wxXmlNode;

namespace ServerXml {
// Loads UTF-8 bytes; null when they are no well-formed document (wx's complaint is kept out of the log).
std::unique_ptr<wxXmlDocument> load(const std::string& utf8);
// The text of the element's first text or CDATA child; empty when it has none.
wxString firstText(const wxXmlNode* element);
// Decimal digits with an optional leading sign; the empty text passes and gives 0. false leaves value alone.
bool readSigned(const wxString& text, int32_t& value);
bool readUnsigned(const wxString& text, uint32_t& value);
}
