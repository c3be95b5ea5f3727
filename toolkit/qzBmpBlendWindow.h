#pragma once
// Layered top-level frame painted from the shared buffer (see qzBmpBlendBase).
#include <wx/frame.h>

#include "toolkit/qzBmpBlendBase.h"

class qzBmpBlendWindow : public qzBmpBlendBase<wxFrame>
{
public:
    qzBmpBlendWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);

    // Iconises the frame.
    void minimize() override;
};
