/*
 * Declares a text label whose look is split between the wxStaticText base and three drawing
 * settings of its own, all read when a paint action arrives.
 */
#pragma once
// Label drawn by the renderer into the buffer. A new label or font never resizes it.
#include <wx/stattext.h>

#include "toolkit/qzMargins.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

class qzStaticText : public wxStaticText, public qzTransChild
{
public:
    qzStaticText(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                 const wxString& label, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxString& name = wxStaticTextNameStr);

    void SetLabel(const wxString& label) override;
    bool SetFont(const wxFont& font) override;

    // This setter and the two below only store their value; none asks for a repaint, so a change
    // shows when the label is next painted.
    void setMargins(const qzMargins& margins) { m_margins = margins; }
    const qzMargins& getMargins() const { return m_margins; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    int getAlignment() const { return m_alignment; }
    void setEllipsis(bool ellipsis) { m_ellipsis = ellipsis; }
    bool getEllipsis() const { return m_ellipsis; }

protected:
    // The constructor binds this virtual method, so an override in a derived class receives the
    // paint actions without binding again.
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    qzMargins m_margins;
    int m_alignment;
    bool m_ellipsis;
};
