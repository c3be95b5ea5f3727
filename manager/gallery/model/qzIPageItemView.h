#pragma once
// A tile on a browser page: it shows one view of a group and is placed by the page's grid.
#include "toolkit/qzISelectedLayoutListItem.h"
#include <wx/gdicmn.h>

class qzIView;
class qzIWidget;
class qzITransObject;
class qzStaticBitmap;
class wxWindow;

class qzIPageItemView : public qzISelectedLayoutListItem
{
public:
    // The library changed the tile's widget; previous is its state before the change (no reference passes).
    virtual void updateWidget(qzIWidget* previous) = 0;
    // No reference added; null when the tile shows no view.
    virtual qzIView* getView() = 0;
    // Takes over the caller's reference, then shows the view's stored selection.
    virtual void attachView(qzIView* view) = 0;
    // A new tile of the same view (with a reference of its own) on another page.
    virtual qzIPageItemView* clone(qzITransObject* parentObject, wxWindow* parent) = 0;
    // Screen rectangle just below the thumbnail, where the tile toolbar goes; empty for a tile without one.
    virtual wxRect getThumbnailRect() = 0;
    // Null for a tile without a thumbnail.
    virtual qzStaticBitmap* getThumbnailControl() = 0;
    // The thumbnail still waits to be read from disk.
    virtual bool isThumbnailPending() = 0;
    virtual void loadThumbnail() = 0;
};
