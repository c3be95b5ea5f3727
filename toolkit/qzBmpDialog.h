#pragma once
// Layered dialog with a background and minimise and close buttons (see qzBmpTitledBase).
#include "toolkit/qzBmpBlendDialog.h"
#include "toolkit/qzBmpTitledBase.h"
#include "toolkit/qzSkinButtonMaker.h"

class qzBmpDialog : public qzBmpTitledBase<qzBmpBlendDialog>
{
public:
    qzBmpDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                qzSkinButtonMaker& buttons = skinnedButtonMaker())
        : qzBmpTitledBase<qzBmpBlendDialog>(parent, id, title, pos, size, style, buttons)
    {
    }
};
