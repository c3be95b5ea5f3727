// The menu toolbar's new group: its default name and where it lands in the display order.
#include "manager/gallery/model/NewGroupPlacement.h"
#include "tests/manager/gallery/model/FakeGroup.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

wxString favourites(int number)
{
    return wxString(L"收藏夹") + wxString::Format(wxT("%d"), number);
}

TEST(NewGroupPlacement, NamesSkipThoseInTheMenuAndTheCounterOnlyGrows)
{
    int counter = 1;
    const std::vector<wxString> taken = {favourites(1), favourites(2), wxString(L"收藏夹5"), wxT("Other")};
    EXPECT_EQ(favourites(3), NewGroupPlacement::nextName(counter, taken));
    EXPECT_EQ(favourites(4), NewGroupPlacement::nextName(counter, taken));
    EXPECT_EQ(favourites(6), NewGroupPlacement::nextName(counter, taken));
    EXPECT_EQ(7, counter);
    // A name no longer in the menu is not offered again in the same run.
    EXPECT_EQ(favourites(7), NewGroupPlacement::nextName(counter, {}));
}

TEST(NewGroupPlacement, TheNewGroupTakesTheOrderOfTheRowBelowAndTheRestMoveDown)
{
    // Rows 4 and 5 of five lie below a toolbar that serves row 3.
    FakeGroup fourth{4, "d", 40}, fifth{5, "e", 50}, created{9, "new", 99};
    NewGroupPlacement::placeBefore(&created, {&fourth, &fifth});
    EXPECT_EQ(40, created.savedOrder);
    EXPECT_EQ(41, fourth.savedOrder);
    EXPECT_EQ(51, fifth.savedOrder);

    // Below the last row: share's order stays, and is saved.
    FakeGroup last{10, "last", 77};
    NewGroupPlacement::placeBefore(&last, {});
    EXPECT_EQ(77, last.savedOrder);
    EXPECT_EQ(1, last.saves);
}

}  // namespace
