/*
 * Checks how a pack's version is read through an open file handle. The accepted installers have to
 * yield the exact version of their resource. The refused files, several of them cut or altered
 * copies of a real installer, have to give a reason and leave the version empty.
 */
#include "upgrader/PackVersion.h"

#include "tests/support/TestEnvironment.h"
#include "tests/upgrader/UpgraderFixtures.h"

#include <gtest/gtest.h>

namespace {

// Owns the handle for one read and closes it at the end of the scope. It has no guard against
// copying, and a copy would close the handle twice.
struct OpenFile {
    explicit OpenFile(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~OpenFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE handle;
};

// The version read through an open handle of the file; false (with the reason) when refused.
bool readThroughHandle(const std::wstring& path, qzCVersion& version, std::string& problem)
{
    OpenFile file(path);
    // An ASSERT needs a function returning void, so a failed open is recorded here and the read
    // still runs.
    EXPECT_NE(INVALID_HANDLE_VALUE, file.handle);
    return PackVersion::read(file.handle, version, problem);
}

TEST(PackVersion, ReadsTheFileVersionOfTheInstallersOwnResource)
{
    const struct {
        const char* name;
        std::wstring path;
        const char* version;
    } cases[] = {
        {"signed", upgradertest::signedInstaller(), "0.9.6.1800"},
        {"unsigned", upgradertest::unsignedInstaller(), "0.9.6.1800"},
        {"older", upgradertest::oldInstaller(), "0.9.5.1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qzCVersion version;
        std::string problem;
        ASSERT_TRUE(readThroughHandle(c.path, version, problem)) << problem;
        EXPECT_EQ(c.version, version.getStr());
    }
}

TEST(PackVersion, RefusesFilesWithoutAVersionResource)
{
    qztest::TestEnvironment env;
    const std::string program = qztest::readFile(upgradertest::signedInstaller()).value_or("");
    // An unreadable installer gives an empty string and stops here; the size also ensures that the
    // cut at 1024 bytes really removes something.
    ASSERT_GT(program.size(), 4096u);
    std::string wrongMagic = program;
    // One changed byte spoils the leading "MZ" while the rest stays a complete program.
    wrongMagic[0] = 'Z';
    const struct {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"no version resource", upgradertest::bareInstaller()},
        {"empty file", env.writeFile(L"empty.exe", "")},
        {"not a program", env.writeFile(L"text.exe", "version: 99.0.0.0\n")},
        {"no program header", env.writeFile(L"magic.exe", wrongMagic)},
        {"cut after the headers", env.writeFile(L"cut.exe", program.substr(0, 1024))},
        {"cut within its code", env.writeFile(L"code.exe", program.substr(0, 64 * 1024))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version and reason are new for each case, so nothing left from the one before can
        // satisfy the checks.
        qzCVersion version;
        std::string problem;
        EXPECT_FALSE(readThroughHandle(c.path, version, problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_TRUE(version.isEmpty());
    }
}

}  // namespace
