/*
 * Checks the isolation helpers against the real process environment and file system. The scopes
 * nest on purpose: an inner object must hand back exactly what the outer one had set, so the
 * expectations after each closing brace depend on destructors having run, in reverse order of
 * construction. Paths are copied into strings declared outside the scope, because the environment
 * that owned them is gone when its folder is looked for. The variables belong to the whole
 * process, so these tests must not run side by side in threads of one process.
 */
#include "tests/support/TestEnvironment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qztest;

TEST(ScopedEnvVar, SetsAndRestoresIncludingAbsence) {
    // The variable has to be absent at the start, since the last check expects absence to come
    // back and not a value inherited from the caller.
    SetEnvironmentVariableW(L"QZT_SCOPED", nullptr);
    {
        ScopedEnvVar set(L"QZT_SCOPED", std::wstring(L"one"));
        EXPECT_EQ(getEnv(L"QZT_SCOPED"), std::optional<std::wstring>(L"one"));
        {
            ScopedEnvVar removed(L"QZT_SCOPED", std::nullopt);
            EXPECT_EQ(getEnv(L"QZT_SCOPED"), std::nullopt);
            // An empty value and a missing variable are different states, and getEnv has to tell
            // them apart. This object ends before the one above it, so absence is restored first
            // and then "one".
            ScopedEnvVar empty(L"QZT_SCOPED", std::wstring());
            EXPECT_EQ(getEnv(L"QZT_SCOPED"), std::optional<std::wstring>(L""));
        }
        EXPECT_EQ(getEnv(L"QZT_SCOPED"), std::optional<std::wstring>(L"one"));
    }
    EXPECT_EQ(getEnv(L"QZT_SCOPED"), std::nullopt);
}

TEST(TestEnvironment, EachGetsItsOwnFolderAndInstanceAndRestoresTheOuter) {
    // Any values inherited from outside are hidden first. Declared before the environments, these
    // two end last, so the final checks can expect both variables to be absent.
    ScopedEnvVar noRoot(L"QZSHARE_ROOT", std::nullopt);
    ScopedEnvVar noInstance(L"QZSHARE_INSTANCE", std::nullopt);
    std::wstring outerRoot, innerRoot;
    {
        TestEnvironment outer;
        outerRoot = outer.root();
        EXPECT_TRUE(fileExists(outer.root()));
        EXPECT_EQ(getEnv(L"QZSHARE_ROOT"), std::optional<std::wstring>(outer.root()));
        EXPECT_EQ(getEnv(L"QZSHARE_INSTANCE"), std::optional<std::wstring>(outer.instance()));
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(outer.root().rfind(tempDir(), 0), 0u) << "under %TEMP%";
        {
            TestEnvironment inner;
            innerRoot = inner.root();
            EXPECT_NE(inner.root(), outer.root());
            EXPECT_NE(inner.instance(), outer.instance());
            EXPECT_EQ(getEnv(L"QZSHARE_ROOT"), std::optional<std::wstring>(inner.root()));
        }
        EXPECT_FALSE(fileExists(innerRoot));
        EXPECT_EQ(getEnv(L"QZSHARE_ROOT"), std::optional<std::wstring>(outer.root()));
        EXPECT_EQ(getEnv(L"QZSHARE_INSTANCE"), std::optional<std::wstring>(outer.instance()));
    }
    EXPECT_FALSE(fileExists(outerRoot));
    EXPECT_EQ(getEnv(L"QZSHARE_ROOT"), std::nullopt);
    EXPECT_EQ(getEnv(L"QZSHARE_INSTANCE"), std::nullopt);
}

TEST(TestEnvironment, RemovesEverythingItHoldsUnlessKept) {
    std::wstring removedRoot, keptRoot;
    {
        TestEnvironment env;
        removedRoot = env.root();
        ASSERT_FALSE(env.writeFile(L"a\\b\\c.txt", "deep").empty());
        const std::wstring readOnly = env.writeFile(L"read only.ini", "x");
        // Windows refuses to delete a read-only file as it stands, so the removal at scope end has
        // to cope with the attribute.
        ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
        SetFileAttributesW(env.makeFolder(L"hidden dir").c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    EXPECT_FALSE(fileExists(removedRoot));
    {
        TestEnvironment env;
        keptRoot = env.root();
        env.keep();
    }
    EXPECT_TRUE(fileExists(keptRoot));
    // A kept folder belongs to the test from here on, so it is removed by hand.
    EXPECT_TRUE(removeTree(keptRoot));
    EXPECT_FALSE(fileExists(keptRoot));
}

TEST(TestEnvironment, FilesAndFoldersLandUnderTheRoot) {
    TestEnvironment env;
    const std::wstring spaced = env.makeFolderWithSpace();
    EXPECT_NE(spaced.find(L' '), std::wstring::npos);
    EXPECT_EQ(spaced.rfind(env.root(), 0), 0u);
    EXPECT_TRUE(GetFileAttributesW(spaced.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    // The explicit length carries the text past its zero byte: 3 + 1 + 4 bytes and then 3 for the
    // UTF-8 character give 11.
    const std::string bytes("bin\0ary \xE4\xB8\xAD", 11);
    const std::wstring file = env.writeFile(L"new\\文件.dat", bytes);
    EXPECT_EQ(file, env.path(L"new\\文件.dat"));
    EXPECT_EQ(readFile(file), std::optional<std::string>(bytes));
    EXPECT_EQ(readFile(env.path(L"missing")), std::nullopt);
}

TEST(TestEnvironment, ReadFileSeesAFileThatIsReplacedByRenaming) {
    // Writers publish a file whole by renaming a temporary over it; a reader must never miss it meanwhile.
    TestEnvironment env;
    const std::wstring file = env.writeFile(L"published.txt", "first");
    const std::wstring temporary = env.path(L"published.tmp");
    std::atomic<bool> done(false);
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            env.writeFile(L"published.tmp", "again");
            MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        done = true;
    });
    int misses = 0;
    // Reading without a pause makes it likely that some reads meet a replacement in progress. The
    // count is touched by this thread alone and needs no atomic.
    while (!done)
        misses += readFile(file).has_value() ? 0 : 1;
    writer.join();
    EXPECT_EQ(misses, 0);
}

TEST(BinDir, HoldsThisTestAndThePrograms) {
    EXPECT_TRUE(fileExists(binPath(L"support_tests.exe")));
    EXPECT_TRUE(fileExists(binPath(L"qzt_childhelper.exe")));
    // binPath adds the separator itself, so a trailing backslash here would be doubled.
    EXPECT_NE(binDir().back(), L'\\');
}

TEST(Utf8, RoundTripsWideText) {
    // The last text lies beyond 16 bits, so it is a surrogate pair in wide text and four bytes in
    // UTF-8.
    for (const wchar_t* text : {L"", L"plain", L"中文 и ü", L"\U0001F600"}) EXPECT_EQ(widen(narrow(text)), text);
    EXPECT_EQ(narrow(L"\u4e2d"), "\xE4\xB8\xAD");
}
