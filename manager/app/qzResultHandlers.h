#pragma once
// What the application does with the server's results on the GUI thread: a downloaded thumbnail, a
// refreshed widget description, the recommendation list and the tag cloud, written into the library; and
// with the picture a widget host saved for its widget.
#include <functional>

class qzIWidget;
class qzImageManager;
class qzLibrary;
class qzShowTagListEvent;
class qzShowWidgetListEvent;
class qzWidgetPackDownloadedEvent;
class wxEvent;

class qzResultHandlers
{
public:
    // forward: hands an event to the window of that id (a gallery item), when it exists.
    typedef std::function<void(int windowId, wxEvent& event)> Forward;
    // changed: a library widget was saved with new values; previous is its state before (may be null).
    typedef std::function<void(qzIWidget* widget, qzIWidget* previous)> Changed;

    qzResultHandlers(qzLibrary& library, qzImageManager& images, Forward forward, Changed changed = nullptr);

    void onPictureDownloaded(qzShowWidgetListEvent& event);
    void onRecommendList(qzShowWidgetListEvent& event);
    void onTagList(qzShowTagListEvent& event);
    // A refreshed description of a library widget (database id not 0).
    void onWidgetInfoRefreshed(qzWidgetPackDownloadedEvent& event);
    // The widget host recorded a new picture for the widget (command 9): cached when it loads, else the
    // widget falls back to the default picture.
    void onThumbnailSaved(int widgetId);

private:
    // Reads the widget's recorded picture into the cache, scaled into the tile and written back; false when the
    // file gives no picture.
    bool cacheRecordedThumbnail(qzIWidget* widget);
    bool applyRecommendList(qzShowWidgetListEvent& event);
    bool recommendedGroupDiffers(qzShowWidgetListEvent& event);
    bool tagGroupDiffers(qzShowTagListEvent& event);
    void tellChanged(qzIWidget* widget, qzIWidget* previous);

    qzLibrary& m_library;
    qzImageManager& m_images;
    Forward m_forward;
    Changed m_changed;
};
