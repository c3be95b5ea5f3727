#pragma once
// The desktop program's side for tests of real widget hosts: a desktop-role library on a fresh data
// folder, prepared instances, a recorder of every command that reaches the desktop, and database checks.
#include "share/qzLibrary.h"

#include "tests/support/TestEnvironment.h"

#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class qzCmdMsg;
class qzCmdMsgDuplexChannel;

struct ReceivedCommand
{
    int kind;
    int number;
    qzCmdMsgDuplexChannel* source;
    DWORD tick;
};

// count saved embed widgets with one shown instance each on workstation 0; their instance ids.
std::vector<int> prepareInstances(qzLibrary& library, int count);
long long countInstances(const qztest::TestEnvironment& env);
long long countShownInstances(const qztest::TestEnvironment& env);

class HostTestDesk
{
public:
    HostTestDesk();
    ~HostTestDesk();

    // See the free function below; the show callbacks are unregistered afterwards.
    std::vector<int> prepareInstances(int count) { return ::prepareInstances(library, count); }
    // Every command reaching the main handler is recorded, then given to next (or released).
    void setNext(std::function<void(qzCmdMsg*)> next) { m_next = std::move(next); }
    // Dispatches, pumping this thread's messages, until condition holds or timeoutMs passed.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs);
    std::vector<ReceivedCommand> received(int kind) const;
    void clearReceived() { m_received.clear(); }

    // Committed rows, read on a connection of their own.
    long long countInstances() const { return ::countInstances(env); }
    long long countShownInstances() const { return ::countShownInstances(env); }
    // One committed value; -1 when there is none.
    long long committedValue(const std::string& sql) const;
    // The text of every log file of the data folder.
    std::string allLogText() const;

    qztest::TestEnvironment env;
    qzLibrary library;

private:
    static void record(qzCmdMsg* msg);
    static HostTestDesk* s_current;
    std::vector<ReceivedCommand> m_received;
    std::function<void(qzCmdMsg*)> m_next;
};

std::wstring tilehostPath();
// Process id -> a handle to wait on, or null.
HANDLE openForWait(DWORD pid);
bool waitForProcessEnd(HANDLE process, int timeoutMs);
