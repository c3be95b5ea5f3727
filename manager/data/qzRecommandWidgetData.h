#pragma once
// One widget as the server describes it, and the reply that carries such descriptions.
#include "share/AutoCleanComInterface.h"
#include "share/qzWidget.h"
#include <wx/string.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxXmlNode;

struct _qzRecommandWidgetData
{
    uint32_t widgetId = 0;
    uint32_t version = 0;
    wxString title;
    wxString description;
    wxString thumbnail;
    wxString tags;
    int32_t visited = 0;
    int32_t width = 0;
    int32_t height = 0;
    wxString embedCode;
    // Database id of the library widget that stands for this server widget; < 1 when none.
    int32_t localWidgetID = 0;
    wxString widgetURL;
    AutoCleanComInterface<qzWidget> localWidget;

    // Writes the record into widget (the caller saves); true when a value changed.
    bool applyToWidget(qzIWidget* widget, bool setName, bool setCode, bool setSize) const;
    // A "widget" element.
    static _qzRecommandWidgetData fromElement(const wxXmlNode* element);
};

typedef std::shared_ptr<_qzRecommandWidgetData> qzRecommandWidgetDataPtr;

// A widget description reply (root "qz" or "widget"): false when it does not load, has another root or
// holds a wallpaper or pack; record is then the last "widget" element, or empty when there was none.
bool parseWidgetInfoReply(const std::string& body, qzRecommandWidgetDataPtr& record);
// A "recommand_list" reply: its "widget" children in order; false (and list empty) when it does not load
// or has another root.
bool parseRecommendListReply(const std::string& body, std::vector<_qzRecommandWidgetData>& list);
