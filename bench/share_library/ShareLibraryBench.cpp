// Benchmark: the widget library against the same queries on raw SQLite, in one run on one file.
//   share_library_bench [count]   (default 10000)
// Prints the time of each side and the ratio library / raw.
#include "share/Utf8StringRet.h"
#include "share/qzDatabase.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"

#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Accepts every show, as the desktop program would.
class AcceptingShow : public qzIShowWidget
{
public:
    int embedWidgetType() override { return EWK_EMBED; }
    int webWidgetType() override { return EWK_WEB; }
    int getCurrentDesktopNo() override { return 0; }
    // The only place where the id of a new instance becomes known to the benchmark: populate calls
    // show on the widget and gets the id back through this list.
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns* instance, bool, bool) override
    {
        instanceIds.push_back(instance->getDatabaseID());
        return true;
    }
    bool showWebWidget(qzWebWidget*, qzObjectIns*, bool, bool) override { return true; }
    bool closeWidget(qzObjectIns*, bool) override { return true; }
    std::vector<int> instanceIds;
};

// Milliseconds on the performance counter, meaningful only as a difference of two calls. The
// frequency is fixed while the system runs, so it is asked for once.
double nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A fresh data root for this run, picked up by the library and qzDatabase::defaultPath.
void useFreshDataFolder()
{
    // The process id and tick count keep the folder apart from those of earlier runs. This must
    // run before the first library is created and before the raw side asks for the database path,
    // or they would work on other data.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"qzbench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"QZSHARE_ROOT", folder.c_str());
    SetEnvironmentVariableW(L"QZSHARE_INSTANCE", (L"bench" + std::to_wstring(GetCurrentProcessId())).c_str());
}

// Returns the instance ids in the order they were shown and appends the widget ids to widgetIds;
// both runs later look up exactly these ids.
std::vector<int> populate(int count, std::vector<int>& widgetIds)
{
    qzLibrary library;
    AcceptingShow shower;
    library.setShowWidgetCallbacks(&shower);
    library.initialize(ELR_DESKTOP);
    // Begin and commit enclose all the saves and shows, so the rows are written as one batch and
    // not committed one by one.
    library.beginDatabase();
    for (int i = 0; i < count; ++i) {
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName(("widget " + std::to_string(i)).c_str());
        widget->setEmbedCode("<embed src=\"http://example.test/w.swf\" width=300 height=200>");
        widget->setWidth(300);
        widget->setHeight(200);
        // Saved before its id is read and before it is shown, so the instance refers to a widget
        // that is already stored.
        widget->save(false);
        widgetIds.push_back(widget->getDatabaseID());
        widget->show(nullptr, false);
    }
    library.commitDatabase();
    // The shower is declared after the library and so destroyed first; clearing the pointer keeps
    // the library from holding a dead object.
    library.setShowWidgetCallbacks(nullptr);
    return shower.instanceIds;
}

// Through the library: each instance, its widget and a few fields; then every widget by id.
void libraryRun(const std::vector<int>& instanceIds, const std::vector<int>& widgetIds, double& loadMs,
                double& searchMs, long long& checksum)
{
    // Each round opens a library of its own, before the clock starts, just as the raw side opens
    // its connection and prepares its statements untimed.
    qzLibrary library;
    library.initialize(ELR_HOST);
    double start = nowMs();
    for (int id : instanceIds) {
        AutoCleanComInterface<qzObjectIns> instance(library.searchObjInsByID(id));
        // An id that is not found gives a null instance and then a null widget. It adds nothing to
        // the checksum, so the loss shows up in the comparison of the sums.
        AutoCleanComInterface<qzWidget> widget(instance ? instance->getWidget() : nullptr);
        // Must stay the same sum as in rawRun: an instance 300 wide whose widget is called "widget
        // 7" adds 300 + 8 = 308.
        if (widget)
            checksum += instance->getWidth() + widget->getName().size();
    }
    loadMs = nowMs() - start;
    // Stands between the two timed passes, so its cost counts in neither.
    library.releaseUnusedMemory();
    start = nowMs();
    for (int id : widgetIds) {
        AutoCleanComInterface<qzWidget> widget(library.searchWidgetByID(id));
        if (widget)
            checksum += widget->getWidth();
    }
    searchMs = nowMs() - start;
}

// The same rows with prepared statements on a connection of its own.
void rawRun(const std::vector<int>& instanceIds, const std::vector<int>& widgetIds,
            double& loadMs, double& searchMs, long long& checksum)
{
    sqlite3* db = nullptr;
    // SQLite takes the file name as UTF-8, hence the conversion from the wide path.
    sqlite3_open(convertWstringToUtf8(qzDatabase::defaultPath()).c_str(), &db);
    // The columns are read by position further down: 1 is widget_id and 5 is width here, 2 is name
    // and 13 is width in the widget query. A column added or moved must keep these numbers right.
    // Whole rows are asked for though few fields are used, so that each step fetches a full
    // record.
    const char* instanceSql =
        "SELECT id, widget_id, desktop_no, x, y, width, height, offset_x, offset_y, reduced_w, reduced_h,"
        " filter_status, filter_color, shown, position_locked FROM instance WHERE id = ?";
    const char* widgetSql =
        "SELECT id, kind, name, description, tags, code, url, widget_url, thumbnail, thumbnail_url,"
        " thumbnail_downloaded, server_id, version, width, height, initial_x, initial_y, filter_status, filter_color,"
        " reduced_w, reduced_h, view_w, view_h, offset_x, offset_y, tag_size FROM widget WHERE id = ?";
    sqlite3_stmt* instanceStmt = nullptr;
    sqlite3_stmt* widgetStmt = nullptr;
    // Prepared once and run again with a new id for each row, so parsing the SQL is not in the
    // measured time.
    sqlite3_prepare_v2(db, instanceSql, -1, &instanceStmt, nullptr);
    sqlite3_prepare_v2(db, widgetSql, -1, &widgetStmt, nullptr);
    // The widget's width and the bytes of its name, as the library side reads them.
    auto readWidget = [&](int id, int& width, int& nameBytes) {
        // Parameters are numbered from 1, while result columns are numbered from 0.
        sqlite3_bind_int(widgetStmt, 1, id);
        bool found = sqlite3_step(widgetStmt) == SQLITE_ROW;
        width = found ? sqlite3_column_int(widgetStmt, 13) : 0;
        // The length of the text in bytes without a terminator, comparable to size() on the
        // library side.
        nameBytes = found ? sqlite3_column_bytes(widgetStmt, 2) : 0;
        // The reset comes after the columns are read, because it drops the row, and before the
        // next bind, which SQLite refuses on a statement still in use.
        sqlite3_reset(widgetStmt);
        return found;
    };
    int width = 0, nameBytes = 0;
    double start = nowMs();
    for (int id : instanceIds) {
        sqlite3_bind_int(instanceStmt, 1, id);
        // The widget is looked up only when the instance row exists, with the widget_id taken from
        // that row while it is still current.
        if (sqlite3_step(instanceStmt) == SQLITE_ROW && readWidget(sqlite3_column_int(instanceStmt, 1), width, nameBytes))
            checksum += sqlite3_column_int(instanceStmt, 5) + nameBytes;
        sqlite3_reset(instanceStmt);
    }
    loadMs = nowMs() - start;
    start = nowMs();
    for (int id : widgetIds)
        if (readWidget(id, width, nameBytes))
            checksum += width;
    searchMs = nowMs() - start;
    // The statements go before the connection: sqlite3_close fails with SQLITE_BUSY while any is
    // left.
    sqlite3_finalize(instanceStmt);
    sqlite3_finalize(widgetStmt);
    sqlite3_close(db);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // _wtoi gives 0 for text that is no number, so such an argument falls back to 10000 like zero
    // or a negative count.
    int count = argc > 1 ? _wtoi(argv[1]) : 10000;
    if (count <= 0)
        count = 10000;
    useFreshDataFolder();
    std::vector<int> widgetIds;
    double start = nowMs();
    std::vector<int> instanceIds = populate(count, widgetIds);
    std::printf("populated %d widgets with one instance each in %.1f ms\n", count, nowMs() - start);

    // Alternating rounds, best of each side: the machine is shared and the first reader warms the file cache.
    const int rounds = 3;
    double libLoad = 1e18, libSearch = 1e18, rawLoad = 1e18, rawSearch = 1e18;
    long long libSum = 0, rawSum = 0;
    for (int round = 0; round < rounds; ++round) {
        double load = 0, search = 0;
        // Both runs add to the sum they are given, so it is cleared each round; otherwise it would
        // grow with the number of rounds.
        libSum = rawSum = 0;
        rawRun(instanceIds, widgetIds, load, search, rawSum);
        rawLoad = std::min(rawLoad, load);
        rawSearch = std::min(rawSearch, search);
        libraryRun(instanceIds, widgetIds, load, search, libSum);
        libLoad = std::min(libLoad, load);
        libSearch = std::min(libSearch, search);
    }
    std::printf("best of %d rounds each\n", rounds);

    // A ratio above 1 means the library is slower; a raw time of zero prints 0.00 instead of
    // dividing.
    std::printf("load %d instances with widgets: library %.1f ms, raw SQLite %.1f ms, ratio %.2f\n", count, libLoad,
                rawLoad, rawLoad > 0 ? libLoad / rawLoad : 0.0);
    std::printf("search %d widget ids:            library %.1f ms, raw SQLite %.1f ms, ratio %.2f\n", count,
                libSearch, rawSearch, rawSearch > 0 ? libSearch / rawSearch : 0.0);
    // Equal sums show that both sides found the same rows and fields. With different sums the
    // times compare unequal work, which is reported but leaves the exit code at 0.
    if (libSum != rawSum)
        std::printf("warning: the two sides read different data (%lld / %lld)\n", libSum, rawSum);
    return 0;
}
