#pragma once
// The row of page buttons under the widget browser: first, previous, "...", a group of numbered pages, "...",
// next and last, each shown only where it applies. It mirrors the page count and current page the browser
// tells it, and a click turns the browser to that page; the "..." buttons only change the numbers on view.
#include "manager/gallery/model/PagerModel.h"
#include "manager/gallery/model/qzIBrowserPageControl.h"
#include "toolkit/qzLayoutInnerList.h"
#include "toolkit/qzTransPanel.h"
#include <vector>

class qzBrowserPageControlItem;
class qzIManagerBrowser;

class qzBrowserPageControl : public qzTransPanel, public qzIBrowserPageControl
{
public:
    static constexpr int CellSize = 14;

    qzBrowserPageControl(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style = 0,
                         const wxString& name = wxT("qzBrowserPageControl"),
                         int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzBrowserPageControl() override;

    void setBrowser(qzIManagerBrowser* browser) { m_browser = browser; }

    void setCurrentPage(int page) override;
    void setPageCount(int count) override;
    void update() override;

    int getNumberButtonCount() const { return m_model.numberCount(); }
    const PagerModel& model() const { return m_model; }
    // The shown buttons, left to right.
    std::vector<qzBrowserPageControlItem*> shownButtons() const;
    // The number button drawn as current, or null.
    qzBrowserPageControlItem* selectedButton() const;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    static void loadSkins();
    qzBrowserPageControlItem* newItem();
    qzBrowserPageControlItem* newFixedButton(const wxString& label, const wxBitmap& bitmap,
                                             void (qzBrowserPageControl::*handler)(wxCommandEvent&));
    void createFixedButtons();
    void syncNumberButtons();
    void computeCapacity();
    // Shows what the model holds: the row again when it was laid out anew, else only the selection.
    void present();
    void setNumbers();
    void layoutRow();
    qzBrowserPageControlItem* buttonFor(const PagerModel::Entry& entry) const;
    void turnBrowser(int page);

    void onNumberClicked(wxCommandEvent& event);
    void onFirstClicked(wxCommandEvent& event);
    void onPreviousClicked(wxCommandEvent& event);
    void onNextClicked(wxCommandEvent& event);
    void onLastClicked(wxCommandEvent& event);
    void onPreviousGroupClicked(wxCommandEvent& event);
    void onNextGroupClicked(wxCommandEvent& event);

    PagerModel m_model;
    qzLayoutInnerList m_row;
    qzIManagerBrowser* m_browser = nullptr;
    qzBrowserPageControlItem* m_first = nullptr;
    qzBrowserPageControlItem* m_previous = nullptr;
    qzBrowserPageControlItem* m_previousGroup = nullptr;
    qzBrowserPageControlItem* m_last = nullptr;
    qzBrowserPageControlItem* m_next = nullptr;
    qzBrowserPageControlItem* m_nextGroup = nullptr;
    qzBrowserPageControlItem* m_selected = nullptr;
    std::vector<qzBrowserPageControlItem*> m_numbers;
    int m_presentedLayout = 0;
};
