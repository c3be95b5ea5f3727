#pragma once
// Makes the library file itself refuse certain changes at COMMIT, as a file that another program's
// change left in a state our commit cannot pass would: a deferred reference that can never be met.
#include "tests/support/TestEnvironment.h"

#include <sqlite3.h>
#include <string>

// trigger: when the trigger fires, e.g. "AFTER INSERT ON widget WHEN NEW.name = 'x'". True when set.
inline bool refuseCommitsWhen(const std::wstring& libraryPath, const std::string& trigger)
{
    static int made = 0;
    const std::string n = std::to_string(++made);
    sqlite3* raw = nullptr;
    bool ok = sqlite3_open(qztest::narrow(libraryPath).c_str(), &raw) == SQLITE_OK;
    const std::string sql = "CREATE TABLE IF NOT EXISTS never_met(group_id INTEGER REFERENCES grp(id)"
                            " DEFERRABLE INITIALLY DEFERRED);"
                            "CREATE TRIGGER refuse_" + n + " " + trigger +
                            " BEGIN INSERT INTO never_met VALUES(999999); END;";
    ok = ok && sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}
