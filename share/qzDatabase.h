#pragma once
// The library's SQLite file: one connection, a versioned schema, nested transactions and bound parameters only.
// A file that is not ours, or that has a newer schema, is never written to. A damaged file is moved aside
// under a dated name (never deleted) and a new one is made in its place.
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

enum EnumDatabaseOpenResult
{
    EDOR_OK = 0,
    EDOR_NOT_OUR_FILE = 1,
    EDOR_NEWER_SCHEMA = 2,
    EDOR_FAILED = 3,
    EDOR_DAMAGED = 4  // damaged, and still in place: another program kept it open (a moved file gives EDOR_OK)
};

class qzDatabase
{
public:
    static constexpr int SchemaVersion = 1;
    static constexpr int ApplicationId = 0x717A4C62;  // "qzLb"

    qzDatabase() = default;
    ~qzDatabase();
    qzDatabase(const qzDatabase&) = delete;
    qzDatabase& operator=(const qzDatabase&) = delete;

    // The library's file in the data root.
    static std::wstring defaultPath();

    EnumDatabaseOpenResult open(const std::wstring& path);
    // A read-only connection to a library file that open() has already set up, for threads other than the GUI
    // thread; they wait up to 5 seconds for another program's lock.
    bool openForLookups(const std::wstring& path);
    void close();
    const std::wstring& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    // Why the last open failed, in plain words.
    const std::string& openError() const { return m_openError; }
    // Where the last open moved a damaged file (empty when it moved none).
    const std::wstring& movedAsidePath() const { return m_movedAsidePath; }
    std::string journalMode();

    // Nested by count: the outermost begin starts a write transaction, the matching commit ends it.
    // While a bracket's BEGIN has failed, its statements fail instead of committing one by one.
    bool begin();
    // False when the outermost transaction was rolled back (a failed COMMIT, or abandon() inside it).
    bool commit();
    // A step failed part-way: the outermost commit rolls the whole transaction back.
    void abandon();
    bool insideFailedBracket() const;
    int depth() const { return m_depth; }

    long long lastInsertId() const;
    int changes() const;
    std::string lastError() const;

    // A cached prepared statement, or null (logged).
    sqlite3_stmt* prepared(const char* sql);
    // Runs statements without parameters (schema set-up).
    bool execute(const char* sql);

    // How long a statement waits for another program's lock, in ms: the GUI thread, and any other.
    struct BusyWaits
    {
        unsigned long guiThread;
        unsigned long guiThreadMs;
        unsigned long otherThreadsMs;
    };

private:
    bool connect(const std::wstring& path, int flags, const BusyWaits& waits);
    EnumDatabaseOpenResult openOnce(const std::wstring& path);
    EnumDatabaseOpenResult checkExistingFile();
    bool passesIntegrityCheck();
    bool moveAside();
    std::string switchToWal();
    bool createSchema();
    void setOpenError(const std::string& text);
    bool runOutsideCache(const char* sql);

    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    int m_depth = 0;
    bool m_transactionOpen = false;
    bool m_abandoned = false;
    std::string m_openError;
    std::wstring m_path;
    std::wstring m_movedAsidePath;
    BusyWaits m_busyWaits = {0, 0, 0};
};

// One use of a cached statement: bind, step, read; resets the statement when it goes.
class qzSqlStatement
{
public:
    qzSqlStatement(qzDatabase& db, const char* sql);
    ~qzSqlStatement();
    qzSqlStatement(const qzSqlStatement&) = delete;
    qzSqlStatement& operator=(const qzSqlStatement&) = delete;

    bool ok() const { return m_stmt != nullptr && !m_failed; }
    qzSqlStatement& bind(int value);
    qzSqlStatement& bind(unsigned value) { return bind(static_cast<long long>(value)); }
    qzSqlStatement& bind(long long value);
    qzSqlStatement& bind(const std::string& text);
    qzSqlStatement& bindNull();
    // True while a row is available; false at the end or on failure (see ok()).
    bool step();
    // Steps to the end; true when the statement completed.
    bool run();

    int columnInt(int index) const;
    long long columnInt64(int index) const;
    std::string columnText(int index) const;
    bool isNull(int index) const;

private:
    qzDatabase& m_database;
    sqlite3_stmt* m_stmt;
    int m_nextParameter = 1;
    bool m_failed = false;
    const char* m_sql;
};
