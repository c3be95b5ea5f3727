/*
 * Hands dropped text to the window if the classifier recognises it as widget code; otherwise the
 * drop is refused.
 */
#include "manager/DnDWidgetCode.h"
#include "manager/WidgetCodeClassifier.h"
#include "manager/qzAddWidgetWindow.h"

bool DnDWidgetCode::OnDropText(wxCoord, wxCoord, const wxString& text)
{
    if (!m_window || classifyWidgetCode(text, true) == EWCK_UNRECOGNISED)
        return false;
    m_window->setCodeText(text);
    return true;
}
