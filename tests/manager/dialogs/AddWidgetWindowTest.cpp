// The add-widget window in-process, on a real library: what each kind of code becomes, the group rows,
// the favourites box, a link's description, drops and the clipboard, and a picture of the window.
#include "tests/toolkit_controls/ControlTestSupport.h"
#include "tests/manager/LibraryCommitRefusal.h"
#include "manager/dialogs/DnDWidgetCode.h"
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzAddWidgetWindow.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/dialogs/qzIAddWidgetWindowOwner.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzWebWidget.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBusyWindow.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransCheckBox.h"
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/image.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Upper limit in milliseconds for a request to reach the local server from a download thread.
const int WaitMs = 30000;

// Takes the main window's place. The add-widget window is built on a reference to it, so it has to
// outlive the window; the fixture's TearDown() sees to that.
class RecordingOwner : public qzIAddWidgetWindowOwner
{
public:
    qzLibrary& getLibrary() override { return library; }
    qzDownloadManager* getDownloadManager() override { return downloads.get(); }
    // The view is kept in a reference-holding wrapper because addedWidgets() reads it after the
    // window has closed.
    void onViewAdded(qzIView* view) override { views.emplace_back(view); }
    void onAddWidgetWindowDestroyed() override { ++destroyed; }

    // Members are destroyed in reverse order: the views and the download manager go before the
    // library.
    qzLibrary library;
    std::unique_ptr<qzDownloadManager> downloads;
    std::vector<AutoCleanComInterface<qzIView>> views;
    // Counts the windows that reported their end. TearDown() reads 0 as "still open", so a test
    // that opens a second window sets it back first.
    int destroyed = 0;
};

// Plain copy of a widget's values, used both for what was stored and for what a table expects. The
// tables fill it by position, so the order of the fields must not change without changing them
// too.
struct Widget
{
    // In the expectation tables this is 0 for an embed widget and 1 for a web widget; in copies
    // made by addedWidgets() it is the library's own kind value, so the two are not compared
    // directly.
    int kind = 0;
    std::string name, code, url;
    unsigned serverId = 0;
    int width = 0, height = 0, viewWidth = 0, viewHeight = 0, filterStatus = 0;
    COLORREF filterColour = 0;
};

// wx is started by the paint test support.
class AddWidgetWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        // Each request for a widget description gets an empty but well-formed answer, so a queued
        // download ends quickly.
        server.routePrefix("GET", "/wid/", qztest::HttpReply::text(200, "<qz/>"));
        // The port is known only once the server runs, so the configured host is written after the
        // start and before a download can be queued.
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        ASSERT_TRUE(owner.library.initialize(ELR_DESKTOP));
        owner.downloads.reset(new qzDownloadManager(qzDownloadSettings()));
        qzGetRenderer().loadButtonImages();
        // Message boxes go to recordBox() with this fixture as context; a real one would stop the
        // test until somebody clicked it.
        CShareInfo::SetUiHook(&AddWidgetWindow::recordBox, this);
        // The window looks at the clipboard when it opens, so text left there by other programs or
        // an earlier test could fill the code box.
        setClipboard(wxString());
    }
    void TearDown() override
    {
        // After the owner has been told of the window's end the pointer must not be used any more,
        // hence the second condition.
        if (window && owner.destroyed == 0)
            window->Destroy();
        // Destroy() on a top-level window only schedules the deletion; the window has to be really
        // gone before the hook, the downloads and the owner are.
        flush();
        // The hook holds a pointer to this fixture, which is about to disappear.
        CShareInfo::SetUiHook(nullptr);
        owner.downloads.reset();
    }
    // Static because the hook is a plain function with a context pointer. A null text is recorded
    // as an empty one, and the answer is as if OK had been pressed.
    static int recordBox(int, int, const wchar_t* text, void* context)
    {
        static_cast<AddWidgetWindow*>(context)->boxes.push_back(text ? text : L"");
        return IDOK;
    }
    static void setClipboard(const wxString& text)
    {
        wxClipboardLocker locker;
        // The locker offers only operator!, so it is negated twice. A failed assertion here leaves
        // this helper only, not the test that called it.
        ASSERT_TRUE(!!locker);
        // Empty text clears the clipboard and does not put an empty string there. Otherwise the
        // clipboard takes ownership of the new data object.
        if (text.empty())
            wxTheClipboard->Clear();
        else
            wxTheClipboard->SetData(new wxTextDataObject(text));
    }
    // Runs queued events and then one idle pass, in which wx deletes the windows waiting for
    // deletion.
    static void flush()
    {
        painttest::runPendingEvents();
        wxTheApp->ProcessIdle();
    }
    // Overwrites the pointer without destroying the window it held, so an earlier window must have
    // closed or been destroyed first.
    qzAddWidgetWindow* open()
    {
        window = new qzAddWidgetWindow(owner);
        window->Show();
        return window;
    }
    // Calls the handler directly, so its outcome can be checked as soon as this returns. After a
    // successful add the window is already on its way out, and only owner and boxes should be
    // looked at.
    void add(const wxString& name, const wxString& code)
    {
        window->setNameText(name);
        window->setCodeText(code);
        wxCommandEvent click(wxEVT_BUTTON, window->getAddButton()->GetId());
        window->onAddClicked(click);
    }
    // The event carries just the box's id and no checked state, so the value has to be set on the
    // box before the handler runs.
    void tickFavourites(bool ticked)
    {
        window->getFavoritesBox()->SetValue(ticked);
        wxCommandEvent click(wxEVT_CHECKBOX, window->getFavoritesBox()->GetId());
        window->onFavoritesChecked(click);
    }
    qzAWWCategorySelectionList* list() { return window->getGroupList(); }
    // Null when the item is of another class. The callers use the result unchecked, which is why
    // the tests assert the number of rows first.
    qzCategoryItem* row(int index) { return dynamic_cast<qzCategoryItem*>(list()->itemAt(index)); }
    bool rowEnabled(int index) { return row(index)->getLabelButton()->IsEnabled(); }
    // A group made before open() gets its row when the window is built; one made later needs
    // onGroupAdded(). The caller holds the returned reference.
    qzIGroup* newGroup(const char* name)
    {
        qzIGroup* group = owner.library.createNewWidgetGroup();
        group->setName(name);
        group->save(false);
        return group;
    }
    // The widgets that the views handed to the owner stand for, in the order they came.
    std::vector<Widget> addedWidgets()
    {
        std::vector<Widget> widgets;
        for (const auto& view : owner.views) {
            qzWidget* widget = view->getWidget();
            Widget w;
            w.kind = widget->getKind();
            w.name = widget->getName().str();
            w.code = widget->getCode().str();
            w.serverId = widget->getServerWidgetID();
            w.width = widget->getWidth();
            w.height = widget->getHeight();
            w.filterStatus = widget->getColorFilterStatus();
            w.filterColour = widget->getFilterColor();
            // Null for an embed widget, whose address and view size then keep their empty
            // defaults.
            if (qzWebWidget* web = owner.library.dynamicConvertWebWidget(widget)) {
                w.url = web->getURL().str();
                w.viewWidth = web->getViewWidth();
                w.viewHeight = web->getViewHeight();
            }
            widgets.push_back(w);
        }
        return widgets;
    }
    // Builds the event that ends a link's download, so no real download is needed. A null title
    // gives an event without a record, even when ok is true.
    qzWidgetPackDownloadedEvent linkResult(qzDownloadWidgetInfoTask* task, bool ok, const char* title,
                                           const char* code)
    {
        qzWidgetPackDownloadedEvent event(qzEVT_WIDGET_PACK_DOWNLOADED, window->GetId());
        event.setTask(task);
        event.setSuccess(ok);
        if (title) {
            auto record = std::make_shared<_qzRecommandWidgetData>();
            // Differs on purpose from the qzid=123 used in the embed comments, so a test can tell
            // which of the two ids was stored.
            record->widgetId = 555;
            record->title = wxString::FromUTF8(title);
            record->embedCode = wxString::FromUTF8(code);
            record->width = 320;
            record->height = 240;
            event.setWidgetData(record);
        }
        return event;
    }
    static wxString text(qzTextCtrl* box) { return box->getTextCtrl()->GetValue(); }

    // Declared first and so destroyed last, after the library and the server that work inside the
    // test environment.
    qztest::TestEnvironment env;
    qztest::HttpServer server;
    RecordingOwner owner;
    // Not owned here: wx deletes the window after Destroy(), and the pointer dangles from then on.
    qzAddWidgetWindow* window = nullptr;
    std::vector<std::wstring> boxes;
};

TEST_F(AddWidgetWindow, EachKindOfCodeBecomesItsWidgetInTheTickedGroupAndTheWindowCloses)
{
    struct Case
    {
        const char* code;
        Widget expected;
    };
    const char* clip = "<qzWeb><url>http://clip.test/page</url><viewWidth>320</viewWidth><viewHeight>200</viewHeight>"
                       "<colorFilterStatus>1</colorFilterStatus><filterColor>255</filterColor></qzWeb>";
    const Case cases[] = {
        {"<iframe src=\"http://w.test/a\"></iframe><!--QZ qzw=300 qzh='200' qzcolorfilterstatus=1;qzfiltercolor=16711680 -->",
         {0, "", "<iframe src=\"http://w.test/a\"></iframe>", "", 0, 300, 200, 0, 0, 1, 16711680}},
        {"<b>bold</b>", {0, "", "<b>bold</b>"}},
        {"www.example.test/w", {1, "", "", "http://www.example.test/w"}},
        {"HTTPS://secure.test/x.html", {1, "", "", "HTTPS://secure.test/x.html"}},
        {clip, {1, "", "", "http://clip.test/page", 0, 0, 0, 320, 200, 1, 255}},
    };
    for (const Case& c : cases) {
        // Views and count start fresh for each code, since the same owner serves all the windows
        // of this loop.
        owner.views.clear();
        owner.destroyed = 0;
        open();
        ASSERT_EQ(1, list()->getItemCount());  // favourites only: ticked for the user
        add(wxT("my widget"), wxString::FromUTF8(c.code));
        EXPECT_TRUE(boxes.empty()) << c.code;
        // The owner is told during the add itself, before the pending deletion is carried out by
        // flush().
        EXPECT_EQ(1, owner.destroyed) << c.code;
        flush();
        const std::vector<Widget> added = addedWidgets();
        ASSERT_EQ(1u, added.size()) << c.code;
        const Widget& w = added[0];
        // Translates the table's 0 or 1 into the library's constants, and picks the fields that
        // mean something for that kind.
        const bool web = c.expected.kind == 1;
        EXPECT_EQ("my widget", w.name);
        EXPECT_EQ(web ? EWK_WEB : EWK_EMBED, w.kind) << c.code;
        if (!web) {
            EXPECT_EQ(c.expected.code, w.code);
            EXPECT_EQ(c.expected.width, w.width);
            EXPECT_EQ(c.expected.height, w.height);
        } else {
            EXPECT_EQ(c.expected.url, w.url);
            EXPECT_EQ(c.expected.viewWidth, w.viewWidth) << c.code;
            EXPECT_EQ(c.expected.viewHeight, w.viewHeight) << c.code;
        }
        EXPECT_EQ(c.expected.filterStatus, w.filterStatus) << c.code;
        EXPECT_EQ(c.expected.filterColour, w.filterColour) << c.code;
    }
    // None of the codes carries a qzid, so there was no server description to ask for.
    EXPECT_EQ(0u, server.requestCount());
}

TEST_F(AddWidgetWindow, CodeThatCannotBecomeAWidgetGivesItsMessageAndStoresNothing)
{
    struct Case
    {
        const char* name;
        const char* code;
        const wchar_t* message;
    };
    // Kept out of the table because it is built at run time; a very long word must end in the same
    // single message as a short one.
    const std::wstring longWord(100000, L'x');
    // A name of blanks counts as none, and a code that is nothing but an embed comment counts as
    // empty once the comment is cut. The javascript and file schemes are refused, the latter also
    // as the address inside a web clip. The last clip lacks its closing tag.
    const Case cases[] = {
        {"", "<embed src=\"a\">", L"添加widget错误，你需要输入姓名"},
        {"  ", "<embed src=\"a\">", L"添加widget错误，你需要输入姓名"},
        {"n", "", L"添加widget错误，你需要输入代码"},
        {"n", "<!--QZ qzid=5 -->", L"添加widget错误，你需要输入代码"},
        {"n", "justaword", L"添加widget错误，你需要输入可识别的代码"},
        {"n", "javascript:alert(document.cookie).x", L"添加widget错误，你需要输入可识别的代码"},
        {"n", "file:///c:/windows/win.ini", L"添加widget错误，你需要输入可识别的代码"},
        {"n", "<qzWeb><url>file:///c:/x.html</url></qzWeb>", L"添加widget错误，你需要输入可识别的代码"},
        {"n", "<qzWeb><url>http://a.test/</url>", L"添加widget错误，你需要输入可识别的代码"},
    };
    // Opened beforehand so that the end of the test can show that no refused code left a view in
    // the group ticked by default.
    AutoCleanComInterface<qzIGroup> favourites(owner.library.getSystemWidgetGroup(ESWGT_FAVORITES));
    open();
    for (const Case& c : cases) {
        // Emptied for each try, so that a size of 1 means exactly one message for this code.
        boxes.clear();
        add(wxString::FromUTF8(c.name), wxString::FromUTF8(c.code));
        ASSERT_EQ(1u, boxes.size()) << c.code;
        EXPECT_EQ(c.message, boxes[0]) << c.code;
        EXPECT_EQ(wxString::FromUTF8(c.code), text(window->getCodeBox())) << "the text stays for mending";
    }
    boxes.clear();
    add(wxT("n"), wxString(longWord));
    EXPECT_EQ(1u, boxes.size());
    EXPECT_EQ(0, owner.destroyed);
    EXPECT_TRUE(owner.views.empty());
    EXPECT_EQ(0, favourites->getViewCount());
}

// The file refuses the add at COMMIT: the user is told, the window stays with what was typed, and nothing
// of the widget is stored, handed to the main window or downloaded; the next try can succeed.
TEST_F(AddWidgetWindow, AnAddTheLibraryRefusesKeepsTheWindowAndStoresNothing)
{
    // The condition names the widget, so the second add, called "accepted", goes through with the
    // same window and the same database.
    ASSERT_TRUE(refuseCommitsWhen(env.path(L"qzLibrary.db"), "AFTER INSERT ON widget WHEN NEW.name = 'refused'"));
    AutoCleanComInterface<qzIGroup> favourites(owner.library.getSystemWidgetGroup(ESWGT_FAVORITES));
    // The id makes a successful add ask for a description. Without it, the check for no downloads
    // below would hold even if the order of storing and queueing were wrong.
    const wxString code = wxT("<b>bold</b><!--QZ qzid=77 -->");
    open();
    add(wxT("refused"), code);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::wstring(L"添加widget错误，widget没有保存，请稍候再试。"), boxes[0]);
    EXPECT_EQ(0, owner.destroyed);
    // Both boxes keep their text, the code including its comment, so the user can press the button
    // again without typing.
    EXPECT_EQ(wxT("refused"), text(window->getNameBox()));
    EXPECT_EQ(code, text(window->getCodeBox()));
    EXPECT_TRUE(owner.views.empty()) << "a view of a widget that was never stored reached the main window";
    EXPECT_EQ(0, favourites->getViewCount());
    EXPECT_EQ(0u, owner.downloads->getPendingCount() + owner.downloads->getRunningCount())
        << "a description was asked for a widget that does not exist";

    boxes.clear();
    // The same window is used again without open(): a refused add must leave it fully usable.
    add(wxT("accepted"), code);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(1, owner.destroyed);
    const std::vector<Widget> added = addedWidgets();
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ("accepted", added[0].name);
    EXPECT_EQ(1, favourites->getViewCount());
    // The same code does cause a request once the widget is stored, which gives the zero seen
    // after the refusal its meaning.
    EXPECT_TRUE(server.waitForRequests(1, WaitMs));
}

TEST_F(AddWidgetWindow, ServerIdInTheCommentQueuesTheDescriptionUnlessALinkBroughtItAlready)
{
    open();
    add(wxT("with id"), wxT("<embed src=\"x\" /><!--QZ qzid=123 qzw=10 -->"));
    ASSERT_TRUE(server.waitForRequests(1, WaitMs));
    // The id from the comment becomes the last part of the requested path.
    EXPECT_EQ("/wid/123", server.requests()[0].target);
    flush();
    std::vector<Widget> added = addedWidgets();
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(123u, added[0].serverId);
    EXPECT_EQ("<embed src=\"x\" />", added[0].code);

    // After a link's description: the server's record is used and nothing more is asked.
    server.clearRequests();
    owner.views.clear();
    owner.destroyed = 0;
    open();
    // This task is not given to the download manager; the test plays the server's reply itself, so
    // the task serves only as the identity to wait for.
    AutoCleanComInterface<qzDownloadWidgetInfoTask> task(new qzDownloadWidgetInfoTask(0));
    task->setURL(server.url("/qz/555"));
    window->waitForTask(task.get());
    // The record says 555 and the comment in its code says 123, so the id stored later shows which
    // source was used.
    qzWidgetPackDownloadedEvent result = linkResult(task.get(), true, "server title", "<embed src=\"s\" /><!--QZ qzid=123 -->");
    window->GetEventHandler()->ProcessEvent(result);
    EXPECT_FALSE(window->getBusyWindow());
    EXPECT_EQ(wxT("server title"), text(window->getNameBox()));
    // The button is used without add(), because the boxes must be left as the record filled them.
    wxCommandEvent click(wxEVT_BUTTON, window->getAddButton()->GetId());
    window->onAddClicked(click);
    flush();
    added = addedWidgets();
    ASSERT_EQ(1u, added.size());
    // The record's id wins over the comment's 123.
    EXPECT_EQ(555u, added[0].serverId);
    // The comment has no qzw here, so 320 can only come from the record.
    EXPECT_EQ(320, added[0].width);
    EXPECT_EQ("server title", added[0].name);
    // A request would have been queued at once; the download manager's threads are quick on the loopback.
    owner.downloads.reset();
    EXPECT_EQ(0u, server.requestCount());
}

TEST_F(AddWidgetWindow, LinkDownloadWaitsBehindTheBusyWindowAndOnlyItsOwnResultCounts)
{
    open();
    // Something typed beforehand, to show that waiting for a link empties the box.
    window->setCodeText(wxT("<embed src=\"typed\">"));
    AutoCleanComInterface<qzDownloadWidgetInfoTask> task(new qzDownloadWidgetInfoTask(0));
    task->setURL(server.url("/qz/1"));
    // A second task with an address of its own, whose result must not be taken for the awaited
    // one.
    AutoCleanComInterface<qzDownloadWidgetInfoTask> other(new qzDownloadWidgetInfoTask(0));
    other->setURL(server.url("/qz/2"));
    window->waitForTask(task.get());
    ASSERT_TRUE(window->getBusyWindow());
    // Disabled while waiting, so that nothing can be typed or added behind the busy window.
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(wxString(), text(window->getCodeBox()));
    EXPECT_EQ(task.get(), window->getWaitedTask().get());

    qzWidgetPackDownloadedEvent stranger = linkResult(other.get(), true, "other", "<embed src=\"o\">");
    // Results are matched by task. A foreign one leaves the waiting as it is and the boxes empty,
    // although it reports success and has a record.
    window->GetEventHandler()->ProcessEvent(stranger);
    EXPECT_TRUE(window->getBusyWindow());
    EXPECT_EQ(wxString(), text(window->getNameBox()));

    // A reply without a widget in it is a failure.
    qzWidgetPackDownloadedEvent empty = linkResult(task.get(), true, nullptr, nullptr);
    window->GetEventHandler()->ProcessEvent(empty);
    EXPECT_FALSE(window->getBusyWindow());
    // The task is let go together with the busy window, so a repeated event for it would find
    // nobody waiting.
    EXPECT_FALSE(window->getWaitedTask());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"从服务器下载widget信息失败。\n请稍候再试。", boxes[0]);
    EXPECT_FALSE(window->getServerRecord());
    // The enabled state is checked only after the pending events and deletions have run.
    flush();
    EXPECT_TRUE(window->IsEnabled());

    // Cancelled: the boxes stay empty and the late result changes nothing.
    window->waitForTask(task.get());
    ASSERT_TRUE(window->getBusyWindow());
    window->getBusyWindow()->Destroy();  // as its cancel button does, telling the window first
    window->cancelBusyAction();
    qzWidgetPackDownloadedEvent late = linkResult(task.get(), true, "late", "<embed src=\"l\">");
    window->GetEventHandler()->ProcessEvent(late);
    EXPECT_EQ(wxString(), text(window->getNameBox()));
    EXPECT_EQ(wxString(), text(window->getCodeBox()));
    EXPECT_EQ(0, owner.destroyed);
    // Still the one message from the failed download: cancelling and the late result both stay
    // silent.
    EXPECT_EQ(1u, boxes.size());
}

TEST_F(AddWidgetWindow, TheLoneRowIsTickedForTheUserAndFreedWhenASecondGroupComes)
{
    open();
    ASSERT_EQ(1, list()->getItemCount());
    EXPECT_TRUE(list()->isChecked(0));
    // With a single group there is nothing to choose, so its tick cannot be taken away by a click.
    EXPECT_FALSE(rowEnabled(0));

    AutoCleanComInterface<qzIGroup> work(newGroup("work"));
    // The window takes over one reference with onGroupAdded(), while the test goes on using its
    // own. The calls for renaming and removing do not need an extra one.
    work->AddRef();
    window->onGroupAdded(work.get());
    ASSERT_EQ(2, list()->getItemCount());
    EXPECT_TRUE(rowEnabled(0));
    // The tick that was set for the user stays when the row becomes free; the new row starts
    // without one.
    EXPECT_TRUE(list()->isChecked(0));
    EXPECT_FALSE(list()->isChecked(1));

    work->setName("renamed");
    window->onGroupRenamed(work.get());
    EXPECT_EQ(wxT("renamed"), row(1)->getLabelButton()->getLabelText());
    // The full mark is the row's, not the group's: a renamed full row shows the new name alone.
    row(1)->setFull(true);
    ASSERT_EQ(wxT("renamed") + qzCategoryItem::FullMark, row(1)->getLabelButton()->getLabelText());
    work->setName("again");
    window->onGroupRenamed(work.get());
    EXPECT_EQ(wxT("again"), row(1)->getLabelButton()->getLabelText());
    // The mark is added to the label only and must not end up in the group's name.
    EXPECT_EQ("again", work->getName().str());

    // Back to one row, which is ticked and locked again as it was after opening.
    window->onGroupRemoved(work.get());
    ASSERT_EQ(1, list()->getItemCount());
    EXPECT_TRUE(list()->isChecked(0));
    EXPECT_FALSE(rowEnabled(0));
}

TEST_F(AddWidgetWindow, UntickedFavouritesPutTheWidgetNowhereAndGiveTicksBackByGroup)
{
    // Both groups exist before the window opens, so they have rows from the start and no row is
    // ticked for the user.
    AutoCleanComInterface<qzIGroup> a(newGroup("a")), b(newGroup("b"));
    open();
    ASSERT_EQ(3, list()->getItemCount());  // favourites, a, b
    list()->setChecked(2, true);
    // Switches the whole list off: the ticks are taken away and remembered, here the one for group
    // b in row 2.
    tickFavourites(false);
    EXPECT_FALSE(list()->IsEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list()->isChecked(i));

    // Rows change while unticked: the remembered ticks follow their groups, and the one row left is
    // not ticked behind the user's back.
    window->onGroupRemoved(a.get());
    window->onGroupRemoved(b.get());
    EXPECT_FALSE(list()->isChecked(0));
    // As for any added group, one reference is handed over; b itself is still needed below.
    b->AddRef();
    window->onGroupAdded(b.get());
    tickFavourites(true);
    EXPECT_TRUE(list()->IsEnabled());
    ASSERT_EQ(2, list()->getItemCount());
    EXPECT_FALSE(list()->isChecked(0));
    // The tick comes back for group b although its row is now 1 and was 2 when the tick was
    // remembered. Remembering row numbers would have lost it.
    EXPECT_TRUE(list()->isChecked(1));

    tickFavourites(false);
    add(wxT("nowhere"), wxT("<embed src=\"n\">"));
    // Adding to no group counts as done: the window closes without a message, and no view reaches
    // the owner or a group.
    EXPECT_EQ(1, owner.destroyed);
    EXPECT_TRUE(owner.views.empty());
    AutoCleanComInterface<qzIGroup> favourites(owner.library.getSystemWidgetGroup(ESWGT_FAVORITES));
    EXPECT_EQ(0, favourites->getViewCount());
    EXPECT_EQ(0, b->getViewCount());
}

TEST_F(AddWidgetWindow, DropsAndTheClipboardFillTheCodeBoxOnlyWithWidgetCode)
{
    struct Case
    {
        const char* text;
        bool taken;
    };
    // Stricter than the Add button: bold text becomes a widget when typed, but is not taken from a
    // drop or the clipboard.
    const Case cases[] = {
        {"<IFRAME SRC=\"http://a.test\"></IFRAME>", true},
        {"http://www.example.test/page", true},
        {"<qzWeb><url>http://c.test</url></qzWeb>", true},
        {"<b>bold</b>", false},
        {"word", false},
    };
    for (const Case& c : cases) {
        // Must come before open(), since the clipboard is read while the window opens.
        setClipboard(wxString::FromUTF8(c.text));
        open();
        EXPECT_EQ(c.taken ? wxString::FromUTF8(c.text) : wxString(), text(window->getCodeBox())) << c.text;
        window->setNameText(wxT("kept"));
        // A known text in the box tells a refused drop, which leaves it, from an accepted one,
        // which replaces it whole.
        window->setCodeText(wxT("before"));
        // Called directly in place of a real drag; OnDropText() returns whether the text was
        // taken.
        DnDWidgetCode target(window);
        EXPECT_EQ(c.taken, target.OnDropText(5, 5, wxString::FromUTF8(c.text))) << c.text;
        EXPECT_EQ(c.taken ? wxString::FromUTF8(c.text) : wxString(wxT("before")), text(window->getCodeBox()));
        EXPECT_EQ(wxT("kept"), text(window->getNameBox()));
        window->Destroy();
        flush();
    }
    // The last window is already deleted; null keeps TearDown() from destroying it a second time.
    window = nullptr;
}

TEST_F(AddWidgetWindow, TheWindowIsWrittenToAPicture)
{
    AutoCleanComInterface<qzIGroup> a(newGroup("\xE5\xB7\xA5\xE4\xBD\x9C work")), b(newGroup("games"));
    open();
    window->setNameText(wxT("Weather"));
    window->setCodeText(wxT("<iframe src=\"http://weather.test/w\" width=\"200\"></iframe>"));
    // Row 0 is the favourites group, so this ticks the group with the Chinese name, and the
    // picture shows both a ticked and a free row.
    list()->setChecked(1, true);
    // Paints into the window's buffer, which is then examined in place of the screen; what covers
    // the window on the desktop does not matter.
    window->refreshRect(wxRect(window->GetClientSize()), true, false);
    flush();
    const wxBitmap& buffer = *window->paintBuffer().bufferBitmap;
    ASSERT_EQ(wxSize(315, 536), buffer.GetSize());
    // Written one folder above the module's, for people to look at; the checks below work on the
    // buffer and not on the file.
    const wxString path = wxString(GlobalPath::getShareModulePath()) + wxT("..\\manager-add-widget-window.png");
    ASSERT_TRUE(buffer.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    // The skin's pieces are where they belong.
    EXPECT_TRUE(controltest::bufferShows(buffer, wxPoint(264, 498), btnAddNormal));
    EXPECT_TRUE(controltest::bufferShows(buffer, wxPoint(283, 7), controltest::skinBitmap(wxT("btnCloseManager_normal.png"))));
}

}  // namespace
