/*
 * Draws a recommended widget as a thumbnail with a bordered panel beside it, holding a title link
 * and a description. The constructor builds the controls with sample texts; setView then fills
 * them from the view's widget, and updateWidget later replaces only what has changed. Title
 * changes go through setTitle, which also fits the link to its text.
 */
#include "manager/gallery/qzRecommandWidgetView.h"
#include "manager/data/Utf8Text.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTransPanel.h"

// The parts are placed for this size: the panel starts at x 82 and is 215 wide, which ends exactly
// at 297.
const wxSize qzRecommandWidgetView::TileSize(297, 99);

namespace {

// Used both to draw the title and to measure it in setTitle; the two must agree or the link's size
// will not fit its text.
const int TitleAlignment = QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE;

// Title and description share the toolkit's font at 9 points; made once and kept for the process.
const wxFont& textFont()
{
    static const wxFont* font = [] {
        // Works on a copy, so the new point size does not reach the toolkit's default font.
        wxFont* made = new wxFont(getDefaultFont());
        made->SetPointSize(9);
        return made;
    }();
    return *font;
}

}  // namespace

qzRecommandWidgetView::qzRecommandWidgetView(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                             wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                             const wxString& name, int features)
    : qzSingleWidgetView(parentObject, transparent, parent, id, pos, size, style, name, features, false)
{
    // The base built itself with its own versions: these are this tile's.
    createNameFont();
    // Has to run before the description is made, because it creates m_infoPanel, the description's
    // parent. The call is needed here since virtual calls made while the base constructor runs do
    // not reach this class.
    createNameLabel();
    // Starts at y 21, where the title's 5 + 16 pixels end, and reaches 81 of the panel's 83. The
    // sample text stays until a widget is set.
    m_descriptionText = new qzStaticText(
        m_infoPanel, true, m_infoPanel, wxID_ANY,
        wxString(L"这里显示的是widget的详细信息，如果信息过长，将会用...来表示来表示来表示来表示来表示来表示来表示来表示"
                 L"来表示来表示来表示"),
        wxPoint(5, 21), wxSize(205, 60), 0, wxT("staticText"));
    m_descriptionText->SetFont(textFont());
    m_descriptionText->SetForegroundColour(wxColour(255, 255, 255));
    m_descriptionText->setMargins(qzMargins(0, 0, 0, 0));
    m_descriptionText->setAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_TOP);
    m_descriptionText->addClipWindow(m_infoPanel);
    m_descriptionText->setEllipsis(true);
    if (qzStaticBitmap* thumbnail = getThumbnailControl()) {
        thumbnail->setBorderColour(*wxWHITE);
        thumbnail->Raise();
    }
}

qzRecommandWidgetView::~qzRecommandWidgetView()
{
}

void qzRecommandWidgetView::createNameFont()
{
    textFont();
}

qzStaticText* qzRecommandWidgetView::createNameLabel()
{
    // A second call must not build a second panel and link over the first.
    if (m_infoPanel)
        return nullptr;
    m_infoPanel = new qzTransPanel(this, true, this, wxID_ANY, wxPoint(82, 0), wxSize(215, 83), 0,
                                   wxT("qzTransPanel"));
    m_infoPanel->setBorderPen(wxPen(wxColour(255, 255, 255), 1, wxPENSTYLE_SOLID));
    m_infoPanel->setBackgroundBrush(*wxTRANSPARENT_BRUSH);

    m_titleLink = new qzBitmapLabelURLButton(m_infoPanel, true, m_infoPanel, wxID_ANY, wxNullBitmap, wxPoint(5, 5),
                                             wxSize(205, 16), 0, wxDefaultValidator, wxT("qzBitmapButton"));
    m_titleLink->setTextFont(textFont());
    m_titleLink->setTextColour(wxColour(255, 255, 51));
    m_titleLink->setTextMargins(qzMargins(0, 0, 0, 0));
    m_titleLink->setTextAlignment(TitleAlignment);
    m_titleLink->addClipWindow(m_infoPanel);
    setTitle(wxString(L"澄屿Widget"), true);
    return nullptr;
}

void qzRecommandWidgetView::setTitle(const wxString& name, bool withTooltip)
{
    m_titleLink->setLabelText(name);
    if (withTooltip)
        m_titleLink->SetToolTip(name);
    // Shrinks the link from its initial 205 by 16 pixels to the measured text, so the empty space
    // after a short name is not part of the link.
    m_titleLink->SetSize(qzGetRenderer().getTextExtent(name, textFont(), TitleAlignment, qzMargins(0, 0, 0, 0)));
}

void qzRecommandWidgetView::setView(AutoCleanComInterface<qzIView> view)
{
    // The parameter is given away here, so the code below asks getView for the view instead of
    // using it.
    qzSingleWidgetView::setView(std::move(view));
    qzWidget* widget = getView() ? getView()->getWidget() : nullptr;
    if (!widget)
        return;
    m_descriptionText->SetLabel(fromUtf8(widget->getDescription()));
    setTitle(fromUtf8(widget->getName()), true);
    // The link opens only web addresses: the address comes from the server's reply.
    m_titleLink->setURL(fromUtf8(widget->getWidgetURL()));
}

void qzRecommandWidgetView::updateWidget(qzIWidget* previous)
{
    qzSingleWidgetView::updateWidget(previous);
    qzWidget* widget = getView() ? getView()->getWidget() : nullptr;
    // Without a previous state there is nothing to compare with, and the texts stay as they are.
    if (!widget || !previous)
        return;
    // Each text is compared with its former value and set only if it differs: if just the
    // description changed, title and address are left alone and the link is not measured again.
    const Utf8StringRet description = widget->getDescription();
    if (!(description == previous->getDescription()))
        m_descriptionText->SetLabel(fromUtf8(description));
    const Utf8StringRet name = widget->getName();
    if (!(name == previous->getName()))
        setTitle(fromUtf8(name), false);
    const Utf8StringRet url = widget->getWidgetURL();
    if (!(url == previous->getWidgetURL()))
        m_titleLink->setURL(fromUtf8(url));
}

qzIPageItemView* qzRecommandWidgetView::clone(qzITransObject* parentObject, wxWindow* parent)
{
    qzRecommandWidgetView* copy =
        new qzRecommandWidgetView(parentObject, isTransparent(), parent, wxID_ANY, wxPoint(300, 300), TileSize, 0,
                                  wxT("qzRecommandWidgetView"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    if (qzIView* view = getView()) {
        // Takes a reference for the copy, since original and copy then show the same view and may
        // end at different times.
        view->AddRef();
        copy->attachView(view);
    }
    // The copy takes over the visibility of the original and is clipped to its new parent, not to
    // the original's page.
    copy->Show(IsShown());
    copy->addClipWindow(parent);
    return copy;
}
