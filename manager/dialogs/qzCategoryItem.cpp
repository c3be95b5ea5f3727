/*
 * Lays a tick box and a label button side by side as one list row and turns a click on either into
 * a single notifyActivated call. The row does not change its own selection: the list answers
 * through setSelected, which only sets the tick. The full mark is part of the label's text, so
 * setFull and setLabelText keep that text and m_full in step.
 */
#include "manager/dialogs/qzCategoryItem.h"
#include "manager/data/Utf8Text.h"
#include "share/Utf8StringRet.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzTransCheckBox.h"

const wxString qzCategoryItem::FullMark = wxString::FromUTF8(" (\xE6\xBB\xA1)");

namespace {

const wxFont& rowFont()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static const wxFont* font = [] {
        wxFont* made = new wxFont(getDefaultFont());
        made->SetPointSize(9);
        return made;
    }();
    return *font;
}

// The caller chooses only the width; each row gets the same height, whatever size was asked for.
wxSize rowSize(const wxSize& given)
{
    return wxSize(given.x, qzCategoryItem::RowHeight);
}

}  // namespace

qzCategoryItem::qzCategoryItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                               int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, rowSize(size), style, name, features)
{
    setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    setBorderPen(*wxTRANSPARENT_PEN);
    SetBackgroundColour(wxColour(0, 0, 0, 0));
    m_tick = new qzTransCheckBox(this, true, this, wxID_ANY, wxEmptyString, wxPoint(8, 2), wxSize(14, 14));
    // The label starts at x 30, which is margin 8, tick 14 and gap 8. A row 200 wide leaves it 200
    // - 30 = 170, up to the right edge. The default width is -1 and would come out negative, hence
    // the 10.
    const int labelWidth = size == wxDefaultSize ? 10 : size.x - 8 - 14 - 8;
    m_label = new qzBitmapLabelButton(this, true, this, wxID_ANY, wxNullBitmap, wxPoint(30, 0),
                                      wxSize(labelWidth, RowHeight));
    m_label->setNormalTextColour(*wxBLACK);
    m_label->setHoverTextColour(wxColour(255, 0, 0));
    m_label->setPressedTextColour(wxColour(0, 0, 255));
    m_label->setDisabledTextColour(wxColour(169, 169, 169));
    m_label->setTextAlignment(wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    m_label->setTextMargins(qzMargins(0));
    m_label->setTextFont(rowFont());
    m_label->Bind(wxEVT_BUTTON, &qzCategoryItem::onLabelClicked, this);
    m_tick->Bind(wxEVT_CHECKBOX, &qzCategoryItem::onTickClicked, this);
}

qzCategoryItem::~qzCategoryItem()
{
}

void qzCategoryItem::setGroup(qzIGroup* group)
{
    // The row keeps the reference it is given. A null group clears the name.
    m_group.attach(group);
    setLabelText(group ? fromUtf8(group->getName()) : wxString());
}

void qzCategoryItem::setLabelText(const wxString& text)
{
    m_label->setLabelText(m_full ? text + FullMark : text);
}

void qzCategoryItem::setFull(bool full)
{
    // Must be set before setLabelText runs, as that method reads it to decide on the mark. The
    // EndsWith tests keep a repeated call from adding the mark twice or cutting off part of the
    // name.
    m_full = full;
    const wxString shown = m_label->getLabelText();
    if (full && !shown.EndsWith(FullMark))
        setLabelText(shown);
    else if (!full && shown.EndsWith(FullMark))
        setLabelText(shown.Left(shown.length() - FullMark.length()));
}

bool qzCategoryItem::moveTo(const wxPoint& position, HDWP)
{
    // At once and without repaint: the list repaints once all rows are placed.
    SetSize(position.x, position.y, -1, -1, wxSIZE_USE_EXISTING);
    return true;
}

void qzCategoryItem::enableItem(bool enable)
{
    m_tick->Enable(enable);
    m_label->Enable(enable);
}

// Does not call notifyActivated, so the list can use it while it handles a click.
void qzCategoryItem::setSelected(bool selected)
{
    m_tick->SetValue(selected);
    Refresh();
}

bool qzCategoryItem::isSelected()
{
    return m_tick->GetValue();
}

void qzCategoryItem::onLabelClicked(wxCommandEvent&)
{
    notifyActivated();
}

void qzCategoryItem::onTickClicked(wxCommandEvent&)
{
    // The list's toggle is the only change: the click's own flip is undone first.
    m_tick->SetValue(!m_tick->GetValue());
    notifyActivated();
}
