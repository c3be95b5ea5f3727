#pragma once
// What the user types, pastes or drops into the add-widget window: embed code, a web address or a web-clip
// description, and the two formats that carry a widget's settings inside such text.
#include <wx/string.h>
#include <cstdint>
#include <string>

enum EnumWidgetCodeKind
{
    EWCK_EMBED_CODE = 0,
    EWCK_WEB_ADDRESS = 1,
    EWCK_WEB_CLIP = 2,
    EWCK_UNRECOGNISED = 3
};

// The keys of an embed code's "<!--QZ" comment, all 0 when absent.
struct _qzEmbedCommentData
{
    uint32_t qzid = 0;
    uint32_t qzw = 0;
    uint32_t qzh = 0;
    uint32_t qzcolorfilterstatus = 0;
    uint32_t qzfiltercolor = 0;  // 0x00BBGGRR
};

// A parsed "qzWeb" description.
struct _qzWebClipData
{
    std::string url;  // UTF-8
    int32_t viewHeight = 400;
    int32_t viewWidth = 400;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t colorFilterStatus = 0;
    int32_t filterColor = 0;
    int32_t reducedWidth = 0;
    int32_t reducedHeight = 0;
};

// strict false: the add button's quick test; true: the clipboard's and a drop's careful one.
int classifyWidgetCode(const wxString& text, bool strict);
// Reads the keys from the whole text; record is reset first.
void parseEmbedComment(_qzEmbedCommentData& record, const wxString& code);
// The code a widget gets: the text before the first "<!--QZ", or all of it.
wxString embedCodeWithoutComment(const wxString& code);
// false when the text is no web-clip description; record then holds the defaults.
bool parseWebClip(const wxString& text, _qzWebClipData& record);
