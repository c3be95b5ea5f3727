#include "share/CShareInfo.h"
#include "share/Utf8StringRet.h"

#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(ShareInfoSystem, VersionAndBitnessOverridesOnlyTakeValidValues)
{
    int real = [] {
        qztest::ScopedEnvVar none(L"QZSHARE_OSVER", std::nullopt);
        return CShareInfo::GetWinOSVer();
    }();
    EXPECT_GE(real, 1);
    struct Case
    {
        const wchar_t* value;
        int expected;
    };
    const Case cases[] = {{L"0", 0}, {L"1", 1}, {L"2", 2}, {L"3", 3}, {L"4", real}, {L"x", real}, {L"-1", real}};
    for (const Case& c : cases) {
        qztest::ScopedEnvVar forced(L"QZSHARE_OSVER", std::wstring(c.value));
        EXPECT_EQ(CShareInfo::GetWinOSVer(), c.expected) << c.value;
    }
    {
        qztest::ScopedEnvVar forced(L"QZSHARE_OSBITS", std::wstring(L"64"));
        EXPECT_EQ(CShareInfo::GetWinOSBits(), 64);
    }
    {
        qztest::ScopedEnvVar forced(L"QZSHARE_OSBITS", std::wstring(L"32"));
        EXPECT_EQ(CShareInfo::GetWinOSBits(), 32);
    }
}

class ErrMsgRecordTest : public ::testing::Test
{
protected:
    qztest::TestEnvironment env;
};

TEST_F(ErrMsgRecordTest, RecordsEachBoxAndReturnsTheConfiguredAnswer)
{
    qztest::ScopedEnvVar mode(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    struct Case
    {
        const wchar_t* answer;  // null: not set
        int expected;
    };
    const Case cases[] = {{nullptr, IDOK}, {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"yes", IDYES}, {L"NO", IDNO}};
    for (const Case& c : cases) {
        qztest::ScopedEnvVar answer(L"QZSHARE_UI_ANSWER",
                                    c.answer ? std::optional<std::wstring>(c.answer) : std::nullopt);
        EXPECT_EQ(CShareInfo::ErrMsg(117, 105), c.expected) << (c.answer ? c.answer : L"(unset)");
    }
    EXPECT_EQ(CShareInfo::ErrMsg(999, 105), IDOK);
    std::string lines = qztest::readFile(env.path(L"ui.txt")).value_or("");
    std::string known = "ErrMsg 117 105 " + convertWstringToUtf8(CShareInfo::LoadStr(117)) + "\r\n";
    size_t count = 0;
    for (size_t at = lines.find(known); at != std::string::npos; at = lines.find(known, at + 1))
        ++count;
    EXPECT_EQ(count, 5u);
    EXPECT_NE(lines.find("ErrMsg 999 105 \xE9\x94\x99\xE8\xAF\xAF 999\r\n"), std::string::npos)
        << "an unknown number shows its number";
}

TEST_F(ErrMsgRecordTest, ADetailShowsOnALineUnderTheText)
{
    qztest::ScopedEnvVar mode(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    std::wstring shown;
    CShareInfo::SetUiHook(
        [](int, int, const wchar_t* text, void* context) {
            *static_cast<std::wstring*>(context) = text;
            return IDOK;
        },
        &shown);
    CShareInfo::ErrMsg(111, 105, L"C:\\skin\\Image\\a.png");
    CShareInfo::SetUiHook(nullptr);
    EXPECT_EQ(shown, CShareInfo::LoadStr(111) + L"\r\nC:\\skin\\Image\\a.png");

    CShareInfo::ErrMsg(111, 105, L"C:\\skin\\Image\\a.png");
    EXPECT_EQ(qztest::readFile(env.path(L"ui.txt")).value_or(""),
              "ErrMsg 111 105 " + convertWstringToUtf8(CShareInfo::LoadStr(111)) + "\r\nC:\\skin\\Image\\a.png\r\n");
}

int hookAnswer(int textId, int captionId, const wchar_t* text, void* context)
{
    *static_cast<int*>(context) = textId * 1000 + captionId;
    return IDCANCEL;
}

TEST_F(ErrMsgRecordTest, InProcessHookTakesPrecedence)
{
    qztest::ScopedEnvVar mode(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    int seen = 0;
    CShareInfo::SetUiHook(hookAnswer, &seen);
    int answer = CShareInfo::ErrMsg(139, 140);
    CShareInfo::SetUiHook(nullptr);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(seen, 139140);
    EXPECT_FALSE(qztest::fileExists(env.path(L"ui.txt")));
}

TEST_F(ErrMsgRecordTest, TheEnvironmentAnswersOnlyUnderATestDataRoot)
{
    qztest::ScopedEnvVar mode(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    qztest::ScopedEnvVar answer(L"QZSHARE_UI_ANSWER", L"yes");
    int given = 0;
    {
        qztest::ScopedEnvVar noRoot(L"QZSHARE_ROOT", std::nullopt);
        EXPECT_FALSE(CShareInfo::AnswerForTest(L"MessageBox", 0, 0, L"install?", given));
    }
    EXPECT_FALSE(qztest::fileExists(env.path(L"ui.txt")));
    EXPECT_TRUE(CShareInfo::AnswerForTest(L"MessageBox", 0, 0, L"install?", given));
    EXPECT_EQ(given, IDYES);
}

TEST(ShareInfoTexts, NumberedTextsExistForEveryCallerAndUnknownIsEmpty)
{
    for (int id : {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 113, 115, 117, 118, 123, 124, 126, 127, 134, 135,
                   136, 137, 139, 140, 141, 142, 145, 146, 147, 148, 149, 150, 151, 152, 153})
        EXPECT_FALSE(CShareInfo::LoadStr(id).empty()) << id;
    EXPECT_TRUE(CShareInfo::LoadStr(1).empty());
    EXPECT_LE(CShareInfo::LoadStr(127).size(), 7u) << "a workstation name holds at most 7 characters";
}

struct TestWindow
{
    HWND wnd = nullptr;
    TestWindow(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent = nullptr, int width = 100)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        wnd = CreateWindowExW(exStyle, className, L"t", style, 0, 0, width, 100, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    }
    ~TestWindow()
    {
        if (wnd)
            DestroyWindow(wnd);
    }
};

TEST(ShareInfoWindows, TopLevelAndWidgetWindowsAreToldApartByStyleAndClass)
{
    TestWindow plain(L"qzPlainTestWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    TestWindow widget(L"澄屿 Widget Browser qzShareTest", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    TestWindow tool(L"qzToolTestWindow", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    TestWindow hidden(L"qzHiddenTestWindow", WS_OVERLAPPEDWINDOW, 0);
    // Not the strip's own class name: other tests look for that window.
    TestWindow strip(L"TLX qzShareTest Window", WS_POPUP | WS_VISIBLE, 0);
    TestWindow child(L"qzChildTestWindow", WS_CHILD | WS_VISIBLE, 0, plain.wnd);
    TestWindow owned(L"qzOwnedTestWindow", WS_POPUP | WS_VISIBLE, 0, plain.wnd);
    TestWindow empty(L"qzEmptyTestWindow", WS_POPUP | WS_VISIBLE, 0, nullptr, 0);
    struct Case
    {
        const char* name;
        HWND wnd;
        bool topLevel;
        bool widgetWindow;
    };
    const Case cases[] = {
        {"plain", plain.wnd, true, false},    {"widget", widget.wnd, true, true}, {"tool", tool.wnd, false, false},
        {"hidden", hidden.wnd, false, false}, {"strip", strip.wnd, false, false}, {"child", child.wnd, false, false},
        {"owned", owned.wnd, false, false},   {"empty", empty.wnd, false, false}, {"null", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wnd == nullptr && std::string(c.name) != "null")
            FAIL() << "window not created";
        EXPECT_EQ(CShareInfo::IsTopLevelWindow(c.wnd), c.topLevel);
        EXPECT_EQ(CShareInfo::IsWebWidgetWnd(c.wnd), c.widgetWindow);
    }
}

TEST(ShareInfoShell, FindsTheShellsDesktopWindowsAndNoAltTabWindowOnXP)
{
    qztest::TestEnvironment env;
    qztest::StandInShell shell;
    ASSERT_TRUE(shell.start());
    qztest::StandInShellWindows windows = shell.findWindows();
    ASSERT_NE(windows.progman, nullptr);
    EXPECT_EQ(CShareInfo::GetProgmanWnd(), windows.progman);
    EXPECT_EQ(CShareInfo::GetShellDllDefView(), windows.defView);
    EXPECT_FALSE(CShareInfo::IsTopLevelWindow(windows.progman));
    EXPECT_FALSE(CShareInfo::IsTopLevelWindow(windows.trayWnd));
    qztest::ScopedEnvVar xp(L"QZSHARE_OSVER", std::wstring(L"1"));
    EXPECT_EQ(CShareInfo::GetAltTabWinLatterWinXP(), nullptr);
}

TEST(ShareInfoNames, KernelObjectNamesArePerUserAndPerInstance)
{
    qztest::TestEnvironment env;
    std::wstring name = CShareInfo::GetKernelObjectName(L"cfg");
    EXPECT_EQ(name.find(L"Local\\qz."), 0u);
    EXPECT_NE(name.find(CShareInfo::GetUserSidString()), std::wstring::npos);
    EXPECT_FALSE(CShareInfo::GetUserSidString().empty());
    EXPECT_NE(name.find(L"." + env.instance() + L".cfg"), std::wstring::npos);
    qztest::ScopedEnvVar none(L"QZSHARE_INSTANCE", std::nullopt);
    EXPECT_EQ(CShareInfo::GetInstanceSuffix(), L"");
}

} // namespace
