#include "toolkit/qzBusyWindow.h"

#include <wx/icon.h>
#include <wx/log.h>

#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzIBusyAction.h"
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

wxPoint centredIn(const wxSize& outer, const wxSize& inner)
{
    return wxPoint((outer.x - inner.x) / 2, (outer.y - inner.y) / 2);
}

}  // namespace

qzBusyWindow::qzBusyWindow(qzIBusyAction* owner, wxWindow* parent, wxWindowID id, const wxPoint& pos, long style)
    : qzBmpFrame(parent, id, wxT("qzBusyWindow"), pos, kWindowSize, style | wxFRAME_NO_TASKBAR),
      m_owner(owner),
      m_animation(nullptr),
      m_cancel(nullptr)
{
    const BusySkin& skin = busySkin();
    {
        wxLogNull quiet;  // the icon is a resource of the program, absent from others
        wxIcon icon(wxT("AMAIN"));
        if (icon.IsOk())
            SetIcon(icon);
    }
    if (parent)
        parent->Enable(false);
    showTitleButtons(0);
    setBackgroundBitmap(skin.background);

    const wxSize client = GetClientSize();
    m_animation = new qzVectorAnimationBitmap(this, true, this, wxID_ANY, wxPoint(0, 0), kAnimationSize, 0,
                                              wxT("qzAnimationBitmap"));
    m_animation->Move(centredIn(client, kAnimationSize));
    enableDragBy(m_animation);
    m_animation->setFrames(skin.frames, std::vector<int>(1, kFrameDelay));
    m_animation->play();

    m_cancel = new qzBitmapButton(this, true, this, wxID_ANY, skin.cancelNormal, wxDefaultPosition, kCancelSize, 0,
                                  wxDefaultValidator, wxT("qzBitmapButton"));
    m_cancel->SetBitmapCurrent(skin.cancelHover);
    m_cancel->SetBitmapPressed(skin.cancelDown);
    m_cancel->Move(centredIn(client, kCancelSize) +
                   wxPoint(0, kAnimationSize.y / 2 + kCancelSize.y / 2 + kCancelGap));
    m_cancel->Bind(wxEVT_BUTTON, &qzBusyWindow::onCancel, this);
}

bool qzBusyWindow::Show(bool show)
{
    const bool shown = qzBmpFrame::Show(show);
    if (show)
        m_animation->play();
    else
        m_animation->stop();
    return shown;
}

bool qzBusyWindow::Destroy()
{
    wxWindow* parent = GetParent();
    if (parent && !parent->IsEnabled())
        parent->Enable(true);
    m_animation->stop();
    return qzBmpFrame::Destroy();
}

void qzBusyWindow::onCancel(wxCommandEvent&)
{
    qzIBusyAction* owner = m_owner;
    m_owner = nullptr;
    Destroy();
    if (owner)
        owner->cancelBusyAction();
}
