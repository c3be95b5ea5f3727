#pragma once
// Waiting on a condition with a deadline: the only way tests synchronise.
#include <functional>

namespace qztest {

// Polls `condition` every pollMs until it holds (true) or timeoutMs passed (false).
// The condition is always checked once more at the deadline.
bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 20);

// The same, while dispatching this thread's window messages between polls, for
// tests whose windows, hooks or channels live on the calling thread.
bool waitForPumping(const std::function<bool()>& condition, int timeoutMs, int pollMs = 20);

// Dispatches the messages already waiting for this thread; returns how many.
int pumpMessages();

}  // namespace qztest
