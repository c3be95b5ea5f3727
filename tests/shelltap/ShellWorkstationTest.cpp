// Workstations inside a real second process: the stand-in shell's list view holds the desktop's own items, and
// this test plays deskhub, sending its private messages to the list view as deskhub's strip does.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ShellRig.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/SystemShellActions.h"
#include "share/CCfgFile.h"
#include "share/DeskIconKey.h"
#include "share/DeskMessages.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr int WaitMs = 20000;

// The user's desktop folder of this prefix pointed at a folder of the test while it runs: programs started then
// (the stand-in shell) list and place its files as their desktop's. Wine's desktop there is the home folder.
class ScopedUserDesktop
{
public:
    explicit ScopedUserDesktop(const std::wstring& folder)
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS)
            return;
        DWORD size = sizeof previous_;
        had_ = RegQueryValueExW(key_, L"Desktop", nullptr, &type_, reinterpret_cast<BYTE*>(previous_), &size)
            == ERROR_SUCCESS;
        previousBytes_ = size;
        RegSetValueExW(key_, L"Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       DWORD((folder.size() + 1) * sizeof(wchar_t)));
    }
    ~ScopedUserDesktop()
    {
        if (!key_)
            return;
        if (had_)
            RegSetValueExW(key_, L"Desktop", 0, type_, reinterpret_cast<const BYTE*>(previous_), previousBytes_);
        else
            RegDeleteValueW(key_, L"Desktop");
        RegCloseKey(key_);
    }

private:
    static constexpr const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_EXPAND_SZ;
    wchar_t previous_[MAX_PATH * 2] = {};
    DWORD previousBytes_ = 0;
};

// Files on that desktop.
class DesktopFiles
{
public:
    DesktopFiles(const std::wstring& folder, const std::vector<std::wstring>& names) : folder_(folder)
    {
        for (const std::wstring& name : names) {
            names_.push_back(name);
            const HANDLE file = CreateFileW(path(names_.size() - 1).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
    }
    const std::wstring& name(size_t i) const { return names_[i]; }
    std::wstring key(size_t i) const { return deskIconKey(0, names_[i]); }
    std::wstring path(size_t i) const { return folder_ + L"\\" + names_[i]; }

private:
    std::wstring folder_;
    std::vector<std::wstring> names_;
};

enum { One, Two, WithEquals };

class ShellWorkstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CCfgFile::CheckConfigFile());
        CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 2);
        CCfgFile::WriteValue(L"DSKICON", files_.key(Two).c_str(), 1);
        CCfgFile::WriteValue(L"DSKICON", files_.key(WithEquals).c_str(), 1);
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        workAreaWidth_ = area.right - area.left;
        qztest::StandInShellOptions options;
        options.desktopItems = true;
        options.ownDesktop = true;
        ASSERT_TRUE(shell_.start(options));
    }

    // Index in the list view of the item whose text begins with the file's name (without its extension).
    int itemOf(HWND listView, size_t file) const
    {
        std::vector<std::wstring> texts;
        qztest::remoteListViewItemTexts(listView, texts);
        std::wstring stem = files_.name(file);
        stem.erase(stem.rfind(L'.'));
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].compare(0, stem.size(), stem) == 0)
                return int(i);
        }
        return -1;
    }

    // Each file's workstation as its place tells: 0 on the screen, 1 one work area to the right, and so on.
    std::vector<int> placedOn(HWND listView) const
    {
        std::vector<POINT> positions;
        qztest::remoteListViewItemPositions(listView, positions);
        std::vector<int> stations;
        for (size_t file = 0; file < 3; ++file) {
            const int item = itemOf(listView, file);
            if (item < 0 || item >= int(positions.size())) {
                stations.push_back(-99);
                continue;
            }
            const LONG x = positions[item].x;
            stations.push_back(int(x >= 0 ? x / workAreaWidth_ : -((workAreaWidth_ - 1 - x) / workAreaWidth_)));
        }
        return stations;
    }

    static LRESULT send(HWND listView, UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutW(listView, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result))
            << message;
        return LRESULT(result);
    }

    qztest::TestEnvironment env_;
    qztest::ScopedEnvVar osVersion_{L"QZSHARE_OSVER", std::wstring(L"1")};  // deskhub's and the shell's: Windows XP
    const std::wstring desktopFolder_ = env_.makeFolder(L"Desktop");
    ScopedUserDesktop userDesktop_{desktopFolder_};
    DesktopFiles files_{desktopFolder_, {L"one.txt", L"two.txt", L"a=3.txt"}};
    qztest::StandInShell shell_;
    LONG workAreaWidth_ = 1;
};

TEST_F(ShellWorkstations, ItemsKeepTheirWorkstationThroughSwitchDeleteAndAdd)
{
    shell_.onDesktop([&] {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        ASSERT_GE(itemOf(listView, One), 0);
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const auto placed = [&](std::vector<int> expected) {
            return qztest::waitForPumping([&] { return placedOn(listView) == expected; }, WaitMs, 100);
        };
        // The start-up's own arrangement: workstation 1's items lie one work area to the right.
        EXPECT_TRUE(placed({0, 1, 1})) << "placed on " << ::testing::PrintToString(placedOn(listView));
        EXPECT_EQ(send(listView, WM_DESK_QUERY_WORKSTATION_EMPTY, 0, 0), 0);

        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 1);
        EXPECT_TRUE(placed({-1, 0, 0})) << "placed on " << ::testing::PrintToString(placedOn(listView));
        EXPECT_TRUE(qztest::waitForPumping([&] { return strip.find(WM_DESK_SWITCH_DONE).has_value(); }, WaitMs));

        // deskhub deletes the current workstation, down to one: it writes the new count before it tells the shell.
        CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 1);
        send(listView, WM_DESK_DELETE_WORKSTATION, 1, 0);
        EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", files_.key(Two).c_str()), 0) << "the deletion was refused";
        EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", files_.key(WithEquals).c_str()), 0);
        EXPECT_TRUE(placed({0, 0, 0})) << "placed on " << ::testing::PrintToString(placedOn(listView));

        // A new workstation without its own wallpaper gets a copy of the default one.
        const std::wstring wallpaper1 = CCfgFile::GetWstWallpaperFullName(1);
        DeleteFileW(wallpaper1.c_str());
        send(listView, WM_DESK_ADD_WORKSTATION, 1, 0);
        EXPECT_TRUE(qztest::fileExists(wallpaper1));
        EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"WorkstationCount"), 2);
        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 1);
        EXPECT_TRUE(placed({-1, -1, -1})) << "placed on " << ::testing::PrintToString(placedOn(listView));
        EXPECT_EQ(send(listView, WM_DESK_QUERY_WORKSTATION_EMPTY, 0, 0), 1);

        send(listView, WM_DESK_QUIT, 0, 0);
        hooks.uninstall();
        qztest::pumpMessages();
        EXPECT_FALSE(strip.find(WM_DESK_QUIT)) << "no failure reported";
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
}

// A plain visible window of this process, which the shell's slider counts as a window of the desktop.
class DesktopWindow
{
public:
    explicit DesktopWindow(int left)
    {
        window_ = CreateWindowExW(0, L"STATIC", L"qzt slid window", WS_POPUP | WS_VISIBLE, left, 120, 200, 150,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~DesktopWindow() { DestroyWindow(window_); }
    LONG left() const
    {
        RECT rect{};
        GetWindowRect(window_, &rect);
        return rect.left;
    }

private:
    HWND window_ = nullptr;
};

size_t countOf(const RecordingWindow& window, UINT message)
{
    size_t count = 0;
    for (const RecordedMessage& m : window.messages())
        count += m.message == message ? 1 : 0;
    return count;
}

TEST_F(ShellWorkstations, WindowsOfOtherWorkstationsLieAsideAndComeBackWithTheirPlaces)
{
    shell_.onDesktop([&] {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        RECT view{};
        GetWindowRect(listView, &view);
        const LONG width = view.right - view.left;
        DesktopWindow window(100);
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const auto doneCount = [&](size_t n) {
            return qztest::waitForPumping([&] { return countOf(strip, WM_DESK_SWITCH_DONE) == n; }, WaitMs);
        };
        const auto windowAt = [&](LONG left) {
            return qztest::waitForPumping([&] { return window.left() == left; }, WaitMs);
        };

        send(listView, WM_DESK_SET_SCROLL_EFFECT, 5, 4);
        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 1);
        EXPECT_TRUE(doneCount(1));
        EXPECT_TRUE(windowAt(100 - width)) << "at " << window.left();
        EXPECT_TRUE(qztest::waitForPumping([&] { return placedOn(listView) == std::vector<int>{-1, 0, 0}; }, WaitMs));

        // A switch to where the desktop is moves nothing, and is answered all the same; so is one to nowhere.
        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 1);
        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 5);
        EXPECT_TRUE(doneCount(3));
        qztest::pumpMessages();
        EXPECT_EQ(window.left(), 100 - width);

        // Any process may ask for any scroll effect; the switch still ends in at most 40 steps of 20 ms, well
        // within the send's own time-out.
        send(listView, WM_DESK_SET_SCROLL_EFFECT, WPARAM(0x7FFFFFFF), 0x7FFFFFFF);
        send(listView, WM_DESK_SWITCH_WORKSTATION, 0, 0);
        EXPECT_TRUE(doneCount(4));
        EXPECT_TRUE(windowAt(100)) << "back at " << window.left();
        EXPECT_TRUE(qztest::waitForPumping([&] { return placedOn(listView) == std::vector<int>{0, 1, 1}; }, WaitMs));

        send(listView, WM_DESK_QUIT, 0, 0);
        hooks.uninstall();
        qztest::pumpMessages();
        EXPECT_FALSE(strip.find(WM_DESK_QUIT)) << "no failure reported";
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
}

TEST_F(ShellWorkstations, WindowsXPKeepsItemsInPlaceWhileAutoArrangeIsOn)
{
    CCfgFile::WriteValue(L"WORKSTATION", L"IconAutoArrange", 1);
    shell_.onDesktop([&] {
        const HWND listView = SystemShellActions().desktopListView();
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const int item = itemOf(listView, One);
        ASSERT_GE(item, 0);
        const auto positionOf = [&] {
            std::vector<POINT> positions;
            qztest::remoteListViewItemPositions(listView, positions);
            return item < int(positions.size()) ? positions[item] : POINT{-1, -1};
        };
        ASSERT_TRUE(qztest::waitForPumping([&] { return placedOn(listView) == std::vector<int>{0, 1, 1}; }, WaitMs));
        const POINT placed = positionOf();
        EXPECT_EQ(send(listView, LVM_SETITEMPOSITION, item, MAKELPARAM(700, 400)), 0) << "refused";
        EXPECT_EQ(positionOf().x, placed.x);
        EXPECT_EQ(positionOf().y, placed.y);

        // With auto-arrange off anyone may move items again.
        send(listView, WM_DESK_ARRANGE_ICONS, MAKEWPARAM(0, 0), 0);
        send(listView, LVM_SETITEMPOSITION, item, MAKELPARAM(700, 400));
        EXPECT_EQ(positionOf().x, 700);

        send(listView, WM_DESK_QUIT, 0, 0);
        hooks.uninstall();
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
}

TEST_F(ShellWorkstations, BrokenWallpaperFilesLeaveTheShellRunning)
{
    std::string truncated(54, '\0');
    truncated[0] = 'B';
    truncated[1] = 'M';
    const std::string broken[] = {
        "",                                       // zero size
        "BM",                                     // truncated
        truncated,                                // header of zeros: no size, no bit count
        std::string(4096, '\xFF'),                // huge dimensions, wrong everything
    };
    shell_.onDesktop([&] {
        const HWND listView = SystemShellActions().desktopListView();
        ShellProbe probe(listView);
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const auto subclassed = probe.procedures();
        for (const std::string& bytes : broken) {
            env_.writeFile(L"qzWallpaper\\wallpaper1.bmp", bytes);
            send(listView, WM_DESK_RELOAD_WALLPAPER, 1, 0);
            EXPECT_EQ(probe.procedures(), subclassed) << "the shell still runs with our procedures";
        }
        send(listView, WM_DESK_QUIT, 0, 0);
        hooks.uninstall();
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
    EXPECT_EQ(countInLogs(env_, "the default one is shown"), std::size(broken));
}

}  // namespace
