// While the updater holds a pack, nothing can change, replace or rename it, yet it can still be started.
#include "upgrader/PackLock.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/upgrader/UpgraderFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each attempt to change the pack has to fail while the lock is held, and starting it has to work
// under the same lock.
TEST(PackLock, AHeldPackCannotBeChangedButCanBeStarted)
{
    qztest::TestEnvironment env;
    const std::wstring pack = env.path(L"0.9.6.1800.exe");
    ASSERT_TRUE(CopyFileW(upgradertest::signedInstaller().c_str(), pack.c_str(), FALSE));
    const std::wstring other = env.writeFile(L"planted.exe", "MZ planted");
    const struct {
        const char* what;
        std::function<bool()> attempt;
    } changes[] = {
        {"opened for writing",
         [&] {
             // The attempt grants every kind of sharing itself, so a refusal comes from how the
             // pack is already held and not from its own share mode.
             HANDLE file = CreateFileW(pack.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
             if (file == INVALID_HANDLE_VALUE)
                 return false;
             CloseHandle(file);
             return true;
         }},
        {"deleted", [&] { return DeleteFileW(pack.c_str()) != FALSE; }},
        {"renamed", [&] { return MoveFileW(pack.c_str(), env.path(L"moved.exe").c_str()) != FALSE; }},
        {"replaced", [&] { return MoveFileExW(other.c_str(), pack.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE; }},
    };
    // The attempts above are merely defined; they run after the lock is taken.
    PackLock lock(pack);
    ASSERT_TRUE(lock.held()) << lock.error();
    for (const auto& change : changes)
        EXPECT_FALSE(change.attempt()) << change.what;

    qztest::ChildProcess started;
    ASSERT_TRUE(started.start(pack, {}, {}));
    // The exit code is not compared: it is enough that the program ran and ended within 30
    // seconds.
    EXPECT_TRUE(started.waitForExit(30000).has_value());

    lock.release();
    // Opening for writing is the attempt repeated here, as it succeeds without altering or moving
    // the file.
    EXPECT_TRUE(changes[0].attempt()) << "once released, the file is the user's again";
}

// The Windows error code is kept, so a caller can tell a missing pack from one in use.
TEST(PackLock, AMissingPackIsNotHeld)
{
    qztest::TestEnvironment env;
    PackLock lock(env.path(L"none.exe"));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), lock.error());
}

}  // namespace
