// 500 small replies from a local server: through the download manager (three workers) and through a
// plain WinINet loop on one connection, alternating, best of three rounds each.
#include "manager/download/qzCommonDownloadTask.h"
#include "manager/download/qzDownloadManager.h"
#include "share/qzNetwork.h"
#include "tests/support/HttpServer.h"
#include <windows.h>
#include <wininet.h>
#include <wx/app.h>
#include <wx/init.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Requests made per round by each side; the exit code compares both success counts with it.
const int ReplyCount = 500;

class CountingTask : public qzCommonDownloadTask
{
public:
    // The counters are held by reference, so they must outlive the task. throughManager keeps them
    // on its stack and stays there until every task has reported.
    CountingTask(const std::string& url, std::atomic<int>& ok, std::atomic<int>& done) : m_ok(ok), m_done(done)
    {
        setURL(url);
    }
    // m_ok goes up before m_done: once the waiting loop sees m_done at ReplyCount, every success
    // is already counted. Both are atomic, so it does not matter which thread reports the result.
    void onResult(bool ok, qzNetwork*, bool*) override
    {
        if (ok)
            ++m_ok;
        ++m_done;
    }

private:
    std::atomic<int>& m_ok;
    std::atomic<int>& m_done;
};

// No wx event loop runs in this program, so events queued for wx handlers must be processed by
// hand after the window messages.
void pumpOnce()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    wxTheApp->ProcessPendingEvents();
}

double throughManager(const qztest::HttpServer& server, int& ok)
{
    // Declared before the manager and so destroyed after it: a task the manager still holds never
    // refers to a dead counter.
    std::atomic<int> succeeded{0}, done{0};
    qzDownloadManager manager(3);
    // The clock starts once the manager exists, so its construction is not timed but queuing the
    // tasks is.
    const DWORD start = GetTickCount();
    for (int i = 0; i < ReplyCount; ++i)
        manager.addTask(-1, new CountingTask(server.url("/r/" + std::to_string(i)), succeeded, done), false);
    // Both conditions are needed, as the last result may be reported while the manager still
    // counts that task as running. The loop relies on each task reporting exactly once.
    while (done < ReplyCount || manager.getRunningCount() > 0) {
        pumpOnce();
        // With no handles to wait for, this sleeps up to 1 ms or until a message arrives, so the
        // counters are polled without spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    ok = succeeded;
    return (GetTickCount() - start) / 1000.0;
}

// Each request's time in milliseconds goes into requestMs.
double throughWinInet(const qztest::HttpServer& server, int& ok, std::vector<double>& requestMs)
{
    ok = 0;
    requestMs.clear();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const DWORD start = GetTickCount();
    HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    // One session and one connection handle serve all the requests, which follow each other
    // without overlap.
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", server.port(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    for (int i = 0; i < ReplyCount; ++i) {
        const std::wstring path = L"/r/" + std::to_wstring(i);
        LARGE_INTEGER requestStart, requestEnd;
        QueryPerformanceCounter(&requestStart);
        // The flags make every request go to the server and keep the replies out of the WinINet
        // cache; a cached reply would cost far less.
        HINTERNET request = HttpOpenRequestW(connection, L"GET", path.c_str(), nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                 INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI,
                                             0);
        if (request && HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
            DWORD status = 0, size = sizeof(status);
            HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
            char buffer[4096];
            DWORD read = 0;
            // A successful read of zero bytes marks the end of the reply. The body is drained
            // though its content is not used, so that the transfer is part of the time.
            while (InternetReadFile(request, buffer, sizeof(buffer), &read) && read > 0) {
            }
            ok += status == 200;
        }
        if (request)
            InternetCloseHandle(request);
        // Taken after the handle is closed and for failed requests too, so requestMs always gets
        // ReplyCount entries.
        QueryPerformanceCounter(&requestEnd);
        requestMs.push_back(1000.0 * double(requestEnd.QuadPart - requestStart.QuadPart) / double(frequency.QuadPart));
    }
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return (GetTickCount() - start) / 1000.0;
}

// Sorts its own copy. For an even count it takes the upper of the two middle values: 1500 times
// give index 750.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // The application object must be set before wxEntryStart, which would otherwise try to create
    // one itself.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    qztest::HttpServer server;
    if (!server.started()) {
        std::printf("server: %s\n", server.error().c_str());
        return 1;
    }
    server.routePrefix("GET", "/r/", qztest::HttpReply::text(200, std::string(512, 'x')));
    // Larger than any real round, so the first round always replaces it.
    double bestManager = 1e9, bestWinInet = 1e9;
    int okManager = 0, okWinInet = 0;
    std::vector<double> requestMs, allRequestMs;
    for (int round = 0; round < 3; ++round) {
        bestManager = std::min(bestManager, throughManager(server, okManager));
        bestWinInet = std::min(bestWinInet, throughWinInet(server, okWinInet, requestMs));
        allRequestMs.insert(allRequestMs.end(), requestMs.begin(), requestMs.end());
    }
    std::printf("%d replies of 512 bytes, best of 3 rounds\n", ReplyCount);
    std::printf("download manager (3 workers): %.3f s, %d ok\n", bestManager, okManager);
    std::printf("plain WinINet loop:           %.3f s, %d ok\n", bestWinInet, okWinInet);
    std::printf("loopback request median:      %.2f ms\n", median(allRequestMs));
    // Above 1 the manager is slower. A WinINet time of 0, possible with the coarse tick count,
    // prints 0.00 instead of dividing.
    std::printf("ratio manager / WinINet:      %.2f\n", bestWinInet > 0 ? bestManager / bestWinInet : 0.0);
    server.stop();
    wxTheApp->OnExit();
    wxEntryCleanup();
    // Exit code 0 needs every reply on both sides, 2 means some failed, and 1 is used above when
    // the start-up fails.
    return okManager == ReplyCount && okWinInet == ReplyCount ? 0 : 2;
}
