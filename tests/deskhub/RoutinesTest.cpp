// The main unit's routines: the start-at-logon value (quoted, read back in either form) and folder creation.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include "deskhub/DeskFolders.h"
#include "deskhub/StartAtLogon.h"
#include "deskhub/SystemMetrics.h"
#include "share/GlobalPath.h"
#include "tests/support/TestEnvironment.h"

namespace {

const wchar_t* const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RunValueCase
{
    const wchar_t* stored;
    bool namesUpdater;
};

TEST(RunValue, StoredFormsThatNameTheUpdater)
{
    const std::wstring updater = L"C:\\Program Files\\Orvo Mura\\upgrader.exe";
    // The quotes are optional and case is ignored, but the whole path must match: a text cut off
    // at "upgr" is refused, and so is the same file name in another folder.
    const RunValueCase cases[] = {
        {L"\"C:\\Program Files\\Orvo Mura\\upgrader.exe\"", true},
        {L"C:\\Program Files\\Orvo Mura\\upgrader.exe", true},
        {L"c:\\PROGRAM FILES\\orvo mura\\UPGRADER.EXE", true},
        {L"C:\\Program Files\\Orvo Mura\\upgr", false},
        {L"\"C:\\Program Files\\Orvo Mura\\", false},
        {L"C:\\Other\\upgrader.exe", false},
        {L"", false},
    };
    for (const RunValueCase& c : cases)
        EXPECT_EQ(runValueNamesUpdater(c.stored, updater), c.namesUpdater) << std::string(c.stored, c.stored + wcslen(c.stored));
}

class RunValueInRegistry : public ::testing::Test
{
protected:
    // Points the module path at a folder of this test, so updaterPath() contains a space and the
    // quoting matters.
    void SetUp() override { GlobalPath::setShareModulePathForTest(env.makeFolderWithSpace(L"desk hub")); }
    // The value lies in the user's real Run key, so it is deleted even when a test stops at an
    // assertion.
    void TearDown() override
    {
        SHDeleteValueW(HKEY_CURRENT_USER, RunKey, L"deskhub");
        GlobalPath::setShareModulePathForTest(L"");
    }
    static std::wstring storedValue()
    {
        wchar_t text[520] = {};
        // One character is held back: of 1040 bytes 1038 are offered, and the zeroed buffer keeps
        // its terminator whatever is stored.
        DWORD bytes = sizeof(text) - sizeof(wchar_t);
        if (SHGetValueW(HKEY_CURRENT_USER, RunKey, L"deskhub", nullptr, text, &bytes) != ERROR_SUCCESS)
            return L"<missing>";
        return text;
    }

    qztest::TestEnvironment env;
};

TEST_F(RunValueInRegistry, WrittenQuotedReadBackAndDeleted)
{
    // The second argument chooses between writing and asking. With true the first one is the
    // wanted state, and false deletes the value; with false the call only reports whether the
    // value names this updater.
    ASSERT_TRUE(autoStartAtLogon(true, true));
    EXPECT_EQ(storedValue(), L"\"" + updaterPath() + L"\"");
    EXPECT_NE(updaterPath().find(L"desk hub\\upgrader.exe"), std::wstring::npos);
    EXPECT_TRUE(autoStartAtLogon(false, false));

    ASSERT_TRUE(autoStartAtLogon(false, true));
    EXPECT_EQ(storedValue(), L"<missing>");
    EXPECT_FALSE(autoStartAtLogon(false, false));
}

TEST_F(RunValueInRegistry, AnotherProgramsValueIsNotOurs)
{
    const std::wstring other = L"\"C:\\elsewhere\\upgrader.exe\"";
    SHSetValueW(HKEY_CURRENT_USER, RunKey, L"deskhub", REG_SZ, other.c_str(),
                static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
    // Asking with a first argument of true still gives false, so the answer comes from the stored
    // path and not from the argument.
    EXPECT_FALSE(autoStartAtLogon(true, false));
}

// Only the last level of a path is created: a missing parent makes the call fail and leaves
// nothing behind. A file of that name is a failure too, while a folder that is already there
// counts as success.
TEST(EnsureFolder, ExistingNewFileAndMissingParent)
{
    qztest::TestEnvironment env;
    const std::wstring existing = env.makeFolder(L"there");
    const std::wstring file = env.writeFile(L"plain.txt", "x");
    struct
    {
        std::wstring path;
        bool result;
        bool folderAfter;
    } cases[] = {
        {existing, true, true},
        {env.path(L"new one"), true, true},
        {file, false, false},
        {env.path(L"missing\\child"), false, false},
        {L"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ensureFolder(c.path.c_str()), c.result) << qztest::narrow(c.path);
        const DWORD attributes = GetFileAttributesW(c.path.c_str());
        EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                  c.folderAfter)
            << qztest::narrow(c.path);
    }
}

TEST(DesktopFolder, PathsUnderTheUsersOrTheCommonDesktop)
{
    wchar_t user[MAX_PATH] = {};
    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, user, CSIDL_DESKTOPDIRECTORY, FALSE));
    // Not each system need have the common desktop folder, so its check depends on this.
    const bool haveCommon = SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE) != FALSE;
    EXPECT_TRUE(isInDesktopFolder((std::wstring(user) + L"\\note.txt").c_str()));
    EXPECT_TRUE(isInDesktopFolder(user));
    if (haveCommon)
        EXPECT_TRUE(isInDesktopFolder((std::wstring(common) + L"\\shared.lnk").c_str()));
    EXPECT_FALSE(isInDesktopFolder((qztest::tempDir() + L"\\note.txt").c_str()));
    // For a desktop at "C:\Users\me\Desktop" this asks about "C:\Users\me\Desktoptop\note.txt",
    // which begins with the same characters but lies in another folder.
    EXPECT_FALSE(isInDesktopFolder((std::wstring(user) + L"top\\note.txt").c_str())) << "a longer name is no prefix";
    EXPECT_FALSE(isInDesktopFolder(L""));
}

TEST(CaptionHeight, DisabledIsZeroAndEnabledIsCached)
{
    EXPECT_EQ(getCaptionHeight(false), 0);
    const int first = getCaptionHeight(true);
    // Only the sign is checked, since the height depends on the system's settings.
    EXPECT_GT(first, 0);
    EXPECT_EQ(getCaptionHeight(true), first);
}

}  // namespace
