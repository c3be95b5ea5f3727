#pragma once
// A tile: one view of a group with its thumbnail, a check box for the selection and the widget's
// name. It keeps the thumbnail current and brings up the tile toolbar on hover.
#include "manager/qzIPageItemView.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/qzTransPanel.h"

class qzIView;
class qzStaticText;

class qzSingleWidgetView : public qzTransPanel, public qzIPageItemView
{
public:
    qzSingleWidgetView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name, int features,
                       bool withNameLabel);
    // Destroys a toolbar that still exists and releases the view.
    ~qzSingleWidgetView() override;

    wxPoint getPosition() override;
    wxSize getSize() override;
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override;
    void enableItem(bool enable) override;
    void destroyItem() override;
    // The selection is stored with the view; the check box shows it.
    void setSelected(bool selected) override;
    bool isSelected() override;
    void onSelectionChanged() override;

    void updateWidget(qzIWidget* previous) override;
    qzIView* getView() override;
    void attachView(qzIView* view) override;
    qzIPageItemView* clone(qzITransObject* parentObject, wxWindow* parent) override;
    wxRect getThumbnailRect() override;
    qzStaticBitmap* getThumbnailControl() override;
    bool isThumbnailPending() override;
    void loadThumbnail() override;

    // The holder's reference passes to the tile.
    virtual void setView(AutoCleanComInterface<qzIView> view);
    virtual qzStaticText* createNameLabel();
    // The default thumbnail and the name font, once per process.
    virtual void createNameFont();
};
