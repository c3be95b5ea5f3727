/*
 * Installs the crash reporter in the test process the way a program does, asks for a report by
 * hand, and checks what lands in the report folder or at a local HTTP server. The log and crash
 * callbacks are plain functions, so they share their state with the tests through globals that
 * SetUp resets. Most checks need the order install, report, uninstall, because crUninstall waits
 * until the report is written and the folder can only be read after that.
 */
#include "crashrpt/crInstallForProgram.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"

#include "tests/crashrpt/ReportFolders.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring g_logPath;
std::wstring currentLog()
{
    return g_logPath;
}

int g_programCalls = 0;
BOOL g_programAnswer = TRUE;

BOOL CALLBACK programCallback(LPVOID)
{
    ++g_programCalls;
    return g_programAnswer;
}

class InstallForProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_programCalls = 0;
        g_programAnswer = TRUE;
        g_logPath = env.writeFile(L"run.log", "what this run logged\r\n");
        reports = env.path(L"ErrorReports");
    }
    // Also runs when an ASSERT has left the test early, so an installed reporter does not carry
    // over into the next test. After reportAndUninstall this is a second call.
    void TearDown() override { crUninstall(); }

    qztest::TestEnvironment env;
    std::wstring reports;
};

TEST_F(InstallForProgramTest, ReportLandsInTheDataRootWithTheLogAndStaysLocalWithoutServer)
{
    // The server runs, but its address is never written to the configuration, so the zero requests
    // at the end show that the report stayed local.
    qztest::HttpServer server;
    ASSERT_EQ(crInstallForProgram(L"upgrader", L"0,9,5,1735-BETA", currentLog, programCallback), 0) << lastError();
    ASSERT_EQ(reportAndUninstall(), 0);
    EXPECT_EQ(g_programCalls, 1);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    // Position 0 means the path starts with this prefix: the folder name begins with the program
    // name and a hyphen.
    EXPECT_EQ(folders[0].find(reports + L"\\upgrader-"), 0u);
    std::string info = qztest::readFile(folders[0] + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(info.find("Version: 0,9,5,1735-BETA"), std::string::npos) << info;
    EXPECT_NE(info.find("File: run.log (ErrorLogFile)"), std::string::npos) << info;
    EXPECT_EQ(qztest::readFile(folders[0] + L"\\run.log").value_or(""), "what this run logged\r\n");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(InstallForProgramTest, AttachesTheLogTheProgramStartedAfterInstalling)
{
    // The function is handed over, not a path. The log file is started only afterwards, so the
    // test passes only if the path is asked for after the install.
    ASSERT_EQ(crInstallForProgram(L"app", L"1", &CErrLog::GetLogFileName), 0) << lastError();
    ASSERT_TRUE(CErrLog::AutoGenRandomFileName(nullptr));
    CErrLog::Write("a line of the fresh log");
    ASSERT_EQ(reportAndUninstall(), 0);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    std::wstring logName = CErrLog::GetLogFileName();
    // Keeps the part after the last backslash. Without a backslash, npos + 1 wraps to 0 and the
    // whole name stays.
    logName = logName.substr(logName.find_last_of(L'\\') + 1);
    std::string copy = qztest::readFile(folders[0] + L"\\" + logName).value_or("");
    EXPECT_NE(copy.find("a line of the fresh log"), std::string::npos) << copy;
}

TEST_F(InstallForProgramTest, ConfiguredServerReceivesTheReport)
{
    qztest::HttpServer server;
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", server.wurl("").substr(7).c_str()));
    ASSERT_EQ(crInstallForProgram(L"OrvoMura widget", L"0,9,5,1735-BETA", currentLog), 0);
    ASSERT_EQ(askForReport(), 0);
    // The upload runs on its own time. The assertion also guards requests()[0] below, which needs
    // at least one request.
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    qztest::HttpRequest request = server.requests()[0];
    EXPECT_EQ(request.path, "/CR/");
    EXPECT_NE(request.body.find("OrvoMura widget"), std::string::npos);
    EXPECT_NE(request.body.find("what this run logged"), std::string::npos);
}

TEST_F(InstallForProgramTest, LogAndProgramCallbackAreOptionalAndTheCallbackCanCancel)
{
    struct Case
    {
        const char* name;
        bool withLog;
        PFNCRASHCALLBACK callback;
        BOOL answer;
        bool reportWritten;
    };
    const Case cases[] = {
        {"neither", false, nullptr, TRUE, true},
        {"log only", true, nullptr, TRUE, true},
        {"callback cancels", true, programCallback, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. Without this, "log only" would find two reports, its own and
        // that of "neither".
        qztest::removeTree(reports);
        g_programAnswer = c.answer;
        ASSERT_EQ(crInstallForProgram(L"app", L"1", c.withLog ? currentLog : nullptr, c.callback), 0);
        reportAndUninstall();
        std::vector<std::wstring> folders = reportFolders(reports);
        ASSERT_EQ(folders.size(), c.reportWritten ? 1u : 0u);
        // A cancelled report leaves no folder, so folders[0] exists only in this branch.
        if (c.reportWritten) {
            EXPECT_EQ(qztest::fileExists(folders[0] + L"\\run.log"), c.withLog);
        }
    }
}

TEST_F(InstallForProgramTest, MissingDataRootFailsWithAReason)
{
    // The root lies below a regular file, so no folder can be created there.
    qztest::ScopedEnvVar root(L"QZSHARE_ROOT", env.path(L"file.txt\\below"));
    env.writeFile(L"file.txt", "a file where a folder should be");
    EXPECT_NE(crInstallForProgram(L"app", L"1", currentLog), 0);
    EXPECT_NE(lastError().find(L"folder"), std::wstring::npos) << lastError();
}

} // namespace
