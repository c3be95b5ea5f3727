#pragma once
// Layered frame with a background and minimise and close buttons (see qzBmpTitledBase).
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzBmpTitledBase.h"
#include "toolkit/qzSkinButtonMaker.h"

class qzBmpFrame : public qzBmpTitledBase<qzBmpBlendWindow>
{
public:
    qzBmpFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
               qzSkinButtonMaker& buttons = skinnedButtonMaker())
        : qzBmpTitledBase<qzBmpBlendWindow>(parent, id, title, pos, size, style, buttons)
    {
    }
};
