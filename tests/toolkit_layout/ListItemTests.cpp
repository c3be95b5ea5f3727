/*
 * Checks list items that stand for real windows: the events they send to the window that holds
 * them, the copying and creation by name of those events, and the moving of the windows by a list.
 * Holder supplies a frame with a panel that records the events, and the items wrap child windows
 * of that panel. The scroll tests run the deferred window batch for real, including a batch that
 * is lost because one window has no native handle. A wx environment is registered with googletest
 * before the tests run, since they create windows.
 */
#include "LayoutTestElements.h"

#include "tests/support_wx/WxEnvironment.h"
#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzLayoutInnerList.h"
#include "toolkit/qzListFormatEvent.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

using namespace layouttest;

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

// A list item made of a plain child window.
class WindowItem : public qzILayoutListItem
{
public:
    explicit WindowItem(wxWindow* window) : m_window(window) {}

    // Without a window the position and size fall back to default values, so an item may be built
    // on null. Enabling and destroying do need a window.
    wxPoint getPosition() override { return m_window ? m_window->GetPosition() : wxPoint(); }
    wxSize getSize() override { return m_window ? m_window->GetSize() : wxSize(); }
    bool moveTo(const wxPoint& position, HDWP batch) override { return qzMoveWindowTo(m_window, position, batch); }
    wxWindow* getWindow() override { return m_window; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool enable) override { m_window->Enable(enable); }
    void destroyItem() override { m_window->Destroy(); }

private:
    // Not owned: the child windows belong to their parent window.
    wxWindow* m_window;
};

// The window that holds the list: records what its items send it.
struct Holder
{
    Holder()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "list holder", wxPoint(0, 0), wxSize(400, 300));
        // The id is an arbitrary value that the activation test expects to find in the event.
        panel = new wxPanel(frame, 4711);
        // The handlers sit on the panel because it is the parent of the items' windows. They store
        // copies, as the event itself may not outlive the call.
        panel->Bind(qzEVT_LIST_FORMAT, [this](qzListFormatEvent& e) { formats.emplace_back(e); });
        panel->Bind(qzEVT_LIST_ITEM_ACTIVATED, [this](qzListEvent& e) { activations.emplace_back(e); });
    }
    // Destroying the frame takes the panel and its children along, so the tests do not delete the
    // windows made by child().
    ~Holder() { frame->Destroy(); }

    wxPanel* child(const wxPoint& at, const wxSize& size) { return new wxPanel(panel, wxID_ANY, at, size); }

    wxFrame* frame;
    wxPanel* panel;
    std::vector<qzListFormatEvent> formats;
    std::vector<qzListEvent> activations;
};

TEST(ListItems, FormatChangeIsProcessedAtOnceByTheParent)
{
    Holder holder;
    WindowItem item(holder.child(wxPoint(0, 0), wxSize(20, 20)));
    item.notifyFormatChanged();
    // No event loop has run since the call, so the event can only be here if it was processed
    // directly and not queued.
    ASSERT_EQ(1u, holder.formats.size());
    const qzListFormatEvent& e = holder.formats[0];
    EXPECT_EQ(qzEVT_LIST_FORMAT, e.GetEventType());
    EXPECT_EQ(-1, e.GetId());
    EXPECT_EQ(&item, e.getItem());
    EXPECT_EQ(&item, e.getFirstItem());
    EXPECT_EQ(nullptr, e.getLastItem());
    // A single item's change names the item as the first one and has no last one. The indexes are
    // -2 for the first and -1 for the last.
    EXPECT_EQ(-2, e.getFirstIndex());
    EXPECT_EQ(-1, e.getLastIndex());
    EXPECT_FALSE(e.isForward());
    EXPECT_TRUE(holder.activations.empty());
}

TEST(ListItems, ActivationCarriesTheParentIdAndTheItem)
{
    Holder holder;
    wxPanel* window = holder.child(wxPoint(0, 0), wxSize(20, 20));
    WindowItem item(window);
    item.notifyActivated();
    ASSERT_EQ(1u, holder.activations.size());
    const qzListEvent& e = holder.activations[0];
    EXPECT_EQ(qzEVT_LIST_ITEM_ACTIVATED, e.GetEventType());
    // The id is that of the parent panel, while the event object is the item's own window.
    EXPECT_EQ(4711, e.GetId());
    EXPECT_EQ(window, e.GetEventObject());
    EXPECT_EQ(&item, e.getItem());
    EXPECT_TRUE(holder.formats.empty());
}

TEST(ListItems, ItemsWithoutWindowOrParentSendNothing)
{
    // Passes if the calls return without touching the null window.
    WindowItem noWindow(nullptr);
    noWindow.notifyFormatChanged();
    noWindow.notifyActivated();

    // A window without a parent has no one to tell; it must not handle its own notice either.
    wxFrame* topLevel = new wxFrame(nullptr, wxID_ANY, "alone");
    int received = 0;
    // The frame listens to itself, so a notice sent to the item's own window instead of its parent
    // would be counted.
    topLevel->Bind(qzEVT_LIST_FORMAT, [&received](qzListFormatEvent&) { ++received; });
    topLevel->Bind(qzEVT_LIST_ITEM_ACTIVATED, [&received](qzListEvent&) { ++received; });
    WindowItem noParent(topLevel);
    noParent.notifyFormatChanged();
    noParent.notifyActivated();
    topLevel->Destroy();
    EXPECT_EQ(0, received);
}

TEST(ListItems, EventsCloneWholeAndAreCreatedByName)
{
    WindowItem first(nullptr);
    WindowItem last(nullptr);
    // The id and the three indexes all differ, so a value that Clone drops or mixes up with
    // another shows.
    qzListFormatEvent format(qzEVT_LIST_FORMAT, 12);
    format.setItem(&first);
    format.setFirstItem(&first);
    format.setLastItem(&last);
    format.setFirstIndex(3);
    format.setLastIndex(7);
    format.setForward(true);
    format.setIndex(9);
    // Clone returns a new object that the caller has to delete.
    std::unique_ptr<wxEvent> clone(format.Clone());
    // The cast goes by the wx class information. It gives null if Clone made an object of the base
    // class, which would have lost the first and last items.
    qzListFormatEvent* copy = wxDynamicCast(clone.get(), qzListFormatEvent);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(12, copy->GetId());
    EXPECT_EQ(&first, copy->getItem());
    EXPECT_EQ(&first, copy->getFirstItem());
    EXPECT_EQ(&last, copy->getLastItem());
    EXPECT_EQ(3, copy->getFirstIndex());
    EXPECT_EQ(7, copy->getLastIndex());
    EXPECT_TRUE(copy->isForward());
    EXPECT_EQ(9, copy->getIndex());

    qzListEvent activated(qzEVT_LIST_ITEM_ACTIVATED, 5);
    activated.setIndex(2);
    std::unique_ptr<wxEvent> activatedClone(activated.Clone());
    // The class name is checked before the static_cast below relies on it.
    EXPECT_EQ(wxString("qzListEvent"), activatedClone->GetClassInfo()->GetClassName());
    EXPECT_EQ(2, static_cast<qzListEvent*>(activatedClone.get())->getIndex());

    struct ByName
    {
        const char* name;
        const char* base;
        wxEventType type;
    };
    // Creating an object by name uses the default constructor, so the event type and the id of -1
    // checked here are the ones that constructor sets.
    for (const ByName& c : {ByName{"qzListEvent", "wxCommandEvent", qzEVT_LIST_ITEM_ACTIVATED},
                            ByName{"qzListFormatEvent", "qzListEvent", qzEVT_LIST_FORMAT}}) {
        SCOPED_TRACE(c.name);
        const wxClassInfo* info = wxClassInfo::FindClass(c.name);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(wxString(c.base), info->GetBaseClassName1());
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(c.name));
        wxEvent* event = dynamic_cast<wxEvent*>(made.get());
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(c.type, event->GetEventType());
        EXPECT_EQ(-1, event->GetId());
    }
    EXPECT_NE(qzEVT_LIST_FORMAT, qzEVT_LIST_ITEM_ACTIVATED);
}

TEST(ListItems, WindowItemsMoveAloneOrInOneDeferredBatchKeepingTheirSize)
{
    Holder holder;
    std::vector<std::unique_ptr<WindowItem>> items;
    qzLayoutInnerList list;
    list.setSize(wxSize(400, 300));
    list.setHorizontalGap(5);
    list.setAlignment(0x01 | 0x08);
    for (int k = 0; k < 3; ++k) {
        // The windows start at (300, 300), away from every place the layout gives them, so the
        // positions below prove that they were moved.
        items.push_back(std::make_unique<WindowItem>(holder.child(wxPoint(300, 300), wxSize(40, 30))));
        list.insertItem(items.back().get(), -1, DirtyRegionPtr());
    }
    EXPECT_EQ(wxPoint(0, 0), items[0]->getPosition());
    // Each step is 40 + 5 = 45, so the third window stands at 90.
    EXPECT_EQ(wxPoint(90, 0), items[2]->getPosition());

    list.scrollBy(7, -10, DirtyRegionPtr(), false);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(wxPoint(7 + 45 * k, -10), items[k]->getPosition());
        // A deferred move could also resize a window, so the size is checked along with the place.
        EXPECT_EQ(wxSize(40, 30), items[k]->getSize());
    }
}

// An item whose window lost its native handle: every move of it fails, in a batch too.
class BrokenWindowItem : public qzILayoutListItem
{
public:
    explicit BrokenWindowItem(wxWindow* window) : m_window(window)
    {
        // The order matters: the handle is read while the window still has it, then wx lets go of
        // it, and only then is the native window destroyed, so wx does not take part in that
        // destruction. The wx object lives on without a handle.
        HWND native = static_cast<HWND>(m_window->GetHWND());
        m_window->DissociateHandle();
        ::DestroyWindow(native);
    }
    // The wx object is still a child of its parent. Deleting it here takes it off the parent's
    // list, so it must happen before the parent is destroyed.
    ~BrokenWindowItem() { delete m_window; }

    wxPoint getPosition() override { return m_position; }
    wxSize getSize() override { return wxSize(40, 30); }
    bool moveTo(const wxPoint& position, HDWP batch) override
    {
        // Notes for each try whether it came with a batch, and so keeps the order of the tries.
        attempts.push_back(batch != nullptr);
        return qzMoveWindowTo(m_window, position, batch);
    }
    wxWindow* getWindow() override { return m_window; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool) override {}
    void destroyItem() override {}

    std::vector<bool> attempts;

private:
    wxWindow* m_window;
    // Stays at (0, 0), as no move of this window succeeds.
    wxPoint m_position{0, 0};
};

TEST(ListItems, ScrollMovesEveryOtherWindowWhenTheBatchIsLost)
{
    struct LostCase
    {
        const char* name;
        int brokenAt;
    };
    // The place of the broken window matters: when it is first, the batch is lost before any other
    // window joined it, and when it is last, the others had already been added and must still be
    // moved.
    for (const LostCase& c : {LostCase{"first", 0}, LostCase{"middle", 1}, LostCase{"last", 2}}) {
        SCOPED_TRACE(c.name);
        Holder holder;
        qzLayoutInnerList list;
        list.setSize(wxSize(400, 300));
        std::vector<std::unique_ptr<qzILayoutListItem>> items;
        BrokenWindowItem* broken = nullptr;
        for (int k = 0; k < 3; ++k) {
            wxPanel* window = holder.child(wxPoint(0, 0), wxSize(40, 30));
            if (k == c.brokenAt) {
                items.push_back(std::make_unique<BrokenWindowItem>(window));
                // Kept as a plain pointer to reach the record of tries, while `items` owns the
                // object.
                broken = static_cast<BrokenWindowItem*>(items.back().get());
            } else {
                items.push_back(std::make_unique<WindowItem>(window));
            }
            list.insertItem(items.back().get(), -1, DirtyRegionPtr());
        }
        // The places after insertion are taken as they are, since the test is only about the shift
        // by -10.
        std::vector<wxPoint> before;
        for (const auto& item : items)
            before.push_back(item->getPosition());
        // The insertions may have tried to move the window too; only the tries made by the scroll
        // count.
        broken->attempts.clear();
        list.scrollBy(0, -10, DirtyRegionPtr(), false);
        for (int k = 0; k < 3; ++k)
            if (k != c.brokenAt)
                EXPECT_EQ(before[k] + wxPoint(0, -10), items[k]->getPosition()) << k;
        // When deferring one window fails, Windows gives up the whole batch and nothing in it is
        // moved. The list therefore has to move each window singly afterwards, the broken one
        // included.
        EXPECT_EQ((std::vector<bool>{true, false}), broken->attempts) << "tried in the batch, then alone";
    }
}

} // namespace
