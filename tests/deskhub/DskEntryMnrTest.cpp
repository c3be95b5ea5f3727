// The desktop entry table over a prepared desktop of several workstations: which workstation each entry belongs
// to, the order of search results, the table's bound, and what opening an entry does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "DeskhubTestSupport.h"
#include "PreparedDesktop.h"
#include "StripRig.h"
#include "deskhub/DskEntryMnr.h"
#include "deskhub/ShrinkWstWnd.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "tests/support/TestEnvironment.h"

namespace {

using dhtest::PreparedDesktop;
using dhtest::StripRig;

// The expected numbers follow from counting how many screen widths it takes to reach the right
// edge, rounded up, less one, added to the current workstation. With a width of 1000, current 1
// and right 2500 give 1 + 3 - 1 = 3; current 2 and right -999 give 2 + 0 - 1 = 1, while -1000
// gives 2 - 1 - 1 = 0.
TEST(EntryWorkstation, ComesFromTheRightEdgeInWholeScreenWidths)
{
    const int w = 1000;
    struct Case
    {
        int current, right, expected;
    } cases[] = {
        {1, 2500, 3},  {1, -500, 0}, {0, 500, 0},
        // A right edge on a screen's right side is still on that screen; one past it is on the next.
        {0, 1000, 0},  {0, 1001, 1}, {2, 0, 1},   {2, -999, 1}, {2, -1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DskEntryMnr::widgetWorkstation(c.current, c.right, w), c.expected) << c.current << " " << c.right;
}

// The table is made, refreshed, searched and destroyed on the rig's thread through rig.call, while
// find and the checks read its entries from the test's thread between those calls. Tests place
// widgets and files first and rebuild afterwards, since the table is filled only by Refresh.
class EntryTable : public dhtest::PreparedDesktopTest
{
protected:
    // Left to the unique_ptr's destructor, the table would be destroyed on the test's thread
    // instead of the one that made it.
    void TearDown() override { rig.call([this] { table.reset(); }); }
    void switchTo(int workstation)
    {
        // Both messages are sent, not posted, so the strip has handled the switch and its
        // completion before a test places anything relative to the new workstation.
        rig.call([&] {
            SendMessageW(rig.strip().GetHwnd(), WM_DESK_SWITCH_WORKSTATION, 0, workstation);
            SendMessageW(rig.strip().GetHwnd(), WM_DESK_SWITCH_DONE, 0, 0);
        });
    }
    // Replaces the whole table, so entry pointers taken from the earlier one must not be used
    // afterwards.
    void rebuild(size_t capacity = DskEntryMnr::MaxEntries)
    {
        rig.call([&] {
            table.reset(new DskEntryMnr(capacity));
            table->Refresh();
        });
    }
    // The comparison is exact, case included, and the first match wins. The pointer leads into the
    // table's own storage, so it is good only until the table is replaced; null means no such
    // entry.
    const _dskEntry* find(const std::wstring& name)
    {
        for (const _dskEntry& entry : table->Entries())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }
    // The results of query among the names this test made, in result order.
    std::vector<std::wstring> searchMine(const std::wstring& query, const std::vector<std::wstring>& mine)
    {
        std::vector<const _dskEntry*> results;
        rig.call([&] { table->Search(query, results); });
        // Names are copied out, so the returned list does not depend on the table staying alive,
        // unlike the pointers in results.
        std::vector<std::wstring> names;
        for (const _dskEntry* entry : results)
            if (std::find(mine.begin(), mine.end(), entry->name) != mine.end())
                names.push_back(entry->name);
        return names;
    }

    std::unique_ptr<DskEntryMnr> table;
};

TEST_F(EntryTable, HoldsWidgetWindowsThenDesktopItemsEachOnItsWorkstation)
{
    // Positions count from the current workstation, so this comes before the widgets are placed.
    // The one at two and a half screen widths is then on 1 + 2 = 3, and the one at half a width on
    // 1.
    switchTo(1);
    desktop.addWidget(L"Parked" + id, sw * 5 / 2);
    desktop.addWidget(L"Here" + id, sw / 2);
    desktop.addFile(L"notes" + id , 2);
    desktop.addFile(L"unplaced" + id , -2);
    desktop.addFile(L"current" + id , -1);
    // Names the INI format cannot hold as keys as they stand.
    desktop.addFile(L"50% off=sale" + id, 3);
    rebuild();

    struct Case
    {
        std::wstring name;
        bool widget;
        int workstation;
        const wchar_t* workstationName;
    } cases[] = {
        {L"Parked" + id, true, 3, L"ws3"},
        {L"Here" + id, true, 1, L"ws1"},
        {L"notes" + id , false, 2, L"ws2"},
        // No DSKICON entry and a negative one: the current workstation.
        {L"unplaced" + id , false, 1, L"ws1"},
        {L"current" + id , false, 1, L"ws1"},
        {L"50% off=sale" + id, false, 3, L"ws3"},
    };
    for (const Case& c : cases) {
        const _dskEntry* entry = find(c.name);
        ASSERT_NE(entry, nullptr) << c.name.size();
        EXPECT_EQ(entry->widget, c.widget);
        EXPECT_EQ(entry->workstation, c.workstation);
        EXPECT_EQ(entry->workstationName, c.workstationName);
        EXPECT_EQ(entry->typeName == L"WebWidget", c.widget);
    }
    // Every widget window comes before every desktop item.
    const auto& all = table->Entries();
    // The case loop has already found desktop items, so firstItem is not the end and the check
    // below does not pass on an empty range.
    const auto firstItem = std::find_if(all.begin(), all.end(), [](const _dskEntry& e) { return !e.widget; });
    EXPECT_TRUE(std::none_of(firstItem, all.end(), [](const _dskEntry& e) { return e.widget; }));
}

TEST_F(EntryTable, SearchPutsPrefixMatchesFirstWidgetsBeforeItemsThenContainingNamesAndKeepsTheNamesCase)
{
    const std::wstring abc = L"Abc" + id, abd = L"abd" + id , xaby = L"xaby" + id ;
    // Made in the reverse of the expected order, so results in order of creation would not pass.
    desktop.addFile(xaby, 0);
    desktop.addFile(abd, 0);
    desktop.addWidget(abc, sw / 2);
    rebuild();
    EXPECT_EQ(searchMine(L"ab", {abc, abd, xaby}), (std::vector<std::wstring>{abc, abd, xaby}));
    EXPECT_EQ(searchMine(L"AB", {abc, abd, xaby}), (std::vector<std::wstring>{abc, abd, xaby}));
    EXPECT_EQ(searchMine(L"XABY", {abc, abd, xaby}), (std::vector<std::wstring>{xaby}));
    ASSERT_NE(find(abc), nullptr) << "the search lower-cases copies, never the names";
    // find respects case, so this fails if a search has lower-cased a stored name in place.
    EXPECT_EQ(find(L"abc" + id), nullptr);
}

TEST_F(EntryTable, LeavesOutAndLogsWhatIsBeyondItsCapacity)
{
    // Five widgets against a capacity of three leave out two at least; other entries on the
    // desktop may raise that number, hence the lower bound.
    for (int i = 0; i < 5; ++i)
        desktop.addWidget(L"Many" + std::to_wstring(i) + id, sw / 2);
    // A log of this test's own (the one chosen earlier may lie in a removed test folder).
    CErrLog::AutoGenRandomFileName(nullptr);
    rebuild(3);
    EXPECT_EQ(table->Count(), 3);
    EXPECT_GE(table->LeftOut(), 2u);
    const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
    EXPECT_NE(log.find("left out"), std::string::npos);

    // Before the first rebuild nothing is found.
    DskEntryMnr fresh;
    std::vector<const _dskEntry*> results;
    // A count of -1 tells a table never refreshed from one that was refreshed and is empty;
    // searching it still returns 0.
    EXPECT_EQ(fresh.Count(), -1);
    EXPECT_EQ(fresh.Search(L"", results), 0);
}

TEST_F(EntryTable, OpeningBringsAWidgetOverAndAGoneFileIsReportedAndRefused)
{
    HWND widget = desktop.addWidget(L"Open" + id, sw * 7 / 2);
    const std::wstring gone = desktop.addFile(L"gone" + id , 0);
    rebuild();
    // Both entries are taken before the file is deleted and the table is not rebuilt, so goneEntry
    // still describes a file that no longer exists when it is launched.
    const _dskEntry* widgetEntry = find(L"Open" + id);
    const _dskEntry* goneEntry = find(L"gone" + id );
    ASSERT_NE(widgetEntry, nullptr);
    ASSERT_NE(goneEntry, nullptr);
    ASSERT_TRUE(DeleteFileW(gone.c_str()));
    // Each flag starts at the opposite of its expected value, so a launch that never ran cannot
    // pass.
    bool widgetOpened = false, goneOpened = true;
    RECT moved = {};
    rig.call([&] {
        widgetOpened = widgetEntry->Launch();
        GetWindowRect(widget, &moved);
        goneOpened = goneEntry->Launch();
    });
    EXPECT_TRUE(widgetOpened);
    EXPECT_EQ(moved.left, sw / 3);
    EXPECT_EQ(moved.top, GetSystemMetrics(SM_CYSCREEN) / 3);
    EXPECT_FALSE(goneOpened);
    // Exactly one box is expected, so opening the widget must not raise one too.
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"141 142"});
}

// A widget window on a thread of its own that stops answering when told, as a hung widget host does.
class HungWidget
{
public:
    // Waits until the thread has made its window, so window_ can be read afterwards. If that takes
    // over ten seconds the constructor returns anyway, and the caller has to check window() for
    // null.
    HungWidget(HDESK desktop, const std::wstring& title, int left)
    {
        thread_ = std::thread([=] {
            // Must come before the window is made: a thread that already owns windows cannot
            // change desktop, and the table looks for widgets on the rig's desktop.
            SetThreadDesktop(desktop);
            window_ = CreateWindowExW(WS_EX_TOOLWINDOW, (std::wstring(CShareInfo::WidgetWindowClassPrefix) + L" qzt").c_str(),
                                      title.c_str(), WS_POPUP | WS_VISIBLE, left, 100, 100, 80, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
            SetEvent(made_);
            pumpUntil(hang_);
            // From here to the end of the wait the thread handles no messages, which is what makes
            // its window look hung. The ten-second limit ends that even if nobody sets release_.
            SetEvent(hanging_);
            WaitForSingleObject(release_, 10000);
            pumpUntil(release_);  // the moves asked meanwhile arrive now
            // Only the thread that created a window can destroy it.
            DestroyWindow(window_);
        });
        WaitForSingleObject(made_, 10000);
    }
    // Setting both events lets the thread run to its end whichever wait it is in, even if hang was
    // never called. The handles are closed after the join because the thread waits on them until
    // then.
    ~HungWidget()
    {
        SetEvent(hang_);
        SetEvent(release_);
        thread_.join();
        for (HANDLE event : {made_, hang_, hanging_, release_})
            CloseHandle(event);
    }
    HWND window() const { return window_; }
    // Returns once the thread has stopped pumping, so a launch made next meets a window that does
    // not answer.
    void hang()
    {
        SetEvent(hang_);
        WaitForSingleObject(hanging_, 10000);
    }

private:
    static void pumpUntil(HANDLE event)
    {
        // The wait wakes for newly arrived input only, so the inner loop empties the queue before
        // waiting again; a message left behind could otherwise lie there unnoticed.
        while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }

    // All four events are manual-reset: once set they stay set, so setting hang_ twice does no
    // harm and release_ can be waited on more than once.
    HANDLE made_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hang_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hanging_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window_ = nullptr;
    std::thread thread_;
};

TEST_F(EntryTable, OpeningAWidgetWhoseHostHangsDoesNotWaitForIt)
{
    HDESK rigDesktop = nullptr;
    rig.call([&] { rigDesktop = GetThreadDesktop(GetCurrentThreadId()); });
    HungWidget widget(rigDesktop, L"Hung" + id, sw / 2);
    ASSERT_NE(widget.window(), nullptr);
    // The table is built while the host still answers, so Launch is the only step that meets the
    // hang.
    rebuild();
    const _dskEntry* entry = find(L"Hung" + id);
    ASSERT_NE(entry, nullptr);
    widget.hang();
    DWORD took = 0;
    rig.call([&] {
        // Timed inside the call, so the time taken to reach the rig's thread is not counted.
        const DWORD start = GetTickCount();
        EXPECT_TRUE(entry->Launch());
        took = GetTickCount() - start;
    });
    // The host stays silent until the ten-second limit or the destructor, so a launch that waited
    // for it would go well past two seconds.
    EXPECT_LT(took, 2000u) << "the program's thread waited for the hung one";
}

}  // namespace
