/*
 * Applies downloaded results and newly saved thumbnails to the widget library and then tells the
 * gallery. Widgets are reloaded before they are changed, since the cached copy may be out of date,
 * and the server's data is stored between beginDatabase and commitDatabase. When that fails, the
 * cached widget is reloaded or the list is reported as unchanged. Single widgets are reported
 * through m_changed, while the recommendation and tag lists go through m_forward to the window
 * that asked, even when the download failed.
 */
#include "manager/app/qzResultHandlers.h"
#include "manager/data/ManagerLog.h"
#include "manager/data/qzImageManager.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzLibrary.h"
#include "share/qzTagWidget.h"
#include "share/qzWidget.h"
#include <wx/log.h>

namespace {

const wxSize ThumbnailBox(89, 89);

// An empty path means that the widget has no file of its own, so callers can pass the result of
// ownThumbnailPath unchecked.
void deleteFile(const std::string& utf8Path)
{
    if (!utf8Path.empty())
        DeleteFileW(convertUtf8ToWstring(utf8Path).c_str());
}

// The file of the widget's own picture; empty for the default one, which every widget without a picture shares.
std::string ownThumbnailPath(qzIWidget* widget)
{
    return widget && !widget->isDefaultThumbnail() ? widget->getThumbnailPath().str() : std::string();
}

// The old picture goes only once the new one is loaded and recorded.
void deleteReplacedThumbnail(const std::string& oldPath, const std::string& newPath)
{
    // The new picture may have been written under the old name; deleting by that name would then
    // remove the one just recorded.
    if (oldPath != newPath)
        deleteFile(oldPath);
}

}  // namespace

qzResultHandlers::qzResultHandlers(qzLibrary& library, qzImageManager& images, Forward forward, Changed changed)
    : m_library(library), m_images(images), m_forward(std::move(forward)), m_changed(std::move(changed))
{
}

void qzResultHandlers::tellChanged(qzIWidget* widget, qzIWidget* previous)
{
    if (m_changed)
        m_changed(widget, previous);
}

void qzResultHandlers::onPictureDownloaded(qzShowWidgetListEvent& event)
{
    AutoCleanComInterface<qzIWidget> widget = event.getWidget();
    if (!widget)
        return;
    const std::string newPath = widget->getThumbnailFolder().str() + event.getFileName();
    // Begun before the reload, so that the test and the save below rest on the same record. Each
    // return past this point commits first.
    m_library.beginDatabase();
    widget->reload();
    if (widget->isDownloadedThumbnail() && !widget->isDefaultThumbnail()) {
        // The widget already shows a server picture: this one is not needed.
        deleteFile(newPath);
        m_library.commitDatabase();
        return;
    }
    // Must be read before setThumbnail, after which the widget names the new file.
    const std::string oldPath = ownThumbnailPath(widget.get());
    bool loads;
    {
        // Silences wxWidgets' own message about a broken picture; the block ends before the log
        // line below is written.
        wxLogNull quiet;
        loads = qzImageManager::load(newPath, true, ThumbnailBox, true).IsOk();
    }
    if (!loads) {
        QZ_MANAGER_LOG("the downloaded thumbnail does not load: " + newPath);
        deleteFile(newPath);
        m_library.commitDatabase();
        return;
    }
    widget->setThumbnail(event.getFileName().c_str());
    widget->setDownloadedThumbnail(true);
    AutoCleanComInterface<qzIWidget> previous;
    const bool saved = widget->save(previous, false);
    // The commit stands first in the test so that it runs even after a failed save and the
    // transaction is closed either way.
    if (!m_library.commitDatabase() || !saved) {
        // The record still names the old picture: memory follows it, and the new file is not kept.
        QZ_MANAGER_LOG("the downloaded thumbnail could not be recorded: " + newPath);
        widget->reload();
        deleteFile(newPath);
        return;
    }
    cacheRecordedThumbnail(widget.get());
    deleteReplacedThumbnail(oldPath, newPath);
    if (previous)
        tellChanged(widget.get(), previous.get());
}

// A picture from the server takes precedence, so a widget that has one is left alone. Otherwise
// the recorded file is loaded into the image cache; if it does not load, it is deleted and the
// default picture is recorded in its place.
void qzResultHandlers::onThumbnailSaved(int widgetId)
{
    AutoCleanComInterface<qzWidget> widget(m_library.searchWidgetByID(widgetId));
    if (!widget)
        return;
    AutoCleanComInterface<qzIWidget> previous = widget->reload();
    if (widget->isDownloadedThumbnail())
        return;
    if (cacheRecordedThumbnail(widget.get())) {
        // The earlier state names the file that is now out of date. If that state is null, the
        // path is empty and nothing is deleted.
        deleteReplacedThumbnail(ownThumbnailPath(previous.get()), widget->getThumbnailPath().str());
        tellChanged(widget.get(), previous.get());
        return;
    }
    QZ_MANAGER_LOG("The image file to be loaded is not valid.");
    // The path has to be taken while the widget still names the broken file.
    deleteFile(ownThumbnailPath(widget.get()));
    widget->setThumbnail(qzWidget::DefaultThumbnail);
    widget->save(false);
}

bool qzResultHandlers::cacheRecordedThumbnail(qzIWidget* widget)
{
    wxLogNull quiet;
    bool loaded = false;
    m_images.getThumbnail(widget->getDatabaseID(), widget, true, true, ThumbnailBox, true, &loaded);
    return loaded;
}

void qzResultHandlers::onWidgetInfoRefreshed(qzWidgetPackDownloadedEvent& event)
{
    if (!event.isSuccess() || event.getWidgetDatabaseID() == 0)
        return;
    const qzRecommandWidgetDataPtr record = event.getWidgetData();
    AutoCleanComInterface<qzWidget> widget(m_library.searchWidgetByID(event.getWidgetDatabaseID()));
    if (!widget || !record)
        return;
    // Read and written under one write lock, so that another program's change in between is not overwritten.
    m_library.beginDatabase();
    AutoCleanComInterface<qzIWidget> beforeReload = widget->reload();
    // Tells whether the record altered anything; if not, nothing is saved and no window is told.
    const bool changed = record->applyToWidget(widget.get(), false, false, false);
    AutoCleanComInterface<qzIWidget> previous;
    const bool saved = changed && widget->save(previous, false);
    // The commit runs in any case. A change that was made but not stored is taken out of the
    // cached widget again by the reload below.
    if (m_library.commitDatabase() && saved)
        tellChanged(widget.get(), beforeReload.get());
    else if (changed)
        widget->reload();
}

void qzResultHandlers::onRecommendList(qzShowWidgetListEvent& event)
{
    if (event.isSuccess()) {
        // An empty list keeps the group as it is; it is still passed on, as the only thing that tells the
        // item its request has ended.
        const bool empty = event.getWidgetList()->empty();
        m_library.beginDatabase();
        // Has to come before the comparison, because it fills in localWidget, by which
        // recommendedGroupDiffers and the loop below find the widgets.
        bool changed = applyRecommendList(event);
        changed = !empty && (recommendedGroupDiffers(event) || changed);
        if (changed) {
            AutoCleanComInterface<qzIGroup> group(m_library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
            if (group) {
                group->removeAll(false);
                // Counts inserted widgets and not records, so the positions have no gaps: if the
                // second of three records has no widget, the other two get 0 and 1.
                int index = 0;
                for (const _qzRecommandWidgetData& record : *event.getWidgetList())
                    if (record.localWidget)
                        group->insertWidget(record.localWidget.get(), index++);
            }
        }
        if (!m_library.commitDatabase()) {
            QZ_MANAGER_LOG("the recommendation list could not be stored; the group stays as it was");
            changed = false;
        }
        // The receiver gets an emptied list and learns from the flag set below whether the stored
        // group changed.
        event.getWidgetList()->clear();
        event.setReloadPicture(changed);
    }
    if (m_forward)
        m_forward(event.GetId(), event);
}

// Gives the records their library widgets, inside the caller's transaction. An id of 0, or one
// whose widget is gone, leads to a new widget, which is saved in any case; an existing one is
// saved only if applyToWidget altered it.
bool qzResultHandlers::applyRecommendList(qzShowWidgetListEvent& event)
{
    bool changed = false;
    for (_qzRecommandWidgetData& record : *event.getWidgetList()) {
        AutoCleanComInterface<qzWidget> widget;
        if (record.localWidgetID > 0)
            widget.attach(m_library.searchWidgetByID(record.localWidgetID));
        // The cached copy may be older than the file: another program may have changed the widget since.
        if (widget && !widget->reload())
            widget.reset();
        // A record whose widget is gone counts as new.
        const bool isNew = !widget;
        if (isNew)
            widget.attach(m_library.createNewEmbedWidget());
        if (!widget)
            continue;
        if (record.applyToWidget(widget.get(), true, true, true) || isNew) {
            AutoCleanComInterface<qzIWidget> previous;
            widget->save(previous, false);
            changed = true;
            if (!isNew)
                tellChanged(widget.get(), previous.get());
        }
        record.localWidgetID = widget->getDatabaseID();
        record.localWidget = widget;
    }
    return changed;
}

// Order counts as well as membership: for a list A, B and a group with B at 0 and A at 1, both
// views are found, but A's position 1 is not its index 0, so the group differs. An empty list or a
// missing group gives false.
bool qzResultHandlers::recommendedGroupDiffers(qzShowWidgetListEvent& event)
{
    AutoCleanComInterface<qzIGroup> group(m_library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
    const qzRecommandWidgetList& list = *event.getWidgetList();
    if (!group || list.empty())
        return false;
    // A shorter list leaves stale members behind, and a missing view is a difference too.
    if (group->getViewCount() != static_cast<int>(list.size()))
        return true;
    for (size_t i = 0; i < list.size(); ++i) {
        AutoCleanComInterface<qzIView> view(list[i].localWidget ? group->findView(list[i].localWidget.get()) : nullptr);
        if (!view || view->getPosition() != static_cast<long long>(i))
            return true;
    }
    return false;
}

void qzResultHandlers::onTagList(qzShowTagListEvent& event)
{
    bool changed = false;
    AutoCleanComInterface<qzIGroup> group(m_library.getSystemWidgetGroup(ESWGT_TAGS));
    if (event.isSuccess() && group) {
        group->refresh();
        // The group is rebuilt only on a difference, which spares the database when the same tags
        // arrive again.
        changed = tagGroupDiffers(event);
        if (changed) {
            m_library.beginDatabase();
            group->removeAll(false);
            for (const _qzTagWidgetDataRecord& tag : *event.getTagList()) {
                AutoCleanComInterface<qzTagWidget> widget(m_library.createNewTagWidget());
                if (!widget)
                    continue;
                tag.applyToTagWidget(widget.get());
                widget->save(false);
            }
            if (!m_library.commitDatabase()) {
                QZ_MANAGER_LOG("the tag cloud could not be stored; the tag group stays as it was");
                changed = false;
            }
        }
    }
    // True only when a new set of tags was stored; a failed download or an unchanged set gives
    // false, and the event is passed on all the same.
    event.setForwarded(changed);
    if (m_forward)
        m_forward(event.GetId(), event);
}

bool qzResultHandlers::tagGroupDiffers(qzShowTagListEvent& event)
{
    AutoCleanComInterface<qzIGroup> group(m_library.getSystemWidgetGroup(ESWGT_TAGS));
    const qzTagRecordList& tags = *event.getTagList();
    if (!group || group->getViewCount() != static_cast<int>(tags.size()))
        return true;
    qzIViewVector views;
    group->getViews(views);
    bool differs = false;
    for (size_t i = 0; i < tags.size() && !differs; ++i) {
        qzWidget* widget = i < views.size() && views[i] ? views[i]->getWidget() : nullptr;
        qzTagWidget* tagWidget = dynamic_cast<qzTagWidget*>(widget);
        // Compares by applying the record and taking a reported change as a difference, so the
        // cached tag widget may be altered by the test. An id below 1 counts as a difference
        // without that.
        differs = tags[i].localWidgetID < 1 || !tagWidget || tags[i].applyToTagWidget(tagWidget);
    }
    // The references in the vector are released by hand, so the loop ends through its condition
    // and not by returning early.
    views.releaseAll();
    return differs;
}
