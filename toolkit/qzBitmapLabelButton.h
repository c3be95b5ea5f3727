#pragma once
// Bitmap button with a label drawn by the renderer over its bitmap, in a colour per state.
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzMargins.h"

class qzBitmapLabelButton : public qzBitmapButton
{
public:
    qzBitmapLabelButton(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                        const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

    // Sets the label only: the native window text stays empty.
    void SetLabel(const wxString& label) override;

    void setHoverTextColour(const wxColour& colour) { m_hoverColour = colour; }
    void setPressedTextColour(const wxColour& colour) { m_pressedColour = colour; }
    void setNormalTextColour(const wxColour& colour);
    void setDisabledTextColour(const wxColour& colour) { m_disabledColour = colour; }
    void setTextColour(const wxColour& colour);
    void setLabelText(const wxString& label);
    void setTextAlignment(int alignment) { m_textAlignment = alignment; }
    void setTextMargins(const qzMargins& margins) { m_textMargins = margins; }
    void setTextFont(const wxFont& font);
    void setBitmapAlignment(int alignment) { m_bitmapAlignment = alignment; }

    int getTextAlignment() const { return m_textAlignment; }
    qzMargins getTextMargins() const { return m_textMargins; }
    wxFont getTextFont() const { return m_font; }
    wxString getLabelText() const { return m_label; }
    int getBitmapAlignment() const { return m_bitmapAlignment; }
    // The colour of the current state, first match wins: disabled, pressed, hover, normal.
    wxColour labelColour();

protected:
    void onPaintAction(qzPaintActionEvent& event) override;

private:
    wxString m_label;
    wxColour m_hoverColour, m_pressedColour, m_normalColour, m_disabledColour;
    int m_textAlignment;
    qzMargins m_textMargins;
    wxFont m_font;
    int m_bitmapAlignment;
};
