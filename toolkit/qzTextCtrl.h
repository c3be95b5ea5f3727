#pragma once
// Text box whose text control it makes itself.
#include "toolkit/qzTextCtrlContainer.h"

class qzTextCtrl : public qzTextCtrlContainer
{
public:
    qzTextCtrl(qzITransObject* parentObject, wxWindow* parent, wxWindowID id, const wxPoint& pos,
               const wxSize& size, long style, const wxString& value, long textStyle,
               const wxTextAttr& attributes = wxTextAttr());
};
