#pragma once
// The manual colour picker: the filter colour chosen in a colour control, typed as red, green and blue,
// or picked with the mouse from the widget's own picture. It reports "apply" or "close" with the chosen
// colour as a colour-picker event that it processes itself (1 apply, 0 close) and then destroys itself;
// the widget's filter is changed by whoever listens.
#include "tilehost/qzColorPickerAuto.h"

#include <windows.h>

class qzIColorFilter;
class qzWidgetColorPick;
class wxTipWindow;

class qzColorPicker : public qzColorPickerAuto
{
public:
    static const BYTE DefaultRed = 73, DefaultGreen = 75, DefaultBlue = 71;

    explicit qzColorPicker(wxWindow* parent);
    ~qzColorPicker() override;

    // A whole unsigned decimal number from 0 to 255, leading blanks and a plus sign allowed.
    static bool parseColourByte(const wxString& text, BYTE& value);

    // Each value as decimal text into its box.
    void setRGB(BYTE red, BYTE green, BYTE blue);
    // The three boxes into the colour control; false at the first box that holds no colour value,
    // which badBox (when given) receives, and then nothing changes.
    bool applyRGB(wxTextCtrl** badBox);
    // The widget whose window the pick button replaces by a picture (not owned).
    void setColorFilter(qzIColorFilter* filter) { m_filter = filter; }
    wxColour getColour() const;
    void sendResult(bool apply);

    wxTextCtrl* getRedBox() const { return m_red; }
    wxTextCtrl* getGreenBox() const { return m_green; }
    wxTextCtrl* getBlueBox() const { return m_blue; }
    qzWidgetColorPick* getPickWindow() const { return m_pickWindow; }
    bool isPicking() const { return m_pickWindow != nullptr; }

    bool Destroy() override;

protected:
    void OnColourChanged(wxColourPickerEvent& event) override;
    void OnPickFromWindow(wxCommandEvent& event) override;
    void OnRGBKillFocus(wxFocusEvent& event) override;
    void OnRGBTextEnter(wxCommandEvent& event) override;
    void OnApply(wxCommandEvent& event) override;
    void OnRestoreDefault(wxCommandEvent& event) override;
    void OnCloseButton(wxCommandEvent& event) override;
    void OnWindowPicked(wxColourPickerEvent& event);

private:
    void onClose(wxCloseEvent& event);
    // The boxes into the colour control; a box without a colour value is reported and gets the focus.
    bool applyOrReport();
    void closeTip();

    qzIColorFilter* m_filter = nullptr;
    qzWidgetColorPick* m_pickWindow = nullptr;
    wxTipWindow* m_tip = nullptr;
    bool m_reporting = false;
};
