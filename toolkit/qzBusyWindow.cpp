/*
 * Shows a small layered frame while work goes on and blocks the parent window for that time. The
 * constructor disables the parent, centres the animation and puts the cancel button below it. Show
 * starts and stops the animation and the screen paint timer with the window's visibility. Destroy
 * enables the parent again, and a click on cancel destroys the window first and then tells the
 * owner.
 */
#include "toolkit/qzBusyWindow.h"

#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzIBusyAction.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzVectorAnimationBitmap.h"

namespace {

const wxSize kWindowSize(200, 150);
const wxSize kAnimationSize(86, 36);
const wxSize kCancelSize(34, 19);
const int kFrameDelay = 300;
const int kCancelGap = 15;

struct BusySkin
{
    wxBitmap background;
    std::vector<wxBitmap> frames;
    wxBitmap cancelNormal, cancelHover, cancelDown;
};

wxBitmap loadPng(const wxString& name)
{
    return loadSkinImage(name, wxBITMAP_TYPE_PNG);
}

// The images load on the first call and are then shared by every busy window.
const BusySkin& busySkin()
{
    static const BusySkin skin{
        scaleBitmap(loadPng(wxT("AddToFolderWindowBackground.png")), kWindowSize, false),
        {loadPng(wxT("loading1.png")), loadPng(wxT("loading2.png")), loadPng(wxT("loading3.png"))},
        loadPng(wxT("cancel_normal.png")),
        loadPng(wxT("cancel_hover.png")),
        loadPng(wxT("cancel_down.png"))};
    return skin;
}

// Halves are rounded down: 86 by 36 inside 200 by 150 gives (57, 57).
wxPoint centredIn(const wxSize& outer, const wxSize& inner)
{
    return wxPoint((outer.x - inner.x) / 2, (outer.y - inner.y) / 2);
}

}  // namespace

qzBusyWindow::qzBusyWindow(qzIBusyAction* owner, wxWindow* parent, wxWindowID id, const wxPoint& pos, long style)
    : wxFrame(parent, id, wxT("qzBusyWindow"), pos, kWindowSize, style | wxBORDER_NONE | wxFRAME_NO_TASKBAR),
      qzTransWindow(this, ETOF_PAINT_SCHEDULER | ETOF_SCREEN_PAINTER | ETOF_PAINT_CONVERTOR),
      m_owner(owner),
      m_animation(nullptr),
      m_cancel(nullptr)
{
    HWND hwnd = static_cast<HWND>(GetHWND());
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    Bind(qzEVT_PAINT_ACTION, &qzBusyWindow::onPaintAction, this);

    const BusySkin& skin = busySkin();
    {
        wxLogNull quiet;  // the icon is a resource of the program, absent from others
        wxIcon icon(wxT("AMAIN"));
        if (icon.IsOk())
            SetIcon(icon);
    }
    if (parent)
        parent->Enable(false);
    setBackgroundBitmap(skin.background);

    const wxSize client = GetClientSize();
    m_animation = new qzVectorAnimationBitmap(this, true, this, wxID_ANY, wxPoint(0, 0), kAnimationSize, 0,
                                              wxT("qzAnimationBitmap"));
    m_animation->Move(centredIn(client, kAnimationSize));
    m_animation->setFrames(skin.frames, std::vector<int>(1, kFrameDelay));
    m_animation->play();

    m_cancel = new qzBitmapButton(this, true, this, wxID_ANY, skin.cancelNormal, wxDefaultPosition, kCancelSize, 0,
                                  wxDefaultValidator, wxT("qzBitmapButton"));
    m_cancel->SetBitmapCurrent(skin.cancelHover);
    m_cancel->SetBitmapPressed(skin.cancelDown);
    // In a 200 by 150 client area the centred place is (83, 65); the shift of 18 + 9 + 15 = 42
    // puts the button at (83, 107), 14 pixels below the animation, which ends at 93.
    m_cancel->Move(centredIn(client, kCancelSize) +
                   wxPoint(0, kAnimationSize.y / 2 + kCancelSize.y / 2 + kCancelGap));
    m_cancel->Bind(wxEVT_BUTTON, &qzBusyWindow::onCancel, this);
}

// Covers a window deleted without Destroy(), whose timer would still be on.
qzBusyWindow::~qzBusyWindow()
{
    enableScreenPaintTimer(false);
}

bool qzBusyWindow::Show(bool show)
{
    const bool changed = wxFrame::Show(show);
    enableScreenPaintTimer(show);
    if (show) {
        refreshRect(GetClientRect(), true, false);
        m_animation->play();
    } else {
        m_animation->stop();
    }
    return changed;
}

// The parent is enabled before this window hides; were it still disabled, Windows would activate
// some other window instead.
bool qzBusyWindow::Destroy()
{
    wxWindow* parent = GetParent();
    if (parent && !parent->IsEnabled())
        parent->Enable(true);
    m_animation->stop();
    Hide();
    enableScreenPaintTimer(false);
    return wxFrame::Destroy();
}

void qzBusyWindow::onCancel(wxCommandEvent&)
{
    // m_owner is cleared first, so a second click finds no owner and cancelBusyAction is called at
    // most once. The callback runs with the parent already enabled.
    qzIBusyAction* owner = m_owner;
    m_owner = nullptr;
    Destroy();
    if (owner)
        owner->cancelBusyAction();
}

void qzBusyWindow::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this);
    dc.setBufferOrigin(0, 0);
    dc.setClearPaintRegion(false);
    dc.clipToPaintRegion(true);
    // Cleared before drawing, since a background with transparent pixels would otherwise blend
    // over the previous picture.
    dc.clearToTransparent();
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (gc && m_background.IsOk()) {
        const wxSize size = GetClientSize();
        gc->DrawBitmap(m_background, 0, 0, size.x, size.y);
    }
}
