#pragma once
// What the download manager needs of the program around it; the defaults are the program's values.
#include <functional>

struct qzDownloadSettings
{
    int workerCount = 3;
    unsigned retryPeriodMs = 120000;
    // Asked at every retry tick; parked tasks stay parked while it says false. Null: always online.
    std::function<bool()> isOnline;
    // Every worker thread calls it with true at its start and with false at its end.
    std::function<void(bool)> threadHook;
    // Called (on the worker) after an exception out of a task's result handler was logged.
    std::function<void()> reportException;
    // How long a request may wait for the server's next bytes before it fails.
    unsigned long receiveTimeoutMs = 30000;
    unsigned long connectTimeoutMs = 15000;
    // How long destruction waits for the threads to leave.
    unsigned shutdownWaitMs = 5000;
};
