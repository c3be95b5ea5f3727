/*
 * Adds a painted background and two optional skinned buttons to either layered base. The
 * constructor binds the paint and size events, makes the buttons outside the client area and then
 * places them; each later size event places them again from the window's width. Clicks lead to the
 * base's minimize() or to Destroy().
 */
#include "toolkit/qzBmpTitledBase.h"

#include "toolkit/qzBmpBlendDialog.h"
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzSkinButtonMaker.h"

namespace {

const wxSize kTitleButtonSize(20, 17);

}  // namespace

template <class Blend>
qzBmpTitledBase<Blend>::qzBmpTitledBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                        const wxSize& size, long style, qzSkinButtonMaker& buttons)
    : Blend(parent, id, title, pos, size, style)
{
    this->Bind(qzEVT_PAINT_ACTION, &qzBmpTitledBase::onPaintAction, this);
    this->Bind(wxEVT_SIZE, &qzBmpTitledBase::onSize, this);
    m_minimizeButton = makeTitleButton(buttons, wxT("btnMinManager"), &qzBmpTitledBase::onMinimizeClicked);
    m_closeButton = makeTitleButton(buttons, wxT("btnCloseManager"), &qzBmpTitledBase::onCloseClicked);
    layoutTitleButtons();
}

template <class Blend>
wxWindow* qzBmpTitledBase<Blend>::makeTitleButton(qzSkinButtonMaker& buttons, const wxString& skin,
                                                  void (qzBmpTitledBase::*onClick)(wxCommandEvent&))
{
    qzSkinButtonRequest request(this, this, kTitleButtonSize, skin, wxT("_over"), wxString());
    wxWindow* button = buttons.makeButton(request);
    if (button) {
        // At (-20, -20) a 20 by 17 button lies wholly outside the client area until
        // layoutTitleButtons places it.
        button->Move(-20, -20);
        button->Bind(wxEVT_BUTTON, onClick, this);
    }
    return button;
}

template <class Blend>
void qzBmpTitledBase<Blend>::layoutTitleButtons()
{
    // With a window 300 wide and buttons 20 wide, minimise goes to x = 245 and close to x = 270,
    // which leaves 5 pixels between them.
    const int width = this->GetSize().x;
    if (wxWindow* button = m_minimizeButton.get())
        placeTitleButton(button, wxPoint(width - 2 * button->GetSize().x - 15, 10));
    if (wxWindow* button = m_closeButton.get())
        placeTitleButton(button, wxPoint(width - button->GetSize().x - 10, 10));
}

template <class Blend>
void qzBmpTitledBase<Blend>::placeTitleButton(wxWindow* button, const wxPoint& place)
{
    const wxRect old = button->GetRect();
    // A change of height alone leaves the place as it was, so nothing is repainted.
    if (old.GetPosition() == place)
        return;
    button->Move(place);
    // The old place is repainted too, or the button's picture would stay there in the shared
    // buffer.
    wxRegion changed(old);
    changed.Union(button->GetRect());
    this->refreshRegion(changed, false, false);
}

template <class Blend>
void qzBmpTitledBase<Blend>::showTitleButtons(int mask)
{
    if (wxWindow* button = m_minimizeButton.get())
        button->Show((mask & ETB_MINIMIZE) != 0);
    if (wxWindow* button = m_closeButton.get())
        button->Show((mask & ETB_CLOSE) != 0);
}

template <class Blend>
int qzBmpTitledBase<Blend>::getTitleButtons()
{
    int mask = 0;
    if (m_minimizeButton && m_minimizeButton->IsShown())
        mask |= ETB_MINIMIZE;
    if (m_closeButton && m_closeButton->IsShown())
        mask |= ETB_CLOSE;
    return mask;
}

// The buttons follow the right edge whenever the width changes, whoever changed it.
template <class Blend>
void qzBmpTitledBase<Blend>::onSize(wxSizeEvent& event)
{
    event.Skip();
    layoutTitleButtons();
}

template <class Blend>
void qzBmpTitledBase<Blend>::onRestore(bool)
{
    if (m_minimizeButton)
        m_minimizeButton->Refresh(true);
}

// The base binds this virtual method, so it runs instead of the base's version and must itself
// skip the event for the native focus handling.
template <class Blend>
void qzBmpTitledBase<Blend>::OnActivate(wxActivateEvent& event)
{
    event.Skip();
}

template <class Blend>
void qzBmpTitledBase<Blend>::onPaintAction(qzPaintActionEvent&)
{
    paintWindowBackground(this, this, m_backgroundBitmap,
                          m_backgroundBrush.IsOk() ? m_backgroundBrush : wxBrush(wxColour(0, 0, 0, 127)), &m_background);
}

template <class Blend>
void qzBmpTitledBase<Blend>::onMinimizeClicked(wxCommandEvent&)
{
    this->minimize();
}

// Destroys the window without a close request, so no wxEVT_CLOSE handler can veto it.
template <class Blend>
void qzBmpTitledBase<Blend>::onCloseClicked(wxCommandEvent& event)
{
    event.StopPropagation();
    this->Destroy();
}

// The method bodies are in this source file, so another base type needs its own line here to link.
template class qzBmpTitledBase<qzBmpBlendWindow>;
template class qzBmpTitledBase<qzBmpBlendDialog>;
