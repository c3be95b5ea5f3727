// The server's results written into the library: thumbnails, descriptions, recommendations and tags.
#include "tests/manager/LibraryCommitRefusal.h"
#include "manager/data/qzImageManager.h"
#include "manager/app/qzResultHandlers.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/Utf8StringRet.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzLibrary.h"
#include "share/qzTagWidget.h"
#include "share/qzWidget.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support_wx/WxEnvironment.h"
#include <gtest/gtest.h>
#include <wx/image.h>
#include <fstream>
#include <functional>
#include <vector>

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

// Drives the result handlers against a real library database, image cache and thumbnail files, and
// checks that these agree after a server result arrives. A test prepares a widget or list, passes
// in a hand-made event where a download would deliver one, and reads the outcome back through
// reload, findThumbnail and file checks. The two callbacks given to the handlers write into
// forwardedTo and changes, which show what would reach the windows. SQL on a second connection and
// triggers that refuse commits create the stale copies and failed writes that the handlers must
// survive.
class ResultHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The PNG handler must be registered before writePng can save or the handlers can load a
        // picture.
        wxInitAllImageHandlers();
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
    }
    AutoCleanComInterface<qzEmbedWidget> newWidget(const char* name)
    {
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName(name);
        widget->setEmbedCode("<embed src=\"x\">");
        // Saving comes before the widget is used by id: the tests rely on its database row.
        widget->save(false);
        AutoCleanComInterface<qzIGroup> favourites(library.getSystemWidgetGroup(ESWGT_FAVORITES));
        AutoCleanComInterface<qzIView> view;
        // Membership in the favourites gives the widget a view row, which is why the deletion case
        // below removes that row as well. The returned view is released when this method ends.
        favourites->appendWidget(view, widget.get());
        return widget;
    }
    // The name is appended without a separator, so the folder has to end with one.
    std::string fileIn(qzIWidget* widget, const std::string& name) { return widget->getThumbnailFolder().str() + name; }
    void writePng(const std::string& path, int width, int height)
    {
        wxImage image(width, height);
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    }
    void writeBytes(const std::string& path, const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a handler reads it.
        std::ofstream(convertUtf8ToWstring(path).c_str(), std::ios::binary) << bytes;
    }
    // A statement on a connection of its own, as another program of the suite would run it.
    bool runElsewhere(const std::string& sql)
    {
        sqlite3* raw = nullptr;
        // The SQL runs only if the open succeeded. The close below runs either way, since SQLite
        // may hand back a handle even for a failed open, and closing null does nothing.
        bool ok = sqlite3_open(qztest::narrow(env.path(L"qzLibrary.db")).c_str(), &raw) == SQLITE_OK &&
                  sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(raw);
        return ok;
    }
    bool exists(const std::string& path)
    {
        return GetFileAttributesW(convertUtf8ToWstring(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    qzShowWidgetListEvent pictureEvent(qzIWidget* widget, const std::string& name)
    {
        qzShowWidgetListEvent event(qzEVT_PICTURE_DOWNLOADED, -1);
        event.setWidget(widget);
        event.setFileName(name);
        return event;
    }
    // The recommended group's members, by server id, in order.
    std::vector<unsigned> recommended()
    {
        AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
        // Reloaded first, so the answer reflects what the handlers stored and not members this
        // group object already held.
        group->reload();
        qzIViewVector views;
        group->getViews(views);
        std::vector<unsigned> ids;
        for (qzIView* view : views)
            ids.push_back(view->getWidget()->getServerWidgetID());
        // The views are released after their ids have been read, because the loop only borrows
        // them.
        views.releaseAll();
        return ids;
    }
    // The pairs are server id and local widget id; a local id of 0 stands for a widget the library
    // does not have yet.
    qzShowWidgetListEvent recommendEvent(bool success, const std::vector<std::pair<unsigned, int>>& records)
    {
        qzShowWidgetListEvent event(qzEVT_SHOW_RECOMMEND_LIST, 55);
        event.setSuccess(success);
        for (const auto& record : records) {
            _qzRecommandWidgetData data;
            data.widgetId = record.first;
            data.localWidgetID = record.second;
            // Title and code depend on nothing but the server id, so two events with the same
            // pairs carry identical data. That is what lets a test call a list unchanged.
            data.title = "rec " + std::to_string(record.first);
            data.embedCode = "<embed src=\"r\">";
            event.getWidgetList()->push_back(data);
        }
        return event;
    }

    // Declaration order matters from here on: the environment is built before the library that
    // lives in it and destroyed after it, and the handlers come last because they refer to the
    // members above.
    qztest::TestEnvironment env;
    qzLibrary library;
    // Shared with the handlers, so a test can fill the cache beforehand and look up what a handler
    // left in it.
    qzImageManager images;
    // Window ids of the events passed on, in order; repeated ids show how often forwarding
    // happened.
    std::vector<int> forwardedTo;
    // "<widget id>: <description before>" for each change the open manager window is told of.
    std::vector<std::string> changes;
    qzResultHandlers handlers{library, images, [this](int id, wxEvent&) { forwardedTo.push_back(id); },
                              [this](qzIWidget* widget, qzIWidget* previous) {
                                  // Without a previous copy the text is "none", which keeps that
                                  // case apart from an empty earlier description.
                                  changes.push_back(std::to_string(widget->getDatabaseID()) + ": " +
                                                    (previous ? previous->getDescription().str() : "none"));
                              }};
};

TEST_F(ResultHandlers, ALoadedPictureReplacesTheOldFileOnlyAfterItIsRecorded)
{
    AutoCleanComInterface<qzEmbedWidget> widget = newWidget("w");
    ASSERT_TRUE(widget->setThumbnail("old.png"));
    widget->save(false);
    writePng(fileIn(widget.get(), "old.png"), 30, 30);
    // Twice the width of the 89 by 89 thumbnail box: halving 178 by 89 gives 89 by 44.5, cut to
    // the 89 by 44 expected below.
    writePng(fileIn(widget.get(), "new.png"), 178, 89);
    qzShowWidgetListEvent event = pictureEvent(widget.get(), "new.png");
    handlers.onPictureDownloaded(event);
    // Reads the row again, so the checks see what was stored and not just what the object
    // remembers.
    widget->reload();
    EXPECT_EQ("new.png", widget->getThumbnail().str());
    EXPECT_TRUE(widget->isDownloadedThumbnail());
    EXPECT_FALSE(exists(fileIn(widget.get(), "old.png")));
    // Loads the file itself: the picture is shrunk on disk as well as in the cache.
    EXPECT_EQ(wxSize(89, 44), wxImage(wxString::FromUTF8(fileIn(widget.get(), "new.png").c_str())).GetSize());
    EXPECT_EQ(wxSize(89, 44), images.findThumbnail(widget->getDatabaseID()).GetSize());
}

TEST_F(ResultHandlers, APictureThatDoesNotLoadLeavesTheRecordAndTheOldFile)
{
    AutoCleanComInterface<qzEmbedWidget> widget = newWidget("w");
    ASSERT_TRUE(widget->setThumbnail("old.png"));
    widget->save(false);
    writePng(fileIn(widget.get(), "old.png"), 30, 30);
    bool loaded = false;
    // Fills the cache with the old picture, so the failed download meets a widget that is already
    // being shown.
    images.getThumbnail(widget->getDatabaseID(), widget.get(), true, true, wxSize(89, 89), true, &loaded);
    ASSERT_TRUE(loaded);  // the old picture is cached
    writeBytes(fileIn(widget.get(), "broken.png"), "<html>gateway</html>");
    qzShowWidgetListEvent event = pictureEvent(widget.get(), "broken.png");
    handlers.onPictureDownloaded(event);
    widget->reload();
    EXPECT_EQ("old.png", widget->getThumbnail().str());
    // The flag has to stay off: a widget marked as having a server picture drops later downloads,
    // as a test further down shows.
    EXPECT_FALSE(widget->isDownloadedThumbnail());
    EXPECT_TRUE(exists(fileIn(widget.get(), "old.png")));
    EXPECT_FALSE(exists(fileIn(widget.get(), "broken.png")));
}

// The library does not record the new picture (the commit is refused, or another program deleted the
// widget): the old file and the old cached picture stay, the new file goes, memory names the old one.
TEST_F(ResultHandlers, APictureTheLibraryDoesNotRecordLeavesTheOldFileAndDropsTheNewOne)
{
    struct Case
    {
        const char* fault;
        // Null when no other program interferes; otherwise builds the SQL from the widget's id,
        // which is known only once the loop has created it.
        std::function<std::string(int widgetId)> otherProgramSql;
        // The condition names refused.png, so the set-up saves with old.png go through. It also
        // leaves the second case alone, where the deleted row can no longer be updated.
        std::string trigger;
    } cases[] = {
        {"the commit is refused", nullptr, "AFTER UPDATE ON widget WHEN NEW.thumbnail = 'refused.png'"},
        {"the widget was deleted", [](int id) {
             // Deletes the view row first, then the widget it refers to.
             return "DELETE FROM view WHERE widget_id = " + std::to_string(id) + "; DELETE FROM widget WHERE id = " +
                    std::to_string(id);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        AutoCleanComInterface<qzEmbedWidget> widget = newWidget("w");
        ASSERT_TRUE(widget->setThumbnail("old.png"));
        widget->save(false);
        writePng(fileIn(widget.get(), "old.png"), 30, 30);
        writePng(fileIn(widget.get(), "refused.png"), 60, 60);
        bool loaded = false;
        images.getThumbnail(widget->getDatabaseID(), widget.get(), true, true, wxSize(89, 89), true, &loaded);
        ASSERT_TRUE(loaded);
        // The fault is installed after the old picture has been saved and cached, so it hits only
        // the handler's own write.
        if (!c.trigger.empty())
            ASSERT_TRUE(refuseCommitsWhen(env.path(L"qzLibrary.db"), c.trigger));
        if (c.otherProgramSql)
            ASSERT_TRUE(runElsewhere(c.otherProgramSql(widget->getDatabaseID())));
        qzShowWidgetListEvent event = pictureEvent(widget.get(), "refused.png");
        handlers.onPictureDownloaded(event);
        EXPECT_TRUE(exists(fileIn(widget.get(), "old.png")));
        EXPECT_FALSE(exists(fileIn(widget.get(), "refused.png")));
        // There is no reload before this check: it looks at the object in memory, which must not
        // keep the name that was never stored.
        if (!c.otherProgramSql)
            EXPECT_EQ("old.png", widget->getThumbnail().str());
        // The two pictures differ in size so that the cache shows which one it holds: 30 by 30 is
        // the old one, 60 by 60 would be the refused one.
        EXPECT_EQ(wxSize(30, 30), images.findThumbnail(widget->getDatabaseID()).GetSize());
        // No window is told of a change that did not reach the library.
        EXPECT_TRUE(changes.empty());
    }
}

// Command 9: the widget host wrote a picture and recorded its name; the manager reads it and cleans up.
TEST_F(ResultHandlers, APictureTheHostSavedIsCachedOrTheWidgetFallsBackToTheDefault)
{
    struct Case
    {
        const char* name;
        // May equal the old name; then the host has overwritten the file in place.
        const char* recorded;  // the name the host recorded
        bool loads;
        bool downloaded;       // the widget already shows a server picture
        wxSize cached;         // wxDefaultSize: nothing cached
        std::string thumbnail; // the record afterwards
        // Whether old.png and the recorded file still exist afterwards. When both names are the
        // same file the two values must agree.
        bool oldKept, newKept;
        size_t changes;
    };
    // The first two rows store a 178 by 89 picture, cached as 89 by 44. In the third the record
    // falls back to the default and the unreadable file goes. In the fourth the server picture
    // takes precedence: record and files stay, and nothing is cached or reported.
    const Case cases[] = {
        {"a new picture", "host.png", true, false, wxSize(89, 44), "host.png", false, true, 1},
        {"the same file rewritten", "old.png", true, false, wxSize(89, 44), "old.png", true, true, 1},
        {"a picture that does not load", "host.png", false, false, wxDefaultSize, qzWidget::DefaultThumbnail,
         true, false, 0},
        {"a widget with a server picture", "host.png", true, true, wxDefaultSize, "host.png", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise carry counts from one case into the
        // next.
        changes.clear();
        AutoCleanComInterface<qzEmbedWidget> widget = newWidget(c.name);
        ASSERT_TRUE(widget->setThumbnail("old.png"));
        widget->save(false);
        const int id = widget->getDatabaseID();
        writePng(fileIn(widget.get(), "old.png"), 30, 30);
        if (c.loads)
            writePng(fileIn(widget.get(), c.recorded), 178, 89);
        else
            writeBytes(fileIn(widget.get(), c.recorded), "no picture");
        // Written on another connection, so the row names the host's file while the widget object
        // still remembers old.png, the state in which the host leaves the manager.
        ASSERT_TRUE(runElsewhere("UPDATE widget SET thumbnail = '" + std::string(c.recorded) +
                                 "', thumbnail_downloaded = " + (c.downloaded ? "1" : "0") +
                                 " WHERE id = " + std::to_string(id)));
        // Gets nothing but the id, so the handler has to find the widget and the recorded name
        // itself.
        handlers.onThumbnailSaved(id);
        widget->reload();
        EXPECT_EQ(c.thumbnail, widget->getThumbnail().str());
        const wxBitmap cached = images.findThumbnail(id);
        // An invalid bitmap has no size to ask for, so it is mapped to wxDefaultSize, the table's
        // value for nothing cached.
        EXPECT_EQ(c.cached, cached.IsOk() ? cached.GetSize() : wxDefaultSize);
        EXPECT_EQ(c.oldKept, exists(fileIn(widget.get(), "old.png")));
        EXPECT_EQ(c.newKept, exists(fileIn(widget.get(), c.recorded)));
        EXPECT_EQ(c.changes, changes.size());
    }
    handlers.onThumbnailSaved(987654);  // no such widget: nothing to do
    // The last case ended with no changes, so a count of 0 here speaks for the unknown id.
    EXPECT_EQ(0u, changes.size());
}

TEST_F(ResultHandlers, APictureForAWidgetWithAServerPictureIsDropped)
{
    AutoCleanComInterface<qzEmbedWidget> widget = newWidget("w");
    ASSERT_TRUE(widget->setThumbnail("server.png"));
    // This flag alone decides the outcome: both files are valid pictures of the same size, so
    // again.png is not dropped for its content.
    widget->setDownloadedThumbnail(true);
    widget->save(false);
    writePng(fileIn(widget.get(), "server.png"), 30, 30);
    writePng(fileIn(widget.get(), "again.png"), 30, 30);
    qzShowWidgetListEvent event = pictureEvent(widget.get(), "again.png");
    handlers.onPictureDownloaded(event);
    widget->reload();
    EXPECT_EQ("server.png", widget->getThumbnail().str());
    EXPECT_TRUE(exists(fileIn(widget.get(), "server.png")));
    // The dropped download is deleted too, so that no unused file stays in the widget's folder.
    EXPECT_FALSE(exists(fileIn(widget.get(), "again.png")));
}

TEST_F(ResultHandlers, ARefreshedDescriptionIsWrittenWithoutNameCodeOrSize)
{
    AutoCleanComInterface<qzEmbedWidget> widget = newWidget("Mine");
    qzWidgetPackDownloadedEvent event(qzEVT_WIDGET_PACK_DOWNLOADED, -1);
    event.setWidgetDatabaseID(widget->getDatabaseID());
    auto record = std::make_shared<_qzRecommandWidgetData>();
    // Title and width differ from the widget's own values, so a handler that copied them would be
    // caught by the last two checks.
    record->title = "Theirs";
    record->description = "From the server";
    record->width = 500;
    event.setWidgetData(record);
    // Success has not been set yet, so the data must be ignored although it is complete.
    handlers.onWidgetInfoRefreshed(event);  // not successful: nothing
    widget->reload();
    EXPECT_EQ("", widget->getDescription().str());
    EXPECT_TRUE(changes.empty());
    event.setSuccess(true);
    handlers.onWidgetInfoRefreshed(event);
    widget->reload();
    EXPECT_EQ("From the server", widget->getDescription().str());
    // The description before the change was empty, so nothing follows the colon and space.
    EXPECT_EQ(std::vector<std::string>({std::to_string(widget->getDatabaseID()) + ": "}), changes);
    // Sends the identical event again; the count stays at 1 because the stored description already
    // matches.
    handlers.onWidgetInfoRefreshed(event);  // the same again changes nothing
    EXPECT_EQ(1u, changes.size());
    EXPECT_EQ("Mine", widget->getName().str());
    EXPECT_NE(500, widget->getWidth());
}

TEST_F(ResultHandlers, RecommendationsRebuildTheGroupAlsoWhenTheListGotShorter)
{
    // All local ids are 0, so the handler has to create the three widgets before it can fill the
    // group.
    qzShowWidgetListEvent first = recommendEvent(true, {{1, 0}, {2, 0}, {3, 0}});
    handlers.onRecommendList(first);
    // The handler sets this when it rebuilt the group. It also empties the event's list, as the
    // next check shows.
    EXPECT_TRUE(first.isReloadPicture());
    EXPECT_TRUE(first.getWidgetList()->empty());
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3}), recommended());
    AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
    // The rebuild gave the widgets local ids; they are looked up here so that the next lists can
    // name existing widgets.
    const int third = group->findWidgetIDByServerID(3);
    const int first_ = group->findWidgetIDByServerID(1);
    const int second = group->findWidgetIDByServerID(2);

    qzShowWidgetListEvent same = recommendEvent(true, {{1, first_}, {2, second}, {3, third}});
    handlers.onRecommendList(same);
    // Same widgets, same order, same data: no rebuild is needed.
    EXPECT_FALSE(same.isReloadPicture());

    // The first two stay where they are: only the count tells the third is stale.
    qzShowWidgetListEvent shorter = recommendEvent(true, {{1, first_}, {2, second}});
    handlers.onRecommendList(shorter);
    EXPECT_TRUE(shorter.isReloadPicture());
    EXPECT_EQ((std::vector<unsigned>{1, 2}), recommended());

    // The same two widgets with their places swapped; order counts as a change.
    qzShowWidgetListEvent reordered = recommendEvent(true, {{2, second}, {1, first_}});
    handlers.onRecommendList(reordered);
    EXPECT_EQ((std::vector<unsigned>{2, 1}), recommended());

    // An unknown local id does not drop the record: a widget is created for server id 9 and
    // replaces the old members.
    qzShowWidgetListEvent gone = recommendEvent(true, {{9, 987654}});  // its widget no longer exists
    handlers.onRecommendList(gone);
    EXPECT_EQ((std::vector<unsigned>{9}), recommended());
    // Five lists gave five forwards, the unchanged one included.
    EXPECT_EQ((std::vector<int>{55, 55, 55, 55, 55}), forwardedTo);

    // An empty success keeps the group and is still passed on: only a result ends the item's request.
    qzShowWidgetListEvent empty = recommendEvent(true, {});
    handlers.onRecommendList(empty);
    EXPECT_FALSE(empty.isReloadPicture());
    qzShowWidgetListEvent failed = recommendEvent(false, {});
    handlers.onRecommendList(failed);
    // Five earlier forwards plus the empty and the failed result make seven.
    EXPECT_EQ(7u, forwardedTo.size());
    // Neither of the last two results touched the group, which still holds the widget from before.
    EXPECT_EQ((std::vector<unsigned>{9}), recommended());
}

// Applying an unchanged list again hands back every view it looked at: nothing keeps the old members alive.
TEST_F(ResultHandlers, AnUnchangedRecommendationListKeepsNoViewReference)
{
    qzShowWidgetListEvent first = recommendEvent(true, {{1, 0}, {2, 0}});
    handlers.onRecommendList(first);
    AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
    const int one = group->findWidgetIDByServerID(1), two = group->findWidgetIDByServerID(2);
    AutoCleanComInterface<qzWidget> widget(library.searchWidgetByID(one));
    AutoCleanComInterface<qzIView> view(group->findView(widget.get()));
    ASSERT_TRUE(view);
    // AddRef returns the new count, so this pair of calls reads it and leaves it as it was.
    const long before = view->AddRef();
    view->Release();
    // Three rounds, so that a reference kept per pass would add up to a difference of 3.
    for (int i = 0; i < 3; ++i) {
        qzShowWidgetListEvent same = recommendEvent(true, {{1, one}, {2, two}});
        handlers.onRecommendList(same);
        // A rebuild would replace the views and make the count comparison meaningless, hence the
        // hard stop.
        ASSERT_FALSE(same.isReloadPicture());
    }
    const long after = view->AddRef();
    view->Release();
    EXPECT_EQ(before, after);
}

// Another program changed a recommended widget after this one cached it: applying the list writes the
// server's fields without putting back the cached copy of the other program's.
TEST_F(ResultHandlers, ARecommendationListKeepsAnotherProgramsNewerChange)
{
    qzShowWidgetListEvent first = recommendEvent(true, {{1, 0}});
    handlers.onRecommendList(first);
    AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_RECOMMENDED));
    const int id = group->findWidgetIDByServerID(1);
    // Holding this object keeps a copy in memory with the old thumbnail fields, which the next
    // statement makes out of date.
    AutoCleanComInterface<qzWidget> cached(library.searchWidgetByID(id));
    ASSERT_TRUE(cached);
    ASSERT_TRUE(runElsewhere("UPDATE widget SET thumbnail = 'host.png', thumbnail_downloaded = 1 WHERE id = " +
                             std::to_string(id)));
    // The list names the existing widget and brings a new description, so the handler has
    // something to write. A save of all cached fields would put the old thumbnail back.
    qzShowWidgetListEvent renamed = recommendEvent(true, {{1, id}});
    (*renamed.getWidgetList())[0].description = "new words";
    handlers.onRecommendList(renamed);
    // After the reload the object shows the row: the server's description next to the other
    // program's picture and flag.
    cached->reload();
    EXPECT_EQ("new words", cached->getDescription().str());
    EXPECT_EQ("host.png", cached->getThumbnail().str());
    EXPECT_TRUE(cached->isDownloadedThumbnail());
}

TEST_F(ResultHandlers, TagCloudRebuildsTheTagGroupOnlyWhenItChanged)
{
    // Builds the event much as a finished tag request would. Local ids are looked up when the
    // lambda runs, so a later event already names the widgets that an earlier one created.
    auto tagEvent = [&](bool success, const std::vector<const char*>& names) {
        qzShowTagListEvent event(qzEVT_SHOW_TAG_LIST, 66);
        event.setSuccess(success);
        AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_TAGS));
        unsigned id = 1;
        for (const char* name : names) {
            _qzTagWidgetDataRecord tag;
            // Ids follow the position in the list, starting at 1. In the renamed list "news"
            // therefore takes id 2 from "weather": a known id with a new name.
            tag.id = id++;
            tag.name = name;
            tag.href = std::string("http://s/t/") + name;
            tag.fontsize = 12;
            tag.size = 3;
            tag.localWidgetID = group->findWidgetIDByServerID(tag.id);
            event.getTagList()->push_back(tag);
        }
        return event;
    };
    qzShowTagListEvent first = tagEvent(true, {"clock", "weather"});
    handlers.onTagList(first);
    // This flag tells that the group was rebuilt, not that the event was passed on; forwardedTo at
    // the end counts all four events.
    EXPECT_TRUE(first.isForwarded());
    AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(ESWGT_TAGS));
    // This group object was not the one changed by the handler, so its members are read again
    // before counting.
    group->refresh();
    EXPECT_EQ(2, group->getViewCount());

    qzShowTagListEvent same = tagEvent(true, {"clock", "weather"});
    handlers.onTagList(same);
    EXPECT_FALSE(same.isForwarded());

    qzShowTagListEvent renamed = tagEvent(true, {"clock", "news"});
    handlers.onTagList(renamed);
    // The number of tags is unchanged, so the difference has to be found in the tag's own data.
    EXPECT_TRUE(renamed.isForwarded());

    qzShowTagListEvent failed = tagEvent(false, {});
    handlers.onTagList(failed);
    // A failed request must not empty the group: its list has no tags, yet the two stored ones
    // remain.
    EXPECT_FALSE(failed.isForwarded());
    group->refresh();
    EXPECT_EQ(2, group->getViewCount());
    EXPECT_EQ((std::vector<int>{66, 66, 66, 66}), forwardedTo);
}

}  // namespace
