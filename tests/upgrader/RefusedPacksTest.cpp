/*
 * Tests the list of refused pack versions and the hashing of a pack through an open file handle.
 * The list is reached through static calls and kept between them, so the first test has the
 * configuration file checked before it remembers anything. The second compares SHA-256 texts for
 * an empty, a short and a large file.
 */
#include "upgrader/RefusedPacks.h"

#include "share/CCfgFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(RefusedPacks, KeepsTheNewestRefusalsOncePerVersion)
{
    qztest::TestEnvironment env;
    ASSERT_EQ(1, CCfgFile::CheckConfigFile());
    const size_t count = RefusedPacks::MaxEntries + 2;
    for (unsigned i = 0; i < count; ++i)
        RefusedPacks::remember(qzCVersion(0, 9, 6, 1800 + i), std::string(64, 'a'));
    // If this took a second entry, build 1802, the oldest one still kept, would be pushed out and
    // the loop below would fail at i = 2.
    RefusedPacks::remember(qzCVersion(0, 9, 6, 1800 + count - 1), std::string(64, 'b'));  // again: no second entry
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(i >= count - RefusedPacks::MaxEntries, RefusedPacks::contains(qzCVersion(0, 9, 6, 1800 + i))) << i;
    EXPECT_FALSE(RefusedPacks::contains(qzCVersion(0, 9, 7, 1)));
}

TEST(RefusedPacks, HashesTheWholeFileBehindTheHandle)
{
    qztest::TestEnvironment env;
    const struct {
        std::string bytes;
        const char* sha256;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(200000, 'x'), "91e3faafd322bcdf160f3f0ce886acb092b9b9e2a1e8526b40f21a8898a8700b"},  // several reads
    };
    for (const auto& c : cases) {
        const std::wstring path = env.writeFile(L"pack.bin", c.bytes);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        EXPECT_EQ(c.sha256, RefusedPacks::hashOf(file));
        // Each case writes pack.bin anew, and the handle shares reading only, so leaving it open
        // would block the next write.
        CloseHandle(file);
    }
}

}  // namespace
