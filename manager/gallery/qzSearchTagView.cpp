/*
 * Turns a view's widget into a text link whose label, font and target all come from that widget.
 * The tile and the free function tagViewSize measure through the same helper with the same font,
 * so a layout that asks for the size first gets the size the tile will take. Until a view with a
 * widget is attached, a tile shows a fixed label in the default font.
 */
#include "manager/gallery/qzSearchTagView.h"
#include "manager/data/Utf8Text.h"
#include "share/qzWidget.h"
#include "toolkit/qzRenderer.h"

namespace {

const int TagAlignment = QZ_ALIGN_LEFT | QZ_ALIGN_BOTTOM;
const int DefaultTagHeight = 10;

wxString nameOf(qzWidget* widget)
{
    return fromUtf8(widget->getName());
}

wxSize measure(const wxString& label, const wxFont& font)
{
    return qzGetRenderer().getTextExtent(label, font, TagAlignment, qzMargins(0, 0, 0, 0));
}

}  // namespace

qzSearchTagView::qzSearchTagView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id)
    : qzNewListItemControl<qzBitmapLabelURLButton, qzIPageItemView>(parentObject, transparent, parent, id)
{
    setLabelText(wxString(L"澄屿widget"));
    setTextColour(wxColour(255, 255, 255));
    setTextFont(tagFont(DefaultTagHeight));
    setTextAlignment(TagAlignment);
    setTextMargins(qzMargins(0, 0, 0, 0));
}

wxFont qzSearchTagView::tagFont(int pixelHeight)
{
    wxFont font = getDefaultFont();
    // A height of 0 fails wx's own check and would stop the program on its assertion.
    font.SetPixelSize(wxSize(0, pixelHeight >= 1 ? pixelHeight : DefaultTagHeight));
    return font;
}

void qzSearchTagView::attachView(qzIView* view)
{
    // Takes over the caller's reference before the widget test, so that the early return lets go
    // of it too; m_view then keeps the view it had.
    AutoCleanComInterface<qzIView> held(view);
    qzWidget* widget = view ? view->getWidget() : nullptr;
    if (!widget)
        return;
    const wxString label = nameOf(widget);
    const wxFont font = tagFont(widget->getHeight());
    setLabelText(label);
    setTextFont(font);
    // Only web addresses are opened (the button checks): the address comes from the server's reply.
    setURL(fromUtf8(widget->getWidgetURL()));
    SetSize(measure(label, font));
    m_view = std::move(held);
}

qzIPageItemView* qzSearchTagView::clone(qzITransObject* parentObject, wxWindow* parent)
{
    qzSearchTagView* copy = new qzSearchTagView(parentObject, isTransparent(), parent, wxID_ANY);
    if (qzIView* view = getView()) {
        // attachView takes a reference for itself, so the copy gets one besides this tile's.
        view->AddRef();
        copy->attachView(view);
    }
    return copy;
}

wxSize tagViewSize(qzIView* view)
{
    qzWidget* widget = view ? view->getWidget() : nullptr;
    if (!widget)
        return wxSize(0, 0);
    return measure(nameOf(widget), qzSearchTagView::tagFont(widget->getHeight()));
}
