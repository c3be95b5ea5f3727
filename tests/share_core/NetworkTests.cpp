/*
 * Drives qzNetwork, qzStreamNetwork and qzHttpTransfer against small HTTP servers that run inside
 * the test process. A test registers replies by method and path, sends a request and checks the
 * status, the body and the error text. The blocking calls return the HTTP status, also for 404 and
 * 500, and 0 when no complete, acceptable reply came. The later tests use slow servers and a slow
 * reader to check time bounds and the limit on waiting data.
 */
#include "share/CCfgFile.h"
#include "share/qzHttpTransfer.h"
#include "share/qzNetwork.h"
#include "share/qzStreamNetwork.h"
#include "share/Utf8StringRet.h"

#include "tests/share_core/SlowReadingServer.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <thread>

namespace {

// Gives each test its own data root, server and client. The client is declared last and so is
// destroyed first, while the server still exists.
class NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server.started()) << server.error();
        net.init(false);
        net.verifyHostname(true);
        net.verifyPeer(true);
    }
    std::string url(const std::string& path) { return server.url(path); }

    qztest::TestEnvironment env;
    qztest::HttpServer server;
    qzNetwork net;
};

TEST_F(NetworkTest, RepliesGiveStatusBodyAndHeader)
{
    server.route("GET", "/ok", qztest::HttpReply::text(200, "hello \xE6\xBE\x84"));
    server.route("GET", "/missing", qztest::HttpReply::text(404, "no such thing"));
    server.route("GET", "/error", qztest::HttpReply::text(500, "broken"));
    struct Case
    {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {{"/ok", 200, "hello \xE6\xBE\x84"}, {"/missing", 404, "no such thing"}, {"/error", 500, "broken"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(net.httpGet(url(c.path).c_str()), c.status);
        EXPECT_EQ(net.getBody(), c.body);
        // The header text includes the status line, which is why the code can be found in it.
        EXPECT_NE(net.getHeader().find("HTTP/1.1 " + std::to_string(c.status)), std::string::npos) << net.getHeader();
    }
    std::vector<qztest::HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The client offers gzip by itself; the test sets no header.
    EXPECT_NE(requests[0].header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(NetworkTest, GzipRepliesAreInflatedAndBrokenOnesFail)
{
    std::string text(20000, 'a');
    // Every seventh letter is changed, for example index 7 becomes 'h', so the text is not one
    // long run that would hide misplaced output.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    qztest::HttpReply zipped = qztest::HttpReply::text(200, text);
    zipped.gzip = true;
    server.route("GET", "/zip", zipped);
    EXPECT_EQ(net.httpGet(url("/zip").c_str()), 200);
    EXPECT_EQ(net.getBody(), text);

    qztest::HttpReply truncated = zipped;
    // Half of the compressed size, so the gzip data breaks off in the middle. The part that was
    // already inflated must not stay in the body.
    truncated.truncateAfter = qztest::gzipCompress(text).size() / 2;
    server.route("GET", "/cut", truncated);
    EXPECT_EQ(net.httpGet(url("/cut").c_str()), 0);
    EXPECT_TRUE(net.getBody().empty());
    EXPECT_FALSE(net.getLastError().empty());

    // A body that claims gzip but is not.
    qztest::HttpReply fake = qztest::HttpReply::text(200, "not compressed at all");
    fake.headers.push_back({"Content-Encoding", "gzip"});
    server.route("GET", "/fake", fake);
    EXPECT_EQ(net.httpGet(url("/fake").c_str()), 0);
}

TEST_F(NetworkTest, TruncatedAndOversizedBodiesFail)
{
    qztest::HttpReply cut = qztest::HttpReply::text(200, std::string(5000, 'x'));
    // The server stops after 1000 of 5000 bytes; a partial body counts as no answer, even though
    // status 200 was received.
    cut.truncateAfter = 1000;
    server.route("GET", "/cut", cut);
    EXPECT_EQ(net.httpGet(url("/cut").c_str()), 0);
    EXPECT_TRUE(net.getBody().empty());

    // The limit is inclusive: 4096 bytes pass and 5000 fail.
    net.setMaxBodyBytes(4096);
    server.route("GET", "/big", qztest::HttpReply::text(200, std::string(5000, 'y')));
    server.route("GET", "/fits", qztest::HttpReply::text(200, std::string(4096, 'z')));
    qztest::HttpReply chunked = qztest::HttpReply::text(200, std::string(5000, 'w'));
    chunked.headers.push_back({"Transfer-Encoding", "chunked"});
    // A chunked reply does not announce its total, so the limit has to be checked while data
    // arrives: four chunks make 4000 bytes, the fifth 5000.
    chunked.chunkBytes = 1000;
    server.route("GET", "/bigchunks", chunked);
    EXPECT_EQ(net.httpGet(url("/big").c_str()), 0);
    EXPECT_EQ(net.httpGet(url("/fits").c_str()), 200);
    EXPECT_EQ(net.getBody().size(), 4096u);

    // 20000 equal characters compress to far less than 4096 bytes, so only a count of the inflated
    // bytes can refuse this reply.
    qztest::HttpReply bomb = qztest::HttpReply::text(200, std::string(20000, '0'));
    bomb.gzip = true;
    server.route("GET", "/bomb", bomb);
    EXPECT_EQ(net.httpGet(url("/bomb").c_str()), 0) << "the inflated size is capped too";
}

TEST_F(NetworkTest, OtherSchemesAreRefusedBeforeConnecting)
{
    // An address without a scheme is refused here too, unlike in qzStreamNetwork, which adds one.
    for (const char* address : {"ftp://127.0.0.1/x", "file:///C:/windows/win.ini", "javascript:alert(1)", "", "127.0.0.1/x"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(net.httpGet(address), 0);
        EXPECT_NE(net.getLastError().find("Refused"), std::string::npos);
    }
    EXPECT_EQ(net.httpGet(nullptr), 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NetworkTest, HangingServerAndClosedPortTimeOutWithNoAnswer)
{
    qztest::HttpReply hang;
    hang.hang = true;
    server.route("GET", "/hang", hang);
    net.setTimeouts(1000, 1500);
    DWORD start = GetTickCount();
    EXPECT_EQ(net.httpGet(url("/hang").c_str()), 0);
    // The bound is far above the time-outs set, to allow for a busy machine. The unsigned
    // subtraction stays right when the tick counter wraps.
    EXPECT_LT(GetTickCount() - start, 15000u);

    qztest::HttpServer closed;
    // The address is taken while the server runs and used after it has stopped, which gives a port
    // where this server no longer listens.
    std::string deadUrl = closed.url("/x");
    closed.stop();
    EXPECT_EQ(net.httpGet(deadUrl.c_str()), 0);
}

TEST_F(NetworkTest, AbortFromAnotherThreadEndsARunningRequest)
{
    qztest::HttpReply hang;
    hang.hang = true;
    server.route("GET", "/hang", hang);
    std::thread stopper([this] {
        // Waits until the request has reached the server, so the abort hits a running request and
        // not one still to start.
        server.waitForRequests(1, 10000);
        net.abort();
    });
    DWORD start = GetTickCount();
    EXPECT_EQ(net.httpGet(url("/hang").c_str()), 0);
    stopper.join();
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(net.httpGet(url("/hang").c_str()), 0) << "aborted stays aborted";
    // An abort stays in force for later requests until this call clears it; without it the last
    // request would also return 0.
    net.resetResponse();
    server.route("GET", "/ok", qztest::HttpReply::text(200, "back"));
    EXPECT_EQ(net.httpGet(url("/ok").c_str()), 200);
}

TEST_F(NetworkTest, PostSendsTheBodyAndSavesTheReply)
{
    server.route("POST", "/p", [](const qztest::HttpRequest& request) {
        return qztest::HttpReply::text(200, "got " + request.body);
    });
    // The explicit length keeps the zero byte inside the body. The reply is then 4 + 3 = 7 bytes,
    // which shows that neither direction stops at a zero.
    std::string body("a\0b", 3);
    EXPECT_EQ(net.httpPost(url("/p").c_str(), &body), 200);
    EXPECT_EQ(net.getBody(), std::string("got a\0b", 7));
    // A null body is sent as an empty one, so the reply, and the file saved from it below, is just
    // "got ".
    EXPECT_EQ(net.httpPost(url("/p").c_str(), nullptr), 200);
    std::string file = convertWstringToUtf8(env.path(L"reply.bin"));
    EXPECT_TRUE(net.saveBodyToFile(file.c_str()));
    EXPECT_EQ(qztest::readFile(env.path(L"reply.bin")).value_or(""), "got ");
    // The parent folder does not exist; saving reports failure and does not create it.
    EXPECT_FALSE(net.saveBodyToFile(convertWstringToUtf8(env.path(L"no folder\\x.bin")).c_str()));
}

// Adds a second client to the fixture. The base SetUp prepares only net, so each test calls init
// on stream itself.
class StreamNetworkTest : public NetworkTest
{
protected:
    qzStreamNetwork stream;
};

TEST_F(StreamNetworkTest, FormVariablesAreEncodedAndSchemeIsAdded)
{
    server.route("POST", "/updates/", [](const qztest::HttpRequest& request) {
        return qztest::HttpReply::text(200, request.header("Content-Type") + "|" + request.body);
    });
    stream.init(false);
    stream.addVariable("clientVersion", "0.9.5.1735");
    stream.addVariable("installMode", "a b&c=d");
    stream.addVariable("lastUsedTime", "\xE6\xBE\x84");
    std::string address = url("/updates/").substr(7);  // no scheme, as the updater passes it
    EXPECT_EQ(stream.httpPost(address.c_str(), nullptr), 200);
    // Variables keep the order in which they were added. A space becomes +, while & and = inside a
    // value become %26 and %3D so they cannot split the form; other text is escaped byte by byte
    // as UTF-8.
    EXPECT_EQ(stream.getBody(), "application/x-www-form-urlencoded|clientVersion=0.9.5.1735&installMode=a+b%26c%3Dd"
                                "&lastUsedTime=%E6%BE%84");
    std::istream* in = stream.getBodyStream();
    ASSERT_NE(in, nullptr);
    std::string read((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, stream.getBody());
}

TEST_F(StreamNetworkTest, BodyToFileStaysCompressedForTheCallerToUnpack)
{
    std::string pack(100000, '\0');
    // The pattern repeats every 251 bytes and includes zero bytes; index 9, for example, gives 279
    // % 251 = 28.
    for (size_t i = 0; i < pack.size(); ++i)
        pack[i] = static_cast<char>(i * 31 % 251);
    qztest::HttpReply reply;
    // No Content-Encoding header is sent, so the transfer has no reason to inflate the data and
    // the file keeps its gzip form.
    reply.body = qztest::gzipCompress(pack);  // a gzip file served as plain bytes
    reply.headers.push_back({"Content-Type", "application/octet-stream"});
    server.route("GET", "/pack", reply);
    stream.init(false);
    std::string temp = convertWstringToUtf8(env.path(L"pack.dat"));
    stream.setBodyFile(temp.c_str());
    ASSERT_EQ(stream.httpGet(url("/pack").c_str()), 200);
    EXPECT_TRUE(stream.getBody().empty()) << "the body went to the file";
    std::istream* in = stream.getBodyStream();
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(isZipStream(*in));
    // The probe reads from the stream and must put the position back, or the unpacking below would
    // start past the gzip header.
    EXPECT_EQ(in->tellg(), std::streampos(0)) << "position restored";
    {
        // The inner block closes the output file, so all bytes are written out before it is read
        // back.
        std::ofstream out(env.path(L"pack.exe").c_str(), std::ios::binary);
        EXPECT_TRUE(gunZipStream(*in, out));
    }
    EXPECT_EQ(qztest::readFile(env.path(L"pack.exe")).value_or(""), pack);

    std::istringstream plain("plain text");
    EXPECT_FALSE(isZipStream(plain));
    EXPECT_TRUE(writeFile(convertWstringToUtf8(env.path(L"plain.txt")).c_str(), plain, true));
    EXPECT_EQ(qztest::readFile(env.path(L"plain.txt")).value_or(""), "plain text");

    std::string zipped = qztest::gzipCompress(pack);
    // A stream cut in half still begins like gzip; the failure has to come from the missing end.
    std::istringstream broken(zipped.substr(0, zipped.size() / 2));
    std::ofstream out(env.path(L"broken.exe").c_str(), std::ios::binary);
    EXPECT_FALSE(gunZipStream(broken, out));
}

TEST_F(StreamNetworkTest, AFailedDownloadLeavesNoFile)
{
    qztest::HttpReply cut = qztest::HttpReply::text(200, std::string(50000, 'x'));
    // By the time the reply breaks off, part of it may already be on disk. The failed request must
    // remove that file and offer no body stream.
    cut.truncateAfter = 10000;
    server.route("GET", "/cut", cut);
    stream.init(false);
    std::string temp = convertWstringToUtf8(env.path(L"part.dat"));
    stream.setBodyFile(temp.c_str());
    EXPECT_EQ(stream.httpGet(url("/cut").c_str()), 0);
    EXPECT_FALSE(qztest::fileExists(env.path(L"part.dat")));
    EXPECT_EQ(stream.getBodyStream(), nullptr);
}

TEST(NetworkHelpers, LoopbackServerCountsAsConnectedAndBuffersInflate)
{
    qztest::TestEnvironment env;
    // No server is started in this test; the loopback host in the configuration is enough for the
    // answer.
    ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", L"127.0.0.1:8080"));
    EXPECT_TRUE(checkIfConnectToInternet());

    std::string out;
    EXPECT_TRUE(gunzipBuffer(qztest::gzipCompress("abc"), out, 100));
    EXPECT_EQ(out, "abc");
    // The limit of 100 applies to the output: 1000 equal letters compress to less than that, yet
    // inflating them must fail.
    EXPECT_FALSE(gunzipBuffer(qztest::gzipCompress(std::string(1000, 'a')), out, 100));
    EXPECT_FALSE(gunzipBuffer("plain", out, 100));
}

} // namespace

// Each byte comes well within the receive time-out, yet the whole transfer has a deadline:
// in memory and to a file (which is then removed).
// The bound before the answer is for the server, not for the line: a large body sent slowly goes through
// while it keeps moving (a crash report of several MiB on a slow uplink), even though sending takes far
// longer than the bound.
TEST(NetworkUpload, ALargeBodyOnASlowLineGoesThroughWhileItKeepsMoving)
{
    qztest::TestEnvironment env;
    // The 8 MiB body is 128 pieces of 64 KiB; at 50 ms for each that is about 6.4 s, past both the
    // 3000 ms bound and the 4500 ms checked at the end.
    sharetest::SlowReadingServer server(64 * 1024, 50);
    ASSERT_TRUE(server.started());
    qzNetwork net;
    net.init(false);
    net.setTimeouts(1000, 3000);
    const std::string body(8 * 1024 * 1024, 'r');
    const DWORD begin = GetTickCount();
    EXPECT_EQ(200, net.httpPost(server.url("/CR/").c_str(), body, "application/octet-stream")) << net.getLastError();
    EXPECT_EQ(body.size(), server.bodyBytes());
    EXPECT_GT(GetTickCount() - begin, 4500u) << "sending took no longer than the bound";
}

TEST_F(StreamNetworkTest, AServerThatDripsItsReplyMeetsTheOverallDeadline)
{
    qztest::HttpReply drip = qztest::HttpReply::text(200, std::string(400, 'd'));
    drip.chunkBytes = 1;
    drip.chunkDelayMs = 50;  // 20 s for the whole body
    server.route("GET", "/drip", drip);
    stream.init(false);
    stream.setTimeouts(5000, 5000);
    // One byte every 50 ms never reaches the 5000 ms time-outs, so only this limit on the whole
    // transfer can end the request. The error text checked below tells the two apart.
    stream.setTransferDeadline(2000);
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "to a file" : "in memory");
        std::string temp = convertWstringToUtf8(env.path(L"drip.dat"));
        stream.setBodyFile(toFile ? temp.c_str() : "");
        DWORD start = GetTickCount();
        EXPECT_EQ(stream.httpGet(url("/drip").c_str()), 0);
        EXPECT_LT(GetTickCount() - start, 15000u);
        EXPECT_NE(stream.getLastError().find("longer than allowed"), std::string::npos) << stream.getLastError();
        EXPECT_FALSE(qztest::fileExists(env.path(L"drip.dat")));
    }
}

// A reader that falls behind holds the transfer's thread: only a bounded part of the reply waits in memory, and
// once it reads again every byte arrives, in order.
TEST(HttpTransfer, AReaderThatFallsBehindHoldsTheTransferAndLosesNothing)
{
    qztest::TestEnvironment env;
    qztest::HttpServer server;
    ASSERT_TRUE(server.started()) << server.error();
    std::string body(8 * 1024 * 1024, '\0');
    // The first term repeats every 256 bytes and the second adds one per 4096-byte block, so
    // neighbouring blocks differ: index 0 gives 0 and index 4096 gives 1. A lost or swapped block
    // then shows in the comparison.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    qztest::HttpReply reply;
    reply.headers = {{"Content-Type", "application/octet-stream"}};
    reply.body = body;
    server.route("GET", "/large", reply);
    qzHttpTransfer::Request request;
    request.verb = L"GET";
    request.url = server.wurl("/large");
    std::shared_ptr<qzHttpTransfer> transfer = qzHttpTransfer::start(request);
    ASSERT_TRUE(transfer);
    qzHttpTransfer::Head head;
    const DWORD begin = GetTickCount();
    // Each wait is bounded to 100 ms and the head is asked for again after it, so a missed signal
    // costs only a short delay.
    while (!transfer->takeHead(head) && GetTickCount() - begin < 20000)
        WaitForSingleObject(transfer->changed(), 100);
    ASSERT_EQ(head.status, 200);

    // Time enough for the whole reply over the loopback, were nothing holding the thread.
    Sleep(3000);
    std::deque<std::string> chunks;
    bool ended = false;
    std::string error;
    // The first read after the pause. What waited must fit within MaxWaitingBytes, and ended must
    // still be false because the rest of the reply has not come through.
    transfer->takeChunks(chunks, ended, error);
    size_t waiting = 0;
    for (const std::string& chunk : chunks)
        waiting += chunk.size();
    EXPECT_LE(waiting, qzHttpTransfer::MaxWaitingBytes);
    EXPECT_FALSE(ended);

    std::string received;
    for (const std::string& chunk : chunks)
        received += chunk;
    // The batch has been added to received, so it is emptied before each further read; otherwise
    // old chunks could be counted twice.
    chunks.clear();
    // The 60 s count from the start of the transfer and include the pause, so a stalled transfer
    // ends the loop and fails the check on ended.
    while (!ended && GetTickCount() - begin < 60000) {
        WaitForSingleObject(transfer->changed(), 100);
        transfer->takeChunks(chunks, ended, error);
        for (const std::string& chunk : chunks)
            received += chunk;
        chunks.clear();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(error, "");
    ASSERT_EQ(received.size(), body.size());
    // Compared as a bool so that a failure does not print two strings of 8 MiB.
    EXPECT_TRUE(received == body) << "the reply arrived changed";
}
