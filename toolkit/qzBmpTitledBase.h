#pragma once
// A layered window with a painted background (a picture, a brush, or black at half opacity) and
// skinned minimise and close buttons at its top right: the common part of qzBmpFrame and qzBmpDialog.
#include <wx/bitmap.h>
#include <wx/brush.h>

#include "toolkit/WindowPtr.h"
#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzPaintActionEvent.h"

class wxCommandEvent;
class wxSizeEvent;
class qzSkinButtonMaker;

enum EnumTitleButton
{
    ETB_MINIMIZE = 1,
    ETB_CLOSE = 2
};

template <class Blend>
class qzBmpTitledBase : public Blend
{
public:
    // The title buttons come from buttons.
    qzBmpTitledBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                    long style, qzSkinButtonMaker& buttons);

    // Title buttons stand at (W - 2 * button width - 15, 10) and (W - button width - 10, 10).
    void layoutTitleButtons();
    // Bit 0 shows the minimise button, bit 1 the close button.
    void showTitleButtons(int mask);
    int getTitleButtons();
    wxWindow* getMinimizeButton() const { return m_minimizeButton.get(); }
    wxWindow* getCloseButton() const { return m_closeButton.get(); }

    // None of these repaints; the next repaint draws the new background.
    void setBackgroundBitmap(const wxBitmap& bitmap)
    {
        m_backgroundBitmap = bitmap;
        m_background.forget();
    }
    const wxBitmap& getBackgroundBitmap() const { return m_backgroundBitmap; }
    void setBackgroundBrush(const wxBrush& brush)
    {
        m_backgroundBrush = brush;
        m_background.forget();
    }
    const wxBrush& getBackgroundBrush() const { return m_backgroundBrush; }

    void onRestore(bool restored) override;
    void OnActivate(wxActivateEvent& event) override;
    // Paints the background; an override that keeps it calls this first.
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    void onSize(wxSizeEvent& event);
    wxWindow* makeTitleButton(qzSkinButtonMaker& buttons, const wxString& skin,
                              void (qzBmpTitledBase::*onClick)(wxCommandEvent&));
    void placeTitleButton(wxWindow* button, const wxPoint& place);
    void onMinimizeClicked(wxCommandEvent& event);
    void onCloseClicked(wxCommandEvent& event);

    WindowPtr<wxWindow> m_minimizeButton;
    WindowPtr<wxWindow> m_closeButton;
    wxBitmap m_backgroundBitmap;
    wxBrush m_backgroundBrush;
    qzKeptPicture m_background{EPB_REPLACES_BENEATH};
};
