/*
 * Drives a row of page buttons from m_model, which holds the entries, the numbers on view and the
 * current page. A setter or a click changes the model first; present() then compares its layout
 * count with the last one shown and either rebuilds the row or only refreshes numbers and
 * selection. A rebuild makes the buttons, numbers them and puts them into m_row, in that order.
 * Page clicks go on to the browser through turnBrowser(), while the "..." clicks end in the pager.
 */
#include "manager/gallery/qzBrowserPageControl.h"
#include "manager/gallery/qzBrowserPageControlItem.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include <algorithm>

namespace {

// One set shared by the pagers; the constructor has loadSkins() fill it before a button can take
// its font.
struct PagerSkins
{
    wxFont font;
    wxBitmap first, previous, next, last;
};

PagerSkins& skins()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static PagerSkins* loaded = new PagerSkins;
    return *loaded;
}

}  // namespace

void qzBrowserPageControl::loadSkins()
{
    static bool done = false;
    if (done)
        return;
    // Set before the loading, so it is tried once per process; newFixedButton() leaves off a
    // bitmap that is not OK.
    done = true;
    PagerSkins& s = skins();
    s.font = getDefaultFont();
    s.font.SetPointSize(8);
    s.font.SetWeight(wxFONTWEIGHT_BOLD);
    s.first = loadSkinImage(wxT("pgFirst.png"), wxBITMAP_TYPE_PNG);
    s.previous = loadSkinImage(wxT("pgPre.png"), wxBITMAP_TYPE_PNG);
    s.next = loadSkinImage(wxT("pgNext.png"), wxBITMAP_TYPE_PNG);
    s.last = loadSkinImage(wxT("pgLast.png"), wxBITMAP_TYPE_PNG);
}

qzBrowserPageControl::qzBrowserPageControl(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                           wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                           const wxString& name, int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features),
      m_row(qzLayoutInnerList::LIST_GRID)
{
    // Virtual calls made inside the base constructor do not reach DoSetSize() below, so the first
    // size and capacity are set by hand here.
    m_row.setSize(size);
    loadSkins();
    enablePaint(false);
    computeCapacity();
}

// The buttons are child windows: the wxWindow base deletes them, after m_row and the other members
// are gone.
qzBrowserPageControl::~qzBrowserPageControl() = default;

void qzBrowserPageControl::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // The arguments may be wxDefaultCoord, so the real size is read before and after. A pure move
    // leaves the row and its capacity alone.
    const wxSize before = GetSize();
    qzTransPanel::DoSetSize(x, y, width, height, sizeFlags);
    if (GetSize() == before)
        return;
    m_row.setSize(GetSize());
    computeCapacity();
}

void qzBrowserPageControl::computeCapacity()
{
    // Counted in fixed 14 by 14 cells, whatever width setPageNumber() gives a number button.
    m_model.setCapacity(m_row.countFit(wxSize(CellSize, CellSize)));
}

qzBrowserPageControlItem* qzBrowserPageControl::newItem()
{
    // At (-20, -20) a 14 pixel button ends at -6, outside the client area, so it cannot show
    // before the row places it.
    return new qzBrowserPageControlItem(this, true, this, wxID_ANY, wxNullBitmap, wxPoint(-20, -20),
                                        wxSize(CellSize, CellSize), wxBU_AUTODRAW, wxT("button"), skins().font);
}

qzBrowserPageControlItem* qzBrowserPageControl::newFixedButton(const wxString& label, const wxBitmap& bitmap,
                                                               void (qzBrowserPageControl::*handler)(wxCommandEvent&))
{
    qzBrowserPageControlItem* button = newItem();
    if (!label.empty())
        button->setLabelText(label);
    if (bitmap.IsOk()) {
        button->SetBitmap(bitmap);
        button->setBitmapAlignment(QZ_ALIGN_CENTRE);
    }
    button->Hide();
    button->Bind(wxEVT_BUTTON, handler, this);
    return button;
}

void qzBrowserPageControl::createFixedButtons()
{
    // The six fixed buttons are made together, so m_first stands for all of them.
    if (m_first)
        return;
    const PagerSkins& s = skins();
    m_previousGroup = newFixedButton(wxT("..."), wxNullBitmap, &qzBrowserPageControl::onPreviousGroupClicked);
    m_previous = newFixedButton(wxEmptyString, s.previous, &qzBrowserPageControl::onPreviousClicked);
    m_first = newFixedButton(wxEmptyString, s.first, &qzBrowserPageControl::onFirstClicked);
    m_nextGroup = newFixedButton(wxT("..."), wxNullBitmap, &qzBrowserPageControl::onNextGroupClicked);
    m_next = newFixedButton(wxEmptyString, s.next, &qzBrowserPageControl::onNextClicked);
    m_last = newFixedButton(wxEmptyString, s.last, &qzBrowserPageControl::onLastClicked);
}

void qzBrowserPageControl::syncNumberButtons()
{
    // A negative count would turn into a huge size_t and the first loop would go on making
    // buttons, hence the floor of 0.
    const size_t wanted = static_cast<size_t>(std::max(m_model.numberCount(), 0));
    while (m_numbers.size() < wanted) {
        qzBrowserPageControlItem* button = newItem();
        button->Hide();
        button->Bind(wxEVT_BUTTON, &qzBrowserPageControl::onNumberClicked, this);
        m_numbers.push_back(button);
    }
    // Surplus buttons go from the end, which keeps index i on page firstNumberPage() + i: from 10
    // buttons to 7, indexes 9, 8 and 7 go. Each leaves m_selected and the row before Destroy(), or
    // both would keep a dangling pointer.
    while (m_numbers.size() > wanted) {
        qzBrowserPageControlItem* button = m_numbers.back();
        m_numbers.pop_back();
        button->Unbind(wxEVT_BUTTON, &qzBrowserPageControl::onNumberClicked, this);
        if (button == m_selected)
            m_selected = nullptr;
        const int index = m_row.indexOf(button);
        if (index >= 0)
            m_row.removeItem(index, 1, nullptr);
        button->Destroy();
    }
}

void qzBrowserPageControl::setCurrentPage(int page)
{
    m_model.setCurrentPage(page);
    present();
}

void qzBrowserPageControl::setPageCount(int count)
{
    m_model.setPageCount(count);
    present();
}

void qzBrowserPageControl::update()
{
    m_model.update();
    present();
}

void qzBrowserPageControl::present()
{
    // The order matters: layoutRow() calls Hide() on the fixed buttons, so they must exist, and
    // setNumbers() can change widths, so it runs before the buttons enter the row. Nothing is
    // created while the model's layout count is still 0.
    if (m_model.layoutCount() != m_presentedLayout) {
        m_presentedLayout = m_model.layoutCount();
        createFixedButtons();
        syncNumberButtons();
        setNumbers();
        layoutRow();
        return;
    }
    setNumbers();
}

void qzBrowserPageControl::setNumbers()
{
    // Stays null when the current page is not among the numbers on view, as can happen after a
    // "..." click.
    m_selected = nullptr;
    for (size_t i = 0; i < m_numbers.size(); ++i) {
        qzBrowserPageControlItem* button = m_numbers[i];
        // With firstNumberPage() at 10, button 2 gets page 12 and shows "13".
        button->setPageNumber(m_model.firstNumberPage() + static_cast<int>(i));
        const bool current = button->getPage() == m_model.currentPage();
        button->setSelected(current);
        if (current)
            m_selected = button;
    }
}

qzBrowserPageControlItem* qzBrowserPageControl::buttonFor(const PagerModel::Entry& entry) const
{
    switch (entry.kind) {
    case PagerModel::FirstPage: return m_first;
    case PagerModel::PreviousPage: return m_previous;
    case PagerModel::PreviousGroup: return m_previousGroup;
    case PagerModel::NextGroup: return m_nextGroup;
    case PagerModel::NextPage: return m_next;
    case PagerModel::LastPage: return m_last;
    case PagerModel::Number: {
        const int index = entry.page - m_model.firstNumberPage();
        // Page 12 with first page 10 gives m_numbers[2]; an index outside the buttons gives null,
        // which layoutRow() skips.
        return index >= 0 && index < static_cast<int>(m_numbers.size()) ? m_numbers[index] : nullptr;
    }
    }
    return nullptr;
}

void qzBrowserPageControl::layoutRow()
{
    qzLayoutElementVector taken;
    // Empties the row only; the buttons stay reachable through the members, so the taken list can
    // be dropped.
    m_row.takeItems(taken);
    std::vector<qzBrowserPageControlItem*> shown;
    for (const PagerModel::Entry& entry : m_model.row())
        if (qzBrowserPageControlItem* button = buttonFor(entry))
            shown.push_back(button);
    // Buttons without an entry in the model's row are hidden, since leaving m_row does not hide a
    // window.
    for (qzBrowserPageControlItem* button : {m_first, m_previous, m_previousGroup, m_nextGroup, m_next, m_last})
        if (std::find(shown.begin(), shown.end(), button) == shown.end())
            button->Hide();
    for (qzBrowserPageControlItem* button : m_numbers)
        if (std::find(shown.begin(), shown.end(), button) == shown.end())
            button->Hide();
    for (qzBrowserPageControlItem* button : shown) {
        m_row.insertItem(button, -1, nullptr);
        button->Show();
    }
    delayRefresh(wxRegion(GetClientRect()));
}

std::vector<qzBrowserPageControlItem*> qzBrowserPageControl::shownButtons() const
{
    std::vector<qzBrowserPageControlItem*> shown;
    // IsShown() is the button's own flag, so the result does not depend on whether the pager
    // itself is visible.
    for (int i = 0; i < m_row.getItemCount(); ++i)
        if (qzBrowserPageControlItem* button = dynamic_cast<qzBrowserPageControlItem*>(m_row.getItem(i)))
            if (button->IsShown())
                shown.push_back(button);
    return shown;
}

qzBrowserPageControlItem* qzBrowserPageControl::selectedButton() const
{
    return m_selected;
}

void qzBrowserPageControl::turnBrowser(int page)
{
    // The pager is brought up to date first, so a call back from gotoPage() meets a row that
    // already matches the model. A negative page leaves the browser where it is.
    present();
    if (m_browser && page >= 0)
        m_browser->gotoPage(page, false, true);
}

void qzBrowserPageControl::onNumberClicked(wxCommandEvent& event)
{
    qzBrowserPageControlItem* button = dynamic_cast<qzBrowserPageControlItem*>(event.GetEventObject());
    // One handler serves the number buttons, so the page comes from the sender: the button showing
    // "13" passes 12.
    if (button)
        turnBrowser(m_model.clickNumber(button->getPage()));
}

void qzBrowserPageControl::onFirstClicked(wxCommandEvent&)
{
    turnBrowser(m_model.clickFirst());
}

void qzBrowserPageControl::onPreviousClicked(wxCommandEvent&)
{
    turnBrowser(m_model.clickPrevious());
}

void qzBrowserPageControl::onNextClicked(wxCommandEvent&)
{
    turnBrowser(m_model.clickNext());
}

void qzBrowserPageControl::onLastClicked(wxCommandEvent&)
{
    turnBrowser(m_model.clickLast());
}

void qzBrowserPageControl::onPreviousGroupClicked(wxCommandEvent&)
{
    // Bypasses turnBrowser(), so the browser keeps its page while other numbers come into view.
    m_model.clickPreviousGroup();
    present();
}

void qzBrowserPageControl::onNextGroupClicked(wxCommandEvent&)
{
    m_model.clickNextGroup();
    present();
}
