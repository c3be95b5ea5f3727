#pragma once
// One tag of the server's tag cloud, and the reply that carries the cloud.
#include <wx/string.h>
#include <cstdint>
#include <string>
#include <vector>

class qzTagWidget;

struct _qzTagWidgetDataRecord
{
    uint32_t id = 0;
    wxString name;
    // The list's base address followed by the tag's own part; empty when the tag has none.
    wxString href;
    uint32_t size = 0;
    uint32_t fontsize = 0;
    // Database id of the library's tag widget for this tag; < 1 when none.
    int32_t localWidgetID = 0;

    // Writes the record into a tag widget (the caller saves); true when a value changed.
    bool applyToTagWidget(qzTagWidget* widget) const;
};

typedef std::vector<_qzTagWidgetDataRecord> qzTagRecordList;

// The address tag links start with when the reply names no usable one of its own.
std::string defaultTagSearchAddress();
// A "tag_list" reply; false (and tags empty) when it does not load or has another root. A "baseHref"
// that is not an absolute web address is replaced by defaultBase.
bool parseTagListReply(const std::string& body, const std::string& defaultBase, qzTagRecordList& tags);
