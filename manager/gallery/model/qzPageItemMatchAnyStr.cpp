/*
 * Looks for the pattern inside the tile's widget name, with both sides put in lower case first.
 */
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/data/Utf8Text.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"

qzPageItemMatchAnyStr::qzPageItemMatchAnyStr(const wxString& pattern) : m_pattern(pattern)
{
}

bool qzPageItemMatchAnyStr::matches(qzIPageItemView* item)
{
    qzIView* view = item ? item->getView() : nullptr;
    qzWidget* widget = view ? view->getWidget() : nullptr;
    // A tile without a view or widget has no name, so it passes only an empty pattern.
    if (!widget)
        return m_pattern.empty();
    wxString name = fromUtf8(widget->getName()).Lower();
    return name.Find(m_pattern.Lower()) != wxNOT_FOUND;
}
