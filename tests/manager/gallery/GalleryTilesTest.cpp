// Tiles: the thumbnail from the disk (still and animated) with its fall-back to the default thumbnail,
// the selection stored with the view, the widget's name, and the copy a search result gets.
#include "GalleryTestSupport.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/qzWidgetPageView.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/qzIView.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzAnimationBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTransCheckBox.h"
#include <wx/tooltip.h>
#include <algorithm>
#include <fstream>

using namespace gallerytest;

namespace {

// Runs single tiles against a real library and reads the outcome back from the tile, its view, the
// widget, the log or a local HTTP server. A tile starts in makeTile, which creates a widget,
// optionally writes its thumbnail file, puts the widget in a new group and attaches the tile to
// the view found there. The fixture's widget and group are overwritten by the next makeTile call,
// so a test with two widgets must copy the first pointer in between. Tests call loadThumbnail,
// updateWidget or the event handlers themselves instead of waiting for the window to do so.
const char* const DefaultThumbnail = "qzdefaultTumbnail.png";
// Counted in the log by plain text search, so it must match the logged wording letter for letter.
const char* const ResetLine = "The thumbnail image is not found, we have to reGenerate it or to download from server";

enum class File { Png, Gif, EmptyGif, Missing, NotAPicture };

// A 1 x 1 picture in two frames of 100 ms.
std::string twoFrameGif()
{
    // The length is passed explicitly because the data contains zero bytes; built from the bare
    // literal, the string would end at the first of them.
    const std::string header("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff", 19);
    const std::string frame("\x21\xf9\x04\x00\x0a\x00\x00\x00"
                            "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00",
                            27);
    return header + frame + frame + ";";
}

class Tiles : public ::testing::Test
{
protected:
    // A tile of a new widget in a new group; file says what its thumbnail file holds.
    qzSingleWidgetView* makeTile(const std::string& name, File file, const char* thumbnail)
    {
        widget = makeWidget(name);
        // With a null thumbnail no name is set and no file is written, so the file argument has no
        // effect.
        if (thumbnail) {
            // The name has to be set before writeThumbnail, which asks the widget for the path to
            // write to.
            EXPECT_TRUE(widget->setThumbnail(thumbnail));
            widget->save(false);
            writeThumbnail(file);
        }
        group = makeGroup("tiles-" + name, {widget.get()});
        auto* tile = new qzSingleWidgetView(top.panel, true, top.panel, wxID_ANY, wxPoint(10, 10), wxSize(84, 99),
                                            0, wxT("qzSingleWidgetView"),
                                            ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR, true);
        tile->attachView(group->findView(widget.get()));
        return tile;
    }
    // Returns void because ASSERT_TRUE needs that. A failed save marks the test as failed but only
    // leaves this helper; makeTile carries on.
    void writeThumbnail(File file)
    {
        const wxString path = wxString::FromUTF8(widget->getThumbnailPath().c_str());
        wxImage image(30, 30);
        image.SetRGB(wxRect(0, 0, 30, 30), 20, 160, 60);
        switch (file) {
        case File::Png: ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)); break;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a tile reads it.
        case File::Gif: std::ofstream(path.ToStdWstring().c_str(), std::ios::binary) << twoFrameGif(); break;
        // Opening the stream is enough to create the file; nothing is written, so its length stays
        // zero.
        case File::EmptyGif: std::ofstream(path.ToStdWstring().c_str(), std::ios::binary).flush(); break;
        case File::NotAPicture: std::ofstream(path.ToStdWstring().c_str(), std::ios::binary) << "no picture"; break;
        case File::Missing: break;
        }
    }
    // A log that cannot be read counts as empty text, which gives zero matches.
    std::string log() { return qztest::readFile(CErrLog::GetLogFileName()).value_or(""); }
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Declared first and therefore destroyed last: the widget and group references are released
    // while the parent window of the tiles still exists.
    TopWindow top;
    AutoCleanComInterface<qzEmbedWidget> widget;
    AutoCleanComInterface<qzIGroup> group;
};

TEST_F(Tiles, TheThumbnailComesFromItsFileOrFallsBackToTheDefault)
{
    struct Case { File file; const char* name; bool animated; bool reset; };
    // The upper-case extension of moving.GIF must not keep it from being animated, and an empty
    // GIF must fall back just as a missing file does.
    const std::vector<Case> cases = {
        {File::Png, "still.png", false, false},      {File::Gif, "moving.GIF", true, false},
        {File::EmptyGif, "empty.gif", false, true},  {File::Missing, "gone.png", false, true},
        {File::NotAPicture, "bad.png", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qzSingleWidgetView* tile = makeTile(std::string("thumb-") + c.name, c.file, c.name);
        EXPECT_TRUE(tile->isThumbnailPending());
        // The log may already hold this line from earlier cases, so only the growth is checked:
        // one more after a fall-back, none otherwise.
        const size_t resetsBefore = count(log(), ResetLine);
        tile->loadThumbnail();
        EXPECT_FALSE(tile->isThumbnailPending());
        auto* thumbnail = static_cast<qzAnimationBitmap*>(tile->getThumbnailControl());
        // Playing or having cached frames is enough to count as animated; a still picture must
        // show neither.
        EXPECT_EQ(c.animated, thumbnail->isPlaying() || thumbnail->getCachedFrameCount() > 0);
        widget->reload();
        if (c.reset) {
            EXPECT_EQ(DefaultThumbnail, widget->getThumbnail().str());
            EXPECT_FALSE(widget->isDownloadedThumbnail());
            EXPECT_EQ(resetsBefore + 1, count(log(), ResetLine));
        } else {
            EXPECT_EQ(c.name, widget->getThumbnail().str());
            EXPECT_EQ(resetsBefore, count(log(), ResetLine));
        }
        tile->destroyItem();
    }
}

TEST_F(Tiles, ACachedThumbnailShowsAtOnceWithoutWaiting)
{
    // Loading the first tile fills the cache. The second shows the same widget and must have its
    // picture from attachView alone, with no loadThumbnail call.
    qzSingleWidgetView* first = makeTile("cached", File::Png, "cached.png");
    first->loadThumbnail();
    auto* second = new qzSingleWidgetView(top.panel, true, top.panel, wxID_ANY, wxPoint(100, 10), wxSize(84, 99), 0,
                                          wxT("qzSingleWidgetView"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR,
                                          true);
    second->attachView(group->findView(widget.get()));
    EXPECT_FALSE(second->isThumbnailPending());
}

TEST_F(Tiles, ClickingTheThumbnailOrTheBoxTogglesTheSelectionStoredInTheView)
{
    qzSingleWidgetView* tile = makeTile("select", File::Missing, nullptr);
    qzIView* view = tile->getView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(tile->isSelected());

    // Sent straight to the control's handler, so the test does not depend on where the real cursor
    // is.
    wxMouseEvent onThumbnail(wxEVT_LEFT_DOWN);
    onThumbnail.SetEventObject(tile->getThumbnailControl());
    onThumbnail.SetId(tile->getThumbnailControl()->GetId());
    tile->getThumbnailControl()->GetEventHandler()->ProcessEvent(onThumbnail);
    EXPECT_TRUE(view->isSelected());
    EXPECT_TRUE(tile->getCheckBox()->GetValue());

    // The box turns its own tick over; the view follows the click.
    wxMouseEvent onBox(wxEVT_LEFT_DOWN);
    onBox.SetEventObject(tile->getCheckBox());
    onBox.SetId(tile->getCheckBox()->GetId());
    tile->getCheckBox()->GetEventHandler()->ProcessEvent(onBox);
    EXPECT_FALSE(view->isSelected());

    // A view selected elsewhere: the tile shows it when told.
    view->setSelected(true);
    tile->onSelectionChanged();
    EXPECT_TRUE(tile->getCheckBox()->GetValue());
}

TEST_F(Tiles, TheNameFollowsARenameAndNothingElse)
{
    qzSingleWidgetView* tile = makeTile("before", File::Missing, nullptr);
    EXPECT_EQ(wxT("before"), tile->getNameLabel()->GetLabel());
    AutoCleanComInterface<qzIWidget> previous = widget->reload();
    widget->setDescription("only the description");
    tile->updateWidget(previous.get());
    EXPECT_EQ(wxT("before"), tile->getNameLabel()->GetLabel());

    // Fetched before setName, so that updateWidget is given the state from before the rename to
    // compare with.
    previous = widget->save(false);
    widget->setName("after");
    tile->updateWidget(previous.get());
    EXPECT_EQ(wxT("after"), tile->getNameLabel()->GetLabel());
    ASSERT_TRUE(tile->getNameLabel()->GetToolTip());
    EXPECT_EQ(wxT("after"), tile->getNameLabel()->GetToolTip()->GetTip());

    // A broken byte, as another program may have stored it, is one replacement character, not an empty name.
    previous = widget->save(false);
    // In UTF-8 the byte E9 opens a three-byte sequence, but a space follows, so exactly this one
    // byte is invalid and the space survives.
    widget->setName("caf\xE9 clock");
    tile->updateWidget(previous.get());
    EXPECT_EQ(wxString(L"caf\uFFFD clock"), tile->getNameLabel()->GetLabel());
}

// What the widget lacks is asked of the server once, however many tiles show it and however often they load.
TEST_F(Tiles, TheDescriptionAndThePictureAreAskedForOnceEach)
{
    qztest::HttpServer server;
    ASSERT_TRUE(server.started()) << server.error();
    const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
    const std::wstring hostBefore = CCfgFile::GetStringValue(L"SERVER", L"Host");
    ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
    // Slow answers, so that every later tile asks while the first request still runs; a failure is retried
    // only much later.
    qztest::HttpReply slow = qztest::HttpReply::text(404, "not here");
    // Must outlast the loop of loadThumbnail calls below, or a repeat could arrive after the first
    // request has ended.
    slow.delayMs = 1500;
    server.route("GET", "/wid/41", slow);
    server.route("GET", "/pictures/p.png", slow);
    qztest::ScopedEnvVar online(L"QZMANAGER_ONLINE", std::wstring(L"1"));
    app().startDownloads();

    qzSingleWidgetView* described = makeTile("described", File::Missing, nullptr);
    // Keeps the first widget, since the next makeTile call replaces the fixture's pointer.
    auto describedWidget = widget;
    // Gives this widget only a server number, matching the route /wid/41, while the other gets
    // only a picture address; each lacks something different.
    describedWidget->setServerWidgetID(41);
    describedWidget->save(false);
    qzSingleWidgetView* pictured = makeTile("pictured", File::Missing, nullptr);
    auto picturedWidget = widget;
    picturedWidget->setThumbnailURL(server.url("/pictures/p.png").c_str());
    picturedWidget->save(false);
    std::vector<qzSingleWidgetView*> tiles = {described, pictured};
    for (qzSingleWidgetView* original : {described, pictured})
        tiles.push_back(dynamic_cast<qzSingleWidgetView*>(original->clone(top.panel, top.panel)));
    // Four tiles in two rounds make eight loads, which may lead to only two requests.
    for (int round = 0; round < 2; ++round)
        for (qzSingleWidgetView* tile : tiles) {
            ASSERT_TRUE(tile);
            tile->loadThumbnail();
        }

    ASSERT_TRUE(server.waitForRequests(2, 10000));
    // The condition is never true, so this pumps for the full 2000 ms, longer than the 1500 ms
    // answers take. A surplus request gets time to arrive; checking right after the second one
    // could miss it.
    qztest::waitForPumping([] { return false; }, 2000);
    std::vector<std::string> asked;
    for (const qztest::HttpRequest& request : server.requests())
        asked.push_back(request.path);
    // The two requests may arrive in either order. Sorting fixes the order but keeps duplicates,
    // so a repeated path still fails the comparison.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::vector<std::string>({"/pictures/p.png", "/wid/41"}), asked);
    CCfgFile::WriteValue(L"SERVER", L"Host", hostBefore.c_str());
}

TEST_F(Tiles, ACloneShowsTheSameViewWithAReferenceOfItsOwn)
{
    qzSingleWidgetView* tile = makeTile("cloned", File::Missing, nullptr);
    tile->setSelected(true);
    qzIPageItemView* copy = tile->clone(top.panel, top.panel);
    EXPECT_EQ(tile->getView(), copy->getView());
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(wxSize(84, 99), copy->getSize());
    // The original goes first on purpose: a copy that merely borrowed its reference could not be
    // relied on for the name read next.
    tile->destroyItem();
    // The copy still holds the view.
    EXPECT_EQ(wxT("cloned"), wxString::FromUTF8(copy->getView()->getWidget()->getName().c_str()));
    copy->destroyItem();
}

}  // namespace
