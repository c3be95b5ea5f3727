#include "manager/dialogs/DnDWidgetCode.h"
#include "manager/data/WidgetCodeClassifier.h"
#include "manager/dialogs/qzAddWidgetWindow.h"
#include "toolkit/qzGuardedCall.h"

bool DnDWidgetCode::OnDropText(wxCoord, wxCoord, const wxString& text)
{
    // Called from the system's drag and drop: nothing may escape into it.
    bool taken = false;
    qzGuardedCall(L"Dropping widget code", [&] {
        if (!m_window || classifyWidgetCode(text, true) == EWCK_UNRECOGNISED)
            return;
        m_window->setCodeText(text);
        taken = true;
    });
    return taken;
}
