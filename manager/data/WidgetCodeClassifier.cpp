/*
 * Sorts text into embed code, web address or web clip, and reads the settings that embed code and
 * web clips carry. classifyWidgetCode looks only at the form of the text; parseEmbedComment and
 * parseWebClip do the reading and reset their record first. Embed settings are searched token by
 * token, while a web clip is loaded as XML. embedCodeWithoutComment gives the code without the
 * settings.
 */
#include "manager/data/WidgetCodeClassifier.h"
#include "manager/data/ServerXml.h"
#include <wx/regex.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>
#include <cstring>

namespace {

const wxString EmbedCommentStart = "<!--QZ";

bool regexFinds(const char* pattern, const wxString& text)
{
    // Without wxRE_NEWLINE "." also matches a line break, so a tag may span lines.
    wxRegEx regex(pattern, wxRE_EXTENDED | wxRE_NOSUB);
    // A pattern that does not compile counts as not found.
    return regex.IsValid() && regex.Matches(text);
}

bool isDecimalDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool isAllDigits(const wxString& text)
{
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (!isDecimalDigit(c))
            return false;
    return true;
}

// The first piece of text, split at blanks, quotes and "=", that is an unsigned decimal number.
bool firstNumberIn(const wxString& text, uint32_t& value)
{
    // wxTOKEN_STRTOK skips empty pieces, so ="300" yields 300 as its first piece.
    wxStringTokenizer pieces(text, " \t\r\n\"='", wxTOKEN_STRTOK);
    while (pieces.HasMoreTokens()) {
        const wxString piece = pieces.GetNextToken();
        if (isAllDigits(piece))
            return ServerXml::readUnsigned(piece, value);
    }
    return false;
}

uint32_t* fieldOfKey(_qzEmbedCommentData& record, const wxString& token, size_t& keyLength)
{
    // The first key that the token starts with wins. No key here is the beginning of another, so
    // their order does not matter; a new key that extends an existing one would have to stand
    // before it.
    const struct { const char* key; uint32_t _qzEmbedCommentData::*field; } keys[] = {
        {"qzid", &_qzEmbedCommentData::qzid},
        {"qzw", &_qzEmbedCommentData::qzw},
        {"qzh", &_qzEmbedCommentData::qzh},
        {"qzcolorfilterstatus", &_qzEmbedCommentData::qzcolorfilterstatus},
        {"qzfiltercolor", &_qzEmbedCommentData::qzfiltercolor},
    };
    for (const auto& key : keys) {
        if (token.StartsWith(key.key)) {
            keyLength = strlen(key.key);
            return &(record.*key.field);
        }
    }
    return nullptr;
}

}  // namespace

int classifyWidgetCode(const wxString& text, bool strict)
{
    if (!strict) {
        if (text.Contains("<"))
            return text.Contains("qzWeb") ? EWCK_WEB_CLIP : EWCK_EMBED_CODE;
        return text.Contains(".") ? EWCK_WEB_ADDRESS : EWCK_UNRECOGNISED;
    }
    const wxString lower = text.Lower();
    // The blank after the tag name is required: "<iframe src=x>" matches, "<script>" alone does
    // not.
    if (regexFinds("<(embed|iframe|script) .*>", lower))
        return EWCK_EMBED_CODE;
    if (text.Contains("<qzWeb>"))
        return EWCK_WEB_CLIP;
    if (regexFinds("((http|https)://.*[.].+)|(www[.].+)", lower))
        return EWCK_WEB_ADDRESS;
    return EWCK_UNRECOGNISED;
}

// Splits the lower-cased text into tokens and looks for a key at the start of each, so keys match
// in any case. Tokens that start with no key are passed over.
void parseEmbedComment(_qzEmbedCommentData& record, const wxString& code)
{
    record = _qzEmbedCommentData();
    const wxString lower = code.Lower();
    wxStringTokenizer tokens(lower, " \t\r\n;", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        const wxString token = tokens.GetNextToken();
        size_t keyLength = 0;
        uint32_t* field = fieldOfKey(record, token, keyLength);
        if (!field)
            continue;
        const wxString tail = token.Mid(keyLength);
        // The value is in the same token when a digit or quote follows the character after the
        // key: "qzw=300" has the tail "=300". In "qzw = 300" the tail is empty, and the number is
        // searched in the text after the token.
        const bool valueInTail = tail.length() >= 2 && (isDecimalDigit(tail[1]) || tail[1] == '\'' || tail[1] == '"');
        const wxString searched = valueInTail ? tail : lower.Mid(tokens.GetPosition());
        uint32_t value = 0;
        // A key without a number ends the reading: fields already read keep their values, the
        // others stay 0.
        if (!firstNumberIn(searched, value))
            return;
        *field = value;
    }
}

wxString embedCodeWithoutComment(const wxString& code)
{
    // The search is case-sensitive, unlike the reading of the keys. Text that begins with the
    // comment gives an empty code.
    const int comment = code.Find(EmbedCommentStart);
    return comment == wxNOT_FOUND ? code : code.Left(comment);
}

bool parseWebClip(const wxString& text, _qzWebClipData& record)
{
    record = _qzWebClipData();
    // Text without an XML declaration gets one, so a bare <qzWeb> element loads as a document.
    const wxString document = text.Contains("<?xml") ? text : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text;
    const std::unique_ptr<wxXmlDocument> xml = ServerXml::load(document.utf8_string());
    // The root's name must match exactly, case included; the record is still at its defaults on
    // this return.
    if (!xml || xml->GetRoot()->GetName() != "qzWeb")
        return false;
    // Maps element names to fields, so a further number needs one entry here and one field in the
    // record.
    const struct { const char* name; int32_t _qzWebClipData::*field; } numbers[] = {
        {"viewHeight", &_qzWebClipData::viewHeight},     {"viewWidth", &_qzWebClipData::viewWidth},
        {"offsetX", &_qzWebClipData::offsetX},           {"offsetY", &_qzWebClipData::offsetY},
        {"colorFilterStatus", &_qzWebClipData::colorFilterStatus},
        {"filterColor", &_qzWebClipData::filterColor},   {"reducedWidth", &_qzWebClipData::reducedWidth},
        {"reducedHeight", &_qzWebClipData::reducedHeight},
    };
    for (const wxXmlNode* child = xml->GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString value = ServerXml::firstText(child);
        if (child->GetName() == "url") {
            record.url = value.utf8_string();
            continue;
        }
        // readSigned leaves the field alone for text that is no number, so "300px" as viewWidth
        // keeps 400, but an empty element passes as 0. A repeated element overwrites the earlier
        // value, and unknown names are ignored.
        for (const auto& number : numbers)
            if (child->GetName() == number.name)
                ServerXml::readSigned(value, record.*number.field);
    }
    return true;
}
