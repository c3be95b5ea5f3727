#pragma once
// A tile: one view of a group with its thumbnail, a check box for the selection and the widget's
// name. It keeps the thumbnail current and brings up the tile toolbar on hover.
#include "manager/gallery/model/qzIPageItemView.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/qzTransPanel.h"

class qzAnimationBitmap;
class qzIView;
class qzStaticText;
class qzTransCheckBox;
class qzWidgetViewToolbar;
class wxMouseEvent;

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

    // Brings the toolbar out below the thumbnail, or sends it away; the first call makes it.
    void showToolbar(bool show);
    qzWidgetViewToolbar* getToolbar() const { return m_toolbar; }
    qzTransCheckBox* getCheckBox() const { return m_checkBox; }
    qzStaticText* getNameLabel() const { return m_nameLabel; }

protected:
    // Takes the thumbnail from the cache, the disk or the server; firstTry stops before the disk.
    void updateThumbnail(bool firstTry);
    static const wxBitmap& defaultThumbnail();
    static const wxFont& nameFont();

    qzAnimationBitmap* m_thumbnail = nullptr;
    qzTransCheckBox* m_checkBox = nullptr;
    qzStaticText* m_nameLabel = nullptr;
    AutoCleanComInterface<qzIView> m_view;
    qzWidgetViewToolbar* m_toolbar = nullptr;
    bool m_pending = true;

private:
    void queueMissingDownloads(bool* pictureQueued);
    bool showAnimatedThumbnail();
    bool showStillThumbnail();
    // The library is told the file is gone; the tile tries again with the default thumbnail.
    void resetToDefaultThumbnail();
    void setNameText(const wxString& name);

    void onThumbnailEnter(wxMouseEvent& event);
    void onThumbnailLeave(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
};
