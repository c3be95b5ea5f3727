// The database file: created with our schema in WAL mode, and never written when it is not ours.
#include "LibraryFixture.h"

#include "share/CShareInfo.h"
#include "share/qzDatabase.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::string makeForeignSqlite(const std::wstring& path, int userVersion, int applicationId)
{
    sqlite3* db = nullptr;
    sqlite3_open(qztest::narrow(path).c_str(), &db);
    std::string sql = "CREATE TABLE other(a); INSERT INTO other VALUES(1); PRAGMA user_version=" +
                      std::to_string(userVersion) + "; PRAGMA application_id=" + std::to_string(applicationId) + ";";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return qztest::readFile(path).value_or("");
}

void writeBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Records the boxes shown while it lives and answers OK.
struct BoxRecorder
{
    std::vector<std::wstring> texts;
    std::mutex guard;  // programs on several threads
    BoxRecorder() { CShareInfo::SetUiHook(&record, this); }
    ~BoxRecorder() { CShareInfo::SetUiHook(nullptr); }
    static int record(int, int, const wchar_t* text, void* self)
    {
        BoxRecorder& boxes = *static_cast<BoxRecorder*>(self);
        std::lock_guard<std::mutex> lock(boxes.guard);
        boxes.texts.push_back(text ? text : L"");
        return IDOK;
    }
};

// A second connection that holds a lock until it goes: "BEGIN; SELECT ..." a shared (reader's) lock,
// "BEGIN IMMEDIATE" the write lock.
struct OtherProgramLock
{
    sqlite3* db = nullptr;
    OtherProgramLock(const std::wstring& path, const char* begin)
    {
        sqlite3_open(qztest::narrow(path).c_str(), &db);
        sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "SELECT count(*) FROM widget", nullptr, nullptr, nullptr);
    }
    ~OtherProgramLock() { release(); }
    void release()
    {
        if (!db)
            return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
};

bool saved(qzWidget* widget)
{
    AutoCleanComInterface<qzIWidget> previous;
    return widget->save(previous, false);
}

void makeLibraryFile(const std::wstring& path, const char* journalMode, int widgets)
{
    {
        qzDatabase made;
        ASSERT_EQ(made.open(path), EDOR_OK);
        for (int i = 0; i < widgets; ++i) {
            qzSqlStatement insert(made, "INSERT INTO widget(kind, name, code) VALUES(1, ?, ?)");
            insert.bind("widget " + std::to_string(i)).bind(std::string(3000, 'c')).run();
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open(qztest::narrow(path).c_str(), &db);
    sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + journalMode).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The names of the files in the environment's data folder that start with the prefix.
std::vector<std::wstring> filesStartingWith(const qztest::TestEnvironment& env, const std::wstring& prefix)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(env.path(prefix + L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do
        found.push_back(data.cFileName);
    while (FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

}  // namespace

TEST(DatabaseFile, NewFileGetsSchemaSystemGroupsAndWal)
{
    qztest::TestEnvironment env;
    {
        qzLibrary library;
        ASSERT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
        EXPECT_EQ(library.getDatabaseState(), EDOR_OK);
    }
    std::wstring path = env.path(L"qzLibrary.db");
    EXPECT_EQ(rawQueryInt(path, "PRAGMA user_version"), qzDatabase::SchemaVersion);
    EXPECT_EQ(rawQueryInt(path, "PRAGMA application_id"), qzDatabase::ApplicationId);
    EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM grp WHERE id BETWEEN -4 AND -1"), 4);
    qzDatabase db;
    ASSERT_EQ(db.open(path), EDOR_OK);
    EXPECT_EQ(db.journalMode(), "wal");
}

TEST(DatabaseFile, ReopeningKeepsData)
{
    qztest::TestEnvironment env;
    int id = 0;
    {
        qzLibrary library;
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName("kept");
        widget->save(false);
        id = widget->getDatabaseID();
    }
    qzLibrary again;
    ASSERT_TRUE(again.initialize(ELR_DESKTOP));
    AutoCleanComInterface<qzWidget> found(again.searchWidgetByID(id));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getName(), "kept");
}

// Each file must come out byte for byte as it went in, and the library must refuse it clearly.
TEST(DatabaseFile, ForeignOrNewerFilesAreRefusedAndLeftAsTheyAre)
{
    struct Case
    {
        const char* what;
        std::function<std::string(const std::wstring&)> make;
        EnumDatabaseOpenResult expected;
        const char* errorWord;
    };
    const Case cases[] = {
        {"another program's sqlite file", [](const std::wstring& p) { return makeForeignSqlite(p, 3, 0); },
         EDOR_NOT_OUR_FILE, "not the widget library"},
        {"our file with a newer schema",
         [](const std::wstring& p) { return makeForeignSqlite(p, qzDatabase::SchemaVersion + 1, qzDatabase::ApplicationId); },
         EDOR_NEWER_SCHEMA, "newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::TestEnvironment env;
        std::wstring path = env.path(L"qzLibrary.db");
        std::string before = c.make(path);
        ASSERT_FALSE(before.empty());
        BoxRecorder boxes;
        {
            qzLibrary library;
            EXPECT_FALSE(library.initialize(ELR_DESKTOP));
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find(path), std::wstring::npos) << qztest::narrow(boxes.texts[0]);
            EXPECT_EQ(library.getDatabaseState(), c.expected);
            EXPECT_NE(library.getDatabaseError().find(c.errorWord), std::string::npos) << library.getDatabaseError();
            // Nothing may write through a refused library.
            EXPECT_EQ(library.searchWidgetByID(1), nullptr);
            EXPECT_EQ(library.getSystemWidgetGroup(ESWGT_DESKTOP), nullptr);
            AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
            widget->setName("must not land");
            EXPECT_FALSE(widget->save(false));
            EXPECT_FALSE(library.setCurrentDesktopNo(3));
        }
        EXPECT_EQ(qztest::readFile(path).value_or(""), before);
        EXPECT_FALSE(qztest::fileExists(path + L"-wal") && qztest::readFile(path + L"-wal").value_or("").size() > 0);
    }
}

TEST(DatabaseFile, EmptyFileIsTakenAsNew)
{
    qztest::TestEnvironment env;
    env.writeFile(L"qzLibrary.db", "");
    qzLibrary library;
    EXPECT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
}

TEST_F(LibraryTest, TextIsBoundNeverSpliced)
{
    const char* hostile = "Robert'); DROP TABLE widget;-- \xE4\xB8\xAD\xE6\x96\x87 \"quoted\"";
    AutoCleanComInterface<qzEmbedWidget> widget(savedEmbed(hostile, hostile));
    int id = widget->getDatabaseID();
    widget.reset();
    library->releaseUnusedMemory();
    AutoCleanComInterface<qzWidget> found(library->searchWidgetByID(id));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getName(), hostile);
    EXPECT_EQ(found->getCode(false), hostile);
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 1);
}

TEST_F(LibraryTest, NestedBracketsAreOneTransaction)
{
    AutoCleanComInterface<qzEmbedWidget> first(library->createNewEmbedWidget());
    AutoCleanComInterface<qzEmbedWidget> second(library->createNewEmbedWidget());
    library->beginDatabase();
    first->save(false);
    library->beginDatabase();
    second->save(false);
    library->commitDatabase();
    // The inner commit does not end the transaction: another connection still sees nothing.
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 0);
    library->commitDatabase();
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 2);
    // An empty bracket and a stray commit are harmless.
    library->beginDatabase();
    EXPECT_TRUE(library->commitDatabase());
    EXPECT_FALSE(library->commitDatabase());
    savedEmbed("after")->Release();
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 3);
}

TEST_F(LibraryTest, SettingsCrossConnectionsWithDefaults)
{
    EXPECT_EQ(library->getCurrentDesktopNo(), -1);
    EXPECT_EQ(library->getLastCleanupTime(), 0);
    EXPECT_TRUE(library->setCurrentDesktopNo(3));
    __time64_t before = _time64(nullptr);
    EXPECT_TRUE(library->setCurrentTimeAsClenaupTime());
    qzLibrary other;
    ASSERT_TRUE(other.initialize(ELR_HOST));
    EXPECT_EQ(other.getCurrentDesktopNo(), 3);
    EXPECT_GE(other.getLastCleanupTime(), before);
    EXPECT_LE(other.getLastCleanupTime(), _time64(nullptr));
}

// Damage at the header and damage further in: the file is kept under a dated name next to the library,
// a new library takes its place, and only the program that moved it tells the user.
TEST(DatabaseFile, DamagedFilesAreMovedAsideAndANewLibraryMade)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::wstring&)> damage;
    };
    const Case cases[] = {
        {"not a database at all", [](const std::wstring& p) { writeBytes(p, std::string(4096, 'x')); }},
        {"pages past the header overwritten",
         [](const std::wstring& p) {
             makeLibraryFile(p, "wal", 20);
             std::string bytes = qztest::readFile(p).value_or("");
             ASSERT_GT(bytes.size(), 4u * 4096u);
             for (size_t i = 4096; i < 3 * 4096; ++i)
                 bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
             writeBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::TestEnvironment env;
        std::wstring path = env.path(L"qzLibrary.db");
        c.damage(path);
        std::string damaged = qztest::readFile(path).value_or("");
        BoxRecorder boxes;
        {
            qzLibrary library;
            ASSERT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
            AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
            widget->setName("after the damage");
            EXPECT_TRUE(saved(widget));
        }
        std::vector<std::wstring> aside = filesStartingWith(env, L"qzLibrary.db.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(qztest::readFile(env.path(aside[0])).value_or(""), damaged);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(aside[0]), std::wstring::npos) << qztest::narrow(boxes.texts[0]);
        EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM widget"), 1);

        qzLibrary nextProgram;
        EXPECT_TRUE(nextProgram.initialize(ELR_HOST));
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(filesStartingWith(env, L"qzLibrary.db.damaged-").size(), 1u);
    }
}

// Two programs find the library damaged at once while a third still has the file open: once it is free,
// one moves it aside, the other waits and opens the new library; the user is told once.
TEST(DatabaseFile, ADamagedLibraryFoundByTwoProgramsIsMovedAsideOnceAndBothOpenTheNewOne)
{
    qztest::TestEnvironment env;
    std::wstring path = env.path(L"qzLibrary.db");
    writeBytes(path, std::string(4096, 'x'));
    HANDLE stillOpen = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(stillOpen, INVALID_HANDLE_VALUE);
    BoxRecorder boxes;
    std::atomic<int> opened{0};
    auto program = [&] {
        qzLibrary library;
        if (library.initialize(ELR_HOST))
            ++opened;
    };
    std::thread first(program), second(program);
    Sleep(500);
    CloseHandle(stillOpen);
    first.join();
    second.join();
    EXPECT_EQ(opened.load(), 2);
    std::vector<std::wstring> aside = filesStartingWith(env, L"qzLibrary.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(qztest::readFile(env.path(aside[0])).value_or(""), std::string(4096, 'x'));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM grp"), 4);
}

// A deferred check the file carries, met only at COMMIT: a widget of that name cannot be committed.
void refuseAtCommit(const std::wstring& path, const char* name)
{
    sqlite3* raw = nullptr;
    sqlite3_open(qztest::narrow(path).c_str(), &raw);
    std::string sql = "CREATE TABLE audit(widget_id INTEGER REFERENCES grp(id) DEFERRABLE INITIALLY DEFERRED);"
                      "CREATE TRIGGER audit_new AFTER INSERT ON widget WHEN NEW.name = '" + std::string(name) +
                      "' BEGIN INSERT INTO audit VALUES(999999); END;";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// A failed commit leaves memory as the file is: the new widget has no id, and a later one is not handed
// the same row.
TEST(DatabaseFile, AFailedCommitRollsMemoryBackWithTheFile)
{
    qztest::TestEnvironment env;
    std::wstring path = env.path(L"qzLibrary.db");
    makeLibraryFile(path, "wal", 0);
    refuseAtCommit(path, "refused at commit");

    qzLibrary library;
    ASSERT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
    AutoCleanComInterface<qzEmbedWidget> refused(library.createNewEmbedWidget());
    refused->setName("refused at commit");
    EXPECT_FALSE(saved(refused));
    EXPECT_EQ(refused->getDatabaseID(), 0);
    EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM widget"), 0);

    AutoCleanComInterface<qzEmbedWidget> kept(library.createNewEmbedWidget());
    kept->setName("kept");
    ASSERT_TRUE(saved(kept));
    refused->setName("stored on retry");
    ASSERT_TRUE(saved(refused));
    EXPECT_NE(refused->getDatabaseID(), kept->getDatabaseID());
    AutoCleanComInterface<qzWidget> found(library.searchWidgetByID(kept->getDatabaseID()));
    EXPECT_EQ(found.get(), static_cast<qzWidget*>(kept.get()));
    EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM widget"), 2);

    // In a caller's bracket the whole bracket goes, and so does what memory made of it.
    library.beginDatabase();
    AutoCleanComInterface<qzIGroup> group(library.createNewWidgetGroup());
    ASSERT_TRUE(group);
    AutoCleanComInterface<qzEmbedWidget> alsoRefused(library.createNewEmbedWidget());
    alsoRefused->setName("refused at commit");
    saved(alsoRefused);
    EXPECT_FALSE(library.commitDatabase());
    EXPECT_EQ(alsoRefused->getDatabaseID(), 0);
    AutoCleanComInterface<qzIGroup> next(library.createNewWidgetGroup());
    ASSERT_TRUE(next);
    EXPECT_NE(next.get(), group.get()) << "the rolled-back group's id went to a new row";
}

void rawExec(const std::wstring& path, const std::string& sql)
{
    sqlite3* raw = nullptr;
    sqlite3_open(qztest::narrow(path).c_str(), &raw);
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// One step of a caller's bracket fails after another step was written: the whole bracket is rolled back,
// so the caller never commits half a change.
TEST_F(LibraryTest, OneFailedStepRollsTheCallersWholeBracketBack)
{
    AutoCleanComInterface<qzEmbedWidget> goneElsewhere(savedEmbed("deleted by another program"));
    AutoCleanComInterface<qzIGroup> group(library->createNewWidgetGroup());
    AutoCleanComInterface<qzIGroup> recommended(library->getSystemWidgetGroup(ESWGT_RECOMMENDED));
    ASSERT_TRUE(group && recommended);
    AutoCleanComInterface<qzEmbedWidget> member(savedEmbed("member"));
    AutoCleanComInterface<qzIView>(recommended->addWidget(goneElsewhere));
    AutoCleanComInterface<qzIView>(recommended->addWidget(member));
    const std::string goneId = std::to_string(goneElsewhere->getDatabaseID());
    rawExec(dbPath(), "CREATE TRIGGER refuse_group BEFORE UPDATE ON grp WHEN NEW.name = 'refused'"
                      " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                      "CREATE TRIGGER refuse_emptying BEFORE DELETE ON view WHEN OLD.group_id = -3"
                      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    struct Case
    {
        const char* step;
        std::string otherProgramFirst;
        std::function<bool()> failingStep;
    } cases[] = {
        {"a widget save whose row another program deleted",
         "DROP TRIGGER refuse_emptying; DELETE FROM view WHERE widget_id = " + goneId +
             "; DELETE FROM widget WHERE id = " + goneId + ";"
             "CREATE TRIGGER refuse_emptying BEFORE DELETE ON view WHEN OLD.group_id = -3"
             " BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         [&] {
             goneElsewhere->setName("written back");
             return saved(goneElsewhere);
         }},
        {"a group save the file refuses", "", [&] {
             group->setName("refused");
             return group->save(false);
         }},
        {"emptying a group the file refuses", "", [&] { return recommended->removeAll(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        if (!c.otherProgramFirst.empty())
            rawExec(dbPath(), c.otherProgramFirst);
        ASSERT_TRUE(library->beginDatabase());
        AutoCleanComInterface<qzEmbedWidget> first(savedEmbed("written first"));
        EXPECT_NE(first->getDatabaseID(), 0);
        EXPECT_FALSE(c.failingStep());
        EXPECT_FALSE(library->commitDatabase());
        EXPECT_EQ(first->getDatabaseID(), 0);
        EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE name = 'written first'"), 0);
    }
    // The library is sound afterwards: a bracket of good steps commits.
    ASSERT_TRUE(library->beginDatabase());
    AutoCleanComInterface<qzEmbedWidget> later(savedEmbed("later"));
    EXPECT_TRUE(library->commitDatabase());
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE name = 'later'"), 1);
}

// While another program holds the write lock, a thread other than the GUI thread never sleeps on the
// library's shared connection: it would sleep under the lock that every read of the GUI thread takes.
// Its look-ups wait on a connection of their own instead and see the rows once the lock is free.
TEST(DatabaseFile, OnlyTheGuiThreadWaitsOnTheSharedConnection)
{
    qztest::TestEnvironment env;
    std::wstring path = env.path(L"qzLibrary.db");
    qzDatabase shared;
    ASSERT_EQ(shared.open(path), EDOR_OK);
    {
        qzSqlStatement insert(shared, "INSERT INTO widget(kind, name, server_id) VALUES(1, 'w', 42)");
        ASSERT_TRUE(insert.run());
    }
    OtherProgramLock writer(path, "BEGIN IMMEDIATE");
    std::atomic<long long> workerMs{-1};
    std::atomic<bool> workerWrote{true};
    std::thread worker([&] {
        auto started = std::chrono::steady_clock::now();
        qzSqlStatement write(shared, "INSERT INTO setting(key, value) VALUES('k', 1)");
        workerWrote = write.run();
        workerMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                       .count();
    });
    worker.join();
    EXPECT_FALSE(workerWrote.load());
    EXPECT_LT(workerMs.load(), 1000) << "a worker slept on the shared connection";

    qzDatabase lookups;
    ASSERT_TRUE(lookups.openForLookups(path));
    std::atomic<int> found{-1};
    std::thread reader([&] {
        qzSqlStatement read(lookups, "SELECT id FROM widget WHERE server_id = 42");
        found = read.step() ? read.columnInt(0) : 0;
    });
    reader.join();
    EXPECT_EQ(found.load(), 1);
}

// Another program holding the write lock makes a save on this thread fail soon, not after a minute;
// what was committed before stays, and the next save after the lock is free works.
TEST(DatabaseFile, AWriteThatCannotGetTheLockFailsSoonAndVisibly)
{
    qztest::TestEnvironment env;
    qzLibrary library;
    ASSERT_TRUE(library.initialize(ELR_DESKTOP)) << library.getDatabaseError();
    std::wstring path = env.path(L"qzLibrary.db");
    AutoCleanComInterface<qzEmbedWidget> before(library.createNewEmbedWidget());
    before->setName("before");
    ASSERT_TRUE(saved(before));

    OtherProgramLock writer(path, "BEGIN IMMEDIATE");
    AutoCleanComInterface<qzEmbedWidget> blocked(library.createNewEmbedWidget());
    blocked->setName("blocked");
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(saved(blocked));
    EXPECT_FALSE(library.setCurrentDesktopNo(2));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_LT(waited, std::chrono::seconds(30));  // the old wait was 60 s per write
    EXPECT_EQ(blocked->getDatabaseID(), 0);
    writer.release();

    ASSERT_TRUE(saved(blocked));
    EXPECT_TRUE(library.setCurrentDesktopNo(2));
    EXPECT_EQ(rawQueryInt(path, "SELECT count(*) FROM widget"), 2);
    EXPECT_EQ(library.getCurrentDesktopNo(), 2);
}
