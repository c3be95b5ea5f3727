// The workstations over a real list view of this process, with the desktop items given by the test: which
// workstation each item belongs to, where it is placed, and what moving, switching, deleting and arranging write.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "share/CCfgFile.h"
#include "TestBitmaps.h"
#include "shelltap/CDskWstMnr.h"
#include "share/DeskIconKey.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Runs a real CDskWstMnr on a list view created by the fixture, while the seams supply the desktop
// listing, the clock, the sleep and the quit call. Tests first write configuration values, then
// start the manager, then act on it, and check three results: item positions in the list view,
// keys in the configuration file and pixels or sizes of the wallpaper strip. The hooks and the
// list view state are fixture members read at each call, so a test can change them after the
// manager exists. The list view's item indexes, the listing and the enumerators share one order,
// which has to stay the same in all three.
struct DesktopItem
{
    int folder;
    const wchar_t* name;
};

// Computer first, as the shell lists it; then the files of the user's desktop folder.
const DesktopItem desktopItems[] = {
    {-1, L"Computer"}, {0, L"a.txt"}, {0, L"b.txt"}, {0, L"c.txt"}, {0, L"d.txt"}, {0, L"a=3"},
};
// Indexes into desktopItems and the list view alike. B, C and D must stay consecutive, since a
// test walks them as B + slot.
enum { Computer, A, B, C, D, Aeq3 };


// Owns the windows, the manager and the hooks its seams call. The seams capture this fixture, so
// the manager must not outlive it.
class Workstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CCfgFile::CheckConfigFile());
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        // The frame is not made visible; it serves as parent for the list view, which fills its
        // 400 by 300 pixels. The strip test calculates with that width.
        frame_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        listView_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_AUTOARRANGE, 0, 0,
                                    400, 300, frame_, nullptr, nullptr, nullptr);
        ASSERT_NE(listView_, nullptr);
        for (int i = 0; i < int(std::size(desktopItems)); ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<wchar_t*>(desktopItems[i].name);
            SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        CDskWstMnr::Seams seams;
        // Asked again on each call, so a test can take the list view away, or make the lookup
        // throw, after a normal start.
        seams.listView = [this] {
            if (listViewState_ == ListViewState::Throwing)
                throw std::runtime_error("list view");
            return listViewState_ == ListViewState::Shown ? listView_ : nullptr;
        };
        seams.osVersion = [] { return 3; };
        // Reports the fixed items instead of asking the shell. The hook runs last, after the
        // listing has been marked complete, so it can withdraw that mark or throw as a listing
        // that fails late would.
        seams.listItems = [this](CDskIconMnr& inventory, HWND, int*) {
            for (int i = 0; i < int(std::size(desktopItems)); ++i)
                inventory.setItem(i, desktopItems[i].folder, desktopItems[i].name, L"Text", 0);
            inventory.setCount(int(std::size(desktopItems)));
            inventory.setComplete(true);
            afterListing(inventory);
            return 1;
        };
        // Records the code instead of ending the process, so the test goes on and can check
        // several failures in a row.
        seams.quit = [this](int code) { quitCodes_.push_back(code); };
        // No real window of the desktop slides here, and no step sleeps; with a clock that stands still every step
        // is followed by its pause, so the sleeps count the steps.
        seams.slider.countingWindows = [] { return std::vector<HWND>(); };
        seams.clock = [] { return DWORD(0); };
        // Goes through the member at the moment of the sleep, so a test can set onStep after the
        // manager was built and look at the items between two steps.
        seams.sleep = [this](DWORD) { onStep(); };
        manager_ = std::make_unique<CDskWstMnr>(seams);
        workArea_ = CDskWstMnr::workAreaSize();
    }

    void TearDown() override
    {
        // The manager goes first, while the list view it works on still exists; destroying the
        // frame then takes the child list view with it.
        manager_.reset();
        DestroyWindow(frame_);
    }

    // Writes under folder 0, so this suits the file items and not Computer, whose folder is -1.
    static void setKey(int item, int workstation)
    {
        CCfgFile::WriteValue(L"DSKICON", deskIconKey(0, desktopItems[item].name).c_str(), workstation);
    }
    static int keyOf(int item) { return CCfgFile::GetIntValue(L"DSKICON", deskIconKey(0, desktopItems[item].name).c_str()); }

    POINT positionOf(int item) const
    {
        POINT position{};
        SendMessageW(listView_, LVM_GETITEMPOSITION, item, reinterpret_cast<LPARAM>(&position));
        return position;
    }
    // Looks at x alone and measures against the screen's width, not the list view's 400 pixels:
    // items of other workstations are parked sideways, at least a work area away.
    bool onScreen(int item) const { return positionOf(item).x >= 0 && positionOf(item).x < GetSystemMetrics(SM_CXSCREEN); }

    // Adds to the selection, as the mask touches only this item's selected bit. Items selected
    // earlier stay selected until a test clears them.
    void select(int item)
    {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessageW(listView_, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
    }

    // Three workstations: a.txt on 1, "a=3" on 2, the rest on 0 from the start-up's own assignment.
    void startWithThree()
    {
        // Count and keys have to be in the file before Initialize, which reads them and writes
        // back corrected ones. Only A and "a=3" start with a usable key other than 0.
        CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 3);
        setKey(A, 1);
        setKey(B, -1);  // C stays missing
        setKey(D, 7);
        setKey(Aeq3, 2);
        // A key without a listed item, there to show whether the start prunes it.
        CCfgFile::WriteValue(L"DSKICON", L"0\\gone.txt", 1);
        ASSERT_TRUE(manager_->Initialize());
        manager_->PlaceIcons();
    }

    std::function<void()> onStep = [] {};
    std::function<void(CDskIconMnr&)> afterListing = [](CDskIconMnr&) {};
    enum class ListViewState { Shown, Missing, Throwing };
    ListViewState listViewState_ = ListViewState::Shown;
    std::vector<int> quitCodes_;
    qztest::TestEnvironment env_;
    HWND frame_ = nullptr;
    HWND listView_ = nullptr;
    std::unique_ptr<CDskWstMnr> manager_;
    SIZE workArea_{};
};

TEST_F(Workstations, EachItemKeepsItsWorkstationAndOthersLieAside)
{
    startWithThree();
    EXPECT_EQ(manager_->count(), 3);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"WorkstationCount"), 3);
    // -1, missing and 7 (with three workstations) name none: the current one, written back.
    EXPECT_EQ(keyOf(B), 0);
    EXPECT_EQ(keyOf(C), 0);
    EXPECT_EQ(keyOf(D), 0);
    EXPECT_EQ(keyOf(A), 1);
    EXPECT_EQ(keyOf(Aeq3), 2) << "a name with '=' keeps its own workstation";
    // GetIntValue without a default gives -1 for a missing key, so -1 here means the key is gone.
    EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", L"0\\gone.txt"), -1) << "keys of items no longer there are pruned";

    const POINT computer = manager_->GetSlotPosition(0, IconSlotGrid::VirtualWorkstation);
    EXPECT_EQ(positionOf(Computer).x, computer.x);
    // Workstation 0's items in name order from its first slot; the others a whole work area aside.
    for (int slot = 0; slot < 3; ++slot) {
        // B, C and D take slots 0, 1 and 2. A and "a=3" are each the first item of their own
        // workstation, so they have the x of slot 0 plus one or two work areas.
        const POINT expected = manager_->GetSlotPosition(slot, 0);
        EXPECT_EQ(positionOf(B + slot).x, expected.x) << slot;
        EXPECT_EQ(positionOf(B + slot).y, expected.y) << slot;
    }
    EXPECT_EQ(positionOf(A).x, manager_->GetSlotPosition(0, 0).x + workArea_.cx);
    EXPECT_EQ(positionOf(Aeq3).x, manager_->GetSlotPosition(0, 0).x + 2 * workArea_.cx);
    EXPECT_FALSE(manager_->IsCurrentWorkstationEmpty());
}

TEST_F(Workstations, AStartThatCannotListTheDesktopFailsCleanlyAndForgetsNoKey)
{
    CCfgFile::WriteValue(L"DSKICON", L"0\\gone.txt", 1);
    // Thrown after the items were set and the listing was marked complete. The start must still
    // fail as a whole, before any key is pruned.
    afterListing = [](CDskIconMnr&) { throw std::bad_alloc(); };
    EXPECT_EQ(manager_->Initialize(), 0) << "no exception leaves the start-up";
    EXPECT_EQ(manager_->failureCode(), 117);
    EXPECT_EQ(manager_->count(), 0);
    EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", L"0\\gone.txt"), 1);

    // A listing that stopped short (the cap, a shell call failing on the way) may have missed the item.
    afterListing = [](CDskIconMnr& inventory) { inventory.setComplete(false); };
    ASSERT_TRUE(manager_->Initialize());
    EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", L"0\\gone.txt"), 1);
    afterListing = [](CDskIconMnr&) {};
    // The start above succeeded, so the workstations are released before the next one. The same
    // key that survived two starts now goes, the only difference being a listing that stayed
    // complete.
    manager_->ReleaseWorkstations();
    ASSERT_TRUE(manager_->Initialize());
    EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", L"0\\gone.txt"), -1) << "a complete listing prunes it";
}

TEST_F(Workstations, TheListingIsKnownWhileItRuns)
{
    // The list view's handler holds back requests let in during a listing by this mark.
    std::vector<bool> seen;
    afterListing = [&](CDskIconMnr&) { seen.push_back(manager_->listing()); };
    startWithThree();
    manager_->RefreshIcons();
    // One listing by Initialize and one by RefreshIcons; PlaceIcons, called in between, works from
    // the inventory it has and adds no third entry.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(manager_->listing());
    afterListing = [](CDskIconMnr&) { throw std::bad_alloc(); };
    EXPECT_FALSE(manager_->Initialize());
    EXPECT_FALSE(manager_->listing()) << "ended by the exception too";
}

TEST_F(Workstations, AFailedAddOrDeleteEndsDeskhubWithItsCode)
{
    startWithThree();
    // The argument is the index of the new workstation: with three present, 3 appends the fourth.
    EXPECT_TRUE(manager_->AddWorkstationOrQuit(3));
    EXPECT_TRUE(quitCodes_.empty());

    listViewState_ = ListViewState::Missing;  // the wallpaper cannot be made for it
    EXPECT_FALSE(manager_->AddWorkstationOrQuit(4));
    EXPECT_EQ(quitCodes_, std::vector<int>{102});
    // The failed addition of a fifth is taken back, so the count stays at four.
    EXPECT_EQ(manager_->count(), 4);
    EXPECT_FALSE(manager_->DeleteWorkstationOrQuit(0, 0)) << "the moved workstations' wallpapers fail to load";
    EXPECT_EQ(quitCodes_, (std::vector<int>{102, 102}));

    listViewState_ = ListViewState::Throwing;
    // The deletion reported a failure but had already reduced four workstations to three, so 3 is
    // again the next free index.
    EXPECT_FALSE(manager_->AddWorkstationOrQuit(3));
    EXPECT_EQ(quitCodes_.back(), 117) << "an exception is reported as such";
    EXPECT_EQ(manager_->count(), 3) << "and leaves no half-made workstation";
}

TEST_F(Workstations, ItemsMovedToAnotherWorkstationAreNotPutBackWhereTheirDragBegan)
{
    CCfgFile::WriteValue(L"WORKSTATION", L"IconAutoArrange", 1);
    startWithThree();
    // Selection, then remembering, then the move: the remembered positions are those of the
    // selected items before the drop, so the order matters.
    const auto drag = [&](int item) {
        select(item);
        manager_->RememberDraggedPositions(listView_);
        SendMessageW(listView_, LVM_SETITEMPOSITION, item, MAKELPARAM(300, 200));  // the shell's drop
    };
    // A drag within the desktop is undone while auto-arrange is on.
    const POINT before = positionOf(C);
    drag(C);
    manager_->RestoreDraggedPositions();
    EXPECT_EQ(positionOf(C).x, before.x);
    EXPECT_EQ(positionOf(C).y, before.y);

    // Dropped on workstation 1's tile: moved there, and the next restore has nothing to put back.
    LVITEMW none{};
    // Index -1 addresses all items, and a zero state under this mask deselects them. Without this,
    // C would still be selected and would move to workstation 1 together with B.
    none.stateMask = LVIS_SELECTED;
    SendMessageW(listView_, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
    drag(B);
    ASSERT_TRUE(manager_->MoveSelectedIcons(1));
    // Taken after the move. The restore has to leave B here; putting back the position from before
    // the drag would show an item of workstation 1 on workstation 0.
    const POINT moved = positionOf(B);
    EXPECT_FALSE(onScreen(B));
    manager_->RestoreDraggedPositions();
    EXPECT_EQ(positionOf(B).x, moved.x);
    EXPECT_FALSE(onScreen(B));
}

TEST_F(Workstations, TheStripFollowsAChangeOfTheListViewsSize)
{
    env_.writeFile(L"qzWallpaper\\wallpaper0.bmp", solidBitmapFile(16, 16, 40));
    startWithThree();
    // Fetches the strip and its selected bitmap anew on each call, since a change of size may
    // replace them.
    const auto stripBitmap = [&] {
        BITMAP bitmap{};
        GetObjectW(GetCurrentObject(manager_->wallpaperStrip(), OBJ_BITMAP), sizeof bitmap, &bitmap);
        return bitmap;
    };
    // The strip's width is seven list view widths: 2800 pixels at 400, and 2240 once the view is
    // 320 wide.
    EXPECT_EQ(stripBitmap().bmWidth, 7 * 400);
    SetWindowPos(listView_, nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    manager_->ArrangeIcons(WPARAM(-1), 0);  // what the list view asks for after a change of its size
    ASSERT_NE(manager_->wallpaperStrip(), nullptr);
    EXPECT_EQ(stripBitmap().bmWidth, 7 * 320);
    EXPECT_EQ(stripBitmap().bmHeight, 240);
    EXPECT_EQ(GetPixel(manager_->wallpaperStrip(), 1, 1), RGB(0, 0, 40)) << "painted again";
}

TEST_F(Workstations, MovingSelectedItemsAndSwitching)
{
    startWithThree();
    select(B);
    select(Computer);  // virtual items belong to every workstation and never move
    const POINT before = positionOf(B);
    EXPECT_TRUE(manager_->MoveSelectedIcons(0)) << "to the current workstation: nothing to do";
    EXPECT_EQ(positionOf(B).x, before.x);
    EXPECT_EQ(keyOf(B), 0);

    // Both B and Computer are selected. B gets the new key and leaves the screen, while Computer
    // is passed over without making the call fail.
    EXPECT_TRUE(manager_->MoveSelectedIcons(1));
    EXPECT_EQ(keyOf(B), 1);
    EXPECT_FALSE(onScreen(B));
    EXPECT_TRUE(onScreen(Computer));

    // Switching brings workstation 1's items onto the screen and moves workstation 0's aside, and back.
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 1));
    EXPECT_TRUE(onScreen(A));
    EXPECT_TRUE(onScreen(B));
    EXPECT_FALSE(onScreen(C));
    EXPECT_FALSE(manager_->SwitchWorkstationAnimated(false, 1)) << "already current";
    EXPECT_FALSE(manager_->SwitchWorkstationAnimated(false, 3)) << "no such workstation";
    EXPECT_EQ(manager_->current(), 1);
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 0));
    EXPECT_FALSE(onScreen(A));
    EXPECT_TRUE(onScreen(C));
    EXPECT_TRUE(onScreen(Computer));
}

TEST_F(Workstations, ASwitchSlidesTheItemsStepByStepAndPlacesThemExactly)
{
    startWithThree();
    // A pause of 5 and four steps; the pause comes first.
    manager_->SetScrollEffect(5, 4);
    RECT rect{};
    GetWindowRect(listView_, &rect);
    // From workstation 0 to 2 is two view widths: 2 * 400 / 4 = 200 pixels per step.
    const int stepDistance = 2 * (rect.right - rect.left) / 4;
    const POINT before = positionOf(C);
    const POINT computer = positionOf(Computer);
    std::vector<LONG> stepped;
    // The sleep follows the step, so the first recorded x is already one step to the left: 200,
    // 400, 600 and 800 pixels from the start.
    onStep = [&] { stepped.push_back(positionOf(C).x); };
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 2));
    ASSERT_EQ(stepped.size(), 4u);
    for (size_t i = 0; i < stepped.size(); ++i)
        EXPECT_EQ(stepped[i], before.x - LONG(i + 1) * stepDistance) << "step " << i;
    // Checked against the slot grid and not against the sum of the steps, because the items are
    // placed anew after the slide.
    EXPECT_EQ(positionOf(C).x, manager_->GetSlotPosition(2, 0).x) << "exactly at its place for workstation 2";
    EXPECT_EQ(positionOf(Computer).x, computer.x) << "virtual items never travel";
    EXPECT_TRUE(onScreen(Aeq3));
    EXPECT_FALSE(manager_->switchState().animating());

    stepped.clear();
    EXPECT_FALSE(manager_->SwitchWorkstationAnimated(false, 2)) << "already current";
    EXPECT_FALSE(manager_->SwitchWorkstationAnimated(false, 3)) << "no such workstation";
    EXPECT_TRUE(stepped.empty());
    EXPECT_EQ(manager_->current(), 2);

    // Any process can ask for any scroll effect: it is clamped to what an animation may take.
    manager_->SetScrollEffect(0x7FFFFFFF, 0x7FFFFFFF);
    EXPECT_EQ(manager_->pause(), CDskSwitch::MaxPauseMs);
    EXPECT_EQ(manager_->switchState().steps(), CDskSwitch::MaxSteps);
    // -1 leaves the pause alone, whereas 0 steps is raised to one. The switch that follows
    // therefore sleeps exactly once.
    manager_->SetScrollEffect(-1, 0);
    EXPECT_EQ(manager_->switchState().steps(), 1);
    EXPECT_EQ(manager_->pause(), CDskSwitch::MaxPauseMs) << "-1 keeps the pause";
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 0));
    EXPECT_EQ(stepped.size(), 1u);
    EXPECT_TRUE(onScreen(C));
}

TEST_F(Workstations, AnEmptyWorkstationHasNoFileItemOnTheScreen)
{
    startWithThree();
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 2));
    EXPECT_FALSE(manager_->IsCurrentWorkstationEmpty()) << "\"a=3\" is there";
    // The new workstation has no items assigned. Computer still lies on the screen there, which
    // must not count as content.
    ASSERT_TRUE(manager_->AddWorkstation(3));
    ASSERT_TRUE(manager_->SwitchWorkstationAnimated(false, 3));
    EXPECT_TRUE(manager_->IsCurrentWorkstationEmpty()) << "only Computer is on the screen";
}

TEST_F(Workstations, DeletingTheFirstOfThree)
{
    env_.writeFile(L"qzWallpaper\\wallpaper0.bmp", solidBitmapFile(8, 8, 10));
    startWithThree();
    // deskhub has renamed the moved workstations' wallpapers and written the new count.
    const std::wstring wallpaper0 = CCfgFile::GetWstWallpaperFullName(0);
    const std::wstring wallpaper1 = CCfgFile::GetWstWallpaperFullName(1);
    const std::string moved = solidBitmapFile(12, 8, 90);
    // The test plays deskhub's part: FALSE lets the copy replace wallpaper0, as if workstation 1's
    // picture had been renamed. The 12-pixel width tells it from the old 8-pixel one.
    ASSERT_TRUE(CopyFileW(env_.writeFile(L"moved.bmp", moved).c_str(), wallpaper0.c_str(), FALSE));
    // This file was not written by the test; the start made it for a workstation without a
    // wallpaper. Deleting it leaves the new workstation 1 with none.
    ASSERT_TRUE(DeleteFileW(wallpaper1.c_str()));
    CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 2);

    // First the workstation to delete, then the one to be current, counted after the deletion.
    // Keys above the deleted index drop by one: 1 becomes 0 and 2 becomes 1.
    ASSERT_TRUE(manager_->DeleteWorkstation(0, 0));
    EXPECT_EQ(manager_->count(), 2);
    EXPECT_EQ(manager_->current(), 0);
    EXPECT_EQ(keyOf(B), 0) << "the deleted workstation's items go to the new current one";
    EXPECT_EQ(keyOf(A), 0) << "workstation 1 became 0";
    EXPECT_EQ(keyOf(Aeq3), 1) << "workstation 2 became 1";
    EXPECT_EQ(manager_->workstation(0)->width(), 12) << "reloaded from its new name";
    EXPECT_TRUE(qztest::fileExists(wallpaper1)) << "a missing wallpaper becomes a copy of the default";
    EXPECT_GT(manager_->workstation(1)->width(), 0);
    // With two workstations, deleting 1 leaves only index 0, so 1 cannot become current and
    // nothing is deleted.
    EXPECT_FALSE(manager_->DeleteWorkstation(1, 1)) << "the new current one must exist after the deletion";
    EXPECT_TRUE(manager_->DeleteWorkstation(1, 0)) << "down to one";
    EXPECT_FALSE(manager_->DeleteWorkstation(0, 0)) << "the last one stays";
}

TEST_F(Workstations, ArrangeRequests)
{
    CCfgFile::WriteValue(L"WORKSTATION", L"IconSortType", 0);
    CCfgFile::WriteValue(L"WORKSTATION", L"IconAutoArrange", 1);
    startWithThree();
    // Switching auto-arrange off writes the flag and does nothing else.
    manager_->ArrangeIcons(MAKEWPARAM(2, 0), 0);
    // The low word carries the sort type and the high word the auto-arrange flag. The request
    // asked for type 2 with the flag off, and type 2 was ignored.
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconAutoArrange"), 0);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType"), 0);
    // Back on with a sort type: written, sorted and placed.
    manager_->ArrangeIcons(MAKEWPARAM(2, 1), 0);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconAutoArrange"), 1);
    // The same type 2 with the flag on is stored, and the current workstation takes it over as
    // well.
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType"), 2);
    EXPECT_EQ(manager_->workstation(0)->sortType(), 2);
    manager_->ArrangeIcons(WPARAM(-1), 1);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType"), 2) << "-1 keeps the sort type";
}

TEST_F(Workstations, TheStripHoldsEachWorkstationsWallpaper)
{
    env_.writeFile(L"qzWallpaper\\wallpaper0.bmp", solidBitmapFile(16, 16, 40));
    // Has a bitmap's first two letters but no complete header, so the reader gets past the
    // signature and must still refuse it.
    env_.writeFile(L"qzWallpaper\\wallpaper1.bmp", "BM broken");
    startWithThree();
    const HDC strip = manager_->wallpaperStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(GetPixel(strip, 1, 1), RGB(0, 0, 40));
    // The broken file shows the default wallpaper, as a missing one does (workstation 2).
    const COLORREF defaultPixel = GetPixel(strip, 2 * workArea_.cx + 1, 1);
    EXPECT_EQ(GetPixel(strip, workArea_.cx + 1, 1), defaultPixel);
    // Without this the comparison above would also hold if both slots merely showed workstation
    // 0's picture.
    EXPECT_NE(defaultPixel, RGB(0, 0, 40));

    env_.writeFile(L"qzWallpaper\\wallpaper1.bmp", solidBitmapFile(16, 16, 160));
    // The repaired file shows up through the reload, in the strip whose handle was taken before
    // it; the other workstations need no restart for this.
    ASSERT_TRUE(manager_->ReloadWallpaper(1));
    EXPECT_EQ(GetPixel(strip, workArea_.cx + 1, 1), RGB(0, 0, 160));
    EXPECT_FALSE(manager_->ReloadWallpaper(5)) << "no such workstation";
}

}  // namespace
