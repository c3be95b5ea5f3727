#pragma once
// The colour-filter status window: the widget's filter colour and whether the filter is off, on with the
// default colour or on with the user's. Modeless; it destroys itself when closed.
#include "tilehost/qzShowColorFilterStatusAuo.h"

#include <windows.h>

class qzShowColorFilterStatus : public qzShowColorFilterStatusAuo
{
public:
    explicit qzShowColorFilterStatus(wxWindow* parent);
    ~qzShowColorFilterStatus() override;

    // The state's text: none, the default colour, the user's colour; empty for any other value.
    static wxString statusText(int status);

    // The colour as "#%x" of its COLORREF (blue first, no leading zeros) and in the swatch.
    void setFilterColor(COLORREF color);
    void setStatusText(const wxString& text);
    // Hides the colour's text and swatch; the heading stays.
    void hideFilterColor();
    wxString getFilterColorText() const;
    wxColour getSwatchColour() const;
    wxString getStatusText() const;
    bool isFilterColorShown() const;

    bool Destroy() override;

protected:
    void OnOK(wxCommandEvent& event) override;

private:
    void onClose(wxCloseEvent& event);
};
