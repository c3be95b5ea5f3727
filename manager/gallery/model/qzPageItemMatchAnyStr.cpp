#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"

qzPageItemMatchAnyStr::qzPageItemMatchAnyStr(const wxString& pattern) : m_pattern(pattern)
{
}

bool qzPageItemMatchAnyStr::matches(qzIPageItemView* item)
{
    qzIView* view = item ? item->getView() : nullptr;
    qzWidget* widget = view ? view->getWidget() : nullptr;
    if (!widget)
        return m_pattern.empty();
    wxString name = wxString::FromUTF8(widget->getName().c_str()).Lower();
    return name.Find(m_pattern.Lower()) != wxNOT_FOUND;
}
