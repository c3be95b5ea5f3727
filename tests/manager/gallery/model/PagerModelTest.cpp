// The pager's row for a page count and current page, and how its clicks move it.
#include "manager/gallery/model/PagerModel.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// The row as the user reads it: |< < ... 11 [12] 13 ... > >|, the current page in brackets.
std::string shown(const PagerModel& pager)
{
    std::string text;
    for (const PagerModel::Entry& entry : pager.row()) {
        // The space goes in front of every entry except the first, so the text has none at either
        // end.
        if (!text.empty())
            text += ' ';
        switch (entry.kind) {
        case PagerModel::FirstPage: text += "|<"; break;
        case PagerModel::PreviousPage: text += "<"; break;
        // Both group buttons read the same; which one is meant shows from its side of the numbers.
        case PagerModel::PreviousGroup:
        case PagerModel::NextGroup: text += "..."; break;
        case PagerModel::NextPage: text += ">"; break;
        case PagerModel::LastPage: text += ">|"; break;
        case PagerModel::Number:
            // Pages count from 0 and are shown from 1. When the current page is -1 no number
            // matches, so the row has no brackets.
            text += entry.page == pager.currentPage() ? "[" + std::to_string(entry.page + 1) + "]"
                                                      : std::to_string(entry.page + 1);
            break;
        }
    }
    return text;
}

PagerModel pagerOf(int count, int current)
{
    PagerModel pager;
    // Sixteen entries less the six kinds of button leave the ten numbers that the tests expect.
    pager.setCapacity(16);
    pager.setPageCount(count);
    // Set last, because a change of the page count can itself move the current page.
    pager.setCurrentPage(current);
    return pager;
}

TEST(Pager, ShowsTheButtonsThatApplyToTheCountAndPage)
{
    struct Case
    {
        int count;
        int current;
        const char* row;
    };
    // Numbers come in fixed groups of ten: with 25 pages, index 12 lies in the group 11 to 20 and
    // index 24 in 21 to 25. Ten pages need no group button; the eleventh brings one.
    const Case cases[] = {
        {1, 0, "[1]"},
        {3, 0, "[1] 2 3 > >|"},
        {3, 1, "|< < 1 [2] 3 > >|"},
        {3, 2, "|< < 1 2 [3]"},
        {10, 0, "[1] 2 3 4 5 6 7 8 9 10 > >|"},
        {11, 0, "[1] 2 3 4 5 6 7 8 9 10 ... > >|"},
        {25, 12, "|< < ... 11 12 [13] 14 15 16 17 18 19 20 ... > >|"},
        {25, 24, "|< < ... 21 22 23 24 [25]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.row, shown(pagerOf(c.count, c.current))) << c.count << " pages, current " << c.current;
}

TEST(Pager, TenNumbersFitTheMainWindowsPager)
{
    EXPECT_EQ(10, pagerOf(1, 0).numberCount());
}

TEST(Pager, TheGroupButtonsChangeTheNumbersButNotThePage)
{
    PagerModel pager = pagerOf(25, 0);
    pager.clickNextGroup();
    EXPECT_EQ(0, pager.currentPage());
    // Page 0 is still current, so the buttons for going back are absent and no number is
    // bracketed.
    EXPECT_EQ("... 11 12 13 14 15 16 17 18 19 20 ... > >|", shown(pager));
    EXPECT_EQ(13, pager.clickNumber(13));
    EXPECT_EQ("|< < ... 11 12 13 [14] 15 16 17 18 19 20 ... > >|", shown(pager));
    pager.clickPreviousGroup();
    EXPECT_EQ(13, pager.currentPage());
    EXPECT_EQ("|< < 1 2 3 4 5 6 7 8 9 10 ... > >|", shown(pager));
    // From a group away from the current page a turn brings the row back to that page's group.
    EXPECT_EQ(14, pager.clickNext());
    EXPECT_EQ("|< < ... 11 12 13 14 [15] 16 17 18 19 20 ... > >|", shown(pager));
}

TEST(Pager, TurnsInsideAGroupOnlyMoveTheSelection)
{
    PagerModel pager = pagerOf(25, 13);
    // The layout count shows whether the row was rebuilt. Indexes 13, 14 and 16 all lie in the
    // group 11 to 20, so it must not change.
    const int layouts = pager.layoutCount();
    EXPECT_EQ(14, pager.clickNext());
    EXPECT_EQ(13, pager.clickPrevious());
    EXPECT_EQ(16, pager.clickNumber(16));
    EXPECT_EQ(layouts, pager.layoutCount());
    EXPECT_EQ(19, pager.clickNumber(19));
    // Index 19 is the last of its group, so this turn crosses over and the row starts at 21.
    EXPECT_EQ(20, pager.clickNext());
    EXPECT_EQ("|< < ... [21] 22 23 24 25 > >|", shown(pager));
    EXPECT_EQ(24, pager.clickLast());
    EXPECT_EQ("|< < ... 21 22 23 24 [25]", shown(pager));
    EXPECT_EQ(0, pager.clickFirst());
    EXPECT_EQ("[1] 2 3 4 5 6 7 8 9 10 ... > >|", shown(pager));
}

TEST(Pager, ACountOfZeroKeepsTheRowAndPagesComingBackStartAtTheFirst)
{
    PagerModel pager = pagerOf(3, 2);
    pager.setPageCount(0);
    EXPECT_EQ(-1, pager.currentPage());
    // The old numbers stay, but without a current page there are no brackets.
    EXPECT_EQ("|< < 1 2 3", shown(pager));
    pager.setPageCount(1);
    // The earlier index 2 is not remembered; the page goes from -1 to 0.
    EXPECT_EQ(0, pager.currentPage());
    EXPECT_EQ("[1]", shown(pager));
}

TEST(Pager, AShrinkingCountMovesTheCurrentPageOntoTheNewLast)
{
    PagerModel pager = pagerOf(25, 24);
    pager.setPageCount(12);
    // Index 24 no longer exists among 12 pages, so the last one, 11, takes over and its group
    // shrinks to two numbers.
    EXPECT_EQ(11, pager.currentPage());
    EXPECT_EQ("|< < ... 11 [12]", shown(pager));
    pager.setPageCount(13);
    // Growing again leaves the current page at 11; only the new number and the forward buttons are
    // added.
    EXPECT_EQ("|< < ... 11 [12] 13 > >|", shown(pager));
}

}  // namespace
