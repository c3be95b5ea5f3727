/*
 * Gives host tests the desktop's end of the connection: a library in the desktop role whose
 * incoming commands land in a static callback, which notes each one and then passes it on or
 * releases it. waitFor drives the dispatching, so a test sets its follow-up handler first, starts
 * a host and then waits. Counts and single values are read from the database file over a separate
 * read-only connection, so they show what was committed. The callback finds its object through one
 * static pointer, so one desk records at a time.
 */
#include "tests/tilehost/HostTestDesk.h"

#include "share/AutoCleanComInterface.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzObjectIns.h"

#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Places new instances on workstation 0 without starting anything.
class PlacingShow : public qzIShowWidget
{
public:
    int embedWidgetType() override { return 2; }
    int webWidgetType() override { return 1; }
    int getCurrentDesktopNo() override { return 0; }
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns* instance, bool, bool) override { return keep(instance); }
    bool showWebWidget(qzWebWidget*, qzObjectIns* instance, bool, bool) override { return keep(instance); }
    bool closeWidget(qzObjectIns*, bool) override { return true; }
    std::vector<int> ids;

private:
    // The place follows from the number placed before: x is 100 for the first instance, 110 for
    // the second, 120 for the third, with y at 100.
    bool keep(qzObjectIns* instance)
    {
        instance->setX(100 + 10 * static_cast<int>(ids.size()));
        instance->setY(100);
        instance->setDesktopNo(0);
        instance->save(false);
        ids.push_back(instance->getDatabaseID());
        return true;
    }
};

// Returns the first column of the first row, or -1 when opening, preparing or stepping fails or no
// row comes, so a count of 0 stays distinct from a failed read.
long long queryInt(const std::wstring& dbPath, const char* sql)
{
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(qztest::narrow(dbPath).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Another process may be writing; SQLite then retries for up to 5 seconds before it
        // reports the lock.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace

HostTestDesk* HostTestDesk::s_current = nullptr;

HostTestDesk::HostTestDesk()
{
    // Set before the callback is registered below, because record drops commands while there is no
    // current desk.
    s_current = this;
    EXPECT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
    // The desktop program names the workstation shown; the hosts place their windows from it.
    library.setCurrentDesktopNo(0);
    if (qzCmdMsgDuplexChannel* main = library.getCommChannel())
        main->setCmdProcessFunc(&HostTestDesk::record);
}

HostTestDesk::~HostTestDesk()
{
    library.setShowWidgetCallbacks(nullptr);
    // A desk made later may have taken the slot, and its pointer must stay.
    if (s_current == this)
        s_current = nullptr;
}

void HostTestDesk::record(qzCmdMsg* msg)
{
    HostTestDesk* self = s_current;
    if (!self) {
        msg->Release();
        return;
    }
    // The fields are copied before the message is handed on, because the next handler takes over
    // its release.
    self->m_received.push_back(
        ReceivedCommand{static_cast<int>(msg->getMsg()), msg->getWidgetDatabaseID(), msg->getSourceChannel(), GetTickCount()});
    if (self->m_next)
        self->m_next(msg);
    else
        msg->Release();
}

std::vector<int> prepareInstances(qzLibrary& library, int count)
{
    PlacingShow placing;
    library.setShowWidgetCallbacks(&placing);
    for (int i = 0; i < count; ++i) {
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName(("widget " + std::to_string(i)).c_str());
        widget->setEmbedCode("<b>x</b>");
        widget->setWidth(200);
        widget->setHeight(150);
        widget->save(false);
        widget->show(nullptr, false);
    }
    // The callbacks object is a local of this function, so its address must not stay registered
    // after the return.
    library.setShowWidgetCallbacks(nullptr);
    return placing.ids;
}

bool HostTestDesk::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return qztest::waitForPumping(
        [&] {
            // Dispatching comes before the test of the condition, so a condition on received()
            // sees the commands that have just arrived.
            library.dispatchCmdMsgs(false);
            return condition();
        },
        timeoutMs);
}

std::vector<ReceivedCommand> HostTestDesk::received(int kind) const
{
    std::vector<ReceivedCommand> found;
    for (const auto& r : m_received)
        if (r.kind == kind)
            found.push_back(r);
    return found;
}

long long countInstances(const qztest::TestEnvironment& env)
{
    return queryInt(env.path(L"qzLibrary.db"), "SELECT count(*) FROM instance");
}

long long countShownInstances(const qztest::TestEnvironment& env)
{
    return queryInt(env.path(L"qzLibrary.db"), "SELECT count(*) FROM instance WHERE shown = 1");
}

long long HostTestDesk::committedValue(const std::string& sql) const
{
    return queryInt(env.path(L"qzLibrary.db"), sql.c_str());
}

std::string HostTestDesk::allLogText() const
{
    std::string text;
    WIN32_FIND_DATAW found;
    const std::wstring folder = env.path(L"Logs");
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return text;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            text += qztest::readFile(folder + L"\\" + found.cFileName).value_or("");
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return text;
}

std::wstring tilehostPath()
{
    return qztest::binPath(L"tilehost.exe");
}

HANDLE openForWait(DWORD pid)
{
    return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
}

bool waitForProcessEnd(HANDLE process, int timeoutMs)
{
    // A null handle, as openForWait gives for a process it cannot open, counts as not ended, and
    // so does a timeout.
    return process && WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}
