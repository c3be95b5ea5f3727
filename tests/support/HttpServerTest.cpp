/*
 * Checks the test server from the outside with two clients: a bare Winsock client that shows the
 * exact bytes, time-outs and closes, and WinINet. A typical test starts its own server, adds
 * routes, sends requests and compares the parsed replies with what the server recorded. roundTrip
 * reads until the server closes, so its requests ask for a close or provoke one. Time checks have
 * lower limits somewhat below the configured delay and generous upper ones, which tolerates coarse
 * clocks and slow machines.
 */
#include "tests/support/HttpServer.h"

#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/WaitFor.h"

using namespace qztest;

namespace {

// What a plain socket client saw of one exchange.
struct RawResult {
    std::string bytes;
    bool closedByServer = false;  // recv returned 0
    // Set for WSAETIMEDOUT alone. After another receive error, such as a reset, both flags stay
    // false.
    bool timedOut = false;
    // Stays 0 when no byte arrived.
    DWORD firstByteMs = 0;        // since the request was sent
    DWORD totalMs = 0;
};

class RawClient {
public:
    explicit RawClient(unsigned short port) {
        WSADATA wsa;
        // Winsock counts its start-ups. With its own, the client keeps working after the server
        // has been destroyed, which the hanging test relies on.
        WSAStartup(MAKEWORD(2, 2), &wsa);
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // The result is kept and not asserted, because a constructor cannot use the ASSERT macros;
        // callers check connected().
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        ::closesocket(socket_);
        WSACleanup();
    }
    bool connected() const { return connected_; }

    // A single send call with no loop; a partly accepted request counts as failure.
    bool send(const std::string& data) { return ::send(socket_, data.data(), int(data.size()), 0) == int(data.size()); }

    // Reads until the server closes, `stopAfter` bytes arrived, or no byte came for receiveTimeoutMs.
    RawResult receive(int receiveTimeoutMs, std::size_t stopAfter = std::string::npos) {
        RawResult result;
        // Windows expects this option as a DWORD in milliseconds. It limits a single recv, not the
        // whole exchange, so a slow stream can go on as long as bytes keep coming.
        const DWORD timeout = DWORD(receiveTimeoutMs);
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        const DWORD start = GetTickCount();
        char buffer[4096];
        // The limit is tested between reads, so the result can be longer than stopAfter if more
        // bytes were already waiting.
        while (result.bytes.size() < stopAfter) {
            const int got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got == 0) {
                result.closedByServer = true;
                break;
            }
            if (got < 0) {
                result.timedOut = WSAGetLastError() == WSAETIMEDOUT;
                break;
            }
            // Has to come before the append, because an empty result is what marks the first data.
            if (result.bytes.empty()) result.firstByteMs = GetTickCount() - start;
            result.bytes.append(buffer, std::size_t(got));
        }
        result.totalMs = GetTickCount() - start;
        return result;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    bool connected_ = false;
};

struct ParsedReply {
    // Remains 0 when the bytes held no complete header block, so a missing reply fails a status
    // check.
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (_stricmp(key.c_str(), name.c_str()) == 0) return value;
        return std::string();
    }
};

ParsedReply parseReply(const std::string& bytes) {
    ParsedReply reply;
    const auto headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return reply;
    const std::string head = bytes.substr(0, headEnd);
    // Takes everything after the blank line without looking at Content-Length, which lets tests
    // compare the announced length with what really arrived.
    reply.body = bytes.substr(headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    // In "HTTP/1.1 200 OK" the first space is at 8, so atoi starts at 9 and stops after 200. The
    // reason begins behind the second space, at 13, and may itself contain spaces, as "Try Later"
    // does.
    reply.status = std::atoi(statusLine.c_str() + statusLine.find(' ') + 1);
    reply.reason = statusLine.substr(statusLine.find(' ', statusLine.find(' ') + 1) + 1);
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        // Skips the colon and the single space that the server writes after it.
        reply.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return reply;
}

// One request on a fresh connection, read to the server's close.
ParsedReply roundTrip(const HttpServer& server, const std::string& request, RawResult* raw = nullptr) {
    RawClient client(server.port());
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.send(request));
    // If the server kept the connection open, this would wait ten seconds after the last byte
    // before returning.
    const RawResult result = client.receive(10000);
    if (raw) *raw = result;
    return parseReply(result.bytes);
}

std::string get(const std::string& target, const std::string& method = "GET") {
    // "Connection: close" makes the server end the stream, which is how roundTrip knows that the
    // reply is complete.
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

}  // namespace

TEST(HttpServer, ListensOnAnEphemeralLoopbackPort) {
    // Both servers are alive at once, so the system cannot give them the same port.
    HttpServer first, second;
    ASSERT_TRUE(first.started()) << first.error();
    ASSERT_TRUE(second.started()) << second.error();
    EXPECT_NE(first.port(), second.port());
    EXPECT_EQ(first.url("/a?b=1"), "http://127.0.0.1:" + std::to_string(first.port()) + "/a?b=1");
    EXPECT_EQ(first.wurl("/"), L"http://127.0.0.1:" + std::to_wstring(first.port()) + L"/");
}

TEST(HttpServer, RoutesByMethodAndPath) {
    HttpServer server;
    server.route("GET", "/exact", HttpReply::text(200, "exact"));
    server.route("GET", "/exact?v=2", HttpReply::text(200, "exact with query"));
    server.routePrefix("GET", "/files/", HttpReply::text(200, "files"));
    server.routePrefix("GET", "/files/deep/", HttpReply::text(200, "deep"));
    server.routePrefix("*", "/any", HttpReply::text(200, "any method"));
    server.route("POST", "/exact", HttpReply::text(201, "posted"));
    // Registers the same method and path twice in a row; the "/replaced" case below then expects
    // the second body.
    server.route("GET", "/replaced", HttpReply::text(200, "old"));
    server.route("GET", "/replaced", HttpReply::text(200, "new"));
    // The lambda is called on the spot, so route receives a finished HttpReply and not a handler.
    server.route("GET", "/unavailable", [] {
        HttpReply reply = HttpReply::text(503, "later");
        reply.reason = "Try Later";
        reply.headers.emplace_back("Retry-After", "5");
        return reply;
    }());

    struct Case {
        const char* method;
        const char* target;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"GET", "/exact", 200, "exact"},
        {"GET", "/exact?v=1", 200, "exact"},             // the path alone matches
        {"GET", "/exact?v=2", 200, "exact with query"},  // the whole target is more specific
        {"POST", "/exact", 201, "posted"},
        {"PUT", "/exact", 404, "no route\n"},
        {"GET", "/exact/more", 404, "no route\n"},       // exact means exact
        {"GET", "/files/a.png", 200, "files"},
        {"GET", "/files/deep/b.png", 200, "deep"},       // the longest prefix wins
        {"DELETE", "/anything", 200, "any method"},
        {"GET", "/replaced", 200, "new"},
        {"GET", "/unavailable", 503, "later"},
    };
    // Each case uses a fresh connection, so the result depends on the route table and not on an
    // earlier exchange. "/anything" matches the prefix "/any" because prefixes compare characters,
    // not path segments.
    for (const auto& c : cases) {
        const ParsedReply reply = roundTrip(server, get(c.target, c.method));
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target;
        EXPECT_EQ(reply.body, c.body) << c.method << " " << c.target;
        EXPECT_EQ(reply.header("Content-Length"), std::to_string(std::string(c.body).size()));
    }
    const ParsedReply unavailable = roundTrip(server, get("/unavailable"));
    EXPECT_EQ(unavailable.reason, "Try Later");
    EXPECT_EQ(unavailable.header("Retry-After"), "5");
    EXPECT_EQ(unavailable.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(roundTrip(server, get("/exact")).reason, "OK");
}

TEST(HttpServer, GzipBodyIsCompressedAndDecodesBack) {
    HttpServer server;
    std::string text;
    // Two hundred nearly identical lines compress well, which makes the limit of a quarter of the
    // original size below easy to meet.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of a compressible reply\n";
    HttpReply reply = HttpReply::text(200, text);
    reply.gzip = true;
    server.route("GET", "/z", reply);

    const ParsedReply got = roundTrip(server, get("/z"));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.header("Content-Encoding"), "gzip");
    // The announced length must count the compressed bytes, since those are what the client reads.
    EXPECT_EQ(got.header("Content-Length"), std::to_string(got.body.size()));
    EXPECT_LT(got.body.size(), text.size() / 4);
    std::string inflated;
    ASSERT_TRUE(gzipDecompress(got.body, inflated));
    EXPECT_EQ(inflated, text);
    // Plain text lacks the gzip header. The cut stream below loses five of the eight trailer
    // bytes, so its text can be decoded but its checksum cannot be completed; both must be
    // refused.
    EXPECT_FALSE(gzipDecompress(text, inflated));
    EXPECT_FALSE(gzipDecompress(got.body.substr(0, got.body.size() - 5), inflated));
}

TEST(HttpServer, DelaysTheReply) {
    HttpServer server;
    HttpReply reply = HttpReply::text(200, "late");
    reply.delayMs = 400;
    server.route("GET", "/slow", reply);
    RawResult raw;
    const ParsedReply got = roundTrip(server, get("/slow"), &raw);
    EXPECT_EQ(got.body, "late");
    // The client's clock starts after its send has returned, and GetTickCount moves in steps of
    // several milliseconds, so the limit is 50 ms below the delay.
    EXPECT_GE(raw.firstByteMs, 350u);
    EXPECT_LT(raw.firstByteMs, 5000u);
}

TEST(HttpServer, HangingReplyMeetsTheClientTimeOutAndStopStillEndsPromptly) {
    // Held by pointer so that the server can be destroyed in mid-test while the client still
    // exists.
    auto server = std::make_unique<HttpServer>();
    HttpReply hang;
    hang.hang = true;
    server->route("GET", "/hang", hang);
    RawClient client(server->port());
    ASSERT_TRUE(client.send(get("/hang")));
    const RawResult result = client.receive(500);
    EXPECT_TRUE(result.timedOut);
    EXPECT_TRUE(result.bytes.empty());
    // Makes sure the request has been read before the shutdown is timed.
    ASSERT_TRUE(server->waitForRequests(1, 5000)) << "a hanging request is still recorded";

    const DWORD start = GetTickCount();
    server.reset();  // the destructor stops with the connection still open
    // The hanging thread sleeps on a condition variable without a time limit, so a prompt end
    // shows that stopping wakes it.
    EXPECT_LT(GetTickCount() - start, 3000u);
    const RawResult afterStop = client.receive(3000);
    // An orderly close and a reset both pass; what fails is a time-out, which would mean that the
    // connection was left open.
    EXPECT_TRUE(afterStop.closedByServer || !afterStop.timedOut);
    EXPECT_TRUE(afterStop.bytes.empty());
}

TEST(HttpServer, StopEndsIdleAndDelayedConnections) {
    auto server = std::make_unique<HttpServer>();
    HttpReply delayed = HttpReply::text(200, "never sent");
    // A minute is far beyond the three seconds allowed below, so stop() can pass only by
    // interrupting the delay.
    delayed.delayMs = 60000;
    server->route("GET", "/delayed", delayed);
    // Sends nothing, so its server thread is still waiting for a request head when stop() is
    // called.
    RawClient idle(server->port());
    RawClient waiting(server->port());
    ASSERT_TRUE(waiting.send(get("/delayed")));
    // The request is recorded before its delay begins. From here on, stop() meets a reply that has
    // not been sent.
    ASSERT_TRUE(server->waitForRequests(1, 5000));
    const DWORD start = GetTickCount();
    server->stop();
    server->stop();  // again: nothing happens
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_TRUE(waiting.receive(3000).bytes.empty());
}

TEST(HttpServer, TruncatedBodyAnnouncesMoreThanItSends) {
    HttpServer server;
    HttpReply reply = HttpReply::text(200, std::string(1000, 'x'));
    reply.truncateAfter = 100;
    server.route("GET", "/cut", reply);
    RawResult raw;
    // This request does not ask for a close, so the close checked below has to come from the
    // truncation itself.
    const ParsedReply got = roundTrip(server, "GET /cut HTTP/1.1\r\nHost: h\r\n\r\n", &raw);  // keep-alive asked
    EXPECT_EQ(got.header("Content-Length"), "1000");
    EXPECT_EQ(got.body, std::string(100, 'x'));
    EXPECT_TRUE(raw.closedByServer) << "the connection closes after the cut";
}

TEST(HttpServer, StreamsTheBodySlowlyInPieces) {
    HttpServer server;
    HttpReply reply = HttpReply::text(200, "0123456789abcdefghij");
    // 20 bytes in pieces of 5 make four pieces with three pauses of 150 ms, 450 ms in all; the
    // check asks for 400. The time is counted from the first byte, which arrives before the first
    // pause.
    reply.chunkBytes = 5;
    reply.chunkDelayMs = 150;
    server.route("GET", "/stream", reply);
    RawResult raw;
    const ParsedReply got = roundTrip(server, get("/stream"), &raw);
    EXPECT_EQ(got.body, "0123456789abcdefghij");
    EXPECT_GE(raw.totalMs - raw.firstByteMs, 400u) << "three pauses between four pieces";
}

TEST(HttpServer, RecordsRequestsWithHeadersAndBodies) {
    HttpServer server;
    server.route("POST", "/upload", HttpReply::text(200, "ok"));
    // The blanks around the X-Custom value are deliberate: the recorded value must come back
    // trimmed, with its inner space kept.
    roundTrip(server, "POST /upload?kind=log&n=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Custom:  spaced value \r\n"
                     "Content-Length: 11\r\nConnection: close\r\n\r\nhello world");
    // Chunks of 5 and 6 bytes carry the same text as the request above, so both recorded bodies
    // must be equal.
    roundTrip(server, "POST /upload HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    const ParsedReply continued = [&] {
        RawClient client(server.port());
        client.send("POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nExpect: 100-continue\r\n"
                    "Connection: close\r\n\r\n");
        // The interim reply is exactly 25 bytes: 21 for the status line and 4 for the two line
        // ends. The server then waits for the body, so no part of the final reply can be mixed in.
        const RawResult interim = client.receive(5000, 25);
        EXPECT_EQ(interim.bytes, "HTTP/1.1 100 Continue\r\n\r\n");
        client.send("data");
        return parseReply(client.receive(5000).bytes);
    }();
    EXPECT_EQ(continued.status, 200);

    const auto requests = server.requests();
    // The three exchanges ran one after another, each recorded before its reply, so the indexes
    // below follow the sending order.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/upload?kind=log&n=2");
    EXPECT_EQ(requests[0].path, "/upload");
    EXPECT_EQ(requests[0].query, "kind=log&n=2");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(requests[0].header("x-custom"), "spaced value");
    EXPECT_TRUE(requests[0].hasHeader("HOST"));
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    EXPECT_EQ(requests[0].body, "hello world");
    EXPECT_EQ(requests[1].body, "hello world");
    EXPECT_EQ(requests[2].body, "data");
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpServer, AnswersSeveralRequestsOnOneConnection) {
    HttpServer server;
    server.route("GET", "/a", HttpReply::text(200, "first"));
    server.route("GET", "/b", HttpReply::text(200, "second"));
    RawClient client(server.port());
    // Both requests go out in one send, so the server may receive the second along with the first
    // and has to keep it buffered until the first is answered.
    ASSERT_TRUE(client.send("GET /a HTTP/1.1\r\nHost: h\r\n\r\nGET /b HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
    const RawResult raw = client.receive(5000);
    EXPECT_TRUE(raw.closedByServer);
    // Searching from 1 passes over the first status line at 0 and finds where the second reply
    // begins.
    const auto second = raw.bytes.find("HTTP/1.1 200", 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(parseReply(raw.bytes.substr(0, second)).body, "first");
    EXPECT_EQ(parseReply(raw.bytes.substr(second)).body, "second");
}

TEST(HttpServer, RejectsMalformedRequestsAndKeepsServing) {
    HttpServer server;
    server.route("GET", "/ok", HttpReply::text(200, "fine"));
    // Each input fails a different check: no spaces in the request line, a version that does not
    // start with "HTTP/", and a header line without a colon.
    for (const char* bad : {"NONSENSE\r\n\r\n", "GET /x FTP/1.0\r\n\r\n", "GET /x HTTP/1.1\r\nno colon\r\n\r\n"}) {
        EXPECT_EQ(roundTrip(server, bad).status, 400) << bad;
    }
    EXPECT_EQ(roundTrip(server, get("/ok")).body, "fine");
    EXPECT_EQ(server.requestCount(), 1u) << "only well-formed requests are recorded";
}

TEST(HttpServer, HandlerSeesTheRequestAndParallelClientsAreAllRecorded) {
    HttpServer server;
    server.routePrefix("GET", "/echo/", [](const HttpRequest& request) {
        // "/echo/" has six characters, so substr(6) leaves the number. Returning path and header
        // together shows that both belong to the same request.
        return HttpReply::text(200, request.path.substr(6) + "|" + request.header("X-N"));
    });
    std::vector<std::thread> clients;
    // Sized before the threads start: each thread writes its own element, and the vector does not
    // grow meanwhile, so no lock is needed.
    std::vector<std::string> bodies(8);
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop changes it while the threads run.
        clients.emplace_back([&, i] {
            bodies[i] = roundTrip(server, "GET /echo/" + std::to_string(i) + " HTTP/1.1\r\nX-N: " + std::to_string(i) +
                                             "\r\nConnection: close\r\n\r\n")
                            .body;
        });
    }
    for (auto& client : clients) client.join();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bodies[i], std::to_string(i) + "|" + std::to_string(i));
    // The server records before it replies and all clients have been joined, so the eight requests
    // are already there and this returns at once.
    EXPECT_TRUE(server.waitForRequests(8, 1000));
    EXPECT_EQ(server.requestCount(), 8u);
}

namespace {

// WinINet, the client the programs use, against the server.
struct InternetHandle {
    HINTERNET handle;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    ~InternetHandle() {
        // A failed open leaves a null handle, which is skipped. Locals are destroyed in reverse
        // order, so the request closes before its connection and the connection before the
        // session.
        if (handle) InternetCloseHandle(handle);
    }
};

struct WinInetResult {
    // When false, error holds the reason, while status and body keep their defaults.
    bool sent = false;
    DWORD error = 0;
    DWORD status = 0;
    std::string body;
};

WinInetResult winInetRequest(const HttpServer& server, const wchar_t* method, const wchar_t* path,
                             const std::string& body = {}, const wchar_t* headers = nullptr,
                             DWORD receiveTimeoutMs = 10000) {
    WinInetResult result;
    // Direct access bypasses a configured proxy, so the request goes straight to the loopback
    // server.
    InternetHandle session(InternetOpenW(L"qztest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    InternetSetOptionW(session.handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs, sizeof receiveTimeoutMs);
    InternetHandle connection(
        InternetConnectW(session.handle, L"127.0.0.1", server.port(), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(HttpOpenRequestW(connection.handle, method, path, nullptr, nullptr, nullptr,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI,
                                            0));
    // Wine 8 ignores time-outs set on the session handle; the request's own count.
    InternetSetOptionW(request.handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs, sizeof receiveTimeoutMs);
    // A length of -1 tells WinINet to measure the null-terminated headers itself. The cast is
    // needed because the parameter is not const.
    result.sent = HttpSendRequestW(request.handle, headers, headers ? DWORD(-1) : 0,
                                   const_cast<char*>(body.data()), DWORD(body.size()));
    if (!result.sent) {
        // Read before returning, because the destructors close handles and could change the last
        // error.
        result.error = GetLastError();
        return result;
    }
    DWORD size = sizeof result.status;
    // The number flag makes WinINet write a DWORD straight into status and not a string.
    HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &result.status, &size, nullptr);
    char buffer[4096];
    DWORD got = 0;
    while (InternetReadFile(request.handle, buffer, sizeof buffer, &got) && got > 0) result.body.append(buffer, got);
    return result;
}

}  // namespace

TEST(HttpServerWithWinInet, ServesGetAndRecordsPost) {
    HttpServer server;
    HttpReply zipped = HttpReply::text(200, "{\"name\":\"clock\"}", "application/json");
    zipped.gzip = true;
    server.route("GET", "/qz/17", zipped);
    server.route("POST", "/report", HttpReply::text(200, "stored"));

    // The server compresses because of the route's gzip flag, whatever this header says; the
    // header is sent so that its recording can be checked below. WinINet was not asked to decode,
    // so the body arrives compressed.
    const WinInetResult got = winInetRequest(server, L"GET", L"/qz/17", {}, L"Accept-Encoding: gzip\r\n");
    ASSERT_TRUE(got.sent) << got.error;
    EXPECT_EQ(got.status, 200u);
    std::string inflated;
    ASSERT_TRUE(gzipDecompress(got.body, inflated));
    EXPECT_EQ(inflated, "{\"name\":\"clock\"}");

    const WinInetResult posted =
        winInetRequest(server, L"POST", L"/report?id=3", "a=1&b=2", L"Content-Type: application/x-www-form-urlencoded\r\n");
    ASSERT_TRUE(posted.sent) << posted.error;
    EXPECT_EQ(posted.body, "stored");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");
    // WinINet builds this header from the agent name given to InternetOpenW.
    EXPECT_EQ(requests[0].header("User-Agent"), "qztest");
    EXPECT_EQ(requests[1].target, "/report?id=3");
    EXPECT_EQ(requests[1].body, "a=1&b=2");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(HttpServerWithWinInet, HangingReplyEndsInTheClientsReceiveTimeOut) {
    HttpServer server;
    HttpReply hang;
    hang.hang = true;
    server.route("GET", "/hang", hang);
    const DWORD start = GetTickCount();
    const WinInetResult got = winInetRequest(server, L"GET", L"/hang", {}, nullptr, 800);
    const DWORD elapsed = GetTickCount() - start;
    // HttpSendRequestW waits for the reply's headers, so a server that stays silent makes the send
    // itself fail.
    EXPECT_FALSE(got.sent);
    // Windows says ERROR_INTERNET_TIMEOUT; Wine 8 says ERROR_INTERNET_CONNECTION_ABORTED.
    EXPECT_TRUE(got.error == ERROR_INTERNET_TIMEOUT || got.error == ERROR_INTERNET_CONNECTION_ABORTED) << got.error;
    // Shows that the client really waited for about its 800 ms and did not fail at once, for
    // instance on a refused connection.
    EXPECT_GE(elapsed, 700u);
    EXPECT_LT(elapsed, 8000u);
}
