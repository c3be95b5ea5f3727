/*
 * Opens, checks, sets up and runs SQL on the library's SQLite file. Opening connects first, then
 * reads the file's identity, schema version and integrity, and only after that switches the
 * journal mode and makes the tables; damage found on the way leads to a locked move-aside and a
 * new try. Changes run inside counted brackets, where only the outermost begin and commit reach
 * SQLite and an abandoned step undoes the whole change. Statement objects borrow prepared
 * statements from a cache owned by the connection, so each must be gone before the connection is
 * closed. They also ask the connection for its bracket state before each step, so nothing is
 * written when the outer BEGIN failed.
 */
#include "share/qzDatabase.h"

#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzDataLog.h"
#include "share/qzRepairLock.h"

#include <sqlite3.h>
#include <windows.h>
#include <vector>

namespace {

// Another process may hold the write lock for a while (a long bracket). The thread that opened the
// library serves windows and does not pump while it waits, so it gives up soon and the write fails visibly.
const DWORD GuiThreadBusyGiveUpMs = 2000;
// Used by the look-up connection. It is a separate connection, so a worker sleeping here does not
// hold the mutex of the one the GUI thread uses.
const DWORD WorkerBusyGiveUpMs = 5000;

// SQLite calls this when a lock is taken: 1 means try again, 0 makes the statement fail with
// SQLITE_BUSY. With a bound of 0 the first call already gives up, because 0 elapsed ms is not less
// than 0.
int waitWhileBusy(void* context, int attempt)
{
    const qzDatabase::BusyWaits& waits = *static_cast<const qzDatabase::BusyWaits*>(context);
    // One start time per thread, since threads may wait on different connections at once. SQLite
    // counts attempts from 0 for each wait, which is when the clock restarts. The unsigned
    // difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x00000100 is 512 ms.
    static thread_local DWORD firstTick = 0;
    if (attempt == 0)
        firstTick = GetTickCount();
    const DWORD bound = GetCurrentThreadId() == waits.guiThread ? waits.guiThreadMs : waits.otherThreadsMs;
    if (GetTickCount() - firstTick >= bound)
        return 0;
    // Short locks are noticed quickly by the first ten 1 ms sleeps; longer ones cost less with 10
    // ms sleeps.
    Sleep(attempt < 10 ? 1 : 10);
    return 1;
}

// How long a program waits for another one that still has a damaged file open.
const DWORD MoveAsideWaitMs = 5000;

// A write-ahead log can hold committed changes that are not in the main file yet, so a file moved
// without it would lose them.
const wchar_t* const JournalSuffixes[] = {L"-wal", L"-shm", L"-journal"};

// Moves the file and its journals, the journals first; on failure nothing stays moved (GetLastError tells why).
bool moveWithJournals(const std::wstring& from, const std::wstring& to)
{
    std::vector<const wchar_t*> moved;
    bool ok = true;
    for (const wchar_t* journal : JournalSuffixes) {
        if (GetFileAttributesW((from + journal).c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        // Flags of 0 mean an existing target is not replaced and nothing is copied to another
        // volume; either case fails and is undone below.
        ok = MoveFileExW((from + journal).c_str(), (to + journal).c_str(), 0) != 0;
        if (!ok)
            break;
        moved.push_back(journal);
    }
    ok = ok && MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
    if (ok)
        return true;
    // Keep the error before moving the journals back, as those calls overwrite it and moveAside
    // decides by it whether to try again.
    DWORD error = GetLastError();
    for (const wchar_t* journal : moved)
        MoveFileExW((to + journal).c_str(), (from + journal).c_str(), 0);
    SetLastError(error);
    return false;
}

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xFF is 11, SQLITE_CORRUPT.
bool isDamagedFileCode(int code)
{
    code &= 0xFF;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Eight digits, a hyphen and six digits, so names sort by time. Two calls within one second give
// the same text; moveAside adds a number for that case.
std::wstring utcStamp()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return text;
}

// A folder of that name counts as existing too, and a path whose attributes cannot be read counts
// as missing.
bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Run in this order, in one transaction, and only while user_version is 0, so an edit here does
// not reach files already set up. SQLite makes sqlite_sequence with the first AUTOINCREMENT table,
// so the insert into it must come after one. Deleting a widget also removes its instances and
// views, but only on a connection with foreign_keys on. instance_id is UNIQUE yet may be NULL in
// many views, as SQLite treats NULLs as distinct.
const char* const SchemaStatements[] = {
    "CREATE TABLE widget(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, name TEXT NOT NULL DEFAULT '',"
    " description TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '', code TEXT NOT NULL DEFAULT '',"
    " url TEXT NOT NULL DEFAULT '', widget_url TEXT NOT NULL DEFAULT '',"
    " thumbnail TEXT NOT NULL DEFAULT 'qzdefaultTumbnail.png', thumbnail_url TEXT NOT NULL DEFAULT '',"
    " thumbnail_downloaded INTEGER NOT NULL DEFAULT 0, server_id INTEGER NOT NULL DEFAULT 0,"
    " version INTEGER NOT NULL DEFAULT 0, width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0,"
    " initial_x INTEGER NOT NULL DEFAULT -1, initial_y INTEGER NOT NULL DEFAULT -1,"
    " filter_status INTEGER NOT NULL DEFAULT 0, filter_color INTEGER NOT NULL DEFAULT 0,"
    " reduced_w INTEGER NOT NULL DEFAULT 0, reduced_h INTEGER NOT NULL DEFAULT 0,"
    " view_w INTEGER NOT NULL DEFAULT 0, view_h INTEGER NOT NULL DEFAULT 0,"
    " offset_x INTEGER NOT NULL DEFAULT 0, offset_y INTEGER NOT NULL DEFAULT 0,"
    " tag_size INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX widget_by_server_id ON widget(server_id)",
    "CREATE TABLE instance(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " widget_id INTEGER NOT NULL REFERENCES widget(id) ON DELETE CASCADE,"
    " desktop_no INTEGER NOT NULL DEFAULT 0, x INTEGER NOT NULL DEFAULT 0, y INTEGER NOT NULL DEFAULT 0,"
    " width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0,"
    " offset_x INTEGER NOT NULL DEFAULT 0, offset_y INTEGER NOT NULL DEFAULT 0,"
    " reduced_w INTEGER NOT NULL DEFAULT 0, reduced_h INTEGER NOT NULL DEFAULT 0,"
    " filter_status INTEGER NOT NULL DEFAULT 0, filter_color INTEGER NOT NULL DEFAULT 0,"
    " shown INTEGER NOT NULL DEFAULT 1, position_locked INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX instance_by_widget ON instance(widget_id)",
    "CREATE TABLE grp(id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL, name TEXT NOT NULL,"
    " display_order INTEGER NOT NULL)",
    "CREATE TABLE view(id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER NOT NULL REFERENCES grp(id) ON DELETE CASCADE,"
    " widget_id INTEGER NOT NULL REFERENCES widget(id) ON DELETE CASCADE,"
    " instance_id INTEGER UNIQUE REFERENCES instance(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL DEFAULT -1)",
    "CREATE INDEX view_by_group ON view(group_id, position)",
    "CREATE INDEX view_by_widget ON view(widget_id)",
    "CREATE TABLE attached_window(window_id TEXT PRIMARY KEY, edge INTEGER NOT NULL DEFAULT 0,"
    " x INTEGER NOT NULL DEFAULT 0, y INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE setting(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE usage(day TEXT PRIMARY KEY, ms INTEGER NOT NULL DEFAULT 0)",
    // Ids are never reused, so another process's new row never meets an object cached for a deleted one.
    // User groups start at 1 (the system rows below are negative).
    "INSERT INTO sqlite_sequence(name, seq) VALUES('grp', 0)",
    // The system groups: favourites -1, tags -2, recommended -3, desktop -4.
    "INSERT INTO grp(id, type, name, display_order) VALUES"
    " (-1, 1, '\xE6\x94\xB6\xE8\x97\x8F', 0), (-2, 2, '\xE6\xA0\x87\xE7\xAD\xBE', 0),"
    " (-3, 3, '\xE6\x8E\xA8\xE8\x8D\x90', 0), (-4, 4, '\xE6\xA1\x8C\xE9\x9D\xA2', 0)",
};

}  // namespace

qzDatabase::~qzDatabase()
{
    close();
}

std::wstring qzDatabase::defaultPath()
{
    return GlobalPath::getPathW(EGP_ROOT) + L"qzLibrary.db";
}

void qzDatabase::setOpenError(const std::string& text)
{
    m_openError = text;
    QZ_DATA_LOG(text);
}

// At most three tries: one without the repair lock, one under it in case another program has
// already replaced the file, and one after moving the file aside here. Results other than damage
// end the call at once, so a foreign, newer or busy file is not moved.
EnumDatabaseOpenResult qzDatabase::open(const std::wstring& path)
{
    m_movedAsidePath.clear();
    EnumDatabaseOpenResult result = openOnce(path);
    if (result != EDOR_DAMAGED)
        return result;
    // No handle may stay open while waiting for the lock, or it would block the move by the
    // program that holds it.
    close();
    // Every program of the suite may find the damage at once: one moves the file aside while the others
    // wait, and they then open the new one.
    qzRepairLock repairing(path);
    if (!repairing.held()) {
        setOpenError(m_openError + " Another program did not finish moving it aside.");
        return EDOR_DAMAGED;
    }
    result = openOnce(path);
    if (result != EDOR_DAMAGED)
        return result;
    close();
    // Copied because the next openOnce clears m_openError when it connects.
    std::string damagedError = m_openError;
    if (!moveAside()) {
        setOpenError(damagedError + " It could not be moved aside (error " + std::to_string(GetLastError()) +
                     "): another program still has it open.");
        return EDOR_DAMAGED;
    }
    result = openOnce(path);
    QZ_DATA_LOG(damagedError + " It was moved to " + convertWstringToUtf8(m_movedAsidePath) +
                " and a new library was made.");
    // EDOR_DAMAGED tells the caller that the old file is still in place. That is no longer so
    // here, and a second move is not tried.
    return result == EDOR_DAMAGED ? EDOR_FAILED : result;
}

bool qzDatabase::moveAside()
{
    // The journal files belong to the damaged file: they go with it, under the names SQLite expects, and
    // before it, so that a program opening the path meanwhile never finds them beside a new file.
    std::wstring stem = m_path + L".damaged-" + utcStamp();
    std::wstring target = stem;
    // Tries the plain name, then -2 up to -99. If all are taken the move itself fails, because it
    // does not replace files.
    for (int n = 2; fileExists(target) && n < 100; ++n)
        target = stem + L"-" + std::to_wstring(n);
    const DWORD started = GetTickCount();
    for (;;) {
        if (moveWithJournals(m_path, target)) {
            m_movedAsidePath = target;
            return true;
        }
        DWORD error = GetLastError();
        // A program that found the damage too may still be closing the file.
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            GetTickCount() - started >= MoveAsideWaitMs)
            return false;
        // Sharing and access errors are tried again every 50 ms for up to 5000 ms, about 100
        // times; other errors end the loop at once.
        Sleep(50);
    }
}

bool qzDatabase::connect(const std::wstring& path, int flags, const BusyWaits& waits)
{
    close();
    m_path = path;
    m_openError.clear();
    // The busy handler gets the address of this member, so it must live as long as the connection;
    // a pointer to the parameter would dangle after this call.
    m_busyWaits = waits;
    std::string path8 = convertWstringToUtf8(path);
    int rc = sqlite3_open_v2(path8.c_str(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It holds the message, so it
        // is read first, and it must still be closed.
        setOpenError("The library database " + path8 + " cannot be opened: " +
                     (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, waitWhileBusy, &m_busyWaits);
    return true;
}

// Thread id 0 matches no running thread, so on this connection the GUI thread too would wait the
// 5000 ms. No checks or set-up are done here, and without the create flag a missing file is an
// error.
bool qzDatabase::openForLookups(const std::wstring& path)
{
    return connect(path, SQLITE_OPEN_READONLY, {0, 0, WorkerBusyGiveUpMs});
}

EnumDatabaseOpenResult qzDatabase::openOnce(const std::wstring& path)
{
    // Other threads use this connection under the lock that every read of the GUI thread takes: they never
    // sleep here, so the GUI thread is not held past its own bound (their look-ups wait on openForLookups).
    if (!connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, {GetCurrentThreadId(), GuiThreadBusyGiveUpMs, 0}))
        return EDOR_FAILED;
    std::string path8 = convertWstringToUtf8(path);
    // SQLite opens files lazily, so damage or a foreign format shows up only at this first read,
    // not in connect.
    EnumDatabaseOpenResult result = checkExistingFile();
    if (result != EDOR_OK) {
        close();
        return result;
    }
    // Only our own file gets here: switching the journal writes to it.
    // NORMAL is safe against power loss only with a write-ahead log.
    if (switchToWal() == "wal") {
        execute("PRAGMA synchronous=NORMAL");
    } else {
        execute("PRAGMA journal_mode=DELETE");
        execute("PRAGMA synchronous=FULL");
    }
    // This setting belongs to the connection, not the file, and SQLite ignores it inside a
    // transaction. So it is set at each open and before createSchema begins one.
    execute("PRAGMA foreign_keys=ON");
    if (!createSchema()) {
        setOpenError("The library database " + path8 + " could not be set up: " + lastError());
        close();
        return EDOR_FAILED;
    }
    return EDOR_OK;
}

EnumDatabaseOpenResult qzDatabase::checkExistingFile()
{
    std::string path8 = convertWstringToUtf8(m_path);
    int appId = 0, version = 0, objects = 0;
    {
        // The inner block resets the statement before the next steps; a read still in progress
        // would hinder the later switch of journal mode.
        qzSqlStatement check(*this, "SELECT (SELECT application_id FROM pragma_application_id),"
                                    " (SELECT user_version FROM pragma_user_version),"
                                    " (SELECT count(*) FROM sqlite_master)");
        if (!check.step()) {
            if (isDamagedFileCode(sqlite3_extended_errcode(m_db))) {
                setOpenError("The library database " + path8 + " is damaged or not a database.");
                return EDOR_DAMAGED;
            }
            setOpenError("The library database " + path8 + " cannot be read: " + lastError());
            return EDOR_FAILED;
        }
        appId = check.columnInt(0);
        version = check.columnInt(1);
        objects = check.columnInt(2);
    }
    if (appId == 0 && objects == 0)
        return EDOR_OK;  // new or empty file: ours to set up
    // A file with tables but application id 0 also ends here: it is some other program's database,
    // not an empty one.
    if (appId != ApplicationId) {
        setOpenError("The file " + path8 + " is not the widget library's database; it is left as it is.");
        return EDOR_NOT_OUR_FILE;
    }
    if (version > SchemaVersion) {
        setOpenError("The library database " + path8 + " has schema version " + std::to_string(version) +
                     ", newer than this program's " + std::to_string(SchemaVersion) + "; it is left as it is.");
        return EDOR_NEWER_SCHEMA;
    }
    // Last, because it reads the whole file: its cost grows with the library and is paid only for
    // our own files.
    return passesIntegrityCheck() ? EDOR_OK : EDOR_DAMAGED;
}

bool qzDatabase::passesIntegrityCheck()
{
    // The check gives the single row "ok" or, limited by the 1, the first problem found. If the
    // check itself stops on damage, verdict stays empty and SQLite's own message is reported
    // instead.
    std::string verdict;
    {
        qzSqlStatement check(*this, "PRAGMA integrity_check(1)");
        if (check.step())
            verdict = check.columnText(0);
        else if (!isDamagedFileCode(sqlite3_extended_errcode(m_db)))
            return true;  // busy or out of memory: not a verdict on the file
    }
    if (verdict == "ok")
        return true;
    setOpenError("The library database " + convertWstringToUtf8(m_path) + " is damaged (" +
                 (verdict.empty() ? lastError() : verdict) + ").");
    return false;
}

std::string qzDatabase::switchToWal()
{
    qzSqlStatement mode(*this, "PRAGMA journal_mode=WAL");
    return mode.step() ? mode.columnText(0) : std::string();
}

std::string qzDatabase::journalMode()
{
    qzSqlStatement mode(*this, "PRAGMA journal_mode");
    return mode.step() ? mode.columnText(0) : std::string();
}

bool qzDatabase::createSchema()
{
    // The write lock is taken before the version is read. When two programs open a new file
    // together, the second waits, then reads version 1 and skips the statements instead of failing
    // on existing tables.
    if (!begin())
        return false;
    // Stays -1 when the version cannot be read, which must not be mistaken for the 0 of a new
    // file.
    int version = -1;
    {
        qzSqlStatement current(*this, "PRAGMA user_version");
        if (current.step())
            version = current.columnInt(0);
    }
    bool ok = version >= 0;
    if (ok && version == 0) {
        for (const char* sql : SchemaStatements)
            ok = ok && execute(sql);
        // SQLite stores both numbers in the file header as part of the transaction, so another
        // program sees either an untouched file or a complete, marked one.
        ok = ok && execute(("PRAGMA application_id=" + std::to_string(ApplicationId)).c_str());
        ok = ok && execute(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
    }
    if (!ok) {
        // The pair rolls back and brings the depth back to 0; leaving without commit would keep
        // the bracket open.
        abandon();
        commit();
        return false;
    }
    return commit();
}

void qzDatabase::close()
{
    // Statements go first: sqlite3_close_v2 keeps a connection alive behind the scenes while any
    // are left, and the file would stay open and could not be moved.
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_db) {
        if (m_transactionOpen)
            runOutsideCache("ROLLBACK");
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_depth = 0;
    m_transactionOpen = false;
}

// Runs the SQL through sqlite3_exec, so nothing is cached and the failed-bracket test of step does
// not apply. That lets BEGIN, COMMIT and ROLLBACK pass. SQLite allocates the error text, so it is
// freed here.
bool qzDatabase::runOutsideCache(const char* sql)
{
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QZ_DATA_LOG(std::string("SQL failed: ") + sql + ": " + (error ? error : sqlite3_errstr(rc)));
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool qzDatabase::execute(const char* sql)
{
    if (!m_db)
        return false;
    return runOutsideCache(sql);
}

bool qzDatabase::begin()
{
    // Counted even when the BEGIN fails, so every begin needs its commit whatever it returned.
    // After a failed outer BEGIN, nested calls return false as well.
    ++m_depth;
    if (m_depth > 1)
        return m_transactionOpen;
    m_abandoned = false;
    if (!m_db)
        return false;
    // IMMEDIATE takes the write lock now. A plain BEGIN would ask for it at the first write, when
    // part of the work may already be done.
    m_transactionOpen = runOutsideCache("BEGIN IMMEDIATE");
    if (!m_transactionOpen)
        QZ_DATA_LOG("The library's write lock could not be taken; the change is not made.");
    return m_transactionOpen;
}

// Only marks the bracket; later statements still run until the outermost commit undoes them
// together. Outside a bracket it does nothing.
void qzDatabase::abandon()
{
    if (m_depth > 0)
        m_abandoned = true;
}

bool qzDatabase::commit()
{
    if (m_depth == 0) {
        QZ_DATA_LOG("commitDatabase without a matching beginDatabase is ignored.");
        return false;
    }
    --m_depth;
    // An inner commit only counts down, and its true says nothing about the outcome; that is known
    // at the outermost one.
    if (m_depth > 0)
        return true;
    if (!m_transactionOpen)
        return false;
    m_transactionOpen = false;
    // An abandoned change skips COMMIT. SQLite may have ended the transaction by itself after some
    // errors; autocommit is then on again, and a ROLLBACK would only fail.
    if (!m_abandoned && runOutsideCache("COMMIT"))
        return true;
    // A COMMIT that failed busy leaves the transaction open: end it, so memory and file agree on "not made".
    if (!sqlite3_get_autocommit(m_db))
        runOutsideCache("ROLLBACK");
    QZ_DATA_LOG(m_abandoned ? "A library change failed part-way and was rolled back."
                            : "A library change could not be committed and was rolled back.");
    m_abandoned = false;
    return false;
}

// True from a failed outer BEGIN until its matching commit. At depth 0 it is false, so a statement
// outside any bracket runs and commits by itself.
bool qzDatabase::insideFailedBracket() const
{
    return m_depth > 0 && !m_transactionOpen;
}

// Belongs to the connection, not to one statement: read it before another insert runs on the same
// connection. The same holds for changes().
long long qzDatabase::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int qzDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

std::string qzDatabase::lastError() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

// The map owns the statements, so callers must not finalize them. The SQL text is the key: two
// users of the same text at once would share one cursor and one set of bindings. Texts with values
// built in would grow the map until close, so values are bound instead.
sqlite3_stmt* qzDatabase::prepared(const char* sql)
{
    if (!m_db)
        return nullptr;
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        QZ_DATA_LOG(std::string("SQL prepare failed: ") + sql + ": " + sqlite3_errmsg(m_db));
        // A failure is not cached, so the next call with this text prepares it again.
        return nullptr;
    }
    m_statements[sql] = stmt;
    return stmt;
}

// Keeps the sql pointer for log lines, so the text must outlive this object, as a literal does.
qzSqlStatement::qzSqlStatement(qzDatabase& db, const char* sql)
    : m_database(db), m_stmt(db.prepared(sql)), m_sql(sql)
{
}

// Reset ends the read and its lock, and clearing the bindings keeps this use's values out of the
// next one. Not valid after the database was closed, since close finalizes the statement.
qzSqlStatement::~qzSqlStatement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

qzSqlStatement& qzSqlStatement::bind(int value)
{
    return bind(static_cast<long long>(value));
}

// Parameters are numbered from 1 in call order: bind(7).bind(9) fills the first and the second.
// The position moves on even after a failure, which is remembered so that step refuses to run with
// a value missing.
qzSqlStatement& qzSqlStatement::bind(long long value)
{
    if (m_stmt && sqlite3_bind_int64(m_stmt, m_nextParameter, value) != SQLITE_OK)
        m_failed = true;
    ++m_nextParameter;
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed. The length is
// given, so zero bytes inside the text do not end it.
qzSqlStatement& qzSqlStatement::bind(const std::string& text)
{
    if (m_stmt && sqlite3_bind_text(m_stmt, m_nextParameter, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    ++m_nextParameter;
    return *this;
}

qzSqlStatement& qzSqlStatement::bindNull()
{
    if (m_stmt && sqlite3_bind_null(m_stmt, m_nextParameter) != SQLITE_OK)
        m_failed = true;
    ++m_nextParameter;
    return *this;
}

// A failure is final for this object. After a normal end it is not: SQLite starts a finished
// statement again on the next step, so a write would be carried out twice.
bool qzSqlStatement::step()
{
    if (!m_stmt || m_failed)
        return false;
    // Without its transaction a statement would commit on its own, outside the change it belongs to.
    if (m_database.insideFailedBracket()) {
        m_failed = true;
        return false;
    }
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        QZ_DATA_LOG(std::string("SQL step failed: ") + m_sql + ": " + m_database.lastError());
    }
    return false;
}

// Rows are thrown away. step gives false both at the end and on failure, so ok() decides which it
// was.
bool qzSqlStatement::run()
{
    while (step()) {
    }
    return ok();
}

// The column readers count from 0 and are valid only after step returned true. A stored value
// beyond 32 bits is cut here; columnInt64 returns it whole.
int qzSqlStatement::columnInt(int index) const
{
    return sqlite3_column_int(m_stmt, index);
}

long long qzSqlStatement::columnInt64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

std::string qzSqlStatement::columnText(int index) const
{
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. NULL becomes an empty string, so use isNull where the difference matters.
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, index))
                : std::string();
}

// Ask before reading the column as another type, because SQLite leaves the reported type undefined
// after a conversion.
bool qzSqlStatement::isNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}
