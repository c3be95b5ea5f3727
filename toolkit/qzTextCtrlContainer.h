#pragma once
// Editable text box for layered windows: it shows a picture of a real text control, and brings the real
// control up, in a borderless frame lying exactly over the picture, while it is being edited.
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "toolkit/qzBitmapButton.h"

class qzTextCtrlContainer : public qzBitmapButton
{
public:
    qzTextCtrlContainer(qzITransObject* parentObject, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~qzTextCtrlContainer() override;

    virtual void beginEdit(wxFocusEvent& event);
    virtual void endEdit(wxFocusEvent& event);
    virtual void onEditChanged();
    virtual void updateSnapshot();

    void setTextCtrl(wxTextCtrl* text, bool owned);
    wxTextCtrl* getTextCtrl() const { return m_text; }
    wxFrame* getEditFrame() const { return m_editFrame; }
    const wxBitmap& getSnapshot() const { return m_snapshot; }
    void setContainerSize(const wxSize& size);
    void setContainerPosition(const wxPoint& position);
    bool isEditing() const { return m_editFrame->IsShown(); }

private:
    void onLeftDown(wxMouseEvent& event);
    wxPoint screenPosition() const;
    void printFrame(WXHDC dc);

    wxFrame* m_editFrame;
    wxTextCtrl* m_text;
    bool m_owned;
    bool m_ending;  // while the edit frame goes, the focus the system hands back must not start editing again
    wxBitmap m_snapshot;
};
