// The object tree: buffer modes, owner propagation, children and floating lists, the paint region.
#include <gtest/gtest.h>
#include <memory>

#include "PaintTestSupport.h"
#include "toolkit/ToBeImplementedException.h"

using namespace painttest;

namespace {

// Counts the owner calls it receives.
class OwnerSpyPanel : public qzTransPanel
{
public:
    OwnerSpyPanel(qzITransObject* parentObject, wxWindow* parent)
        : qzTransPanel(parentObject, true, parent, wxID_ANY, wxPoint(0, 0), wxSize(10, 10))
    {
    }
    // Counts and then forwards, so the panel still takes over the owner. A call made from a base
    // constructor does not reach this override, so only calls after construction are counted.
    void setBufferOwner(qzITransObject* owner) override
    {
        ++ownerCalls;
        qzTransPanel::setBufferOwner(owner);
    }
    int ownerCalls = 0;
};

// The chain is top, page, item, leaf, and each panel has the same object as parent in the object
// tree and in the window tree. Deleting top therefore removes all that is left of it. The fixture
// holds pageBuffer, which thus outlives the windows deleted in TearDown(). The top window stays
// hidden, as these tests look at the state of the tree and not at the screen.
class TransObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        page = new RecordingPanel("page", top, top, wxRect(20, 10, 100, 80));
        item = new RecordingPanel("item", page, page, wxRect(5, 5, 30, 20));
        leaf = new RecordingPanel("leaf", item, item, wxRect(2, 2, 10, 10));
        pageBuffer.reset(new StubBufferObject(page));
    }
    void TearDown() override { delete top; }

    TestTopWindow* top = nullptr;
    RecordingPanel* page = nullptr;
    RecordingPanel* item = nullptr;
    RecordingPanel* leaf = nullptr;
    std::unique_ptr<StubBufferObject> pageBuffer;
};

}  // namespace

TEST_F(TransObjectTest, ChildrenShareTheTopLevelBufferAndRegions)
{
    _paintBufferData record;
    leaf->getPaintBuffer(record);
    // The raw pointers are compared to prove that leaf, three levels down, uses the very same
    // objects and not equal copies.
    EXPECT_EQ(top->paintBuffer().bufferBitmap.get(), record.bufferBitmap.get());
    EXPECT_EQ(top->paintBuffer().copyRegion.get(), record.copyRegion.get());
    EXPECT_EQ(top->paintBuffer().delayRegion.get(), record.delayRegion.get());
    EXPECT_TRUE(top->buffer().HasAlpha());
    EXPECT_EQ(200, top->buffer().GetWidth());
}

// The owner of an object is its nearest ancestor with a buffer of its own, never the object
// itself. So page has none, while item keeps page as owner even after it gets its own buffer, and
// from then on leaf reports item.
TEST_F(TransObjectTest, OwnBufferOwnerReachesDescendantsUntilTheNextOwnBuffer)
{
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    EXPECT_EQ(page, item->getBufferPaintingData().bufferOwner);
    EXPECT_EQ(page, leaf->getBufferPaintingData().bufferOwner);
    EXPECT_EQ(nullptr, page->getBufferPaintingData().bufferOwner);
    ASSERT_TRUE(page->getBufferPaintingData().ownBuffer);
    EXPECT_TRUE(page->getBufferPaintingData().ownBuffer->HasAlpha());

    StubBufferObject itemBuffer(item);
    item->setBufferPaintingMode(ETBPM_OWN_BUFFER, &itemBuffer);
    EXPECT_EQ(page, item->getBufferPaintingData().bufferOwner);
    EXPECT_EQ(item, leaf->getBufferPaintingData().bufferOwner);

    // Giving up the buffer hands leaf the owner that item itself has. It also happens before the
    // local itemBuffer goes out of scope.
    item->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    EXPECT_EQ(page, leaf->getBufferPaintingData().bufferOwner) << "back to the item's own owner";
    EXPECT_FALSE(item->getBufferPaintingData().ownBuffer);

    page->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    EXPECT_EQ(nullptr, item->getBufferPaintingData().bufferOwner);
    EXPECT_EQ(nullptr, leaf->getBufferPaintingData().bufferOwner);
}

TEST_F(TransObjectTest, OwnBufferAgainKeepsContentAtSameSizeAndDropsValidityAtAnother)
{
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    // A reference to the live record, so the checks below see what later mode changes do to it.
    _bufferPaintingData& data = page->getBufferPaintingData();
    wxBitmap* buffer = data.ownBuffer.get();
    // Marks a part as valid by hand. It must survive the repeated call at 100 x 80 and be gone
    // once the page is 120 x 90, where the new bitmap holds none of the old content.
    data.validRegion->Union(wxRect(0, 0, 10, 10));

    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    EXPECT_EQ(buffer, data.ownBuffer.get());
    EXPECT_FALSE(data.validRegion->IsEmpty());

    page->SetSize(120, 90);
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    EXPECT_EQ(buffer, data.ownBuffer.get()) << "recreated in place, not replaced";
    EXPECT_EQ(120, data.ownBuffer->GetWidth());
    EXPECT_TRUE(data.validRegion->IsEmpty());
    EXPECT_TRUE(data.ownBuffer->HasAlpha());
}

// The first mode is refused because no buffer object is passed, the second because it is not
// implemented. After either exception the page must still be in parent mode without a buffer, so
// the refusal has to come before any change.
TEST_F(TransObjectTest, RefusedModesThrowAndChangeNothing)
{
    const struct
    {
        int mode;
        const wchar_t* message;
    } cases[] = {
        {ETBPM_OWN_BUFFER, L"You can not enable a non qzIBufferObject's buffer painting"},
        {ETBPM_ALLOW_BUFFER_CHILDREN, L"Need to Implement ETBPM_ALLOW_BUFFER_CHILDREN buffer painting mode"},
    };
    for (const auto& c : cases) {
        try {
            page->setBufferPaintingMode(c.mode, nullptr);
            // Reached only when nothing was thrown. The failure is not fatal, so the state checks
            // and the next case still run.
            ADD_FAILURE() << "mode " << c.mode << " did not throw";
        } catch (const ToBeImplementedException& error) {
            EXPECT_NE(std::wstring::npos, error.getMessage().find(c.message)) << c.mode;
        }
        EXPECT_EQ(ETBPM_PARENT_BUFFER, page->getBufferPaintingData().mode);
        EXPECT_FALSE(page->getBufferPaintingData().ownBuffer);
    }
}

TEST_F(TransObjectTest, UnknownModeIsLoggedAndIgnored)
{
    // Created first, so that the message lands in the fresh log file read at the end.
    LogCapture log;
    // Starting from a mode other than the default shows that the unknown value 7 is ignored and
    // does not fall back to the parent buffer.
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    page->setBufferPaintingMode(7, pageBuffer.get());
    EXPECT_EQ(ETBPM_OWN_BUFFER, page->getBufferPaintingData().mode);
    EXPECT_NE(std::string::npos, log.text().find("It's invalid buffer painting option"));
}

TEST_F(TransObjectTest, NewChildTakesTheOwnerOfWhereItIsAdded)
{
    RecordingPanel plain("plain", item, item, wxRect(0, 0, 5, 5));
    EXPECT_EQ(nullptr, plain.getBufferPaintingData().bufferOwner);

    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    RecordingPanel underOwn("underOwn", page, page, wxRect(0, 0, 5, 5));
    // The direct parent, item, has no buffer of its own, so the new child must take over item's
    // owner, which is page.
    RecordingPanel belowOwner("belowOwner", item, item, wxRect(0, 0, 5, 5));
    EXPECT_EQ(page, underOwn.getBufferPaintingData().bufferOwner);
    EXPECT_EQ(page, belowOwner.getBufferPaintingData().bufferOwner);
}

TEST_F(TransObjectTest, OwnBufferAgainDoesNotTellChildrenAgain)
{
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    // Added after the page got its buffer, so the spy has its owner already and the repeated call
    // has no news for it.
    OwnerSpyPanel spy(page, page);
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
    EXPECT_EQ(0, spy.ownerCalls);
    page->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    // Leaving the mode does change the owner, and the child is told exactly once, with null.
    EXPECT_EQ(1, spy.ownerCalls);
    EXPECT_EQ(nullptr, spy.getBufferPaintingData().bufferOwner);
}

TEST_F(TransObjectTest, ParentBufferWhileInItTouchesNothing)
{
    OwnerSpyPanel spy(page, page);
    // The page has been in this mode since it was built, so the call must return without passing
    // anything on to the children.
    page->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    EXPECT_EQ(0, spy.ownerCalls);
}

TEST_F(TransObjectTest, ChildrenMapFloatingListAndTransparency)
{
    RecordingPanel opaque("opaque", page, page, wxRect(50, 50, 10, 10), false);
    // An ordinary wx child that is not part of the object tree; it is reported as not transparent.
    wxPanel plain(page, wxID_ANY);
    EXPECT_TRUE(page->isChildTransparent(item));
    EXPECT_FALSE(page->isChildTransparent(&opaque));
    EXPECT_FALSE(page->isChildTransparent(&plain)) << "not registered";

    EXPECT_FALSE(item->isFloating());
    item->setFloating(false);
    std::vector<wxWindow*> floating;
    page->getFloatingChildren(floating);
    EXPECT_TRUE(floating.empty());

    item->setFloating(true);
    // The repeated call must not add a second entry to the parent's list.
    item->setFloating(true);
    EXPECT_TRUE(item->isFloating());
    page->getFloatingChildren(floating);
    EXPECT_EQ(std::vector<wxWindow*>{item}, floating);

    page->removeChild(item);
    // The vector still holds item from the call before, so an empty result also shows that old
    // content is dropped from it.
    page->getFloatingChildren(floating);
    EXPECT_TRUE(floating.empty());
    EXPECT_FALSE(page->isChildTransparent(item));
}

// The floating list is asked of the parent, so without one setFloating(true) has no effect. Only
// the object link is cut: item remains a child window of page and is deleted with it.
TEST_F(TransObjectTest, FloatingNeedsAParent)
{
    item->detachParent();
    item->setFloating(true);
    EXPECT_FALSE(item->isFloating());
}

// Callers get a pointer to the object's live region, so clearing it through the pointer changes
// what the next caller sees. Whoever needs the value later has to copy it, as RecordingPanel does.
TEST_F(TransObjectTest, PaintRegionIsHandedOutItself)
{
    item->setPaintRegion(wxRegion(wxRect(1, 1, 5, 5)));
    wxRegion* region = nullptr;
    ASSERT_TRUE(item->getPaintRegion(region));
    region->Clear();
    wxRegion* again = nullptr;
    item->getPaintRegion(again);
    EXPECT_EQ(region, again);
    EXPECT_TRUE(again->IsEmpty());
}

TEST_F(TransObjectTest, DestroyingEitherEndOfTheTreeLeavesNoDanglingLink)
{
    delete leaf;
    EXPECT_FALSE(item->isChildTransparent(leaf));
    RecordingPanel* orphan = new RecordingPanel("orphan", item, item, wxRect(0, 0, 5, 5));
    // Moves only the window. The object parent is still item, so deleting item does not delete
    // orphan but has to reset its parent link to null.
    orphan->Reparent(page);  // outlives its object parent
    delete item;
    EXPECT_EQ(nullptr, orphan->getParentObject());
    delete orphan;  // must not reach the deleted parent
}

// Deleting holder must pass its own owner on to the objects below it: page when page has a buffer,
// otherwise null. The check on below shows that the change goes past the direct child.
TEST_F(TransObjectTest, DestroyedOwnBufferHandsItsChildrenItsOwnOwner)
{
    struct OwnerCase
    {
        const char* name;
        bool pageOwnsBuffer;
    };
    const OwnerCase cases[] = {{"below another own buffer", true}, {"below the shared buffer", false}};
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPanel* holder = new RecordingPanel("holder", page, page, wxRect(0, 0, 50, 50));
        if (c.pageOwnsBuffer)
            page->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
        // Made anew for each case and released at the end of the loop body, so it outlives the
        // holder that uses it.
        StubBufferObject holderBuffer(holder);
        holder->setBufferPaintingMode(ETBPM_OWN_BUFFER, &holderBuffer);
        RecordingPanel* orphan = new RecordingPanel("orphan", holder, holder, wxRect(0, 0, 5, 5));
        RecordingPanel* below = new RecordingPanel("below", orphan, orphan, wxRect(0, 0, 2, 2));
        ASSERT_EQ(holder, orphan->getBufferPaintingData().bufferOwner);
        orphan->Reparent(page);  // outlives the object that owned its buffer
        delete holder;
        qzITransObject* expected = c.pageOwnsBuffer ? page : nullptr;
        EXPECT_EQ(expected, orphan->getBufferPaintingData().bufferOwner);
        EXPECT_EQ(expected, below->getBufferPaintingData().bufferOwner);
        orphan->refreshRect(wxRect(0, 0, 5, 5), true, false);  // paints through the live owner only
        delete orphan;
        // Puts the page back to the shared buffer, which the second case expects at its start.
        page->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    }
}
