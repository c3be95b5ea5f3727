// The desktop search over a prepared desktop of several workstations, driven with real messages: what the list
// shows for a query, that its rows stay true to the table across rebuilds, and what opening a row does.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "DesktopSearchFixture.h"
#include "deskhub/ShrinkWstWnd.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

using dhtest::DesktopSearch;
using dhtest::ReceivedMessage;

TEST_F(DesktopSearch, EachQueryShowsItsMatchesInOrder)
{
    const std::wstring weather = L"天气预报" + id, clock = L"Clock" + id, cat = L"cat" + id, notes = L"notes" + id,
                       report = L"年度报告" + id;
    desktop.addWidget(weather, sw * 5 / 2);
    desktop.addWidget(clock, sw / 2);
    desktop.addFile(cat, 0);
    desktop.addFile(notes, 2);
    desktop.addFile(report, 3);
    std::vector<std::wstring> mine = {weather, clock, cat, notes, report};
    std::vector<std::wstring> bulk;
    for (int i = 0; i < 30; ++i) {
        bulk.push_back(L"bulk" + std::to_wstring(100 + i) + id);
        desktop.addFile(bulk.back(), 1);
    }
    open();

    struct Case
    {
        const wchar_t* label;
        std::wstring query;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"empty", L"", {clock, weather, cat, notes, report}},
        {L"one letter", L"c", {clock, cat}},
        {L"Chinese", L"天气", {weather}},
        {L"Chinese inside", L"报", {weather, report}},
        {L"no match", L"zq" + id + L"qz", {}},
    };
    for (const Case& c : cases) {
        type(c.query);
        EXPECT_EQ(rows(&mine), c.expected) << c.label;
    }
    // The empty query lists everything, widget windows first.
    type(L"");
    const std::vector<std::wstring> everything = rows();
    EXPECT_GE(everything.size(), mine.size() + bulk.size());
    EXPECT_EQ(rowOf(clock) < rowOf(cat) && rowOf(weather) < rowOf(cat), true);

    // More than fits: every match is listed, beyond one page.
    type(L"bulk");
    EXPECT_EQ(rows(&bulk), bulk);
    int perPage = 0;
    rig.call([&] { perPage = static_cast<int>(SendMessageW(search->List().Control().GetHwnd(), LVM_GETCOUNTPERPAGE, 0, 0)); });
    EXPECT_LT(perPage, static_cast<int>(bulk.size()));

    // Typed key by key: each keystroke narrows the list; deleting the text shows everything again.
    type(L"");
    rig.call([&] {
        for (wchar_t key : std::wstring(L"clo"))
            SendMessageW(search->Input().Edit(), WM_CHAR, key, 0);
    });
    EXPECT_EQ(rows(&mine), std::vector<std::wstring>{clock});
    rig.call([&] {
        for (int i = 0; i < 3; ++i)
            SendMessageW(search->Input().Edit(), WM_CHAR, VK_BACK, 0);
    });
    EXPECT_EQ(rows().size(), everything.size());
}

TEST_F(DesktopSearch, ARebuildRunsTheQueryAgainSoEveryRowShowsTheEntryItOpens)
{
    const std::wstring first = L"cat" + id, later = L"cat" + id + L"alog";
    desktop.addFile(first, 0);
    open();
    type(L"cat" + id);
    EXPECT_EQ(rows(), std::vector<std::wstring>{first});
    desktop.addFile(later, 1);
    rig.call([&] { search->List().Control().Rebuild(); });
    EXPECT_EQ(rows(), (std::vector<std::wstring>{first, later}));
    bool consistent = true;
    rig.call([&] {
        const auto& results = search->List().Control().Results();
        for (size_t row = 0; row < results.size(); ++row)
            consistent = consistent && cell(static_cast<int>(row), CDskSrchResListCtrl::NameColumn) == results[row]->name;
    });
    EXPECT_TRUE(consistent);
}

TEST_F(DesktopSearch, OpeningARowShowsTheWidgetSwitchesWorkstationsInRangeAndDropsAGoneFile)
{
    HWND widget = desktop.addWidget(L"Open" + id, sw * 5 / 2);
    desktop.addWidget(L"Far" + id, sw * 21 / 2);
    desktop.addFile(L"there" + id, 2);
    const std::wstring gone = desktop.addFile(L"gone" + id, 1);
    open();
    rig.clearListViewMessages();

    // The type column does nothing; the workstation column switches, but only to a workstation the strip has.
    doubleClick(rowOf(L"there" + id), CDskSrchResListCtrl::TypeColumn);
    doubleClick(rowOf(L"Far" + id), CDskSrchResListCtrl::WorkstationColumn);
    doubleClick(rowOf(L"there" + id), CDskSrchResListCtrl::WorkstationColumn);
    // The strip passes switches on with posted messages, in order: a switch to the far widget's workstation
    // would arrive first.
    ASSERT_TRUE(qztest::waitFor([&] { return !switchesSeen().empty(); }, 20000));
    EXPECT_EQ(switchesSeen(), (std::vector<ReceivedMessage>{{WM_DESK_SWITCH_WORKSTATION, 0, 2}}));
    rig.call([&] { SendMessageW(rig.strip().GetHwnd(), WM_DESK_SWITCH_DONE, 0, 0); });

    // The name opens: a widget window comes over to the current workstation.
    doubleClick(rowOf(L"Open" + id), CDskSrchResListCtrl::NameColumn);
    RECT moved = {};
    GetWindowRect(widget, &moved);
    EXPECT_EQ(moved.left, sw / 3);
    EXPECT_EQ(moved.top, GetSystemMetrics(SM_CYSCREEN) / 3);

    // A file gone meanwhile is reported and leaves the list.
    ASSERT_GE(rowOf(L"gone" + id), 0);
    ASSERT_TRUE(DeleteFileW(gone.c_str()));
    doubleClick(rowOf(L"gone" + id), CDskSrchResListCtrl::NameColumn);
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"141 142"});
    EXPECT_EQ(rowOf(L"gone" + id), -1);
    EXPECT_GE(rowOf(L"there" + id), 0);
}

TEST_F(DesktopSearch, TheCloseButtonHidesAllThreeAndReopeningShowsWhereIconsMovedMeanwhile)
{
    const std::wstring moving = L"moving" + id;
    desktop.addFile(moving, 1);
    open();
    type(L"moving");
    const int row = rowOf(moving);
    ASSERT_GE(row, 0);
    std::wstring before;
    rig.call([&] { before = cell(row, CDskSrchResListCtrl::WorkstationColumn); });
    EXPECT_EQ(before, L"ws1");

    bool frameShown = true, listShown = true, inputShown = true;
    rig.call([&] {
        const RECT close = search->CloseButton().GetRect();
        const LPARAM at = MAKELPARAM((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        SendMessageW(search->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(search->GetHwnd(), WM_LBUTTONUP, 0, at);
        frameShown = IsWindowVisible(search->GetHwnd()) != FALSE;
        listShown = IsWindowVisible(search->List().GetHwnd()) != FALSE;
        inputShown = IsWindowVisible(search->Input().GetHwnd()) != FALSE;
    });
    EXPECT_FALSE(frameShown);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(inputShown);

    CCfgFile::WriteValue(L"DSKICON", (L"0\\" + moving).c_str(), 3);
    std::wstring query, after;
    rig.call([&] {
        search->ShowAgain();
        query = search->Input().Text();
    });
    const int reopened = rowOf(moving);
    ASSERT_GE(reopened, 0);
    rig.call([&] { after = cell(reopened, CDskSrchResListCtrl::WorkstationColumn); });
    EXPECT_EQ(query, L"") << "the query box starts empty";
    EXPECT_EQ(after, L"ws3");
}

}  // namespace
