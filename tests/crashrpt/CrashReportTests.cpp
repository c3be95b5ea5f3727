/*
 * Tests the crash reporter through its C interface, both inside this process and with a child
 * program that really crashes, and checks the address rules on their own. The in-process tests
 * install testCallback(), which runs on the report thread, notes in globals what it found and can
 * be held by an event. SetUp() resets those globals, and TearDown() lets a held callback go before
 * it uninstalls, so a test may stop at a failed assertion. Results are read back from the report
 * folders, the log and the requests that reached the test server.
 */
#include "crashrpt/CrashReportAddress.h"
#include "crashrpt/CrashReportUploader.h"
#include "crashrpt/CrashReporter.h"
#include "crashrpt/CrashRpt.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"

#include "tests/crashrpt/ReportFolders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The callback is a plain function on another thread, so the tests talk to it through globals. The
// counters are volatile, as the test thread polls them.
volatile LONG g_callbackCalls = 0;
BOOL g_callbackAnswer = TRUE;
std::wstring g_attach;
std::wstring g_reports;
// What the callback found: the thread it ran on and whether the report was already written.
DWORD g_callbackThread = 0;
bool g_reportWrittenBeforeCallback = false;
// Set: the callback waits for it (bounded) before it returns.
HANDLE g_releaseCallback = nullptr;
volatile LONG g_callbackReturned = 0;

// Both files must lie in the same folder; a dump without its description does not count as a
// written report.
bool hasWrittenReport(const std::wstring& reports)
{
    for (const std::wstring& folder : reportFolders(reports))
        if (qztest::fileExists(folder + L"\\crashinfo.txt") && qztest::fileExists(folder + L"\\crashdump.dmp"))
            return true;
    return false;
}

BOOL CALLBACK testCallback(LPVOID)
{
    g_callbackThread = GetCurrentThreadId();
    g_reportWrittenBeforeCallback = hasWrittenReport(g_reports);
    // Counted after the two findings above are stored: tests wait for this count and then read
    // them.
    InterlockedIncrement(&g_callbackCalls);
    // The log joins the report from inside the callback, thus after the report was first written.
    if (!g_attach.empty())
        crAddFileW(g_attach.c_str(), L"ErrorLogFile");
    if (g_releaseCallback)
        WaitForSingleObject(g_releaseCallback, 30000);
    // Kept apart from g_callbackCalls, so a test can tell a callback that is still held from one
    // that has finished.
    InterlockedExchange(&g_callbackReturned, 1);
    return g_callbackAnswer;
}

class CrashReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_callbackCalls = 0;
        g_callbackAnswer = TRUE;
        // A log with known text, so that its copy in the report folder can be compared in full.
        g_attach = env.writeFile(L"log.txt", "the log of this run\r\n");
        reports = env.path(L"ErrorReports");
        g_reports = reports;
        g_callbackThread = 0;
        g_reportWrittenBeforeCallback = false;
        g_callbackReturned = 0;
    }
    void TearDown() override
    {
        // The event is set before crUninstall(), which would otherwise wait for the held callback,
        // and closed after it, when the callback should no longer need the handle.
        if (g_releaseCallback) {
            SetEvent(g_releaseCallback);
            crUninstall();
            CloseHandle(g_releaseCallback);
            g_releaseCallback = nullptr;
        }
        // The result is not checked, as many tests have uninstalled by themselves already.
        crUninstall();
    }

    // Installs without a dialog, saving to this test's folder. An empty url keeps the reports
    // local. The strings are passed as pointers into url and reports, which outlive the
    // crInstallW() call.
    int install(const std::wstring& url)
    {
        CR_INSTALL_INFOW info = {};
        info.cb = sizeof(info);
        info.pszAppName = L"Orvo widget Manager";
        info.pszAppVersion = L"0,9,5,1735-BETA";
        info.pszUrl = url.c_str();
        info.uPriorities[CR_HTTP] = 3;
        info.dwFlags = CR_INST_NO_GUI | CR_INST_HTTP_BINARY_ENCODING;
        info.pszErrorReportSaveDir = reports.c_str();
        info.pfnCrashCallback = testCallback;
        return crInstallW(&info);
    }
    std::wstring serverUrl() { return convertUtf8ToWstring(server.url("/CR/").substr(7)); }

    qztest::TestEnvironment env;
    qztest::HttpServer server;
    std::wstring reports;
};

TEST_F(CrashReportTest, ReportAskedForWritesFolderWithDescriptionDumpAndAttachedLog)
{
    ASSERT_EQ(install(L""), 0) << lastError();
    ASSERT_EQ(reportAndUninstall(), 0) << lastError();
    EXPECT_EQ(g_callbackCalls, 1);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    // Skips the parent folder and its backslash, leaving the report folder's own name.
    std::wstring name = folders[0].substr(reports.size() + 1);
    EXPECT_EQ(name.find(L"Orvo widget Manager-"), 0u) << name;
    EXPECT_NE(name.find(L"-" + std::to_wstring(GetCurrentProcessId())), std::wstring::npos) << name;

    std::string info = qztest::readFile(folders[0] + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(info.find("Application: Orvo widget Manager"), std::string::npos) << info;
    EXPECT_NE(info.find("Version: 0,9,5,1735-BETA"), std::string::npos);
    EXPECT_NE(info.find("Exception code: 0x000004d2"), std::string::npos);
    EXPECT_NE(info.find("File: log.txt (ErrorLogFile)"), std::string::npos);
    EXPECT_NE(info.find("Modules:"), std::string::npos);
    EXPECT_EQ(qztest::readFile(folders[0] + L"\\log.txt").value_or(""), "the log of this run\r\n");
    EXPECT_GE(dumpListSize(folders[0] + L"\\crashdump.dmp", DumpThreadList), 2u) << "this thread and the report's";
    EXPECT_GE(dumpListSize(folders[0] + L"\\crashdump.dmp", DumpModuleList), 4u);
    EXPECT_EQ(server.requestCount(), 0u) << "no server set: the report stays local";
}

TEST_F(CrashReportTest, AtMostEightReportsWaitWhileOneIsBeingMade)
{
    g_releaseCallback = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(install(L""), 0) << lastError();
    ASSERT_EQ(askForReport(), 0) << lastError();
    // The first is written and its callback holds the report thread: the next ones wait.
    ASSERT_TRUE(qztest::waitFor([] { return g_callbackCalls == 1; }, 20000));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(askForReport(), 0) << i << " " << convertWstringToUtf8(lastError());
    // One report is held in its callback and eight wait, so nine were accepted and the tenth is
    // refused. The refused one leaves no folder, hence nine callbacks and nine folders below.
    EXPECT_NE(askForReport(), 0);
    EXPECT_NE(lastError().find(L"8 reports are still waiting"), std::wstring::npos) << convertWstringToUtf8(lastError());

    SetEvent(g_releaseCallback);
    ASSERT_TRUE(qztest::waitFor([] { return g_callbackCalls == 9; }, 90000));
    crUninstall();
    EXPECT_EQ(reportFolders(reports).size(), 9u);
}

// The report thread holds up the program's end no longer than the bound; what it was writing is kept
// complete and it starts nothing more.
TEST_F(CrashReportTest, UninstallWaitsForTheReportThreadOnlyUpToItsBound)
{
    g_releaseCallback = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(install(serverUrl()), 0) << lastError();
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    ASSERT_EQ(askForReport(), 0) << lastError();
    ASSERT_TRUE(qztest::waitFor([] { return g_callbackCalls == 1; }, 20000));
    const DWORD begin = GetTickCount();
    crUninstall();
    const DWORD waited = GetTickCount() - begin;
    // The bounds bracket a wait of some twenty seconds. The upper one lies below the 30000 ms
    // after which the callback gives up by itself, so an uninstall that just waited for the
    // callback would fail here.
    EXPECT_GE(waited, 19000u);
    EXPECT_LT(waited, 28000u);

    SetEvent(g_releaseCallback);
    ASSERT_TRUE(qztest::waitFor([] { return g_callbackReturned == 1; }, 10000));
    // Gives an upload started by mistake time to reach the server before the count is checked.
    Sleep(1000);
    EXPECT_EQ(server.requestCount(), 0u) << "an abandoned report is sent at a later start";
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(qztest::fileExists(folders[0] + L"\\crashinfo.txt"));
}

// A process ended while writing a report leaves a folder without its description: the next install removes
// it, and only it.
TEST_F(CrashReportTest, AReportLeftHalfWrittenIsRemovedAtTheNextInstall)
{
    // Makes a report folder by hand. The files come first and the date last, because creating a
    // file in a folder renews the folder's own write time.
    auto makeFolder = [&](const std::wstring& name, bool complete, bool old) {
        const std::wstring folder = reports + L"\\" + name;
        env.writeFile(L"ErrorReports\\" + name + L"\\crashdump.dmp", "half a dump");
        if (complete)
            env.writeFile(L"ErrorReports\\" + name + L"\\crashinfo.txt", "Application: x\r\n");
        if (old) {
            // A folder can be opened with CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS.
            HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                        FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            FILETIME longAgo = {0xFDC30000, 0x01D91D73};  // 2023-01-01
            SetFileTime(handle, nullptr, nullptr, &longAgo);
            CloseHandle(handle);
        }
        return folder;
    };
    // Four cases of which one may go: without a description and old. The others are kept for being
    // complete, for being recent, or for a lock file that is still held.
    const std::wstring ended = makeFolder(L"app-20230101T000000Z-1", false, true);
    const std::wstring complete = makeFolder(L"app-20230101T000000Z-2", true, true);
    const std::wstring justBegun = makeFolder(L"app-20230101T000000Z-3", false, false);
    const std::wstring beingWritten = makeFolder(L"app-20230101T000000Z-4", false, true);
    // Plays a process that is still writing: the lock is held open across install() and disappears
    // when the handle is closed.
    HANDLE writer = CreateFileW((beingWritten + L"\\writing.lock").c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    makeFolder(L"app-20230101T000000Z-4", false, true);  // the marker made it younger again

    ASSERT_EQ(install(L""), 0) << lastError();
    CloseHandle(writer);
    std::vector<std::wstring> left = reportFolders(reports);
    // Sorted so that the comparison does not depend on the order of listing; the names end in 2, 3
    // and 4, the order expected below.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{complete, justBegun, beingWritten}));
}

TEST_F(CrashReportTest, BadCallsFailWithAReason)
{
    CR_EXCEPTION_INFO shortRecord = {};
    shortRecord.cb = 20;
    EXPECT_NE(askForReport(), 0) << "not installed";
    EXPECT_FALSE(lastError().empty());

    EXPECT_NE(crInstallW(nullptr), 0);
    CR_INSTALL_INFOW info = {};
    // Four bytes short, as from a caller built with another structure. The right size is tried
    // next, with no folder set, so that the second refusal has a different reason.
    info.cb = sizeof(info) - 4;
    EXPECT_NE(crInstallW(&info), 0);
    info.cb = sizeof(info);
    EXPECT_NE(crInstallW(&info), 0) << "no folder";
    EXPECT_NE(lastError().find(L"folder"), std::wstring::npos) << lastError();

    ASSERT_EQ(install(L""), 0);
    EXPECT_NE(crGenerateErrorReport(&shortRecord), 0);
    EXPECT_NE(crGenerateErrorReport(nullptr), 0);
    EXPECT_NE(crAddFileW(nullptr, L"x"), 0);
    // None of the refused calls may leave a folder behind.
    EXPECT_TRUE(reportFolders(reports).empty());

    // Filled with question marks so that the terminator must come from the call. A buffer of 4
    // holds three characters and the terminator, and the call returns 3.
    wchar_t tiny[4] = {L'?', L'?', L'?', L'?'};
    EXPECT_EQ(crGetLastErrorMsgW(tiny, 4), 3);
    EXPECT_EQ(tiny[3], 0);
}

TEST_F(CrashReportTest, WorkerThreadsRegisterOnlyOnceInstalled)
{
    // Starts at -1, so a call that was not made cannot pass for the 0 expected of the last two.
    int before = -1, during = -1, after = -1;
    std::thread([&] { before = crInstallToCurrentThread(); }).join();
    EXPECT_NE(before, 0);
    ASSERT_EQ(install(L""), 0);
    std::thread([&] {
        // Both calls run on the same new thread, as registration belongs to the thread that asks
        // for it.
        during = crInstallToCurrentThread();
        after = crUninstallFromCurrentThread();
    }).join();
    EXPECT_EQ(during, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(CrashReportTest, AskingReturnsAtOnceAndTheCallbackRunsOnceTheReportIsWritten)
{
    g_releaseCallback = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(install(L""), 0);
    ASSERT_EQ(askForReport(), 0) << lastError();
    // The callback is held by the event, so it can have returned by now only if the request above
    // waited out its 30 seconds.
    EXPECT_EQ(g_callbackReturned, 0) << "the asking thread waited for the callback";
    ASSERT_TRUE(qztest::waitFor([] { return g_callbackCalls == 1; }, 60000));
    EXPECT_NE(g_callbackThread, GetCurrentThreadId());
    EXPECT_TRUE(g_reportWrittenBeforeCallback);
    SetEvent(g_releaseCallback);
    ASSERT_EQ(crUninstall(), 0);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    // The log was attached after the first writing, so finding it here shows that the finished
    // report was brought up to date.
    EXPECT_EQ(qztest::readFile(folders[0] + L"\\log.txt").value_or(""), "the log of this run\r\n");
    std::string info = qztest::readFile(folders[0] + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(info.find("File: log.txt (ErrorLogFile)"), std::string::npos) << info;
}

TEST_F(CrashReportTest, CallbackThatCancelsRemovesTheWrittenReport)
{
    g_callbackAnswer = FALSE;
    ASSERT_EQ(install(L""), 0);
    reportAndUninstall();
    EXPECT_EQ(g_callbackCalls, 1);
    // Shows that the report was on disk when the callback refused it, so the empty folder below
    // means a removal and not a report that was never made.
    EXPECT_TRUE(g_reportWrittenBeforeCallback);
    EXPECT_TRUE(reportFolders(reports).empty());
}

TEST_F(CrashReportTest, ExceptionRecordIsCopiedWhenTheReportIsAskedFor)
{
    ASSERT_EQ(install(L""), 0);
    std::unique_ptr<EXCEPTION_RECORD> record(new EXCEPTION_RECORD());
    std::unique_ptr<CONTEXT> context(new CONTEXT());
    record->ExceptionCode = 0xC0000094;
    record->ExceptionAddress = reinterpret_cast<void*>(0x00401234);
    EXCEPTION_POINTERS pointers = {record.get(), context.get()};
    CR_EXCEPTION_INFO info = {};
    info.cb = sizeof(info);
    info.pexcptrs = &pointers;
    ASSERT_EQ(crGenerateErrorReport(&info), 0) << lastError();
    // The caller's record is gone before the report is made.
    record->ExceptionCode = 0xDEADBEEF;
    // Frees the record after overwriting it, so a reporter that kept the pointer would show the
    // wrong code or fail.
    record.reset();
    context.reset();
    ASSERT_EQ(crUninstall(), 0);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    std::string text = qztest::readFile(folders[0] + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(text.find("Exception code: 0xc0000094"), std::string::npos) << text;
    // Searched without a prefix, so an address padded with more zeros matches too.
    EXPECT_NE(text.find("00401234"), std::string::npos) << text;
}

TEST_F(CrashReportTest, ReportIsUploadedAsMultipartToTheServer)
{
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    ASSERT_EQ(install(serverUrl()), 0) << lastError();
    ASSERT_EQ(askForReport(), 0);
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    qztest::HttpRequest request = server.requests()[0];
    EXPECT_EQ(request.path, "/CR/");
    EXPECT_EQ(request.header("Content-Type").find("multipart/form-data; boundary="), 0u);
    // In a multipart body a blank line parts the field's header from its value, so this checks the
    // value itself and not just the field name.
    EXPECT_NE(request.body.find("name=\"appname\"\r\n\r\nOrvo widget Manager\r\n"), std::string::npos);
    EXPECT_NE(request.body.find("filename=\"crashinfo.txt\""), std::string::npos);
    EXPECT_NE(request.body.find("filename=\"log.txt\""), std::string::npos);
    EXPECT_NE(request.body.find("the log of this run"), std::string::npos);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    // Waited for, as the mark is written after the server's answer, which may be later than the
    // arrival of the request.
    EXPECT_TRUE(qztest::waitFor([&] { return qztest::fileExists(folders[0] + L"\\uploaded.txt"); }, 5000));
}

TEST_F(CrashReportTest, ReportNotTakenIsSentAtTheNextInstall)
{
    server.route("POST", "/CR/", qztest::HttpReply::text(503, "busy"));
    ASSERT_EQ(install(serverUrl()), 0);
    ASSERT_EQ(askForReport(), 0);
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    ASSERT_EQ(crUninstall(), 0);
    std::vector<std::wstring> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    // A refused report must stay unmarked, or the next install would not send it again.
    EXPECT_FALSE(qztest::fileExists(folders[0] + L"\\uploaded.txt"));

    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    ASSERT_EQ(install(serverUrl()), 0);
    // The count includes the refused request, so the second one is the new attempt.
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    EXPECT_TRUE(qztest::waitFor([&] { return qztest::fileExists(folders[0] + L"\\uploaded.txt"); }, 5000));
}

// While the server holds one upload, the reports that come meanwhile wait in a bounded queue; the ones beyond it
// are logged and stay in their folders, unsent, for a later start.
TEST_F(CrashReportTest, UploadsWaitingBeyondTheBoundStayInTheirFolders)
{
    // Reports left by earlier runs fill the queue at once: a report takes seconds to write, and the held upload
    // must outlast them all.
    const size_t left = CrashReporter::PendingBatchReports;
    for (size_t i = 0; i < left; ++i)
        env.writeFile(L"ErrorReports\\app-20230101T00000" + std::to_wstring(i) + L"Z-1\\crashinfo.txt",
                      "Application: x\r\n");
    // A manual-reset event: once set it stays set, so the held upload and the ones after it pass
    // without further signals.
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    server.route("POST", "/CR/", [held](const qztest::HttpRequest&) {
        WaitForSingleObject(held, 60000);
        return qztest::HttpReply::text(200, "ok");
    });
    ASSERT_TRUE(CErrLog::AutoGenRandomFileName(nullptr));
    ASSERT_EQ(install(serverUrl()), 0) << lastError();
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    const std::string dropped = "this report stays in its folder";
    // Counts the log lines about dropped uploads, the sign that a report found the queue full.
    const auto droppedCount = [&] {
        const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
        size_t count = 0;
        for (size_t at = log.find(dropped); at != std::string::npos; at = log.find(dropped, at + 1))
            ++count;
        return count;
    };
    const size_t beyond = 3;
    // One earlier report is held at the server, so left - 1 of them sit in the queue. The new ones
    // fill the remaining places and go 3 beyond. Were left 4 and the queue 10 long, 10 would be
    // asked for: 7 fit and 3 are dropped.
    const size_t asked = CrashReporter::MaxQueuedUploads - (left - 1) + beyond;
    for (size_t i = 0; i < asked; ++i)
        ASSERT_EQ(askForReport(), 0) << i << " " << convertWstringToUtf8(lastError());
    EXPECT_TRUE(qztest::waitFor([&] { return droppedCount() == beyond; }, 60000)) << droppedCount();
    EXPECT_EQ(server.requestCount(), 1u) << "the first upload was still held";
    SetEvent(held);
    // The held upload plus a full queue. The same number is checked again after crUninstall(), to
    // show that the dropped ones were not sent after all.
    EXPECT_TRUE(server.waitForRequests(1 + CrashReporter::MaxQueuedUploads, 20000));
    crUninstall();
    EXPECT_EQ(server.requestCount(), 1 + CrashReporter::MaxQueuedUploads);
    EXPECT_EQ(CrashReportUploader::pendingReports(reports + L"\\").size(), beyond) << "left unsent for a later start";
    // Dropping an upload does not delete the report, so the folders number those left earlier plus
    // those asked for.
    EXPECT_EQ(reportFolders(reports).size(), left + asked);
    CloseHandle(held);
}

TEST_F(CrashReportTest, AddressesOfAnotherSchemeOrWithoutAHostKeepReportsLocal)
{
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    // The second address names the real test server behind another scheme, so a reporter that
    // ignored the scheme would be caught by the request count.
    for (const std::wstring& url : std::vector<std::wstring>{L"/CR/", L"ftp://" + serverUrl()}) {
        SCOPED_TRACE(convertWstringToUtf8(url));
        ASSERT_EQ(install(url), 0);
        ASSERT_EQ(reportAndUninstall(), 0);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // Both rounds write to the same folder, one report each.
    EXPECT_EQ(reportFolders(reports).size(), 2u) << "the reports are still written";
}

TEST(CrashReportAddress, KeepsHttpAndHttpsAddressesWithAHost)
{
    const struct {
        const wchar_t* given;
        const wchar_t* used;
    } cases[] = {
        {L"example.org/CR/", L"http://example.org/CR/"},
        {L"http://example.org/CR/", L"http://example.org/CR/"},
        {L"https://example.org:8443/CR/", L"https://example.org:8443/CR/"},
        {L"HTTPS://Example.org/CR/", L"HTTPS://Example.org/CR/"},
        {L"ftp://example.org/CR/", L""},
        {L"file:///C:/CR/", L""},
        {L"https:///CR/", L""},
        {L"https://", L""},
        {L"/CR/", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.used, CrashReportAddress::normalise(c.given)) << convertWstringToUtf8(c.given);
}

TEST_F(CrashReportTest, KeepsTheNewestTwentyAndCutsLargeFilesToTheirEnd)
{
    // Numbered from 100 so that the names have equal length and sort in the order of their making.
    // With the new report there are 26 folders, so six have to go.
    for (int i = 0; i < 25; ++i)
        env.writeFile(L"ErrorReports\\old-" + std::to_wstring(100 + i) + L"\\crashinfo.txt", "old");
    // Three megabytes ending in a marker: the copy must be 2 MiB long and still end in TAIL, which
    // shows that the beginning was cut.
    std::string big(3 * 1024 * 1024, 'a');
    big.replace(big.size() - 4, 4, "TAIL");
    g_attach = env.writeFile(L"big.log", big);
    ASSERT_EQ(install(L""), 0);
    ASSERT_EQ(reportAndUninstall(), 0);
    std::vector<std::wstring> folders = reportFolders(reports);
    EXPECT_EQ(folders.size(), 20u);
    EXPECT_FALSE(qztest::fileExists(reports + L"\\old-100\\crashinfo.txt")) << "the oldest go first";
    std::wstring newest;
    // Picked by the application's name, since the order of the listing is not relied on.
    for (const std::wstring& folder : folders)
        if (folder.find(L"Orvo widget Manager") != std::wstring::npos)
            newest = folder;
    ASSERT_FALSE(newest.empty());
    std::string copy = qztest::readFile(newest + L"\\big.log").value_or("");
    EXPECT_EQ(copy.size(), 2u * 1024 * 1024);
    EXPECT_EQ(copy.substr(copy.size() - 4), "TAIL");
}

// A real crash ends its process, so these tests let a separate program crash and look at what it
// left.
class CrashingChildTest : public CrashReportTest
{
protected:
    std::vector<std::wstring> runChild(const wchar_t* mode, const std::wstring& url, DWORD& exitCode)
    {
        qztest::ChildProcess child;
        // EXPECT and not ASSERT, as gtest's fatal assertions cannot be used in a function that
        // returns a value. An empty address is passed as "-".
        EXPECT_TRUE(child.start(qztest::binPath(L"crashrpt_crasher.exe"), {mode, reports, url.empty() ? L"-" : url}));
        // 0xFFFFFFFF stands for no exit code within the minute, so callers can tell a hanging
        // child from a crashed one.
        exitCode = child.waitForExit(60000).value_or(0xFFFFFFFF);
        return reportFolders(reports);
    }
};

TEST_F(CrashingChildTest, AccessViolationLeavesAReportAndUploadsIt)
{
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    // Starts at 0, which the check below rejects.
    DWORD exitCode = 0;
    std::vector<std::wstring> folders = runChild(L"access", serverUrl(), exitCode);
    EXPECT_NE(exitCode, 0u);
    EXPECT_NE(exitCode, 0xFFFFFFFFu) << "the child ended by itself";
    ASSERT_EQ(folders.size(), 1u);
    std::string info = qztest::readFile(folders[0] + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(info.find("Kind: unhandled exception"), std::string::npos) << info;
    EXPECT_NE(info.find("Exception code: 0xc0000005"), std::string::npos) << info;
    EXPECT_NE(info.find("(ErrorLogFile)"), std::string::npos) << info;
    EXPECT_TRUE(qztest::fileExists(folders[0] + L"\\crashdump.dmp")) << "the dump helper is present here";
    EXPECT_GE(dumpListSize(folders[0] + L"\\crashdump.dmp", DumpModuleList), 4u) << "the dump names the modules";
    ASSERT_TRUE(server.waitForRequests(1, 10000));
    // This text comes from the child's log, so the upload carried the file that the callback
    // attached.
    EXPECT_NE(server.requests()[0].body.find("crash callback ran"), std::string::npos) << "the log went along";
}

TEST_F(CrashingChildTest, ReportIsWrittenBeforeTheCallbackSoABlockedCallbackLosesNothing)
{
    qztest::ChildProcess child;
    ASSERT_TRUE(child.start(qztest::binPath(L"crashrpt_crasher.exe"), {L"access-blocked", reports, L"-"}));
    // The log joins the description when the callback attaches it; the callback then never returns.
    std::wstring folder;
    // Waits for the log's entry and not merely for the file: the entry shows that the callback has
    // run as far as attaching it.
    EXPECT_TRUE(qztest::waitFor([&] {
        for (const std::wstring& found : reportFolders(reports))
            if (qztest::readFile(found + L"\\crashinfo.txt").value_or("").find("(ErrorLogFile)") != std::string::npos)
                folder = found;
        return !folder.empty();
    }, 60000));
    child.kill();  // as the user's ending of a program whose box stays open
    ASSERT_FALSE(folder.empty());
    std::string info = qztest::readFile(folder + L"\\crashinfo.txt").value_or("");
    EXPECT_NE(info.find("Exception code: 0xc0000005"), std::string::npos) << info;
    // The dump must be there although the callback never returned and the process was killed.
    EXPECT_TRUE(qztest::fileExists(folder + L"\\crashdump.dmp"));
}

TEST_F(CrashingChildTest, CrashWhoseCallbackCancelsLeavesNoReport)
{
    // The server would accept a report, so a count of zero means that none was offered.
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    DWORD exitCode = 0;
    EXPECT_TRUE(runChild(L"access-cancelled", serverUrl(), exitCode).empty());
    EXPECT_NE(exitCode, 0u);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CrashingChildTest, EscapedExceptionAndAbortLeaveReports)
{
    struct Case
    {
        const wchar_t* mode;
        const char* kind;
    };
    const Case cases[] = {{L"throw", "Kind: terminate called"}, {L"abort", "Kind: abort"}};
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DWORD exitCode = 0;
        std::vector<std::wstring> folders = runChild(c.mode, L"", exitCode);
        EXPECT_NE(exitCode, 0u);
        // The runs share one folder, so the number of reports grows by one with each case.
        ASSERT_EQ(folders.size(), ++expected);
        // Earlier reports are still there, so it is enough that one folder shows this case's kind.
        bool found = false;
        for (const std::wstring& folder : folders)
            found = found || qztest::readFile(folder + L"\\crashinfo.txt").value_or("").find(c.kind) != std::string::npos;
        EXPECT_TRUE(found);
    }
}

TEST_F(CrashingChildTest, ProgramThatAsksForAReportGoesOnAndWaitsForTheUpload)
{
    server.route("POST", "/CR/", qztest::HttpReply::text(200, "ok"));
    // Starts at 99, so the 0 expected below has to come from the child.
    DWORD exitCode = 99;
    std::vector<std::wstring> folders = runChild(L"report", serverUrl(), exitCode);
    EXPECT_EQ(exitCode, 0u);
    ASSERT_EQ(folders.size(), 1u);
    // Checked without waiting: the child has already ended, so the upload must have arrived before
    // that.
    EXPECT_EQ(server.requestCount(), 1u) << "crUninstall waited for the upload";
}

} // namespace
