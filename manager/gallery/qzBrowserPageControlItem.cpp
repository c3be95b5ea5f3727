/*
 * Styles a pager button and keeps its label, width and toggle state in step with the page it
 * stands for. Pages count from 0 and labels from 1, and unchanged values return early without a
 * resize or repaint.
 */
#include "manager/gallery/qzBrowserPageControlItem.h"
#include "toolkit/qzRenderer.h"

qzBrowserPageControlItem::qzBrowserPageControlItem(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                                   wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                                   const wxSize& size, long style, const wxString& name,
                                                   const wxFont& font)
    : qzBitmapToggleButton(parentObject, transparent, parent, id, bitmap, pos, size, style, wxDefaultValidator, name)
{
    setNormalTextColour(wxColour(255, 255, 255, 255));
    setHoverTextColour(wxColour(255, 255, 255, 255));
    setPressedTextColour(wxColour(255, 255, 0, 255));
    setTextFont(font);
    setTextAlignment(QZ_ALIGN_CENTRE);
    setTextMargins(qzMargins(0));
    SetCursor(wxCursor(wxCURSOR_HAND));
}

int qzBrowserPageControlItem::widthFor(int number)
{
    // 9 gives 10 pixels, 10 and 99 give 14, and 100 or more gives 18.
    if (number < 10)
        return 10;
    return number < 100 ? 14 : 18;
}

void qzBrowserPageControlItem::setPageNumber(int page)
{
    // Page 9 becomes number 10, so the button widens from 10 to 14 pixels.
    const int number = page + 1;
    if (number == m_number)
        return;
    SetSize(wxSize(widthFor(number), Height));
    m_number = number;
    setLabelText(wxString::Format(wxT("%d"), number));
}

bool qzBrowserPageControlItem::moveTo(const wxPoint& position, HDWP batch)
{
    return qzMoveWindowTo(this, position, batch);
}

void qzBrowserPageControlItem::setSelected(bool selected)
{
    // setNumbers() calls this for each number button on every present, so only real changes
    // repaint.
    if (selected == isToggled())
        return;
    setToggled(selected);
    Refresh();
}
