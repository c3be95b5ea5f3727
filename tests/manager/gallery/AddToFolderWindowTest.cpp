// The add-to-folder popup: which groups it offers, which are full, what the task hears, and the rows
// following groups created, deleted and renamed while it is open.
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "share/qzIGroup.h"
#include "tests/manager/gallery/model/FakeGroup.h"
#include "manager/gallery/model/GalleryApp.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticBitmap.h"
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <memory>
#include <vector>

namespace {

::testing::Environment* const galleryEnvironment =
    ::testing::AddGlobalTestEnvironment(new gallerytest::GalleryAppEnvironment(ELR_MANAGER));

// Stands in for the task behind the popup and records what it is told. It is a member of the
// fixture, so release only counts down and never deletes.
class RecordingTask : public qzISelectGroupTask
{
public:
    int addRef() override
    {
        // The mark is only ever added to, so one late call stays visible whatever follows it.
        touchedWhenGone |= gone;
        return ++refs;
    }
    int release() override
    {
        touchedWhenGone |= gone;
        return --refs;
    }
    // Appends to the caller's list and adds no references; the groups stay owned by the fixture.
    void getExcludedGroups(std::vector<qzIGroup*>& out) override { out.insert(out.end(), excluded.begin(), excluded.end()); }
    void onGroupsSelected(const std::vector<qzIGroup*>& groups) override
    {
        touchedWhenGone |= gone;
        ++answers;
        selected = groups;
    }
    void onCancelled() override
    {
        touchedWhenGone |= gone;
        ++answers;
        ++cancelled;
    }

    // Starts at 1 for the fixture's own hold on the task. A value of 1 after the popup has gone
    // means that it returned every reference it took.
    int refs = 1;
    // Set when the owner that frees the task is gone: any call after that would reach a freed task.
    bool gone = false;
    bool touchedWhenGone = false;
    std::vector<qzIGroup*> excluded;
    std::vector<qzIGroup*> selected;
    // Counts confirmations and cancellations together, so a popup that answers twice shows up here
    // even when both answers are of the same kind.
    int answers = 0;
    int cancelled = 0;
};

// Opens a popup over a plain frame for each test. The task and the groups are members and so
// outlive the windows destroyed in TearDown, which still give references back to them.
class AddToFolderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(400, 400));
        window = new qzAddToFolderWindow(ESGM_COPY, parent, -1);
    }
    void TearDown() override
    {
        // Tests set the pointer to null once the popup has closed or been deleted, which keeps it
        // from being destroyed twice.
        if (window)
            window->Destroy();
        parent->Destroy();
        // A top-level window is not deleted inside Destroy but later, from the event loop, so the
        // queue is run before the fixture's members go away.
        gallerytest::runPendingEvents();
    }
    // Hands the window the fake groups as candidates, each with a reference for the window.
    void offer(std::vector<FakeGroup*> groups, int extraCount)
    {
        std::vector<qzIGroup*> candidates;
        for (FakeGroup* group : groups) {
            // Null entries are passed on as they are, so that a test can check how the window
            // deals with them.
            if (group)
                group->AddRef();
            candidates.push_back(group);
        }
        window->setTask(AutoCleanComInterface<qzISelectGroupTask>(&task, true), extraCount, candidates);
    }
    qzCategoryItem* row(int index) { return dynamic_cast<qzCategoryItem*>(window->getGroupList()->itemAt(index)); }
    // Returns the visible labels in row order, including the mark that a full group carries after
    // its name.
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < window->getGroupList()->getItemCount(); ++i)
            names.push_back(row(i)->getLabelButton()->getLabelText().utf8_string());
        return names;
    }
    // Runs the button's handler directly, without mouse input or an event loop, so its effects are
    // there when this returns.
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Confirming ends the popup, so the pointer is dropped at once and TearDown leaves it alone.
    void confirm() { click(window->getConfirmButton()); window = nullptr; }
    // The button is found by its exact position in the popup, (276, 8). If the layout changes this
    // returns null, which the caller checks before clicking.
    wxWindow* closeButton()
    {
        // The title buttons are the two bitmap buttons right of the confirm button's column.
        for (wxWindow* child : window->GetChildren())
            if (child->GetPosition() == wxPoint(276, 8))
                return child;
        return nullptr;
    }

    RecordingTask task;
    wxFrame* parent = nullptr;
    qzAddToFolderWindow* window = nullptr;
    // The third number of a group sets its place in the list: 2, 3, 5 and 99 give the order shown,
    // created, other, last in the test of added rows.
    FakeGroup favourites{-1, "favourites"};
    FakeGroup shown{3, "shown", 2};
    FakeGroup other{4, "other", 5};
    FakeGroup created{7, "created", 3};
    FakeGroup last{8, "last", 99};
    FakeGroup unknown{42, "unknown"};
};

// The groups live through the whole loop while the popup is rebuilt for every case, so references
// not given back would pile up and show in the final count.
TEST_F(AddToFolderWindow, OffersTheCandidatesButTheExcludedAndMarksFullOnesDisabled)
{
    struct Case
    {
        // A group is full when its members plus the extra ones exceed the limit: 8 + 3 is over 10,
        // while 8 + 2 just fits. A limit of -1 means none, but 0 is a real limit, so even one
        // widget is too many there.
        int limit, members, extra;
        bool full;
    };
    const std::vector<Case> cases = {
        {10, 8, 3, true}, {10, 8, 2, false}, {-1, 500, 100, false}, {0, 0, 1, true}, {2, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.members << " " << c.extra);
        // The framework has already called SetUp once, so the first round starts by taking that
        // window down again.
        TearDown();
        SetUp();
        other.maxViews = c.limit;
        other.views = c.members;
        task.excluded = {&shown};
        // Of the four candidates, the null one and the excluded one must vanish, which leaves
        // "other" in row 1.
        offer({&favourites, nullptr, &shown, &other}, c.extra);
        const std::string otherName = c.full ? "other" + qzCategoryItem::FullMark.utf8_string() : "other";
        EXPECT_EQ((std::vector<std::string>{"favourites", otherName}), rowNames());
        EXPECT_EQ(c.full, row(1)->isFull());
        EXPECT_EQ(!c.full, row(1)->getLabelButton()->IsEnabled());
    }
    // The excluded group's reference was given back at once; the rows hold the others'.
    EXPECT_EQ(1, shown.refs);
}

// Confirming with no ticks is still an answer and not a cancellation: the task gets an empty list.
TEST_F(AddToFolderWindow, ConfirmingHandsTheTickedGroupsInRowOrderAlsoWhenNoneIsTicked)
{
    offer({&favourites, &shown, &other}, 1);
    // Ticked from the bottom up, so the expected order can come only from the rows and not from
    // the order of ticking.
    window->getGroupList()->setChecked(2, true);
    window->getGroupList()->setChecked(0, true);
    confirm();
    EXPECT_EQ((std::vector<qzIGroup*>{&favourites, &other}), task.selected);
    EXPECT_EQ(1, task.answers);
    // The popup gives up its reference when it is really deleted, which happens only once the
    // pending events have run.
    gallerytest::runPendingEvents();
    EXPECT_EQ(1, task.refs);  // the popup gave its reference back when it went

    SetUp();
    offer({&favourites}, 1);
    confirm();
    // The list from the first round was overwritten with an empty one. The counters run on over
    // both rounds, hence two answers in all.
    EXPECT_TRUE(task.selected.empty());
    EXPECT_EQ(2, task.answers);
    EXPECT_EQ(0, task.cancelled);
}

// Goes through the ways a popup can end without confirmation. The counters are never reset, so
// each step expects one more cancellation than the step before.
TEST_F(AddToFolderWindow, EveryOtherEndTellsTheTaskItWasCancelledOnce)
{
    offer({&favourites}, 1);
    ASSERT_TRUE(closeButton());
    click(closeButton());
    window = nullptr;
    // No events are run before this check: the task must have been told by the time the click
    // returns.
    EXPECT_EQ(1, task.cancelled);

    SetUp();
    offer({&favourites}, 1);
    window->Close();  // Alt+F4
    window = nullptr;
    gallerytest::runPendingEvents();
    EXPECT_EQ(2, task.cancelled);

    // Destroyed with its parent, never answered.
    SetUp();
    offer({&favourites}, 1);
    // The application keeps a pointer to the open popup. Deleting the popup must clear it, as
    // checked below, or it would dangle.
    EXPECT_EQ(window, galleryApp()->getAddToFolderWindow());
    // Deleted directly, with no close event before it, so the cancellation has to come from the
    // destruction itself.
    delete window;
    window = nullptr;
    EXPECT_EQ(3, task.cancelled);
    // Answers and cancellations are equal, so none of the three endings was reported twice or also
    // as a selection.
    EXPECT_EQ(3, task.answers);
    EXPECT_EQ(nullptr, galleryApp()->getAddToFolderWindow());
    EXPECT_EQ(1, task.refs);

    // Going with the main window: the task, which the main window owns and frees first, is left alone.
    SetUp();
    offer({&favourites}, 1);
    // Destroy events of child windows travel up to the parent too, so the source is compared
    // before the task is marked as gone, and the mark, once set, is kept. Skip lets other handlers
    // see the event.
    parent->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        task.gone = event.GetEventObject() == parent || task.gone;
    });
    // Deleting the frame takes the popup with it. A new frame follows so that TearDown has one to
    // destroy.
    delete parent;
    parent = new wxFrame(nullptr, wxID_ANY, "main");
    window = nullptr;
    gallerytest::runPendingEvents();
    // Still 3: a popup that goes down with the main window sends no cancellation, and the flag
    // below shows that it did not even release its reference.
    EXPECT_EQ(3, task.answers);
    EXPECT_EQ(nullptr, galleryApp()->getAddToFolderWindow());
    EXPECT_FALSE(task.touchedWhenGone);
}

// The popup takes notices about groups that it may not list, so the unknown group is both removed
// and renamed here and must change nothing.
TEST_F(AddToFolderWindow, RowsFollowGroupsCreatedDeletedAndRenamed)
{
    // One member with a limit of one leaves no room for the extra widget, so this row starts with
    // the full mark.
    other.maxViews = 1;
    other.views = 1;
    offer({&favourites, &shown, &other}, 1);
    // As in offer, the window is handed a reference of its own along with the group.
    created.AddRef();
    window->onGroupAdded(&created);
    last.AddRef();
    window->onGroupAdded(&last);
    EXPECT_EQ((std::vector<std::string>{"favourites", "shown", "created",
                                        "other" + qzCategoryItem::FullMark.utf8_string(), "last"}),
              rowNames());

    window->onGroupRemoved(&shown);
    window->onGroupRemoved(&unknown);
    window->onGroupRenamed(&unknown);
    // The fake's name changes first, because the notice carries only the group and the row reads
    // the new name from it. The label expected below is the bare name, without the mark the row
    // had before.
    other.name = "renamed";
    window->onGroupRenamed(&other);
    EXPECT_EQ((std::vector<std::string>{"favourites", "created", "renamed", "last"}), rowNames());
    // The removed row returns its group's reference only after the pending events have run, so the
    // count is read after that.
    gallerytest::runPendingEvents();
    EXPECT_EQ(1, shown.refs);
}

// The same popup serves adding, copying and moving, and only the pictures tell the user which one
// is meant.
TEST_F(AddToFolderWindow, TheModeChoosesTitleAndConfirmFace)
{
    const std::vector<std::pair<int, const wxBitmap*>> modes = {
        {ESGM_ADD, &btnAddFavDown}, {ESGM_COPY, &btnCopyToDown}, {ESGM_MOVE, &btnMoveToDown}};
    // Bitmaps share their data by reference counting, so these copies stay valid after the window
    // they came from is destroyed.
    std::vector<wxBitmap> titles;
    for (const auto& mode : modes) {
        // Replaces the window from SetUp or from the previous round; the last one is left for
        // TearDown.
        window->Destroy();
        window = new qzAddToFolderWindow(mode.first, parent, -1);
        ASSERT_TRUE(mode.second->IsOk());
        EXPECT_EQ(mode.second->GetSize(), window->getConfirmButton()->GetSize());
        titles.push_back(window->getTitle()->GetBitmap());
        ASSERT_TRUE(titles.back().IsOk());
    }
    EXPECT_NE(titles[0].GetSize(), wxSize(0, 0));
    // Each mode has its own title picture.
    const auto pixels = [](const wxBitmap& bitmap) { return bitmap.ConvertToImage(); };
    // Compares raw RGB data, three bytes per pixel: 152 * 29 * 3 = 13224 bytes. The temporary
    // images live until the end of the full expression, so the pointers are valid during the
    // comparison. If the title pictures change size, the numbers here must follow.
    EXPECT_NE(0, memcmp(pixels(titles[0]).GetData(), pixels(titles[1]).GetData(), 152 * 29 * 3));
    EXPECT_NE(0, memcmp(pixels(titles[1]).GetData(), pixels(titles[2]).GetData(), 152 * 29 * 3));
}

// Uses the real library instead of the fakes, to cover the form of setTask that gets no candidates
// and finds the groups itself.
TEST_F(AddToFolderWindow, TheLibrarysFavouritesAndUserGroupsAreOffered)
{
    qzLibrary& library = galleryApp()->getLibrary();
    AutoCleanComInterface<qzIGroup> mine(library.createNewWidgetGroup());
    ASSERT_TRUE(mine);
    mine->setName("mine");
    mine->save(false);
    window->setTask(AutoCleanComInterface<qzISelectGroupTask>(&task, true), 1);
    const std::vector<std::string> names = rowNames();
    // The extra row is the favourites group, which stands first with database id -1 and is not
    // counted in the library's group size.
    ASSERT_EQ(static_cast<size_t>(library.getWidgetGroupSize(false) + 1), names.size());
    EXPECT_EQ(-1, row(0)->getGroup()->getDatabaseID());
    EXPECT_EQ("mine", names.back());
    // The rows hold references to their groups, so the popup is destroyed and the events are run
    // before the new group is removed.
    window->Destroy();
    window = nullptr;
    gallerytest::runPendingEvents();
    // The library belongs to the application and is shared with the other tests, so the group must
    // not stay behind.
    mine->remove(true);
}

}  // namespace
