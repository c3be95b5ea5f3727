#pragma once
// The search row's page: items of any size in justified rows, any number of them, complete when made.
#include "manager/gallery/qzWidgetPageView.h"

class qzSearchWidgetPageView : public qzWidgetPageView
{
public:
    qzSearchWidgetPageView(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                           wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = 0,
                           const wxString& name = wxT("qzTransPanel"),
                           int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);

    bool canFit(const wxSize& itemSize) override;
    // -1: any number.
    int capacity() override;
    qzIPageView* createNextPage(qzITransObject* parentObject, wxWindow* parent) override;
    int loadPendingViews(int max) override;
    bool hasPendingViews() override;

protected:
    qzWidgetPageView* makeSibling(qzITransObject* parentObject, bool transparent, wxWindow* parent) override;

private:
    // Free-size cells in justified rows, centred at the bottom.
    void useSearchLayout();
};
