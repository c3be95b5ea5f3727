#pragma once
// A library on a fresh data folder, plus a second, raw connection to check what really reached the file.
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIShowWidget.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

// A query on its own connection: sees committed data only.
inline long long rawQueryInt(const std::wstring& dbPath, const std::string& sql)
{
    sqlite3* db = nullptr;
    long long value = -999;
    if (sqlite3_open_v2(qztest::narrow(dbPath).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// The desktop program's side of showing: records every call and answers true.
class RecordingShow : public qzIShowWidget
{
public:
    int embedWidgetType() override { return EWK_EMBED; }
    int webWidgetType() override { return EWK_WEB; }
    int getCurrentDesktopNo() override { return desktopNo; }
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns* instance, bool keep, bool notify) override
    {
        return record("show", instance, keep, notify);
    }
    bool showWebWidget(qzWebWidget*, qzObjectIns* instance, bool keep, bool notify) override
    {
        return record("show", instance, keep, notify);
    }
    bool closeWidget(qzObjectIns* instance, bool notify) override
    {
        record("close", instance, false, notify);
        if (onClose)
            onClose(instance);
        return true;
    }

    // "show <id> keep=<0|1> notify=<0|1>" or "close <id> notify=<0|1>".
    std::vector<std::string> calls;
    std::vector<qzObjectIns*> instances;
    int desktopNo = 2;
    std::function<void(qzObjectIns*)> onClose;

private:
    bool record(const char* what, qzObjectIns* instance, bool keep, bool notify)
    {
        std::string line = std::string(what) + " " + std::to_string(instance->getDatabaseID());
        if (std::string(what) == "show")
            line += std::string(" keep=") + (keep ? "1" : "0");
        line += std::string(" notify=") + (notify ? "1" : "0");
        calls.push_back(line);
        instances.push_back(instance);
        return true;
    }
};

class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { openLibrary(); }

    void openLibrary(int role = ELR_DESKTOP)
    {
        library.reset(new qzLibrary());
        library->setShowWidgetCallbacks(&shower);
        ASSERT_TRUE(library->initialize(role)) << library->getDatabaseError();
    }

    std::wstring dbPath() const { return env.path(L"qzLibrary.db"); }
    long long committed(const std::string& sql) const { return rawQueryInt(dbPath(), sql); }

    // A saved embed widget with one reference for the test.
    qzEmbedWidget* savedEmbed(const char* name, const char* code = "<b>x</b>")
    {
        qzEmbedWidget* widget = library->createNewEmbedWidget();
        widget->setName(name);
        widget->setEmbedCode(code);
        widget->setWidth(300);
        widget->setHeight(200);
        widget->save(false);
        return widget;
    }

    // A new shown instance of the widget (made by showing it), with one reference.
    qzObjectIns* shownInstance(qzWidget* widget)
    {
        if (!widget->show(nullptr, false) || shower.instances.empty())
            return nullptr;
        qzObjectIns* instance = shower.instances.back();
        instance->AddRef();
        return instance;
    }

    qztest::TestEnvironment env;
    RecordingShow shower;
    std::unique_ptr<qzLibrary> library;
};

