/*
 * Checks how GlobalPath maps folder kinds to directories below a data root, finds the program's
 * own folder, and lists and removes files. The root comes from the TestEnvironment alive in the
 * test unless setRootForTest puts another in its place. Both overrides are process-wide, so each
 * test that sets one lifts it again before it ends.
 */
#include "share/GlobalPath.h"

#include "tests/support/TestEnvironment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GlobalPathFolders, EveryKindIsACreatedFolderUnderTheRoot)
{
    qztest::TestEnvironment env;
    ASSERT_TRUE(GlobalPath::initAppPath());
    struct Case
    {
        EnumGlobalPath kind;
        const wchar_t* folder;
    };
    const Case cases[] = {{EGP_ROOT, L"\\"},
                          {EGP_THUMBNAILS, L"\\qzThumbnail\\"},
                          {EGP_ERROR_REPORTS, L"\\ErrorReports\\"},
                          {EGP_WALLPAPERS, L"\\qzWallpaper\\"},
                          {EGP_LOGS, L"\\Logs\\"},
                          {EGP_DOWNLOAD_TEMP, L"\\Download\\"},
                          {EGP_UPDATE_PACKS, L"\\UpdatePacks\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        std::wstring folder = convertUtf8ToWstring(GlobalPath::getPath(c.kind).str());
        // The root carries no trailing separator and each folder does: EGP_LOGS gives the root
        // followed by \Logs\, and EGP_ROOT the root with a single backslash.
        EXPECT_EQ(folder, env.root() + c.folder);
        DWORD attributes = GetFileAttributesW(folder.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    }
    // A value outside the enum gives an empty path, not the root.
    EXPECT_TRUE(GlobalPath::getPath(static_cast<EnumGlobalPath>(42)).empty());
}

TEST(GlobalPathFolders, RootForTestWinsOverTheEnvironmentAndFolderIsMadeOnDemand)
{
    qztest::TestEnvironment env;
    std::wstring other = env.path(L"other root");
    GlobalPath::setRootForTest(other);
    // Read while the override applies and compared after it is lifted; asking for the path is also
    // what creates the folder, as nothing else here makes "other root".
    std::wstring logs = GlobalPath::getPathW(EGP_LOGS);
    GlobalPath::setRootForTest(L"");
    EXPECT_EQ(logs, other + L"\\Logs\\");
    EXPECT_NE(GetFileAttributesW((other + L"\\Logs").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GlobalPath::getPathW(EGP_LOGS), env.root() + L"\\Logs\\");
}

TEST(GlobalPathFolders, ModuleFolderIsTheProgramsFolderWithSeparator)
{
    // Kept from before the override, to prove at the end that the real folder comes back.
    std::wstring folder = GlobalPath::getShareModulePath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_TRUE(qztest::fileExists(folder + L"share_core_tests.exe"));
    EXPECT_EQ(GlobalPath::getProgramFolder() + L"\\", folder);
    GlobalPath::setShareModulePathForTest(L"C:\\elsewhere");
    EXPECT_EQ(GlobalPath::getShareModulePath(), L"C:\\elsewhere\\");
    EXPECT_EQ(GlobalPath::getProgramFolder(), L"C:\\elsewhere") << "the program folder has no trailing separator";
    GlobalPath::setShareModulePathForTest(L"");
    EXPECT_EQ(GlobalPath::getShareModulePath(), folder);
}

TEST(GlobalPathFiles, ListsAndRemovesFilesButNotSubfolders)
{
    qztest::TestEnvironment env;
    std::wstring packs = GlobalPath::getPathW(EGP_UPDATE_PACKS);
    env.writeFile(L"UpdatePacks\\0.9.6.1800.exe", "pack");
    env.writeFile(L"UpdatePacks\\tmp.dat", "temp");
    // The subfolder and its file must be left out of the listing and survive the removal.
    env.makeFolder(L"UpdatePacks\\keep");
    env.writeFile(L"UpdatePacks\\keep\\inner.txt", "inner");

    Utf8StringRetVector names;
    ASSERT_TRUE(GlobalPath::getAllFilesFromPath(EGP_UPDATE_PACKS, names));
    std::vector<std::string> sorted;
    for (const Utf8StringRet& name : names)
        sorted.push_back(name.str());
    // Sorted because the test relies on no order of the listing.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"0.9.6.1800.exe", "tmp.dat"}));

    EXPECT_TRUE(GlobalPath::isFileExisted((convertWstringToUtf8(packs) + "tmp.dat").c_str()));
    EXPECT_FALSE(GlobalPath::isFileExisted((convertWstringToUtf8(packs) + "keep").c_str())) << "a folder is no file";
    EXPECT_FALSE(GlobalPath::isFileExisted((convertWstringToUtf8(packs) + "none").c_str()));
    EXPECT_FALSE(GlobalPath::isFileExisted(static_cast<const char*>(nullptr)));

    ASSERT_TRUE(GlobalPath::removeAllFilesFromPath(EGP_UPDATE_PACKS));
    // The vector still holds two names from the first listing, so it comes out empty only if the
    // call clears it before filling.
    ASSERT_TRUE(GlobalPath::getAllFilesFromPath(EGP_UPDATE_PACKS, names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(qztest::fileExists(packs + L"keep\\inner.txt"));
}

} // namespace
