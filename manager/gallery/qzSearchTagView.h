#pragma once
// One tag of the server's tag cloud on the search page: a link in the tag's font size to the tag's page.
#include "manager/gallery/model/qzIPageItemView.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIView.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzNewListItemControl.h"

class qzSearchTagView : public qzNewListItemControl<qzBitmapLabelURLButton, qzIPageItemView>
{
public:
    qzSearchTagView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id);

    // The tag's font: the toolkit's default one this many pixels high; a size the server did not give
    // (below 1) keeps the default 10 pixels.
    static wxFont tagFont(int pixelHeight);

    void updateWidget(qzIWidget*) override {}
    qzIView* getView() override { return m_view.get(); }
    // Shows the view's tag: its name, in its size, linked to its page. A view without widget changes nothing.
    void attachView(qzIView* view) override;
    qzIPageItemView* clone(qzITransObject* parentObject, wxWindow* parent) override;
    wxRect getThumbnailRect() override { return wxRect(); }
    qzStaticBitmap* getThumbnailControl() override { return nullptr; }
    bool isThumbnailPending() override { return false; }
    void loadThumbnail() override {}

private:
    AutoCleanComInterface<qzIView> m_view;
};

// The size a tag link of the view takes; 0 x 0 for a view without widget.
wxSize tagViewSize(qzIView* view);
