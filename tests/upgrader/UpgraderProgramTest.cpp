// The real upgrader.exe, run from a folder of its own beside a stand-in
// deskhub.exe, against a local HTTP server. Stand-ins record their starts;
// the offer is answered through share's test switch.
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/upgrader/UpgraderFixtures.h"
#include "tests/support/WaitFor.h"

#include "share/CCfgFile.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using qztest::HttpReply;
using qztest::HttpRequest;

// The last installed version and the publisher pin are both written below this key in
// HKEY_LOCAL_MACHINE. The test process therefore needs the right to write there, and the values
// are shared by the whole machine.
const wchar_t* const kProductKey = L"Software\\deskhub";
const wchar_t* const kLastUpdateValue = L"LastSuccessUpdateVersion";
// Has to stay well above the slowest run expected to end normally, such as the one whose reply is
// held back for 8 seconds.
const int kRunTimeoutMs = 60000;

std::vector<std::string> lines(const std::wstring& path)
{
    std::vector<std::string> out;
    const std::string text = qztest::readFile(path).value_or(std::string());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
        start = end + 1;
    }
    return out;
}

// A folder that does not exist and one without files give the same empty result, so a check for
// emptiness also holds when the updater never created the folder. Subfolders are left out.
std::vector<std::wstring> filesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Finds a field of a form body and returns its value as sent, without decoding it. The name has to
// stand at the start or right after '&', so a longer name ending in the same letters does not
// match. In "a=1&b=2" the name b is found at 4 and its value starts at 6. The text for a missing
// field keeps it apart from an empty value.
std::string formValue(const std::string& body, const std::string& name)
{
    const std::string key = name + "=";
    size_t at = 0;
    while ((at = body.find(key, at)) != std::string::npos) {
        if (at == 0 || body[at - 1] == '&') {
            const size_t end = body.find('&', at);
            return body.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
        }
        ++at;
    }
    return "<missing>";
}

void setRegistryVersion(const wchar_t* version)
{
    if (version)
        SHSetValueW(HKEY_LOCAL_MACHINE, kProductKey, kLastUpdateValue, REG_SZ, version,
                    static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    else
        SHDeleteValueW(HKEY_LOCAL_MACHINE, kProductKey, kLastUpdateValue);
}

// The values go in without quotes, so a caller whose text means something else to YAML has to
// bring its own, as the path in an extension does below. A null extension leaves out the key,
// which is not the same input as an empty one.
std::string updateYaml(const std::string& version, const std::string& address, const char* extension = nullptr)
{
    std::string yaml = "version: " + version + "\ndownloadFile: " + address + "\n";
    if (extension)
        yaml += std::string("extension: ") + extension + "\n";
    return yaml;
}

// A desktop of the test's own, so that a strip window of a parallel test on the
// default desktop stays out of sight. The stand-in strip lives on a thread
// attached to it for as long as the object holds it.
class TestDesktop {
public:
    // A failed creation leaves the handle null, so ok() has to be checked before the desktop is
    // handed to a run.
    explicit TestDesktop(const std::wstring& name)
        : name_(name), desktop_(CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr))
    {
    }
    // The strip's thread reads and writes members of this object, so it has to be finished before
    // they go away and before the desktop handle is closed.
    ~TestDesktop()
    {
        removeStrip();
        if (desktop_)
            CloseDesktop(desktop_);
    }
    bool ok() const { return desktop_ != nullptr; }
    // Names the window station as well, the form in which a new process is told its desktop.
    std::wstring fullName() const { return L"WinSta0\\" + name_; }

    // Returns once the window exists, so that a run started afterwards can find it. The thread
    // signals ready_ even when it could not create the window, hence the extra look at strip_. An
    // earlier strip has to be removed first, because the three handles are overwritten here.
    bool addStrip()
    {
        done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &TestDesktop::stripThread, this, 0, nullptr);
        return thread_ && WaitForSingleObject(ready_, 10000) == WAIT_OBJECT_0 && strip_;
    }
    // Lets the thread take its window down itself, since Windows allows DestroyWindow only on the
    // thread that created the window. Clearing the handles makes a second call do nothing, so a
    // test may remove the strip early and the destructor can still call this.
    void removeStrip()
    {
        if (!thread_)
            return;
        SetEvent(done_);
        WaitForSingleObject(thread_, 10000);
        for (HANDLE h : {thread_, done_, ready_})
            CloseHandle(h);
        thread_ = done_ = ready_ = nullptr;
    }

private:
    static DWORD WINAPI stripThread(void* self)
    {
        auto* desk = static_cast<TestDesktop*>(self);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        // A handle of this thread's own: Wine closes a thread's desktop handle when
        // the thread ends, and the object's handle is closed by the destructor.
        HDESK threadDesktop = OpenDesktopW(desk->name_.c_str(), 0, FALSE, GENERIC_ALL);
        // A thread can change its desktop only while it owns no windows, so this has to come
        // before CreateWindowExW.
        if (threadDesktop && SetThreadDesktop(threadDesktop)) {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = instance;
            // The window gets an empty title and is never made visible; this class name is what
            // marks it as the strip.
            windowClass.lpszClassName = L"TLX Shrink Window";
            RegisterClassW(&windowClass);
            desk->strip_ = CreateWindowExW(0, L"TLX Shrink Window", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           instance, nullptr);
        }
        // Signalled on failure as well, or addStrip would sit out its full 10 seconds.
        SetEvent(desk->ready_);
        // No messages are handled during this wait. The window only has to exist until removeStrip
        // sets the event.
        WaitForSingleObject(desk->done_, INFINITE);
        if (desk->strip_)
            DestroyWindow(desk->strip_);
        desk->strip_ = nullptr;
        UnregisterClassW(L"TLX Shrink Window", instance);
        return 0;
    }

    std::wstring name_;
    HDESK desktop_;
    HANDLE thread_ = nullptr;
    HANDLE done_ = nullptr;
    HANDLE ready_ = nullptr;
    HWND strip_ = nullptr;
};

class UpgraderProgramTest : public ::testing::Test {
protected:
    // Builds the starting point the tests vary: both programs in one folder, the local server as
    // host, the right publisher pinned and no version in the registry. If an assertion fails here,
    // the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        appDir = env.makeFolderWithSpace(L"app dir");
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"upgrader.exe").c_str(), (appDir + L"\\upgrader.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(qztest::binPath(L"upgrader_standin_deskhub.exe").c_str(),
                              (appDir + L"\\deskhub.exe").c_str(), FALSE));
        setServerHost(qztest::widen("127.0.0.1:" + std::to_string(server.port())));
        setPublisher(upgradertest::publisherThumbprint());
        setRegistryVersion(nullptr);
        installerBytes = qztest::readFile(upgradertest::signedInstaller()).value_or(std::string());
        ASSERT_FALSE(installerBytes.empty());
    }

    // These values lie in the machine's registry and would outlast the test, so they are removed
    // even though SetUp sets its own.
    void TearDown() override
    {
        setRegistryVersion(nullptr);
        setPublisher(L"");
    }

    // Tests that are only about stored packs or the desktop program pass an empty host, which
    // keeps the server out of the run.
    void setServerHost(const std::wstring& host) { CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()); }
    // The machine-wide pin the installer writes (empty: none).
    void setPublisher(const std::wstring& thumbprint)
    {
        if (thumbprint.empty())
            SHDeleteValueW(HKEY_LOCAL_MACHINE, kProductKey, L"PublisherThumbprint");
        else
            SHSetValueW(HKEY_LOCAL_MACHINE, kProductKey, L"PublisherThumbprint", REG_SZ, thumbprint.c_str(),
                        static_cast<DWORD>((thumbprint.size() + 1) * sizeof(wchar_t)));
    }
    // Counts requests for the pack, including those answered with an error or cut short. The list
    // grows over all runs of a test until clearRequests is called; forgetRuns does not touch it.
    size_t packDownloads() const
    {
        size_t count = 0;
        for (const auto& request : server.requests())
            count += request.path == "/packs/p" ? 1 : 0;
        return count;
    }

    // The update description at "/updates/" and the pack at "/packs/<name>".
    void offerUpdate(const std::string& version, HttpReply pack, const char* extension = nullptr)
    {
        // The address in the description has to lead back to this server, or the pack route set
        // next would never be asked.
        server.route("POST", "/updates/", HttpReply::text(200, updateYaml(version, server.url("/packs/p"), extension)));
        server.route("GET", "/packs/p", std::move(pack));
    }

    // A compressed body is sent without a Content-Encoding header, so nothing but the content
    // itself tells the updater that it has to be unpacked.
    HttpReply packReply(bool gzip = false) const
    {
        HttpReply reply;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        reply.body = gzip ? qztest::gzipCompress(installerBytes) : installerBytes;
        return reply;
    }

    bool start(qztest::ChildProcess& child, const char* answer = "no", const qztest::EnvVars& extra = {},
               const std::wstring& desktop = L"")
    {
        qztest::ChildOptions options;
        options.desktop = desktop;
        options.extraEnv = {{L"QZUPGRADER_UPTIME_MS", L"3600000"},
                            {L"QZSHARE_UI", L"record:" + uiRecord()},
                            {L"QZSHARE_UI_ANSWER", qztest::widen(answer)},
                            {L"QZTEST_STANDIN_RECORD", startRecord()},
                            {L"QZTEST_STANDIN_PROBE", probeRecord()}};
        options.extraEnv.insert(options.extraEnv.end(), extra.begin(), extra.end());
        return child.start(appDir + L"\\upgrader.exe", {}, options);
    }

    // Runs one check to its end; the exit code, or -1 when it did not end in time.
    long run(const char* answer = "no", const qztest::EnvVars& extra = {}, const std::wstring& desktop = L"")
    {
        qztest::ChildProcess child;
        // A program that cannot be started gives the same -1 as one that runs too long, so
        // comparing run() with 0 covers both.
        if (!start(child, answer, extra, desktop))
            return -1;
        const auto code = child.waitForExit(kRunTimeoutMs);
        return code ? static_cast<long>(*code) : -1;
    }

    std::wstring uiRecord() const { return env.path(L"ui-record.txt"); }
    std::wstring startRecord() const { return env.path(L"start-record.txt"); }
    std::wstring probeRecord() const { return env.path(L"probe-record.txt"); }
    std::wstring packFolder() const { return env.path(L"UpdatePacks"); }
    std::wstring downloadFolder() const { return env.path(L"Download"); }

    // The offers answered through the test switch; their texts span several lines.
    std::vector<std::string> offers() const
    {
        // An offer reaches from one marker to the next, since splitting by lines would tear its
        // text apart. Anything else recorded in between stays attached to the offer before it.
        const std::string marker = "MessageBox 0 0 ";
        const std::string text = qztest::readFile(uiRecord()).value_or(std::string());
        std::vector<std::string> out;
        for (size_t at = text.find(marker); at != std::string::npos;) {
            // Searching from at + 1 steps past the marker just found; searching from at would find
            // it again and never end.
            const size_t next = text.find(marker, at + 1);
            out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return out;
    }
    // Forgets what earlier runs recorded and logged.
    void forgetRuns() const
    {
        // Only the traces of a run go. Stored packs, registry values, the server's list of
        // requests and the updater's memory of refused packs remain, and tests that run the
        // updater twice build on that.
        DeleteFileW(uiRecord().c_str());
        DeleteFileW(startRecord().c_str());
        DeleteFileW(probeRecord().c_str());
        qztest::removeTree(env.path(L"Logs"));
    }
    // A line starts with the file name of the program that wrote it, so an installer is recognised
    // by the name its pack was given. The '|' closes the name, and rfind with position 0 compares
    // at the start of the line only.
    std::vector<std::string> starts(const std::string& program) const
    {
        std::vector<std::string> out;
        for (const std::string& line : lines(startRecord()))
            if (line.rfind(program + "|", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Waits for a started installer to have written its line.
    bool installerStarted(const std::string& packName) const
    {
        // The installer is a process of its own and may write its line after the updater has
        // ended, so a single look right after run() could come too early.
        return qztest::waitFor([&] { return !starts(packName).empty(); }, 10000);
    }
    std::string logs() const
    {
        // Joins all logs in the order the folder lists them, which need not be their age. An
        // unreadable file adds nothing.
        std::string all;
        for (const std::wstring& name : filesIn(env.path(L"Logs")))
            all += qztest::readFile(env.path(L"Logs\\" + name)).value_or(std::string());
        return all;
    }
    void storePack(const std::wstring& name, const std::string& bytes) const
    {
        // The name matters as much as the content: the updater takes a stored pack's version from
        // it, and an installer with a different version of its own is refused.
        env.writeFile(L"UpdatePacks\\" + name, bytes);
    }

    // Declared first and so destroyed last, after the server.
    qztest::TestEnvironment env;
    qztest::HttpServer server;
    std::wstring appDir;
    std::string installerBytes;
};

TEST_F(UpgraderProgramTest, AsksTheServerWithTheEstimatedVersion)
{
    const struct {
        const char* name;
        const wchar_t* registry;
        const wchar_t* storedPack;
        const char* clientVersion;
    } cases[] = {
        {"nothing installed later", nullptr, nullptr, "0.9.5.1735"},
        {"registry newer", L"0.9.7.2000", nullptr, "0.9.7.2000"},
        {"registry older", L"0.9.5.1000", nullptr, "0.9.5.1735"},
        {"stored pack newest", L"0.9.7.2000", L"0.9.8.1.exe", "0.9.8.1"},
    };
    // An empty version means that there is no update, so each run ends after its one question.
    server.route("POST", "/updates/", HttpReply::text(200, "version: ''\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, requests[0] would still be the question of the first case.
        server.clearRequests();
        setRegistryVersion(c.registry);
        if (c.storedPack)
            storePack(c.storedPack, "not an installer");
        ASSERT_EQ(0, run());
        const auto requests = server.requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("POST", requests[0].method);
        EXPECT_EQ("/updates/", requests[0].path);
        EXPECT_NE(std::string::npos, requests[0].header("Content-Type").find("application/x-www-form-urlencoded"));
        EXPECT_EQ(c.clientVersion, formValue(requests[0].body, "clientVersion"));
        EXPECT_EQ("on", formValue(requests[0].body, "installMode"));
        EXPECT_NE("<missing>", formValue(requests[0].body, "lastUsedTime"));
    }
    // The stored pack that was not an installer was refused and deleted, never offered.
    EXPECT_TRUE(offers().empty());
    EXPECT_TRUE(filesIn(packFolder()).empty());
}

// Follows a good update all the way: question, download, check, offer, move to the pack folder and
// start of the installer.
TEST_F(UpgraderProgramTest, DownloadsOffersAndStartsAVerifiedPack)
{
    const struct {
        const char* name;
        bool gzip;
        const char* extension;
    } cases[] = {
        {"plain pack, no extension", false, nullptr},
        {"gzip pack, extension given", true, ".exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        // A pack left from the first case would raise the estimate to 0.9.6.1800, and the same
        // version offered again would then be refused as not newer.
        qztest::removeTree(packFolder());
        offerUpdate("0.9.6.1800", packReply(c.gzip), c.extension);
        ASSERT_EQ(0, run("yes"));

        const auto offered = offers();
        ASSERT_EQ(1u, offered.size());
        // The offer shows three parts of each version. The tab in front and the line feed behind
        // make sure that a longer number such as 0.9.6.1800 does not match.
        EXPECT_NE(std::string::npos, offered[0].find("\t0.9.5\n")) << offered[0];
        EXPECT_NE(std::string::npos, offered[0].find("\t0.9.6\n")) << offered[0];
        ASSERT_TRUE(installerStarted("0.9.6.1800.exe"));
        EXPECT_EQ("0.9.6.1800.exe|/u", starts("0.9.6.1800.exe")[0]);
        // Equal bytes in both cases prove that the compressed pack was unpacked before it was
        // stored.
        EXPECT_EQ(installerBytes, qztest::readFile(packFolder() + L"\\0.9.6.1800.exe").value_or(""));
        // The download folder is a stop on the way only; a finished pack must not leave a copy
        // there.
        EXPECT_TRUE(filesIn(downloadFolder()).empty());
    }
}

TEST_F(UpgraderProgramTest, RetriesAFailedDownload)
{
    // Atomic because the handler may run on a thread of the server while the test body reads the
    // count.
    std::atomic<int> gets{0};
    HttpReply pack = packReply();
    server.route("POST", "/updates/", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"))));
    server.route("GET", "/packs/p", [&](const HttpRequest&) {
        // The first request raises the count to 1 and gets the error, the second gets the pack.
        // The 2 expected below thus means one failure and one repeat.
        return ++gets == 1 ? HttpReply::text(500, "busy") : pack;
    });
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(2, gets.load());
    EXPECT_TRUE(installerStarted("0.9.6.1800.exe"));
}

TEST_F(UpgraderProgramTest, BadRepliesAreLoggedAndNothingIsOfferedOrStarted)
{
    HttpReply truncatedGzip = packReply(false);
    truncatedGzip.body = qztest::gzipCompress(installerBytes);
    truncatedGzip.body.resize(truncatedGzip.body.size() / 2);  // a whole reply holding half a gzip stream
    HttpReply cutPlain = packReply(false);
    cutPlain.truncateAfter = cutPlain.body.size() / 2;  // the connection ends early
    // The filling is a YAML comment, so the text would be a valid update if it were read in full.
    // Its size is the only reason to reject it.
    HttpReply oversized = HttpReply::text(200, updateYaml("0.9.6.1800", "http://h/p") + "# " +
                                                   std::string(200 * 1024, 'x') + "\n");

    // Each row spoils one thing, the description or the pack, and keeps the other usable, so the
    // log text can be traced to that one cause.
    const struct {
        const char* name;
        HttpReply description;
        HttpReply pack;
        const char* logged;
    } cases[] = {
        {"malformed YAML", HttpReply::text(200, "version: [0.9\n  downloadFile: {"), packReply(),
         "Parse Update information from server error"},
        {"missing version", HttpReply::text(200, "downloadFile: http://h/p\n"), packReply(), "missing key version"},
        {"missing downloadFile", HttpReply::text(200, "version: 0.9.6.1800\n"), packReply(),
         "missing key downloadFile"},
        {"status 500", HttpReply::text(500, updateYaml("0.9.6.1800", server.url("/packs/p"))), packReply(),
         "status 500"},
        {"oversized description", oversized, packReply(), "no usable answer"},
        {"path in extension", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"), "'\\..\\x.exe'")),
         packReply(), "Refused pack extension"},
        {"pack that is no program", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"), ".msi")),
         packReply(), "No installer to offer"},
        {"local download address", HttpReply::text(200, updateYaml("0.9.6.1800", "file:///C:/x.exe")), packReply(),
         "Refused download address"},
        {"truncated gzip pack", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"))), truncatedGzip,
         "could not be unpacked or written"},
        {"pack cut short", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"))), cutPlain,
         "could not be downloaded"},
        {"pack always 500", HttpReply::text(200, updateYaml("0.9.6.1800", server.url("/packs/p"))),
         HttpReply::text(500, "no"), "could not be downloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the logs of the case before, or a text found below might come from there.
        forgetRuns();
        server.route("POST", "/updates/", c.description);
        server.route("GET", "/packs/p", c.pack);
        // The answer is "yes" so that an offer made by mistake would go on to start the installer
        // and show up in the checks.
        ASSERT_EQ(0, run("yes"));
        EXPECT_TRUE(offers().empty());
        EXPECT_TRUE(starts("0.9.6.1800.exe").empty());
        EXPECT_TRUE(filesIn(packFolder()).empty());
        EXPECT_TRUE(filesIn(downloadFolder()).empty());
        EXPECT_NE(std::string::npos, logs().find(c.logged)) << logs();
    }
}

TEST_F(UpgraderProgramTest, AfterAFailedQueryAStoredNewerPackIsStillOffered)
{
    HttpReply hang;
    hang.hang = true;
    const struct {
        const char* name;
        HttpReply description;
        const char* logged;
    } cases[] = {
        {"missing downloadFile", HttpReply::text(200, "version: 0.9.7.1\n"), "missing key downloadFile"},
        {"status 500", HttpReply::text(500, "down"), "status 500"},
        {"server hangs", hang, "no usable answer"},  // the client gives up after its receive time-out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        server.route("POST", "/updates/", c.description);
        // Written again for each case. The copy kept by the case before has the same name, so one
        // file remains.
        storePack(L"0.9.6.1800.exe", installerBytes);
        ASSERT_EQ(0, run("no"));
        EXPECT_NE(std::string::npos, logs().find(c.logged)) << logs();
        // Answered No, the stored pack stays for a later run.
        EXPECT_EQ(1u, offers().size());
        EXPECT_EQ(1u, filesIn(packFolder()).size());
        // The requests of all cases add up here, and a single GET among them would mean that a
        // download was tried.
        for (const HttpRequest& request : server.requests())
            EXPECT_EQ("POST", request.method) << request.target;
    }
}

// Only a strictly higher version is offered: 0.9.5.1700 is below the built-in 0.9.5.1735, and a
// pack equal to the registry's version counts as installed.
TEST_F(UpgraderProgramTest, OffersAStoredPackOnlyWhenItIsNewerThanWhatIsInstalled)
{
    // The choice between two ports only avoids the server's own, should that be 1. With the
    // question failing each time, the outcome rests on the stored pack.
    setServerHost(qztest::widen("127.0.0.1:" + std::to_string(server.port() == 1 ? 2 : 1)));  // nobody listens
    const struct {
        const char* name;
        const wchar_t* registry;
        const wchar_t* pack;
        bool offered;
    } cases[] = {
        {"newer than the built-in version", nullptr, L"0.9.6.1800.exe", true},
        {"older than the built-in version", nullptr, L"0.9.5.1700.exe", false},
        {"equal to the registry's version", L"0.9.6.1800", L"0.9.6.1800.exe", false},
        {"older than the registry's version", L"0.9.7.1", L"0.9.6.1800.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        setRegistryVersion(c.registry);
        storePack(c.pack, installerBytes);
        ASSERT_EQ(0, run("no"));
        EXPECT_EQ(c.offered ? 1u : 0u, offers().size());
        // Answered No, an offered pack stays for the next run; the others are cleared.
        EXPECT_EQ(c.offered ? 1u : 0u, filesIn(packFolder()).size());
        // A pack kept after "no" would otherwise still be there in the next case and be counted
        // with its own.
        qztest::removeTree(packFolder());
    }
}

TEST_F(UpgraderProgramTest, AnsweringNoKeepsThePackForTheNextRun)
{
    setServerHost(L"");
    storePack(L"0.9.6.1800.exe", installerBytes);
    ASSERT_EQ(0, run("no"));
    EXPECT_EQ(1u, offers().size());
    EXPECT_TRUE(starts("0.9.6.1800.exe").empty());

    ASSERT_EQ(0, run("yes"));
    // The UI record is not cleared between the two runs, so the second offer is added to the
    // first.
    EXPECT_EQ(2u, offers().size());
    EXPECT_TRUE(installerStarted("0.9.6.1800.exe"));
}

// The first three rows spoil the file while the pin is in place; the last uses the good installer
// and takes the pin away. A changed byte is reported with the same reason as a missing signature.
TEST_F(UpgraderProgramTest, RefusesAndDeletesAStoredPackThatFailsVerification)
{
    setServerHost(L"");
    const struct {
        const char* name;
        std::string bytes;
        bool configurePublisher;
        const char* reason;
    } cases[] = {
        {"signed by another publisher", qztest::readFile(upgradertest::strangerInstaller()).value_or(""), true,
         "signed by another publisher"},
        {"not signed", qztest::readFile(upgradertest::unsignedInstaller()).value_or(""), true, "signature missing"},
        {"changed after signing", upgradertest::tamperedInstallerBytes(), true, "signature missing"},
        {"no publisher configured", installerBytes, false, "no publisher certificate configured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        // Set anew for each case, as the last one removes the pin.
        setPublisher(c.configurePublisher ? upgradertest::publisherThumbprint() : L"");
        storePack(L"0.9.6.1800.exe", c.bytes);
        ASSERT_EQ(0, run("yes"));
        EXPECT_TRUE(offers().empty());
        EXPECT_TRUE(filesIn(packFolder()).empty());
        EXPECT_NE(std::string::npos, logs().find(c.reason)) << logs();
        EXPECT_TRUE(starts("0.9.6.1800.exe").empty());
    }
}

TEST_F(UpgraderProgramTest, StartsTheDesktopProgramOnlyWhenItsStripIsMissing)
{
    // The instance text in the name keeps test programs running side by side from sharing a
    // desktop.
    TestDesktop desktop(L"qz-upgrader-" + env.instance());
    ASSERT_TRUE(desktop.ok());
    auto runOnDesktop = [&] { return run("no", {}, desktop.fullName()); };
    setServerHost(L"");
    ASSERT_EQ(0, runOnDesktop());
    ASSERT_TRUE(qztest::waitFor([&] { return starts("deskhub.exe").size() == 1; }, 10000));
    EXPECT_EQ("deskhub.exe|", starts("deskhub.exe")[0]);

    // A stand-in strip window: the desktop program runs.
    ASSERT_TRUE(desktop.addStrip());
    ASSERT_EQ(0, runOnDesktop());
    // Has to be gone before the third run, which must find the strip missing in order to look for
    // deskhub.exe at all.
    desktop.removeStrip();
    EXPECT_EQ(1u, starts("deskhub.exe").size());

    // Without deskhub.exe beside it: share's message 110, and the check still runs.
    ASSERT_TRUE(DeleteFileW((appDir + L"\\deskhub.exe").c_str()));
    setServerHost(qztest::widen("127.0.0.1:" + std::to_string(server.port())));
    server.route("POST", "/updates/", HttpReply::text(200, "version: ''\n"));
    ASSERT_EQ(0, runOnDesktop());
    bool shown = false;
    for (const std::string& line : lines(uiRecord()))
        shown = shown || line.rfind("ErrMsg 110 105 ", 0) == 0;
    EXPECT_TRUE(shown);
    // The two runs before had no host to ask, so this one request belongs to the run without the
    // desktop program.
    EXPECT_EQ(1u, server.requestCount());
    EXPECT_NE(std::string::npos, logs().find("deskhub.exe was not found")) << logs();
}

// The first instance is held inside its question by a reply delayed for 8 seconds. Waiting until
// the server has seen that request makes sure the second one starts while the first is busy.
TEST_F(UpgraderProgramTest, ASecondInstanceEndsAtOnce)
{
    HttpReply slow = HttpReply::text(200, "version: ''\n");
    slow.delayMs = 8000;
    server.route("POST", "/updates/", slow);
    qztest::ChildProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(server.waitForRequests(1, 20000));

    const DWORD begin = GetTickCount();
    EXPECT_EQ(0, run());
    // The limit lies below the 8 second delay, so a second instance that waited for the first or
    // for the server's reply would exceed it. Unsigned subtraction stays right when the tick
    // counter wraps.
    EXPECT_LT(GetTickCount() - begin, 6000u);
    EXPECT_TRUE(first.running());
    EXPECT_EQ(1u, server.requestCount());

    // The first instance is waited for, which shows that the second did not disturb it.
    const auto code = first.waitForExit(kRunTimeoutMs);
    ASSERT_TRUE(code);
    EXPECT_EQ(0u, *code);
}

// Both runs exit with 0, so a failed question can be told from a good one only by the log that
// stays behind.
TEST_F(UpgraderProgramTest, DeletesTheLogOfARunThatWentWellAndKeepsAFailedOne)
{
    server.route("POST", "/updates/", HttpReply::text(200, "version: ''\n"));
    ASSERT_EQ(0, run());
    EXPECT_TRUE(filesIn(env.path(L"Logs")).empty());

    server.route("POST", "/updates/", HttpReply::text(500, "down"));
    ASSERT_EQ(0, run());
    EXPECT_EQ(1u, filesIn(env.path(L"Logs")).size());
    EXPECT_NE(std::string::npos, logs().find("Start init of auto-update program"));
}

// A reply for a version that is not newer than the estimate (a replay, or a forged downgrade) is refused
// before anything is downloaded.
TEST_F(UpgraderProgramTest, RefusesAVersionThatIsNotNewerThanTheEstimate)
{
    // Versions are compared part by part from the left: 0.9.4.9000 is older than 0.9.5.1735,
    // although 9000 is the larger last number.
    const struct {
        const char* name;
        const wchar_t* registry;
        const char* offered;
    } cases[] = {
        {"the built-in version again", nullptr, "0.9.5.1735"},
        {"older than the built-in version", nullptr, "0.9.4.9000"},
        {"older than the registry's", L"0.9.7.2000", "0.9.6.1800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        // packDownloads counts over the whole list of requests, so a download in one case would
        // otherwise be charged to the next.
        server.clearRequests();
        setRegistryVersion(c.registry);
        // The pack itself is the good installer, which leaves the offered version as the only
        // reason for a refusal.
        offerUpdate(c.offered, packReply());
        ASSERT_EQ(0, run("yes"));
        EXPECT_EQ(0u, packDownloads());
        EXPECT_TRUE(offers().empty());
        EXPECT_TRUE(filesIn(packFolder()).empty());
        EXPECT_NE(std::string::npos, logs().find("not newer than")) << logs();
    }
}

// The pin in the user's own configuration counts for nothing; without the machine-wide pin no pack is
// downloaded, since none could be installed.
TEST_F(UpgraderProgramTest, WithoutTheMachineWidePinNothingIsDownloaded)
{
    setPublisher(L"");
    // The right thumbprint in the wrong place: if the updater read it from here, the pack would
    // pass and be offered.
    CCfgFile::WriteValue(L"UPDATE", L"PublisherThumbprint", upgradertest::publisherThumbprint().c_str());
    offerUpdate("0.9.6.1800", packReply());
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(1u, server.requestCount());  // the question only
    EXPECT_EQ(0u, packDownloads());
    EXPECT_TRUE(offers().empty());
    EXPECT_TRUE(starts("0.9.6.1800.exe").empty());
    EXPECT_NE(std::string::npos, logs().find("No publisher is set")) << logs();

    // A pack stored earlier is not offered either.
    forgetRuns();
    storePack(L"0.9.6.1800.exe", installerBytes);
    // With the question failing, the stored pack is the only thing that could be offered in this
    // second part.
    server.route("POST", "/updates/", HttpReply::text(500, "down"));
    ASSERT_EQ(0, run("yes"));
    EXPECT_TRUE(offers().empty());
    EXPECT_TRUE(starts("0.9.6.1800.exe").empty());
}

// Failed runs keep their logs, but an unreachable server must not fill the folder: the newest few of the
// updater's own stay. The logs of other programs share the folder and the prefix: a live one is never
// pruned, and an old one only when nobody holds it open.
TEST_F(UpgraderProgramTest, FailedRunsKeepOnlyTheNewestOfTheirOwnLogsAndSpareOtherPrograms)
{
    // The exact counts below need a log folder that is empty at the start.
    forgetRuns();
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER nowValue;
    nowValue.LowPart = now.dwLowDateTime;
    nowValue.HighPart = now.dwHighDateTime;
    // File times count in steps of 100 nanoseconds, ten million to a second, so a day is
    // 864000000000.
    const ULONGLONG day = 24ull * 3600ull * 10000000ull;
    // Creates a log and moves its last write time back by age. Access to the attributes is enough
    // for that, and the two null arguments leave the creation and access times alone. The path is
    // returned for the one log that is opened again below.
    auto writeLog = [&](const std::wstring& name, ULONGLONG age) {
        const std::wstring path = env.writeFile(L"Logs\\" + name, "an earlier run\n");
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ULARGE_INTEGER when;
        when.QuadPart = nowValue.QuadPart - age;
        FILETIME written = {when.LowPart, when.HighPart};
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
        return path;
    };
    // File 0 is 14 hours old and file 13 one hour. With the log of the run itself there are 15, of
    // which ten may stay: the new one and files 5 to 13. Files 0 to 4 have to go.
    for (int i = 0; i < 14; ++i)
        writeLog(L"qzlog_upgrader_20260101_1_" + std::to_wstring(i) + L".log", (14 - i) * day / 24);
    writeLog(L"qzlog_20260101_2_desk.log", 20 * day);         // a quiet deskhub that still runs
    writeLog(L"qzlog_20250101_3_gone.log", 400 * day);        // a run long over
    const std::wstring held = writeLog(L"qzlog_20250101_4_held.log", 400 * day);
    // The handle shares even deletion, so Windows would not refuse to delete the file because of
    // it. The log survives only if the updater finds out for itself that somebody holds it.
    HANDLE holder = CreateFileW(held.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);

    server.route("POST", "/updates/", HttpReply::text(500, "down"));
    ASSERT_EQ(0, run());
    // Closed only after the run, since the log has to be in use while the updater clears the
    // folder.
    CloseHandle(holder);
    std::vector<std::wstring> own, others;
    for (const std::wstring& name : filesIn(env.path(L"Logs")))
        (name.rfind(L"qzlog_upgrader_", 0) == 0 ? own : others).push_back(name);
    EXPECT_EQ(10u, own.size());
    EXPECT_NE(std::string::npos, logs().find("Start init of auto-update program"));
    // The ".log" behind the number keeps 1 from matching the file numbered 10 and up.
    for (const std::wstring& name : own)  // the oldest went first
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::wstring::npos, name.find(L"_1_" + std::to_wstring(i) + L".log")) << qztest::narrow(name);
    // The order in which a folder lists its files depends on the file system, so the names are
    // sorted before they are compared.
    std::sort(others.begin(), others.end());
    EXPECT_EQ((std::vector<std::wstring>{L"qzlog_20250101_4_held.log", L"qzlog_20260101_2_desk.log"}), others);
}

// A genuinely signed installer offered under another version than its own would install that other, older
// version, and stored under a higher name it would make every real update look older.
TEST_F(UpgraderProgramTest, RefusesAPackWhoseOwnVersionIsNotTheOneOffered)
{
    const std::string oldBytes = qztest::readFile(upgradertest::oldInstaller()).value_or("");
    const std::string bareBytes = qztest::readFile(upgradertest::bareInstaller()).value_or("");
    // An empty file would be refused as well, but for another reason, and the test would then
    // prove nothing about versions.
    ASSERT_FALSE(oldBytes.empty());
    ASSERT_FALSE(bareBytes.empty());
    // All three files carry the configured publisher's signature, so the signature check passes
    // and the version is what gets them refused.
    const struct {
        const char* name;
        std::string bytes;
        const char* offered;
        const char* reason;
    } cases[] = {
        {"an older installer offered as a higher version", oldBytes, "99.0.0.0", "declares version 0.9.5.1000"},
        {"an installer without a version resource", bareBytes, "0.9.7.5", "no version resource"},
        {"an installer offered as another version", installerBytes, "0.9.7.1", "declares version 0.9.6.1800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        HttpReply pack = packReply();
        pack.body = c.bytes;
        offerUpdate(c.offered, pack);
        ASSERT_EQ(0, run("yes"));
        EXPECT_TRUE(offers().empty());
        // The pack would be stored and started under the offered version, not under the one the
        // installer declares.
        EXPECT_TRUE(starts(std::string(c.offered) + ".exe").empty());
        EXPECT_TRUE(filesIn(packFolder()).empty());
        EXPECT_NE(std::string::npos, logs().find(c.reason)) << logs();
    }

    // Planted in the pack folder under a higher name, the old installer is refused and gone, and updates
    // are not frozen: the next real one is offered.
    forgetRuns();
    storePack(L"99.0.0.0.exe", oldBytes);
    server.route("POST", "/updates/", HttpReply::text(500, "down"));
    ASSERT_EQ(0, run("yes"));
    EXPECT_TRUE(offers().empty());
    EXPECT_TRUE(filesIn(packFolder()).empty());
    EXPECT_NE(std::string::npos, logs().find("declares version 0.9.5.1000")) << logs();
    forgetRuns();
    offerUpdate("0.9.6.1800", packReply());
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(1u, offers().size());
    EXPECT_TRUE(installerStarted("0.9.6.1800.exe"));
}

// The updater remembers a refused version from one run to the next, and forgetRuns leaves that
// memory in place. The request list is not cleared, so the download counts 1, 1 and 2 are running
// totals.
TEST_F(UpgraderProgramTest, APackRefusedOnceIsNotDownloadedAgain)
{
    HttpReply stranger = packReply();
    stranger.body = qztest::readFile(upgradertest::strangerInstaller()).value_or("");
    offerUpdate("0.9.6.1800", stranger);
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(1u, packDownloads());
    EXPECT_NE(std::string::npos, logs().find("signed by another publisher")) << logs();

    forgetRuns();
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(1u, packDownloads());
    EXPECT_TRUE(offers().empty());
    EXPECT_NE(std::string::npos, logs().find("was refused before")) << logs();

    // A newer version is fetched as usual.
    forgetRuns();
    // The address still leads to the other publisher's file. Only the new fetch is checked, which
    // shows that the refusal belongs to the version and not to the address.
    server.route("POST", "/updates/", HttpReply::text(200, updateYaml("0.9.6.1900", server.url("/packs/p"))));
    ASSERT_EQ(0, run("yes"));
    EXPECT_EQ(2u, packDownloads());
}

// A server that drips the pack holds the updater no longer than the bound of the whole check, whatever
// is left of each try's own.
TEST_F(UpgraderProgramTest, GivesUpOnASlowServerAfterTheBoundOfTheWholeCheck)
{
    HttpReply drip = packReply();
    // 16 bytes every 400 ms make 40 bytes a second, or about 160 within the 4 second bound set
    // below, far too few for a whole installer. Data keeps arriving, so a time-out for silence
    // alone would not end the download.
    drip.chunkBytes = 16;
    drip.chunkDelayMs = 400;
    offerUpdate("0.9.6.1800", drip);
    const DWORD begin = GetTickCount();
    ASSERT_EQ(0, run("yes", {{L"QZUPGRADER_CHECK_BOUND_MS", L"4000"}}));
    // Leaves ample room above the 4 seconds for starting and ending the program on a busy machine.
    EXPECT_LT(GetTickCount() - begin, 30000u);
    // Once the bound is used up, the failed download must not be tried again.
    EXPECT_EQ(1u, packDownloads());
    EXPECT_TRUE(offers().empty());
    EXPECT_NE(std::string::npos, logs().find("within the bound of the whole check")) << logs();
}

// What runs is the verified file, by its path, from a folder holding nothing else, and still locked while
// it starts: not a program the user's own file association names, nor a library planted beside the pack.
TEST_F(UpgraderProgramTest, StartsTheVerifiedInstallerFromAFolderOfItsOwnWhileItIsLocked)
{
    // Sets a command for .exe files in the user's own registry. The destructor removes it even
    // when an assertion leaves the test early; otherwise it would go on affecting programs the
    // user starts.
    struct UserAssociation {
        explicit UserAssociation(const std::wstring& command)
        {
            SHSetValueW(HKEY_CURRENT_USER, kCommandKey, nullptr, REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        }
        ~UserAssociation() { SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\exefile"); }
        // Default values of members are set before the constructor's body runs, so the body can
        // already use this one.
        const wchar_t* kCommandKey = L"Software\\Classes\\exefile\\shell\\open\\command";
    } association(L"\"" + appDir + L"\\deskhub.exe\" hijacked \"%1\"");
    setServerHost(L"");
    storePack(L"0.9.6.1800.exe", installerBytes);
    // The pack folder now holds two files. The single file counted by the probe below shows that
    // the installer was started from a different folder.
    storePack(L"version.dll", "planted beside the pack");
    ASSERT_EQ(0, run("yes"));
    ASSERT_TRUE(installerStarted("0.9.6.1800.exe"));
    EXPECT_EQ("0.9.6.1800.exe|/u", starts("0.9.6.1800.exe")[0]);
    // The updater may start the desktop program for its missing strip, so lines from deskhub.exe
    // are allowed. Only the word from the planted command would show that the association was
    // followed.
    for (const std::string& line : starts("deskhub.exe"))
        EXPECT_EQ(std::string::npos, line.find("hijacked")) << line;
    std::vector<std::string> probes;
    for (const std::string& line : lines(probeRecord()))
        if (line.rfind("0.9.6.1800.exe ", 0) == 0)
            probes.push_back(line);
    EXPECT_EQ(std::vector<std::string>{"0.9.6.1800.exe files=1 delete=denied"}, probes);
}

}  // namespace
