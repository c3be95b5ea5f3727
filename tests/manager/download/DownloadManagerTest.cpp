// The download manager against the local HTTP server, with tasks that record what happens to them.
#include "manager/download/qzCommonDownloadTask.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/download/qzDownloadThreadWorker.h"
#include "share/qzNetwork.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "tests/support_wx/WxEnvironment.h"
#include <gtest/gtest.h>
#include <wx/app.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Timers and the task-done events need a running wx.
::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

// What the tasks of one test saw; shared with the tasks, which may outlive the test's manager.
struct Record
{
    // Atomic because results arrive on worker threads and on tasks' own threads while the test
    // reads them on its main thread. The list of bodies needs the mutex instead.
    std::atomic<int> results{0};
    std::atomic<int> successes{0};
    std::atomic<int> destroyed{0};
    std::mutex mutex;
    std::vector<std::string> bodies;
};

// Created with new and given up through release(), because the destructor is protected. Counting
// destructions is how the tests prove that each task was freed once and none leaked.
class RecordingTask : public qzCommonDownloadTask
{
public:
    // A pooled task waits for one of the manager's shared workers; one that is not pooled gets a
    // thread of its own.
    RecordingTask(std::shared_ptr<Record> record, const std::string& url, bool pooled = true)
        : m_record(std::move(record)), m_pooled(pooled)
    {
        setURL(url);
    }
    bool isPooled() override { return m_pooled; }
    // Two tasks count as equal when their addresses match, which is what hasTask() and the
    // dropping of duplicates rely on.
    bool isSameAs(qzIDownloadTask* other) override { return other && other->getURL() == getURL(); }
    // The order matters: the result is counted and the retry wish written before the exception, so
    // a test can wait for the count and still see what the manager makes of a handler that fails
    // after asking for a retry.
    void onResult(bool ok, qzNetwork* network, bool* retry) override
    {
        ++m_record->results;
        if (ok) {
            ++m_record->successes;
            std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->bodies.push_back(network->getBody());
        }
        // The pointer may be null when a retry is not on offer.
        if (retry)
            *retry = m_askRetry;
        if (m_throw)
            throw std::runtime_error("result handler failed");
    }
    // Returns the task, so that it can be set up inside the addTask() call.
    RecordingTask* askingRetry() { m_askRetry = true; return this; }
    RecordingTask* throwing() { m_throw = true; return this; }
    // A POST whose body cannot be made: the request itself throws, on the worker.
    RecordingTask* throwingBody()
    {
        // A body is asked for only with a POST, so without this the exception would not occur.
        setRequestType(POST);
        m_throwBody = true;
        return this;
    }
    std::string getPostData() override
    {
        if (m_throwBody)
            throw std::runtime_error("no body");
        return qzCommonDownloadTask::getPostData();
    }

protected:
    ~RecordingTask() override { ++m_record->destroyed; }

private:
    std::shared_ptr<Record> m_record;
    bool m_pooled;
    bool m_askRetry = false;
    bool m_throw = false;
    bool m_throwBody = false;
};

// Waits while the GUI thread's timers and queued events run.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return qztest::waitForPumping([&] {
        wxTheApp->ProcessPendingEvents();
        return condition();
    }, timeoutMs, 5);
}

// The default retry period of two minutes is longer than the longest wait in these tests, so a
// parked task stays parked unless a test asks for a shorter period.
qzDownloadSettings settingsWith(int workers, unsigned retryMs = 120000)
{
    qzDownloadSettings settings;
    settings.workerCount = workers;
    settings.retryPeriodMs = retryMs;
    return settings;
}

class DownloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        server.route("GET", "/ok", qztest::HttpReply::text(200, "fine"));
        server.route("GET", "/missing", qztest::HttpReply::text(404, "no"));
        // Slow enough for several tasks to be added while the only worker is still inside this
        // request.
        server.routePrefix("GET", "/slow", [](const qztest::HttpRequest&) {
            qztest::HttpReply reply = qztest::HttpReply::text(200, "slow");
            reply.delayMs = 300;
            return reply;
        });
        // A request to this route gets no answer, so it keeps its thread busy until the manager
        // breaks it off.
        hanging.hang = true;
        server.routePrefix("GET", "/hang", hanging);
    }
    RecordingTask* task(const std::string& path, bool pooled = true)
    {
        return new RecordingTask(record, server.url(path), pooled);
    }
    // A manager whose pooled worker is taken up by a slow request, so what is added next stays pending.
    void occupyOnlyWorker(qzDownloadManager& manager, const std::string& path)
    {
        // Counts from what the server has already seen, so it also works after other requests.
        // Once the new one has arrived, the worker is surely inside it.
        const size_t before = server.requestCount();
        manager.addTask(-1, task(path), false);
        ASSERT_TRUE(server.waitForRequests(before + 1, 10000));
    }
    // In order of arrival, which with one worker is also the order in which the queue was emptied.
    std::vector<std::string> requestedPaths()
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.path);
        return paths;
    }

    // Each manager is local to its test and so is gone before the server. The tasks hold shares of
    // the record and may safely finish later.
    qztest::TestEnvironment environment;
    qztest::HttpServer server;
    qztest::HttpReply hanging;
    std::shared_ptr<Record> record = std::make_shared<Record>();
};

TEST_F(DownloadManagerTest, StatusDecidesSuccessForPooledAndOwnThreadTasks)
{
    qztest::HttpServer refusing;
    const std::string refusedUrl = refusing.url("/ok");
    // The address was valid a moment ago and now has no listener, which gives a refused connection
    // without relying on a fixed port.
    refusing.stop();
    struct Case { std::string url; bool pooled; bool ok; };
    const std::vector<Case> cases = {
        {server.url("/ok"), true, true},       {server.url("/ok"), false, true},
        {server.url("/missing"), true, false}, {server.url("/missing"), false, false},
        {refusedUrl, true, false},             {refusedUrl, false, false},
    };
    for (const Case& c : cases) {
        // A record for each case, so the counts of 1 are not mixed with those of the cases before.
        auto caseRecord = std::make_shared<Record>();
        {
            // Lives in an inner block so that the manager is gone, and the task freed, when the
            // counts are checked.
            qzDownloadManager manager(settingsWith(3));
            manager.addTask(-1, new RecordingTask(caseRecord, c.url, c.pooled), false);
            // The result is counted inside the handler, before the manager has taken the task off
            // its running list, so both conditions are needed.
            ASSERT_TRUE(pumpUntil([&] { return caseRecord->results == 1 && manager.getRunningCount() == 0; }))
                << c.url << " pooled " << c.pooled;
        }
        EXPECT_EQ(c.ok ? 1 : 0, caseRecord->successes.load()) << c.url << " pooled " << c.pooled;
        EXPECT_EQ(1, caseRecord->destroyed.load()) << c.url;
    }
}

TEST_F(DownloadManagerTest, ManyTasksRunInParallelAndAllAreFreed)
{
    std::atomic<int> active{0}, mostActive{0};
    server.routePrefix("GET", "/count", [&](const qztest::HttpRequest&) {
        const int now = ++active;
        // Raises the maximum without a lock. If another thread stored a value in between, the
        // exchange fails and loads it into seen: a thread with 2 that finds 3 there stops, one
        // with 4 tries again.
        for (int seen = mostActive; now > seen && !mostActive.compare_exchange_weak(seen, now);) {
        }
        Sleep(30);  // the server's own latency, so that requests overlap
        --active;
        return qztest::HttpReply::text(200, "counted");
    });
    const int pooledCount = 60, ownCount = 8;
    qzDownloadManager manager(settingsWith(3));
    EXPECT_EQ(3, manager.getWorkerCount());
    for (int i = 0; i < pooledCount; ++i)
        manager.addTask(-1, task("/count/p" + std::to_string(i)), false);
    ASSERT_TRUE(pumpUntil([&] { return record->results == pooledCount; }, 60000));
    // At least two at once proves real parallel work; a manager that ran one task after the other
    // would give 1.
    EXPECT_GE(mostActive.load(), 2);
    EXPECT_LE(mostActive.load(), 3);  // pooled tasks share the three workers

    // Starts the second measurement afresh; the first group's requests are finished, as their
    // results are in.
    mostActive = 0;
    for (int i = 0; i < ownCount; ++i)
        manager.addTask(-1, task("/count/o" + std::to_string(i), false), false);
    ASSERT_TRUE(pumpUntil([&] { return record->results == pooledCount + ownCount; }, 60000));
    // No upper limit here, since these tasks do not share the three workers.
    EXPECT_GE(mostActive.load(), 2);
    EXPECT_TRUE(pumpUntil([&] {
        return manager.getRunningCount() == 0 && record->destroyed == pooledCount + ownCount;
    }));
    EXPECT_EQ(pooledCount + ownCount, record->successes.load());
    // 68 requests for 68 tasks: none was lost or fetched twice.
    EXPECT_EQ(static_cast<size_t>(pooledCount + ownCount), server.requestCount());
}

TEST_F(DownloadManagerTest, EmptyAddressIsReleasedWithoutRunning)
{
    qzDownloadManager manager(settingsWith(1));
    manager.addTask(-1, new RecordingTask(record, ""), false);
    manager.addTask(-1, new RecordingTask(record, "", false), false);
    // Checked without waiting, because addTask() itself releases a task that has no address.
    EXPECT_EQ(2, record->destroyed.load());
    EXPECT_EQ(0, record->results.load());
    EXPECT_EQ(0u, manager.getPendingCount() + manager.getRunningCount());
}

TEST_F(DownloadManagerTest, PositionZeroGoesFirstAndOtherPositionsAppend)
{
    qzDownloadManager manager(settingsWith(1));
    occupyOnlyWorker(manager, "/slow/first");
    // The queue grows while the worker is busy: a, b; then c at 0 gives c, a, b; 99 is past the
    // end and appends d; 1 puts e behind c. That leaves c, e, a, b, d, which is the expected order
    // after the first request.
    manager.addTask(-1, task("/ok/a"), false);
    manager.addTask(-1, task("/ok/b"), false);
    manager.addTask(0, task("/ok/c"), false);
    manager.addTask(99, task("/ok/d"), false);
    manager.addTask(1, task("/ok/e"), false);
    // Six results: the slow request and the five queued ones.
    ASSERT_TRUE(pumpUntil([&] { return record->results == 6; }));
    const std::vector<std::string> expected = {"/slow/first", "/ok/c", "/ok/e", "/ok/a", "/ok/b", "/ok/d"};
    EXPECT_EQ(expected, requestedPaths());
}

TEST_F(DownloadManagerTest, HasTaskFindsRunningPendingAndParkedAndDuplicatesAreDropped)
{
    qzDownloadManager manager(settingsWith(1));
    // running: a task on its own thread that never gets an answer
    manager.addTask(-1, task("/hang/own", false), false);
    // parked: fails once and asks again; the retry period is far away
    manager.addTask(-1, task("/missing")->askingRetry(), false);
    // The only worker has to be free to run this task and have it parked before the next step
    // blocks it for good.
    ASSERT_TRUE(pumpUntil([&] { return manager.getParkedCount() == 1; }));
    occupyOnlyWorker(manager, "/hang/first");
    // pending: behind the occupied worker
    manager.addTask(-1, task("/ok/pending"), false);

    for (const char* path : {"/hang/own", "/missing", "/ok/pending"}) {
        RecordingTask* probe = task(path);
        EXPECT_TRUE(manager.hasTask(probe)) << path;
        // hasTask() only compares and keeps nothing, so the probe stays the test's to free.
        probe->release();
        manager.addTask(-1, task(path), true);  // an equal one is released at once
    }
    RecordingTask* unknown = task("/ok/other");
    EXPECT_FALSE(manager.hasTask(unknown));
    unknown->release();
    // The tasks that are running, parked and pending are still alive, so only these seven have
    // been freed.
    EXPECT_EQ(7, record->destroyed.load());  // three probes, three duplicates, one unknown
}

TEST_F(DownloadManagerTest, FailingPooledTaskIsTriedTenTimesThenGivenUp)
{
    std::atomic<int> onlineChecks{0};
    // A 50 ms period lets the nine repeats finish in well under the time limit.
    qzDownloadSettings settings = settingsWith(2, 50);
    settings.isOnline = [&] { ++onlineChecks; return true; };
    {
        qzDownloadManager manager(settings);
        manager.addTask(-1, task("/missing")->askingRetry(), false);
        // The manager frees the task only when it gives up, so its destruction marks the end of
        // the tries.
        ASSERT_TRUE(pumpUntil([&] { return record->destroyed == 1; }, 30000));
        EXPECT_EQ(0u, manager.getParkedCount() + manager.getPendingCount());
    }
    EXPECT_EQ(10, record->results.load());
    EXPECT_EQ(10u, server.requestCount());
    EXPECT_GE(onlineChecks.load(), 9);  // one timer period at least between two tries
}

TEST_F(DownloadManagerTest, FailingTaskOnItsOwnThreadIsNotRetried)
{
    qzDownloadManager manager(settingsWith(1, 30));
    // The task asks for a retry as before. With a period of 30 ms a repeat would come soon, but
    // only pooled tasks are parked.
    manager.addTask(-1, task("/missing", false)->askingRetry(), false);
    ASSERT_TRUE(pumpUntil([&] { return record->destroyed == 1; }));
    EXPECT_EQ(1, record->results.load());
    EXPECT_EQ(0u, manager.getParkedCount());
    EXPECT_EQ(1u, server.requestCount());
}

TEST_F(DownloadManagerTest, ParkedTasksWaitWhileOfflineAndReturnOnceOnline)
{
    std::atomic<bool> online{false};
    std::atomic<int> checks{0};
    qzDownloadSettings settings = settingsWith(1, 30);
    settings.isOnline = [&] { ++checks; return online.load(); };
    qzDownloadManager manager(settings);
    server.route("GET", "/later", qztest::HttpReply::text(404, "not yet"));
    manager.addTask(-1, task("/later")->askingRetry(), false);
    ASSERT_TRUE(pumpUntil([&] { return manager.getParkedCount() == 1; }));
    // Five looks at the connection show that the timer really ran. Without this wait, a request
    // count of 1 could just mean that no period had passed yet.
    ASSERT_TRUE(pumpUntil([&] { return checks >= 5; }));
    EXPECT_EQ(1u, server.requestCount());
    EXPECT_EQ(1u, manager.getParkedCount());

    // Changed before the connection comes back, so that the first repeat already finds the good
    // answer; the other way round, a further failed request could slip in.
    server.route("GET", "/later", qztest::HttpReply::text(200, "now"));
    online = true;
    ASSERT_TRUE(pumpUntil([&] { return record->successes == 1 && record->destroyed == 1; }));
    EXPECT_EQ(2u, server.requestCount());
}

TEST_F(DownloadManagerTest, ExceptionFromResultHandlerKeepsTheWorkerAndIsReported)
{
    std::atomic<int> reports{0};
    qzDownloadSettings settings = settingsWith(1);
    settings.reportException = [&] { ++reports; };
    qzDownloadManager manager(settings);
    // Handlers that throw after a success and after a failure, followed by a normal task: with a
    // single worker, the third can run only if the worker survived both.
    manager.addTask(-1, task("/ok/throws")->throwing(), false);
    manager.addTask(-1, task("/missing/throws")->throwing()->askingRetry(), false);
    manager.addTask(-1, task("/ok/after"), false);
    // Throwing handlers count as results too, because the counting comes before the exception.
    ASSERT_TRUE(pumpUntil([&] { return record->results == 3 && manager.getRunningCount() == 0; }));
    EXPECT_EQ(2, reports.load());
    EXPECT_EQ(0u, manager.getParkedCount());  // a failed handler asks for nothing
    EXPECT_TRUE(pumpUntil([&] { return record->destroyed == 3; }));
}

TEST_F(DownloadManagerTest, ExceptionFromTheRequestKeepsTheWorkerAndIsReported)
{
    std::atomic<int> reports{0};
    qzDownloadSettings settings = settingsWith(1);
    settings.reportException = [&] { ++reports; };
    qzDownloadManager manager(settings);
    // One failing task for the pool and one on its own thread, since the exception has to be
    // caught in both kinds of thread.
    manager.addTask(-1, task("/ok/pooled-body")->throwingBody(), false);
    manager.addTask(-1, task("/ok/own-body", false)->throwingBody(), false);
    manager.addTask(-1, task("/ok"), false);
    ASSERT_TRUE(pumpUntil([&] {
        // Waits for the destructions and not for the results, because two of the three tasks have
        // no result to count.
        return record->destroyed == 3 && reports == 2 && manager.getRunningCount() == 0;
    }));
    EXPECT_EQ(1, record->successes.load());
    EXPECT_EQ(1, record->results.load());  // a request that never went out has no result
    EXPECT_EQ(std::vector<std::string>{"/ok"}, requestedPaths());
}

// Simulates a system that refuses further threads: the pool starts as usual, but a task that wants
// its own thread does not get one.
class NoThreadsForOwnTasks : public qzDownloadManager
{
public:
    using qzDownloadManager::qzDownloadManager;

protected:
    bool startThread(qzDownloadThreadWorker* worker, bool pooled) override
    {
        // The base class is not called for such a task, so no thread is created and the manager
        // sees a plain failure.
        return pooled && qzDownloadManager::startThread(worker, pooled);
    }
};

TEST_F(DownloadManagerTest, TaskWhoseThreadCannotStartEndsWithFailure)
{
    NoThreadsForOwnTasks manager(settingsWith(1));
    manager.addTask(-1, task("/ok/own", false), false);
    // No pumping is needed: the failed start is reported to the task inside addTask(), which also
    // frees it.
    EXPECT_EQ(1, record->results.load());
    EXPECT_EQ(0, record->successes.load());
    EXPECT_EQ(0u, manager.getRunningCount());
    EXPECT_EQ(1, record->destroyed.load());
    RecordingTask* again = task("/ok/own", false);
    // An equal task is no longer found, so a later attempt at the same address would not be
    // dropped as a duplicate.
    EXPECT_FALSE(manager.hasTask(again));
    again->release();
}

TEST_F(DownloadManagerTest, DestructionWhileTasksRunStopsEveryThreadAndFreesEveryTask)
{
    std::atomic<int> threadsIn{0}, threadsOut{0};
    qzDownloadSettings settings = settingsWith(3);
    // Called with true when a thread begins and false when it ends, on that thread, hence the
    // atomic counters.
    settings.threadHook = [&](bool start) { ++(start ? threadsIn : threadsOut); };
    settings.shutdownWaitMs = 10000;
    auto manager = std::make_unique<qzDownloadManager>(settings);
    for (int i = 0; i < 5; ++i)
        manager->addTask(-1, task("/hang/p" + std::to_string(i)), false);
    for (int i = 0; i < 2; ++i)
        manager->addTask(-1, task("/hang/o" + std::to_string(i), false), false);
    // Two of the five pooled tasks are still in the queue here, so the destruction has to deal
    // with running and waiting tasks alike.
    ASSERT_TRUE(server.waitForRequests(5, 10000));  // 3 workers and 2 own threads inside a request
    const DWORD started = GetTickCount();
    manager.reset();
    // Well below the permitted 10 seconds, so the hanging requests were broken off and not waited
    // out. The unsigned difference stays right even if the tick counter wraps.
    EXPECT_LT(GetTickCount() - started, 5000u);
    EXPECT_EQ(5, threadsOut.load());
    EXPECT_EQ(threadsIn.load(), threadsOut.load());
    // All seven are freed: the five that were running and the two that had not started.
    EXPECT_TRUE(qztest::waitFor([&] { return record->destroyed == 7; }, 5000));
    EXPECT_EQ(0, record->results.load());  // nothing handled once stopping
}

TEST_F(DownloadManagerTest, BurstsOfTasksAreAllServedWithoutLostWakeUps)
{
    qzDownloadManager manager(settingsWith(3));
    const int rounds = 20, perRound = 10;
    // Twenty bursts of ten, added in turn at the back and at the front. Workers that find the
    // queue empty go to sleep in between, so a wake-up lost at that moment would leave a task
    // lying and the wait for 200 results would time out.
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < perRound; ++i)
            manager.addTask(i % 2 ? -1 : 0, task("/ok/" + std::to_string(round * perRound + i)), false);
        wxTheApp->ProcessPendingEvents();
    }
    ASSERT_TRUE(pumpUntil([&] { return record->results == rounds * perRound; }, 60000));
    EXPECT_TRUE(pumpUntil([&] { return manager.getRunningCount() == 0 && record->destroyed == rounds * perRound; }));
}

}  // namespace
