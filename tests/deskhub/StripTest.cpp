// The workstation strip in this process against a recording stand-in for the desktop list view: its window and
// painting, the shell side's requests, the workstation operations and the quit.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DeskhubTestSupport.h"
#include "StripRig.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/ShrinkWstWnd.h"
#include "deskhub/SwitchingWndMnr.h"
#include "deskhub/resource.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "share/qzAutoHideHelper.h"
#include "tests/support/WaitFor.h"

namespace {

using dhtest::ReceivedMessage;
using dhtest::StripRig;

// Keeps the order of arrival, so a result can be compared with an expected sequence while
// unrelated messages are left out.
std::vector<ReceivedMessage> only(const std::vector<ReceivedMessage>& messages, UINT message)
{
    std::vector<ReceivedMessage> kept;
    for (const ReceivedMessage& received : messages)
        if (received.message == message)
            kept.push_back(received);
    return kept;
}

// A picture for a wallpaper: a gradient whose colours tell the pictures apart.
bool writeGradient(const std::wstring& path, int width, int height, BYTE blue)
{
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    // A byte buffer, since GDI+ puts the strings the entries point to behind the array; count
    // times the entry size would be too small.
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, bytes, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") != 0)
            continue;
        Gdiplus::Bitmap picture(width, height, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&picture);
        // Red and green run across the picture while blue stays constant, so pictures written with
        // different blue values differ in their bytes.
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(width, height),
                                           Gdiplus::Color(255, 20, 120, blue), Gdiplus::Color(255, 230, 200, blue));
        graphics.FillRectangle(&brush, 0, 0, width, height);
        return picture.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

// A drop handle as the shell makes it: DROPFILES, then the wide file names, each ended, and one more end.
HDROP makeDrop(const std::vector<std::wstring>& files)
{
    // For the files "a" and "b" this becomes a, 0, b, 0, 0: five characters, 10 bytes behind the
    // header.
    std::wstring names;
    for (const std::wstring& file : files)
        names += file + L'\0';
    names += L'\0';
    // GHND gives movable memory filled with zeros, so the header fields not set below are 0. The
    // receiver of WM_DROPFILES has to free it.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    // header + 1 is the byte right after the structure, the same place the offset in pFiles names.
    memcpy(header + 1, names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Gives each test a fresh rig with three workstations, the first one current.
class Strip : public ::testing::Test
{
protected:
    // A fatal failure here skips the test's body, which would otherwise use a strip that was not
    // created.
    void SetUp() override { ASSERT_TRUE(rig.ready()) << rig.failure(); }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT result = 0;
        // Sent from the strip's own thread, so its window procedure runs directly and has finished
        // when call() returns; writing to a local of this frame is therefore allowed.
        rig.call([&] { result = SendMessageW(rig.strip().GetHwnd(), message, wParam, lParam); });
        return result;
    }
    // A switch is done when the shell side says so.
    void finishSwitch() { send(WM_DESK_SWITCH_DONE); }
    // The drop lands on the tile under the cursor: the tile is brought there first. The cursor is the display's
    // one, which other test programs may move: it is read on the rig's thread right before the drop, in one go.
    void dropOnTile(int tile, HDROP drop)
    {
        rig.call([&] {
            POINT cursor = {};
            GetCursorPos(&cursor);
            const RECT thumb = rig.strip().Tile(tile).thumbRect;
            // Puts the middle of the thumbnail under the cursor. With the cursor at 500, 400 and a
            // thumbnail from 20, 30 to 120, 90, its middle is 70, 60 and the window goes to 430,
            // 340.
            SetWindowPos(rig.strip().GetHwnd(), nullptr, cursor.x - (thumb.left + thumb.right) / 2,
                         cursor.y - (thumb.top + thumb.bottom) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            SendMessageW(rig.strip().GetHwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        });
    }

    // Declared before the rig, so it is constructed first and destroyed last: GDI+ must outlive
    // the strip's back buffer.
    dhtest::GdiplusSession gdiplus;
    StripRig rig{3};
};

TEST_F(Strip, IsTheFoundMarkerSizedToItsTilesAndPaintedFromTheSkin)
{
    HWND found = nullptr;
    SIZE oneTile = {}, threeTiles = {};
    RECT window = {};
    bool visible = false;
    rig.call([&] {
        // FindWindowW searches the desktop of the calling thread, so from the test's own thread it
        // would not find the rig's strip.
        found = FindWindowW(L"TLX Shrink Window", L"");
        visible = IsWindowVisible(found) != FALSE;
        oneTile = rig.strip().StripSize(1);
        threeTiles = rig.strip().StripSize(3);
        GetWindowRect(rig.strip().GetHwnd(), &window);
    });
    EXPECT_EQ(found, rig.strip().GetHwnd());
    EXPECT_TRUE(visible);
    EXPECT_EQ(window.right - window.left, threeTiles.cx);
    EXPECT_EQ(window.bottom - window.top, threeTiles.cy);
    // Two more tiles add two tile distances; whatever width the strip has besides its tiles
    // cancels out in the difference.
    EXPECT_EQ(threeTiles.cx - oneTile.cx, 2 * (rig.strip().Tile(1).origin.x - rig.strip().Tile(0).origin.x));

    // Painted: every tile's thumbnail well is covered, nothing beyond the right end is.
    Gdiplus::Color inside, beyond;
    rig.call([&] {
        const RECT thumb = rig.strip().Tile(2).thumbRect;
        rig.strip().GetBackBuffer()->GetPixel((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2, &inside);
        // The colour starts as opaque black, so a failed read outside the buffer could not pass
        // for a transparent pixel.
        rig.strip().GetBackBuffer()->GetPixel(threeTiles.cx + 5, 50, &beyond);
    });
    EXPECT_GT(inside.GetAlpha(), 0);
    EXPECT_EQ(beyond.GetAlpha(), 0);
}

TEST_F(Strip, AnswersStateQueriesAndKeepsOnlyRealSortTypes)
{
    // Selector 0 gives the number of workstations and 1 the current index; 2 and 3 give the low
    // and high word of the last stored icon arrangement. Selector 7 stands for an unknown one,
    // answered with 0.
    const std::pair<WPARAM, LRESULT> queries[] = {{0, 3}, {1, 0}, {2, 0}, {3, 0}, {7, 0}};
    for (const auto& query : queries)
        EXPECT_EQ(send(WM_DESK_QUERY_STATE, query.first), query.second) << "selector " << query.first;

    send(WM_DESK_ARRANGE_ICONS, MAKEWPARAM(2, 1), 0);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 2), 2);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 3), 1);
    // The shell side's "keep" value is forwarded but never stored as a sort type.
    send(WM_DESK_ARRANGE_ICONS, 0xFFFFFFFF, 1);
    // Both words of the "keep" value are 0xFFFF; the answers must still be the 2 and 1 stored
    // before.
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 2), 2);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 3), 1);
    EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_ARRANGE_ICONS),
              (std::vector<ReceivedMessage>{{WM_DESK_ARRANGE_ICONS, MAKEWPARAM(2, 1), 0},
                                            {WM_DESK_ARRANGE_ICONS, 0xFFFFFFFF, 1}}));
}

TEST_F(Strip, SwitchRequestsWrapAreCheckedAndWaitForTheShellSide)
{
    struct
    {
        const char* name;
        WPARAM wParam;
        LPARAM lParam;
        int expected;  // -1: nothing is switched
    } cases[] = {
        {"previous from 0 goes to the last", 1, 0, 2},
        {"next from the last goes to 0", 1, 1, 0},
        {"absolute", 0, 1, 1},
        {"an index past the tiles is dropped", 0, 3, -1},
        {"a negative index is dropped", 0, -1, -1},
        {"an unknown form goes to 0", 5, 2, 0},
        {"the current one is no switch", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = static_cast<int>(send(WM_DESK_QUERY_STATE, 1));
        rig.clearListViewMessages();
        send(WM_DESK_SWITCH_WORKSTATION, c.wParam, c.lParam);
        const int after = static_cast<int>(send(WM_DESK_QUERY_STATE, 1));
        const auto ordered = only(rig.listViewMessages(), WM_DESK_SWITCH_WORKSTATION);
        // Nothing was started, so there is no switch to finish before the next case.
        if (c.expected < 0) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(ordered.empty());
            continue;
        }
        EXPECT_EQ(after, c.expected);
        // However the request was worded, the shell side gets the absolute form: wParam 0 and the
        // target index.
        EXPECT_EQ(ordered, (std::vector<ReceivedMessage>{{WM_DESK_SWITCH_WORKSTATION, 0, c.expected}}));
        // Until the shell side has finished, a second request is dropped.
        send(WM_DESK_SWITCH_WORKSTATION, 1, 1);
        // Had the "next" request been taken, the index would have moved on, for example from 2 to
        // 0.
        EXPECT_EQ(send(WM_DESK_QUERY_STATE, 1), c.expected);
        // Without this the strip would still be waiting and would drop the next case's request.
        finishSwitch();
    }
}

TEST_F(Strip, StepsEchoAndAFinishedSwitchShowsThatWorkstationsWidgets)
{
    std::vector<int> shown;
    // The callback runs on the rig's thread. The vector needs no lock, because it is read only
    // after the send that caused the calls has returned.
    rig.call([&] { rig.strip().SetWorkstationShown([&](int index) { shown.push_back(index); }); });
    // The direction is in wParam here, 1 for back and 0 for forward, unlike the relative switch
    // request, which has it in lParam with the values the other way round.
    send(WM_DESK_STEP_WORKSTATION, 1, 0);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 1), 2) << "previous from 0 is the last";
    finishSwitch();
    send(WM_DESK_STEP_WORKSTATION, 0, 0);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 1), 0);
    finishSwitch();
    // The callback gets the workstation that was reached, once per finished switch and in that
    // order.
    EXPECT_EQ(shown, (std::vector<int>{2, 0}));
    EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_STEP_WORKSTATION),
              (std::vector<ReceivedMessage>{{WM_DESK_STEP_WORKSTATION, 1, 0}, {WM_DESK_STEP_WORKSTATION, 0, 0}}));
}

TEST_F(Strip, ACarryRequestNeedsATopLevelForegroundWindow)
{
    // Nothing of this test is a top-level window the user works in: the request is dropped.
    send(WM_DESK_SWITCH_WORKSTATION, MAKEWPARAM(0, 1), 1);
    // The high word 1 in wParam asks to carry a window along; the low word 0 keeps the request
    // absolute, with the target 1 in lParam.
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 1), 0);
    EXPECT_TRUE(only(rig.listViewMessages(), WM_DESK_SWITCH_WORKSTATION).empty());

    // Any other value is no carry: the shell side is asked for a plain switch.
    send(WM_DESK_SWITCH_WORKSTATION, MAKEWPARAM(0, 7), 1);
    // The 7 in the high word is not passed on. The list was not cleared in between, so this single
    // entry also shows that the dropped carry sent nothing and left no switch pending.
    const std::vector<ReceivedMessage> plainSwitch = {ReceivedMessage{WM_DESK_SWITCH_WORKSTATION, 0, 1}};
    EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_SWITCH_WORKSTATION), plainSwitch);
}

TEST_F(Strip, AddsUpToSevenWorkstationsThenRefuses)
{
    // Four commands take the count from 3 to 7.
    for (int n = 3; n < 7; ++n)
        send(WM_COMMAND, IDM_ADD_WORKSTATION);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 7);
    const auto added = only(rig.listViewMessages(), WM_DESK_ADD_WORKSTATION);
    ASSERT_EQ(added.size(), 4u);
    // wParam is the index of the new workstation, so the four messages run from 3 to 6.
    EXPECT_EQ(added.front().wParam, 3u);
    EXPECT_EQ(added.back().wParam, 6u);
    EXPECT_FALSE(CCfgFile::GetStringValue(L"WORKSTATION", L"6WorkstationName").empty());
    EXPECT_TRUE(qztest::fileExists(CCfgFile::GetWstWallpaperFullName(6))) << "the default wallpaper, imported";

    UINT addState = 0, deleteState = 0;
    rig.call([&] {
        // The states are read from the menu as PrepareMenu() returns it, at the full count: adding
        // is greyed while deleting stays available.
        HMENU menu = rig.strip().PrepareMenu();
        addState = GetMenuState(menu, IDM_ADD_WORKSTATION, MF_BYCOMMAND);
        deleteState = GetMenuState(menu, IDM_DELETE_WORKSTATION, MF_BYCOMMAND);
    });
    EXPECT_TRUE(addState & MF_GRAYED);
    EXPECT_FALSE(deleteState & MF_GRAYED);

    // The command is sent although its menu item is grey: the operation has to refuse by itself,
    // with one box and an unchanged count.
    send(WM_COMMAND, IDM_ADD_WORKSTATION);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 7);
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"126 105"});
    SIZE seven = {};
    RECT window = {};
    rig.call([&] {
        seven = rig.strip().StripSize(7);
        GetWindowRect(rig.strip().GetHwnd(), &window);
    });
    EXPECT_EQ(window.right - window.left, seven.cx) << "the strip grew with its tiles";
}

TEST_F(Strip, DeletingTheFirstOfThreeRenumbersTheWallpapersAndNames)
{
    // Each workstation's wallpaper is told apart by its colour.
    for (int i = 0; i < 3; ++i) {
        const std::wstring picture = rig.environment().path(L"pic" + std::to_wstring(i) + L".png");
        // The blue values are 0x40, 0x80 and 0xC0, so the three imported files can be told apart.
        ASSERT_TRUE(writeGradient(picture, 640, 480, static_cast<BYTE>(0x40 * (i + 1))));
        bool imported = false;
        rig.call([&] { imported = rig.strip().ImportWallpaper(picture, i); });
        ASSERT_TRUE(imported);
    }
    // Read before the deletion, which moves these files to other indices.
    const std::string second = *qztest::readFile(CCfgFile::GetWstWallpaperFullName(1));
    const std::string third = *qztest::readFile(CCfgFile::GetWstWallpaperFullName(2));
    // If the two were equal, the comparisons after the deletion could not tell a right move from a
    // wrong one.
    ASSERT_NE(second, third);

    // Desktop items of the workstation still shown: refused.
    rig.workstationEmpty = 0;
    send(WM_COMMAND, IDM_DELETE_WORKSTATION);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 3);
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"139 140"});

    rig.workstationEmpty = 1;
    send(WM_COMMAND, IDM_DELETE_WORKSTATION);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 2);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 1), 0) << "deleting workstation 0 keeps 0 current";
    // Exactly one message although two deletions were asked for: the refused one did not reach the
    // shell side.
    EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_DELETE_WORKSTATION),
              (std::vector<ReceivedMessage>{{WM_DESK_DELETE_WORKSTATION, 0, 0}}));
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"WorkstationCount"), 2);
    // Everything behind the deleted index moves down by one: ws1 from 1 to 0 and ws2 from 2 to 1,
    // and the wallpaper files likewise.
    EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"0WorkstationName"), L"ws1");
    EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"1WorkstationName"), L"ws2");
    EXPECT_EQ(*qztest::readFile(CCfgFile::GetWstWallpaperFullName(0)), second);
    EXPECT_EQ(*qztest::readFile(CCfgFile::GetWstWallpaperFullName(1)), third);
    // After the move the highest index is unused, and its file must not stay behind.
    EXPECT_FALSE(qztest::fileExists(CCfgFile::GetWstWallpaperFullName(2)));
    // The tile has to name the file of its new index, not the one it had before the deletion.
    EXPECT_EQ(rig.strip().Tile(1).wallpaperPath, CCfgFile::GetWstWallpaperFullName(1));
}

TEST_F(Strip, TheLastWorkstationIsNeverDeleted)
{
    // Two deletions take the three workstations down to one.
    for (int i = 0; i < 2; ++i) {
        rig.workstationEmpty = 1;
        send(WM_COMMAND, IDM_DELETE_WORKSTATION);
    }
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 1);
    UINT deleteState = 0;
    rig.call([&] { deleteState = GetMenuState(rig.strip().PrepareMenu(), IDM_DELETE_WORKSTATION, MF_BYCOMMAND); });
    EXPECT_TRUE(deleteState & MF_GRAYED);
    send(WM_COMMAND, IDM_DELETE_WORKSTATION);
    EXPECT_EQ(send(WM_DESK_QUERY_STATE, 0), 1);
    // The only box comes from the third, refused command; the two deletions that worked showed
    // none.
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"113 105"});
}

TEST_F(Strip, QuitEndsTheManagerBeforeGoingOnAndKeepsTheShellSidesCode)
{
    struct
    {
        const char* name;
        WPARAM wParam;
        LPARAM lParam;
        unsigned int exitCode;
        size_t quitsToShell;
    } cases[] = {{"normal exit", 0, 0, 0, 1}, {"the shell side's failure", 1, 117, 117, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The quit ends the manager's thread, so each case needs a new manager.
        CSwitchingWndMnr manager;
        ASSERT_TRUE(manager.WaitUntilCreated(10000));
        int quits = 0;
        // The exit code belongs to the process, not to the rig, so it is reset before each case
        // and again at the end.
        setExitErrorCode(0);
        rig.clearListViewMessages();
        rig.call([&] {
            rig.strip().SetSwitchingManager(&manager);
            // Counting instead of ending keeps the strip alive for the checks and for the second
            // case.
            rig.strip().SetQuitRoutine([&] { ++quits; });
        });
        send(WM_DESK_QUIT, c.wParam, c.lParam);
        // A timeout of 0 only asks whether the thread has ended already, so this fails if the
        // strip went on without waiting for it.
        EXPECT_EQ(WaitForSingleObject(manager.GetThread(), 0), WAIT_OBJECT_0) << "waited for before going on";
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(getExitErrorCode(), c.exitCode);
        EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_QUIT).size(), c.quitsToShell);
        // The manager dies at the end of this round, so the strip must let go of its pointer
        // first.
        rig.call([&] { rig.strip().SetSwitchingManager(nullptr); });
    }
    setExitErrorCode(0);
}

TEST_F(Strip, ALostShellEndsTheProgramWithCode102)
{
    int quits = 0;
    setExitErrorCode(0);
    rig.call([&] {
        rig.strip().SetQuitRoutine([&] { ++quits; });
        // Destroying the top window takes the list view below it along. It has to happen on the
        // rig's thread, which created the windows.
        DestroyWindow(FindWindowW(L"Progman", nullptr));
    });
    send(WM_DESK_QUERY_STATE, 0);
    // The end need not come within the query above, so it is waited for, up to 10 s.
    EXPECT_TRUE(qztest::waitFor([&] { return quits == 1; }, 10000));
    EXPECT_EQ(getExitErrorCode(), 102u);
    setExitErrorCode(0);
}

TEST_F(Strip, ANormalQuitEndsWithNoCodeEvenAfterARunTimeFailure)
{
    rig.call([&] { rig.strip().SetQuitRoutine([] {}); });
    setExitErrorCode(111);  // a picture of the search could not be read, earlier in the run
    send(WM_DESK_QUIT, 0, 0);
    // A quit with wParam 0 replaces the 111 left from earlier with 0.
    EXPECT_EQ(getExitErrorCode(), 0u) << "no box at exit";
    setExitErrorCode(0);
}

TEST_F(Strip, QuittingWhileTheRenameDialogIsOpenClosesItAndTouchesNoFreedTile)
{
    // The routine destroys the strip's window while RenameWorkstation() is still on the call
    // stack, which is the situation under test.
    rig.call([&] { rig.strip().SetQuitRoutine([&] { DestroyWindow(rig.strip().GetHwnd()); }); });
    // Taken beforehand, so the second thread and the check after the quit need only the handle and
    // not the strip object.
    const HWND strip = rig.strip().GetHwnd();
    std::atomic<bool> dialogOpen{false};
    std::thread quitter([&] {
        // The dialog runs its own loop on the rig's thread, its owner disabled meanwhile; the quit arrives through
        // that loop, as the bar's exit does.
        dialogOpen = qztest::waitFor([&] { return !IsWindowEnabled(strip); }, 10000);
        // Posted to the window because the dialog's loop dispatches window messages but would lose
        // the thread message that call() uses. It is posted even if the wait failed, so a dialog
        // opened late can still be closed.
        PostMessageW(strip, WM_DESK_QUIT, 0, 0);
    });
    // Returns only when the dialog has closed, which is why the quit has to come from another
    // thread.
    rig.call([&] { rig.strip().RenameWorkstation(1); });
    quitter.join();
    EXPECT_TRUE(dialogOpen);
    EXPECT_FALSE(IsWindow(strip));
    // The tiles are gone by the time RenameWorkstation() returns, so it must not use the one it
    // was renaming.
    EXPECT_EQ(rig.strip().TileCount(), 0);
}

TEST_F(Strip, DocksAtTheTopEdgeAfterTheUsersDragAndTheParkButtonHidesItThere)
{
    const auto client = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };
    RECT before{};
    rig.call([&] { GetWindowRect(rig.strip().GetHwnd(), &before); });
    // Dragged by its left end until its top is 3 pixels below the screen's edge.
    send(WM_LBUTTONDOWN, MK_LBUTTON, client(2, 2));
    // Client coordinates count from the window's present position. With its top at 200, y becomes
    // -195, which is 197 up from the grip at 2, and the top lands at 3.
    send(WM_MOUSEMOVE, MK_LBUTTON, client(2, 2 + 3 - before.top));
    // The window has followed the cursor, so the grip is at 2, 2 in client coordinates again.
    send(WM_LBUTTONUP, 0, client(2, 2));
    int edge = 0;
    rig.call([&] { edge = rig.strip().AutoHide()->getAttachedEdge(); });
    EXPECT_EQ(edge, qzAutoHideStatusHelper::EAE_TOP);

    rig.call([&] {
        CShrinkWstWnd& strip = rig.strip();
        // Clears the docking left by the drag, so that the top edge found below can come only from
        // the park button.
        strip.AutoHide()->resetAttachState();
        const RECT park = strip.Button(CShrinkWstWnd::ParkButton).GetRect();
        const LPARAM centre = client((park.left + park.right) / 2, (park.top + park.bottom) / 2);
        SendMessageW(strip.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
        SendMessageW(strip.GetHwnd(), WM_LBUTTONUP, 0, centre);
        edge = strip.AutoHide()->getAttachedEdge();
    });
    EXPECT_EQ(edge, qzAutoHideStatusHelper::EAE_TOP) << "parked where the auto-hide object shows it again";
    RECT parked{};
    bool hidden = false;
    rig.call([&] {
        GetWindowRect(rig.strip().GetHwnd(), &parked);
        hidden = rig.strip().AutoHide()->isHidden();
    });
    EXPECT_TRUE(hidden);
    EXPECT_GT(parked.bottom, 0) << "a band stays on the screen for the cursor to find";
    // With the top above the screen and the bottom still on it, part of the window has moved out
    // and a band remains.
    EXPECT_LT(parked.top, 0);
}

TEST_F(Strip, DropsOnATileChangeItsWallpaperOrAreRefusedAndTheHandleIsAlwaysFreed)
{
    const std::wstring picture = rig.environment().path(L"holiday.png");
    ASSERT_TRUE(writeGradient(picture, 800, 600, 0x90));
    struct
    {
        const char* name;
        std::vector<std::wstring> files;
        std::vector<std::string> boxes;
        bool reloaded;
    } cases[] = {
        {"one picture from elsewhere", {picture}, {}, true},
        {"several files from elsewhere", {picture, picture}, {"107 105"}, false},
        {"a picture too small", {rig.environment().path(L"small.png")}, {"152 105"}, false},
    };
    // Taller than the accepted 800 by 600 picture, so it can be refused only for its width of 319.
    // It must exist before the loop drops it.
    ASSERT_TRUE(writeGradient(rig.environment().path(L"small.png"), 319, 1000, 0x20));
    size_t boxesBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.clearListViewMessages();
        HDROP drop = makeDrop(c.files);
        dropOnTile(1, drop);
        // GlobalSize returns 0 for a handle that is no longer valid. The test does not free the
        // handle itself, as it belongs to the strip after the drop.
        EXPECT_EQ(GlobalSize(drop), 0u) << "the drop handle is freed";
        const auto boxes = rig.boxes();
        // boxes() returns everything since the rig started, so only the entries added by this drop
        // are compared.
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + boxesBefore, boxes.end()), c.boxes);
        boxesBefore = boxes.size();
        EXPECT_EQ(only(rig.listViewMessages(), WM_DESK_RELOAD_WALLPAPER).size(), c.reloaded ? 1u : 0u);
    }
    // The two refused drops came after the accepted one, so this file still has to be the 800 by
    // 600 picture in its fitted form.
    const std::wstring written = CCfgFile::GetWstWallpaperFullName(1);
    Gdiplus::Bitmap wallpaper(written.c_str());
    ASSERT_EQ(wallpaper.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(static_cast<int>(wallpaper.GetWidth()), GetSystemMetrics(SM_CXSCREEN)) << "fitted to the screen";
    EXPECT_EQ(static_cast<int>(wallpaper.GetHeight()), GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
