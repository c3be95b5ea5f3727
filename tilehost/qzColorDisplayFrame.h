#pragma once
// The small floating display beside the colour picking window: "RGB:" and the red, green and blue of the
// pixel under the cursor, or "(?)" when there is none. The user drags it aside by its labels.
#include "toolkit/qzBmpDialog.h"

class qzStaticText;

class qzColorDisplayFrame : public qzBmpDialog
{
public:
    static const int Width = 100, Height = 20;

    explicit qzColorDisplayFrame(wxWindow* parent);
    ~qzColorDisplayFrame() override;

    // A valid colour as its values, an invalid one as unknown.
    void setColour(const wxColour& colour);
    // "(r,g,b)" in decimal, without blanks.
    void showRGB(unsigned char red, unsigned char green, unsigned char blue);
    void showUnknown();
    wxString getValueText() const;

    bool Destroy() override;

private:
    qzStaticText* makeLabel(const wxString& text, const wxPoint& at, const wxSize& size);
    void showValue(const wxString& text);

    qzStaticText* m_caption;
    qzStaticText* m_value;
};
