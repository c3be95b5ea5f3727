#pragma once
// A page of tiles in the widget browser: a grid of equal cells with its own paint buffer. It
// refuses tiles beyond its capacity and shows a text while it holds none.
#include "manager/gallery/model/qzIPageView.h"
#include "toolkit/qzIBufferObject.h"
#include "toolkit/qzSameSizeLayoutInnerGrid.h"
#include "toolkit/qzTransPanel.h"

class qzLayoutFormat;
class qzStaticText;

class qzWidgetPageView : public qzTransPanel, public qzIBufferObject, public qzIPageView
{
public:
    qzWidgetPageView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxT("qzTransPanel"),
                     int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzWidgetPageView() override;

    // The tile size, also the grid's cell size: recomputes the capacity.
    void setItemSize(const wxSize& size);
    // So that the main window can be dragged by it.
    qzStaticText* getEmptyTextControl();
    // The grid's gaps, margins and alignment.
    qzLayoutFormat& getLayoutFormat();

    // The page window's size, for the layout and for the own buffer alike.
    wxSize getSize() override;
    wxPoint getOffsetIn(wxWindow* window) override;
    wxPoint getScrollOffset() override;
    wxRect getRect() override;

    wxPoint getPosition() override;
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override;
    void enableItem(bool enable) override;
    void destroyItem() override;

    qzIBufferObject* getBufferObject() override { return this; }

    int insertView(qzIPageItemView* item, int index, bool delayed) override;
    qzIPageItemView* removeViewAt(int index, bool delayed) override;
    qzIPageItemView* findView(qzIView* view, int* index) override;
    qzIPageItemView* findViewByWidget(qzIWidget* widget, int* index) override;
    qzIPageItemView* viewAt(int index) override;
    bool canFit(const wxSize& itemSize) override;
    int capacity() override;
    int viewCount() override;
    qzIPageView* createNextPage(qzITransObject* parentObject, wxWindow* parent) override;
    void setEmptyText(const wxString& text) override;
    wxString getEmptyText() override;
    bool isAllSelected() override;
    void collectSelected(std::vector<qzIView*>& out, bool selected) override;
    int loadPendingViews(int max) override;
    bool hasPendingViews() override;

protected:
    qzSameSizeLayoutInnerGrid& grid() { return m_grid; }
    // A page of this kind for createNextPage.
    virtual qzWidgetPageView* makeSibling(qzITransObject* parentObject, bool transparent, wxWindow* parent);
    // Gives next this page's grid settings and the own-buffer painting of a new page.
    void setUpNextPage(qzWidgetPageView* next, wxWindow* parent);
    // Nothing for an empty region; delayed: at the next screen paint.
    void repaint(const wxRegion& region, bool delayed);

private:
    static wxFont emptyTextFont();

    wxSize m_itemSize;
    qzSameSizeLayoutInnerGrid m_grid;
    qzStaticText* m_emptyText = nullptr;
};
