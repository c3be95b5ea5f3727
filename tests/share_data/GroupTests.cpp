// Groups and views: system groups, display order, membership, positions and removal.
#include "LibraryFixture.h"

#include "share/Utf8StringRet.h"
#include "share/qzAttachedWindowData.h"

#include <fstream>

namespace {

// Returns the names in the order getViews gives them. That call also renumbers the group's
// positions, so using this helper can write to the file. The names are kept as strings of their
// own, so they remain valid after releaseAll gives the views back.
std::vector<std::string> namesOf(qzIGroup* group)
{
    qzIViewVector views;
    group->getViews(views);
    std::vector<std::string> names;
    for (qzIView* view : views)
        names.push_back(view->getWidget()->getName().str());
    views.releaseAll();
    return names;
}

}  // namespace

// Asking twice for a system group must give the same pointer, so that two callers cannot hold
// diverging copies. Such a group refuses removal even with remove(true), while a user group made
// afterwards answers the opposite on the user, deletable and read-only questions.
TEST_F(LibraryTest, SystemGroupsAreSingleObjectsWithTheirRules)
{
    struct Case
    {
        EnumSystemWidgetGroupType type;
        int id;
        int toolbarMask;
        int operationMask;
    };
    // The ids are the fixed negative rows -1 to -4 of the grp table. The masks are written out as
    // plain numbers, so a change to a group's permitted operations fails here. The user group's
    // 0x2DF, checked below, differs from the favourites' 0x2DB only in bit 0x4.
    const Case cases[] = {
        {ESWGT_FAVORITES, -1, 5, 0x2DB},
        {ESWGT_TAGS, -2, 0, 0xC00},
        {ESWGT_RECOMMENDED, -3, 5, 0x607},
        {ESWGT_DESKTOP, -4, 6, 0x327},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AutoCleanComInterface<qzIGroup> a(library->getSystemWidgetGroup(c.type));
        AutoCleanComInterface<qzIGroup> b(library->getSystemWidgetGroup(c.type));
        ASSERT_TRUE(a);
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(a->getDatabaseID(), c.id);
        EXPECT_FALSE(a->isUserGroup());
        EXPECT_FALSE(a->isDeletable());
        EXPECT_TRUE(a->isReadOnly());
        EXPECT_EQ(a->getViewToolbarMask(), c.toolbarMask);
        EXPECT_EQ(a->getOperationMask(), c.operationMask);
        EXPECT_EQ(a->getMaxViewCount(), -1);
        EXPECT_FALSE(a->remove(true));
    }
    // Type 5 has no group behind it, and the look-up must answer null rather than fall back to
    // another group or create one.
    EXPECT_EQ(library->getSystemWidgetGroup(static_cast<EnumSystemWidgetGroupType>(5)), nullptr);
    AutoCleanComInterface<qzIGroup> user(library->createNewWidgetGroup());
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->isUserGroup());
    EXPECT_TRUE(user->isDeletable());
    EXPECT_FALSE(user->isReadOnly());
    EXPECT_EQ(user->getOperationMask(), 0x2DF);
}

// Checks the display order given to new user groups, and that the list and the size agree both
// with and without the system groups.
TEST_F(LibraryTest, GroupListOrderAndSizes)
{
    std::vector<int> made;
    for (const char* name : {"g1", "g2", "g3"}) {
        AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
        group->setName(name);
        group->save(true);
        made.push_back(group->getDatabaseID());
        // made already holds the new id here, so the first group is expected at order 1, the
        // second at 2 and the third at 3. User groups count from 1, and the four system groups do
        // not shift them.
        EXPECT_EQ(group->getDisplayOrder(), static_cast<int>(made.size()));
    }
    std::vector<qzIGroup*> all;
    // Four system groups plus the three made above give 7. The pointers come back with a reference
    // each, which the loops below release.
    EXPECT_EQ(library->getAllWidgetGrps(all, true), 7);
    EXPECT_EQ(library->getWidgetGroupSize(true), 7);
    std::vector<int> ids;
    for (qzIGroup* group : all) {
        ids.push_back(group->getDatabaseID());
        group->Release();
    }
    // The system groups come first in a fixed sequence that is not sorted by id: -3, -2, -1, -4.
    // The user groups follow in display order.
    std::vector<int> expected = {-3, -2, -1, -4, made[0], made[1], made[2]};
    EXPECT_EQ(ids, expected);
    std::vector<qzIGroup*> users;
    EXPECT_EQ(library->getAllWidgetGrps(users, false), 3);
    EXPECT_EQ(library->getWidgetGroupSize(false), 3);
    EXPECT_EQ(users[0]->getName(), "g1");
    for (qzIGroup* group : users)
        group->Release();
}

TEST_F(LibraryTest, MovingAGroupKeepsAnUnbrokenOrder)
{
    struct Case
    {
        int moved;  // index of the group that moves
        int to;     // its new order
        // Expected orders listed by the group's index before the move, not by its new place. In
        // the first case group 0 goes from order 1 to 3, the groups at 2 and 3 drop to 1 and 2,
        // and the one at 4 is untouched, which gives {3, 1, 2, 4}.
        std::vector<int> orders;
    };
    const Case cases[] = {
        {0, 3, {3, 1, 2, 4}},  // down: (1, 3] move up by one
        {3, 1, {2, 3, 4, 1}},  // up: [1, 4) move down by one
        {1, 3, {1, 3, 2, 4}},  // neighbours swap
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: 3, 31 and 13 for the three
        // cases.
        SCOPED_TRACE(c.moved * 10 + c.to);
        // Reopening keeps the file, so the groups made in the first case are found again in the
        // later ones, and the loop below creates groups only while there are fewer than four.
        openLibrary();
        std::vector<qzIGroup*> groups;
        library->getAllWidgetGrps(groups, false);
        while (groups.size() < 4) {
            groups.push_back(library->createNewWidgetGroup());
        }
        // The previous case left its own order behind. Numbering from 1 to 4 in vector order gives
        // the next case a known start, where index i has order i + 1.
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i]->setDisplayOrder(static_cast<int>(i) + 1);
            groups[i]->save(false);
        }
        // The vector must keep its sequence during the move, because the orders are read back by
        // index afterwards. If it were sorted, the result would be 1, 2, 3, 4 in all three cases.
        EXPECT_TRUE(library->moveIGroupDisplayOrder(groups[c.moved], c.to, groups));
        std::vector<int> orders;
        for (qzIGroup* group : groups)
            orders.push_back(group->getDisplayOrder());
        EXPECT_EQ(orders, c.orders);
        for (qzIGroup* group : groups) {
            // No save follows the move, so this proves that the move itself wrote the new orders
            // of the shifted groups as well as that of the moved one.
            EXPECT_EQ(committed("SELECT display_order FROM grp WHERE id = " + std::to_string(group->getDatabaseID())),
                      group->getDisplayOrder());
            group->Release();
        }
    }
}

TEST_F(LibraryTest, AddingAppendsOnceAndInsertingRenumbersNobody)
{
    AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
    AutoCleanComInterface<qzEmbedWidget> a(savedEmbed("a")), b(savedEmbed("b")), c(savedEmbed("c"));
    AutoCleanComInterface<qzIView> va(group->addWidget(a));
    AutoCleanComInterface<qzIView> again(group->addWidget(a));
    // Adding a member a second time hands back its existing view instead of making another, which
    // is why the count below is 2 after three additions.
    EXPECT_EQ(va.get(), again.get());
    AutoCleanComInterface<qzIView> vb;
    EXPECT_TRUE(group->appendWidget(vb, b));
    // Positions inside a group count from 0, unlike the display order of groups, which starts at
    // 1.
    EXPECT_EQ(va->getPosition(), 0);
    EXPECT_EQ(vb->getPosition(), 1);
    EXPECT_EQ(group->getViewCount(), 2);
    AutoCleanComInterface<qzIView> found(group->findView(b));
    EXPECT_EQ(found.get(), vb.get());
    EXPECT_EQ(group->findView(c), nullptr);

    // The widget a already sits at position 0 and is left there, so the file now holds two views
    // at 0: those of a and c. Code that reads positions straight from the table must expect such
    // ties.
    EXPECT_TRUE(group->insertWidget(c, 0));
    EXPECT_EQ(committed("SELECT count(*) FROM view WHERE position = 0 AND group_id = " +
                        std::to_string(group->getDatabaseID())),
              2);
    // Unsaved widgets and the desktop group take no plain members.
    AutoCleanComInterface<qzEmbedWidget> unsaved(library->createNewEmbedWidget());
    EXPECT_EQ(group->addWidget(unsaved), nullptr);
    AutoCleanComInterface<qzIGroup> desktop(library->getSystemWidgetGroup(ESWGT_DESKTOP));
    EXPECT_EQ(desktop->addWidget(a), nullptr);
}

// The positions 7, 2 and 5 for x, y and z sort to y, z, x and are then closed up to 0, 1, 2.
TEST_F(LibraryTest, GetViewsOrdersAndClosesGaps)
{
    AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
    for (const char* name : {"x", "y", "z"})
        widgets.emplace_back(savedEmbed(name));
    group->insertWidget(widgets[0], 7);
    group->insertWidget(widgets[1], 2);
    group->insertWidget(widgets[2], 5);
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"y", "z", "x"}));
    qzIViewVector views;
    group->getViews(views);
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->getPosition(), static_cast<long long>(i));
    views.releaseAll();
    // The highest stored position fell from 7 to 2 without a save in this test, so getViews writes
    // the renumbering to the file and not just to the objects.
    EXPECT_EQ(committed("SELECT max(position) FROM view WHERE group_id = " + std::to_string(group->getDatabaseID())),
              2);
}

TEST_F(LibraryTest, RemovedViewStaysRemovedAndKeepsItsGroup)
{
    AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
    AutoCleanComInterface<qzEmbedWidget> a(savedEmbed("a")), b(savedEmbed("b"));
    AutoCleanComInterface<qzIView> va(group->addWidget(a));
    AutoCleanComInterface<qzIView> vb(group->addWidget(b));
    EXPECT_TRUE(va->remove());
    EXPECT_FALSE(va->isValid());
    // A view object outlives its row: it turns invalid but still answers which group it belonged
    // to, so a holder can find that group after the removal.
    EXPECT_EQ(va->getGroup(), group.get());
    EXPECT_EQ(vb->getPosition(), 1);  // nobody renumbered
    // Changing a removed view and saving it must fail, since a successful save would bring the
    // membership back. The single row counted below is that of vb.
    va->setPosition(0);
    EXPECT_FALSE(va->save(false));
    EXPECT_EQ(committed("SELECT count(*) FROM view WHERE group_id = " + std::to_string(group->getDatabaseID())), 1);
    EXPECT_TRUE(vb->isSameView(vb));
    EXPECT_FALSE(vb->isSameView(va));
    vb->setSelected(true);
    EXPECT_TRUE(vb->isSelected());
}

// The three members differ in what else uses them: nothing, a second group, or a shown instance.
// Deleting the group with its members may delete only the first widget.
TEST_F(LibraryTest, DeletingGroupsAndTheirUnusedMembers)
{
    AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
    AutoCleanComInterface<qzIGroup> favourites(library->getSystemWidgetGroup(ESWGT_FAVORITES));
    AutoCleanComInterface<qzEmbedWidget> onlyHere(savedEmbed("only here"));
    AutoCleanComInterface<qzEmbedWidget> alsoFavourite(savedEmbed("also favourite"));
    AutoCleanComInterface<qzEmbedWidget> onDesktop(savedEmbed("on desktop"));
    // The temporary wrapper releases the returned view at the end of the statement. The membership
    // itself is stored and does not depend on that reference.
    for (qzWidget* widget : {static_cast<qzWidget*>(onlyHere.get()), static_cast<qzWidget*>(alsoFavourite.get()),
                             static_cast<qzWidget*>(onDesktop.get())})
        AutoCleanComInterface<qzIView>(group->addWidget(widget));
    AutoCleanComInterface<qzIView>(favourites->addWidget(alsoFavourite));
    // This widget is in no other group, so the instance is the only thing that spares it when the
    // group goes.
    AutoCleanComInterface<qzObjectIns> instance(shownInstance(onDesktop));
    ASSERT_TRUE(instance);

    EXPECT_FALSE(group->remove(false));  // not empty
    EXPECT_TRUE(group->remove(true));
    // The first remove(true) already deleted the group, so a repeat reports failure instead of
    // success.
    EXPECT_FALSE(group->remove(true));
    int groupId = group->getDatabaseID();
    EXPECT_EQ(committed("SELECT count(*) FROM grp WHERE id = " + std::to_string(groupId)), 0);
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE id = " + std::to_string(onlyHere->getDatabaseID())), 0);
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE id = " + std::to_string(alsoFavourite->getDatabaseID())),
              1);
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE id = " + std::to_string(onDesktop->getDatabaseID())), 1);
    EXPECT_FALSE(onlyHere->save(false));  // a deleted widget is not written back
    // The test still holds a reference to the deleted group, yet the list must leave it out.
    std::vector<qzIGroup*> users;
    EXPECT_EQ(library->getAllWidgetGrps(users, false), 0);

    AutoCleanComInterface<qzIGroup> emptyGroup(library->createNewWidgetGroup());
    EXPECT_TRUE(emptyGroup->remove(false));
}

TEST_F(LibraryTest, RemoveAllEmptiesAndOptionallyDeletes)
{
    AutoCleanComInterface<qzIGroup> recommended(library->getSystemWidgetGroup(ESWGT_RECOMMENDED));
    AutoCleanComInterface<qzEmbedWidget> a(savedEmbed("a")), b(savedEmbed("b"));
    AutoCleanComInterface<qzIView> va(recommended->addWidget(a));
    AutoCleanComInterface<qzIView>(recommended->addWidget(b));
    EXPECT_TRUE(recommended->removeAll(false));
    EXPECT_EQ(recommended->getViewCount(), 0);
    // Emptying the group also invalidates view objects that callers still hold, just as removing a
    // single view does.
    EXPECT_FALSE(va->isValid());
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 2);
    // Only a returns to the group. Of the two widgets, removeAll(true) then deletes a and leaves
    // b, hence the count of 1.
    AutoCleanComInterface<qzIView>(recommended->addWidget(a));
    EXPECT_TRUE(recommended->removeAll(true));
    // Only the members of this emptying go: b left the group earlier and stays.
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 1);
    openLibrary(ELR_MANAGER);  // the manager's start sweeps widgets in no group and without instances
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 0);
}

// The sweep at the manager's start takes the thumbnails of the widgets it removes with them; a picture that
// a remaining widget shows, and the default picture, stay.
TEST_F(LibraryTest, SweptWidgetsTakeTheirThumbnailsWithThem)
{
    AutoCleanComInterface<qzIGroup> favourites(library->getSystemWidgetGroup(ESWGT_FAVORITES));
    // One widget for each situation: a picture nobody else uses, a picture shared with a survivor,
    // the survivor itself, and the default picture. Only kept is put into a group, so the sweep
    // removes the other three.
    AutoCleanComInterface<qzEmbedWidget> own(savedEmbed("own picture")), shared(savedEmbed("shared picture")),
        kept(savedEmbed("kept")), plain(savedEmbed("default picture"));
    ASSERT_TRUE(own->setThumbnail("own.png"));
    ASSERT_TRUE(shared->setThumbnail("shared.png"));
    ASSERT_TRUE(kept->setThumbnail("shared.png"));
    std::vector<std::string> pictures;
    // Real files are written at the reported paths, so the sweep has something to delete. The
    // indexes into pictures follow this list: 0 own, 1 shared, 2 kept, 3 plain.
    for (qzEmbedWidget* widget : {own.get(), shared.get(), kept.get(), plain.get()}) {
        widget->save(false);
        pictures.push_back(widget->getThumbnailPath().str());
        std::ofstream(convertUtf8ToWstring(pictures.back()).c_str(), std::ios::binary) << "picture";
    }
    AutoCleanComInterface<qzIView>(favourites->addWidget(kept));
    // The test lets go of its widgets and the group before the library is reopened, so the sweep
    // meets widgets that are known from the file alone.
    own.reset();
    shared.reset();
    kept.reset();
    plain.reset();
    favourites.reset();
    openLibrary(ELR_MANAGER);
    auto exists = [](const std::string& path) {
        return GetFileAttributesW(convertUtf8ToWstring(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 1);
    EXPECT_FALSE(exists(pictures[0])) << "own.png";
    EXPECT_TRUE(exists(pictures[1])) << "shared.png is still shown by the kept widget";
    EXPECT_TRUE(exists(pictures[3])) << "the default picture";
}

TEST_F(LibraryTest, RefreshFollowsMembershipChangedByAnotherProcess)
{
    AutoCleanComInterface<qzIGroup> favourites(library->getSystemWidgetGroup(ESWGT_FAVORITES));
    AutoCleanComInterface<qzEmbedWidget> a(savedEmbed("a")), b(savedEmbed("b"));
    AutoCleanComInterface<qzIView> mine(favourites->addWidget(a));
    {
        // A second library object plays the other process: it shares the file but has objects of
        // its own, so the widgets are looked up by id instead of being passed across. It is
        // declared first in the block and is therefore destroyed last, after the references taken
        // from it.
        qzLibrary other;
        ASSERT_TRUE(other.initialize(ELR_HOST));
        AutoCleanComInterface<qzIGroup> theirs(other.getSystemWidgetGroup(ESWGT_FAVORITES));
        AutoCleanComInterface<qzWidget> theirA(other.searchWidgetByID(a->getDatabaseID()));
        AutoCleanComInterface<qzWidget> theirB(other.searchWidgetByID(b->getDatabaseID()));
        AutoCleanComInterface<qzIView> gone(theirs->findView(theirA));
        ASSERT_TRUE(gone);
        EXPECT_TRUE(gone->remove());
        AutoCleanComInterface<qzIView> added(theirs->addWidget(theirB));
        EXPECT_TRUE(added);
    }
    // One view removed and one added leave a single row. The first library's objects learn of this
    // only through the refresh below, which must invalidate mine and bring in b.
    EXPECT_EQ(committed("SELECT count(*) FROM view WHERE group_id = -1"), 1);
    EXPECT_TRUE(favourites->refresh());
    EXPECT_FALSE(mine->isValid());
    EXPECT_EQ(namesOf(favourites), (std::vector<std::string>{"b"}));
    favourites->setName("not renamed");  // a system group keeps its name
    EXPECT_TRUE(favourites->reload());
    // This holds whether setName ignores the new name or reload puts the stored one back. Either
    // way the new name must be gone after a reload.
    EXPECT_NE(favourites->getName(), "not renamed");
}

TEST_F(LibraryTest, AttachedWindowDataIsKeptPerWindow)
{
    // With false the call only looks up, so an unknown window gives null. An empty id gives null
    // even when creation is asked for.
    EXPECT_EQ(library->getAttachedWindowDataByWindowID("strip", false), nullptr);
    EXPECT_EQ(library->getAttachedWindowDataByWindowID("", true), nullptr);
    qzAttachedWindowData* data = library->getAttachedWindowDataByWindowID("strip", true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getEdge(), 0);
    // The values differ from the starting edge of 0 and include a negative x, so a lost field or a
    // dropped sign would show after reopening.
    data->setEdge(3);
    data->setX(-20);
    data->setY(140);
    EXPECT_TRUE(data->save());
    data->Release();
    openLibrary();
    // Creation is off here, so a result proves that save stored the record under its window id
    // before the library was reopened.
    AutoCleanComInterface<qzAttachedWindowData> again(library->getAttachedWindowDataByWindowID("strip", false));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getWindowID(), "strip");
    EXPECT_EQ(again->getEdge(), 3);
    EXPECT_EQ(again->getX(), -20);
    EXPECT_EQ(again->getY(), 140);
}
