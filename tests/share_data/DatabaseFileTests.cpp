// The database file: created with our schema in WAL mode, and never written when it is not ours.
#include "LibraryFixture.h"

#include "share/qzDatabase.h"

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
        {"text file", [](const std::wstring& p) { std::string b(4096, 'x'); writeBytes(p, b); return b; },
         EDOR_NOT_OUR_FILE, "not the widget library"},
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
        {
            qzLibrary library;
            EXPECT_FALSE(library.initialize(ELR_DESKTOP));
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
