/*
 * Accepts loopback connections on one thread and answers each of them on a thread of its own,
 * where a loop reads a request, records it, looks up a handler and writes the reply. Input passes
 * from SocketReader through parseRequestHead and the body readers into an HttpRequest. mutex_
 * guards the routes, the recorded requests and the connection list, while changed_ announces both
 * new requests and shutdown. stopping_ ends the socket waits and the timed waits. Shutdown depends
 * on order: set the flag, join the acceptor, then join the connection threads without holding the
 * mutex.
 */
#include "HttpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "TestEnvironment.h"

namespace qztest {

namespace {

// Limit for a request head and for a chunked trailer line. readUntil applies it while the
// delimiter is still absent, so a longer head passes if its end has already arrived in the buffer.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

bool equalsNoCase(const std::string& a, const std::string& b) {
    // The size test comes first because _strnicmp compares just a.size() characters; without it
    // "Host" would equal "Hostname".
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool containsNoCase(const std::string& text, const std::string& word) {
    // Substring search, so one word is found inside a list such as "keep-alive, Upgrade". An
    // absent header arrives here as an empty string and matches none of the words the callers
    // pass.
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    return it != text.end();
}

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    // Text made up of blanks alone has no first character to keep; returning here keeps npos out
    // of the substr arithmetic below.
    if (begin == std::string::npos) return std::string();
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        // Other codes still get a non-empty phrase, so the status line keeps its three parts: 299
        // is sent as "HTTP/1.1 299 Status".
        default: return "Status";
    }
}

// Under Wine shutdown() does not wake a thread blocked in recv, so no thread
// blocks in a socket call: every wait is a short select that gives up once
// the server stops.
bool waitUntilReady(SOCKET socket, bool forWriting, const std::atomic<bool>& stopping) {
    while (!stopping) {
        // select overwrites the set with its result, so the set is rebuilt on each pass.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        // The interval is in microseconds: 50 * 1000 is 50 ms, which is about the longest a
        // waiting thread takes to notice stopping_.
        timeval interval{0, 50 * 1000};
        const int ready = ::select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &interval);
        if (ready > 0) return true;
        // A select error gives the same result as a stopped server. Callers treat both as the end
        // of the connection or of the accept loop.
        if (ready < 0) return false;
    }
    return false;
}

bool sendAll(SOCKET socket, const char* data, std::size_t size, const std::atomic<bool>& stopping) {
    while (size > 0) {
        if (!waitUntilReady(socket, true, stopping)) return false;
        // send may take fewer bytes than offered, so the loop advances by what was really sent.
        // Capping a piece at 16 KB keeps the cast to int in range and brings the loop back to the
        // stop check between pieces.
        const int sent = ::send(socket, data, int(std::min<std::size_t>(size, 16 * 1024)), 0);
        if (sent <= 0) return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool sendAll(SOCKET socket, const std::string& data, const std::atomic<bool>& stopping) {
    return sendAll(socket, data.data(), data.size(), stopping);
}

// Reads bytes from a connection into a buffer that persists across requests.
class SocketReader {
public:
    SocketReader(SOCKET socket, const std::atomic<bool>& stopping) : socket_(socket), stopping_(stopping) {}

    // Reads until `buffer_` holds `delimiter`; returns the text before it.
    bool readUntil(const std::string& delimiter, std::size_t limit, std::string& out) {
        // The buffer is searched before the socket is read, since an earlier read may already have
        // brought in the next line or a whole pipelined request.
        for (;;) {
            const auto found = buffer_.find(delimiter);
            if (found != std::string::npos) {
                out = buffer_.substr(0, found);
                // Only the text and its delimiter are removed. What follows is the start of the
                // body or of the next request and must stay for the next call.
                buffer_.erase(0, found + delimiter.size());
                return true;
            }
            if (buffer_.size() > limit || !fill()) return false;
        }
    }

    bool readExactly(std::size_t count, std::string& out) {
        // A count of 0 returns an empty string without touching the socket, so "Content-Length: 0"
        // does not wait for bytes that will not come.
        while (buffer_.size() < count) {
            if (!fill()) return false;
        }
        out = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return true;
    }

private:
    bool fill() {
        if (!waitUntilReady(socket_, false, stopping_)) return false;
        char chunk[16384];
        const int got = ::recv(socket_, chunk, sizeof chunk, 0);
        // 0 means the peer closed its side and a negative value is an error; neither can supply
        // the missing bytes, so both end the read.
        if (got <= 0) return false;
        buffer_.append(chunk, std::size_t(got));
        return true;
    }

    SOCKET socket_;
    // Refers to the server's own flag, so the server has to outlive the reader. stop() ensures
    // this by joining the connection threads.
    const std::atomic<bool>& stopping_;
    std::string buffer_;
};

bool parseRequestHead(const std::string& head, HttpRequest& request) {
    // The head comes without its closing blank line. A request with no headers therefore has no
    // CRLF at all, lineEnd is npos, and the header loop below is skipped.
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    // If there is no first space, npos + 1 wraps to 0 and this search also yields npos, so testing
    // both results afterwards is enough.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.version = requestLine.substr(secondSpace + 1);
    if (request.method.empty() || request.target.empty() ||
        request.version.compare(0, 5, "HTTP/") != 0)
        return false;
    const auto question = request.target.find('?');
    // Without a '?' the position is npos and substr returns the whole target.
    // "/upload?kind=log&n=2" splits into "/upload" and "kind=log&n=2".
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);

    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        // The split is at the first colon, so a value such as "localhost:8080" keeps its own.
        // Headers are appended in arrival order, duplicates included.
        request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return true;
}

// Joins chunks until the one of size 0. "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" gives "hello
// world".
bool readChunkedBody(SocketReader& reader, std::string& body) {
    for (;;) {
        std::string sizeLine;
        if (!reader.readUntil("\r\n", 1024, sizeLine)) return false;
        char* end = nullptr;
        // Chunk sizes are hexadecimal, so "1a" means 26 bytes. Parsing stops at the first other
        // character, which skips an extension after ';'. If no digit was read, end still points at
        // the start and the body is rejected.
        const unsigned long size = std::strtoul(sizeLine.c_str(), &end, 16);
        if (end == sizeLine.c_str()) return false;
        if (size == 0) {
            std::string trailer;
            // Trailer lines are read and dropped. They must be consumed, or the next request on
            // this connection would begin in the middle of them.
            do {  // trailer lines up to the empty one
                if (!reader.readUntil("\r\n", kMaxHeaderBytes, trailer)) return false;
            } while (!trailer.empty());
            return true;
        }
        std::string chunk, crlf;
        // The CRLF after the data is not part of the body; taking its two bytes here puts the
        // reader at the next size line.
        if (!reader.readExactly(size, chunk) || !reader.readExactly(2, crlf)) return false;
        body += chunk;
    }
}

bool wantsKeepAlive(const HttpRequest& request) {
    const std::string connection = request.header("Connection");
    // HTTP/1.0 closes unless the client asks to keep the connection, while later versions stay
    // open unless the client asks to close.
    if (request.version == "HTTP/1.0") return containsNoCase(connection, "keep-alive");
    return !containsNoCase(connection, "close");
}

bool hasHeader(const HttpHeaders& headers, const std::string& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return equalsNoCase(header.first, name); });
}

}  // namespace

// Shared between the serving thread and connections_. The serving thread sets finished but leaves
// the socket open; reapFinished or stop closes it after joining, so the handle value cannot be
// reused while the thread still works with it.
struct HttpServer::Connection {
    SOCKET socket = INVALID_SOCKET;
    std::thread thread;
    std::atomic<bool> finished{false};
};

std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name)) return value;
    }
    return std::string();
}

bool HttpRequest::hasHeader(const std::string& name) const {
    // The qualified name is needed: inside this member a plain hasHeader would find the member
    // itself and not the free function.
    return qztest::hasHeader(headers, name);
}

HttpReply HttpReply::text(int status, std::string body, std::string contentType) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

std::string gzipCompress(const std::string& data) {
    z_stream stream{};
    // 15 selects the largest window and the added 16 asks zlib for a gzip header and trailer in
    // place of the zlib ones.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete the
    // stream. The string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, uLong(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool gzipDecompress(const std::string& data, std::string& out) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    out.clear();
    int result = Z_OK;
    char buffer[16384];
    // Input that breaks off ends the loop too: once inflate can make no progress it returns
    // Z_BUF_ERROR, not Z_OK.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Both conditions matter: the stream must reach its end, and no bytes may follow it. On false,
    // out may already hold the part decoded so far.
    return result == Z_STREAM_END && stream.avail_in == 0;
}

HttpServer::HttpServer() : listener_(INVALID_SOCKET) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        error_ = "WSAStartup failed";
        return;
    }
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        error_ = "socket failed: " + std::to_string(WSAGetLastError());
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port. getsockname below writes the chosen one back into
    // address, from where port_ takes it.
    address.sin_port = 0;
    int length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The error code is read before closesocket, which could replace it. port_ stays 0 on this
        // path, and that is what started() reports.
        error_ = "bind/listen failed: " + std::to_string(WSAGetLastError());
        ::closesocket(listener);
        return;
    }
    listener_ = listener;
    port_ = ntohs(address.sin_port);
    // Started last, because acceptLoop reads listener_ without a lock and needs it to be set
    // already.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
    // The threads use Winsock until they are joined, so stop() has to finish before WSACleanup.
    stop();
    WSACleanup();
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::wstring HttpServer::wurl(const std::string& path) const { return widen(url(path)); }

void HttpServer::route(const std::string& method, const std::string& path, HttpReply reply) {
    // The lambda owns a copy of the reply and returns a fresh copy per request, so connection
    // threads share no reply they could modify.
    route(method, path, [reply](const HttpRequest&) { return reply; });
}

void HttpServer::route(const std::string& method, const std::string& path, HttpHandler handler) {
    addRoute(Route{method, path, false, std::move(handler)});
}

void HttpServer::routePrefix(const std::string& method, const std::string& prefix, HttpReply reply) {
    routePrefix(method, prefix, [reply](const HttpRequest&) { return reply; });
}

void HttpServer::routePrefix(const std::string& method, const std::string& prefix,
                             HttpHandler handler) {
    addRoute(Route{method, prefix, true, std::move(handler)});
}

void HttpServer::addRoute(Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A route is identified by kind, method and path together. An exact "/a" and a prefix "/a" can
    // therefore exist side by side.
    routes_.erase(std::remove_if(routes_.begin(), routes_.end(),
                                 [&](const Route& old) {
                                     return old.prefix == route.prefix && old.method == route.method &&
                                            old.path == route.path;
                                 }),
                  routes_.end());
    routes_.push_back(std::move(route));
}

HttpHandler HttpServer::findHandler(const HttpRequest& request) const {
    // Whole target over path alone over prefixes (longer first); a named
    // method over "*"; among equals the newest route.
    auto score = [&](const Route& route) -> std::size_t {
        // A score of 0 means no match.
        if (route.method != "*" && route.method != request.method) return 0;
        std::size_t rank = 0;
        // The ranks are bands 1 << 20 apart. A prefix adds twice its length, which leaves the
        // lowest bit for a named method: GET "/files/" scores 1048576 + 14 + 1 and GET
        // "/files/deep/" 1048576 + 24 + 1. The length cap keeps the highest prefix score at
        // 2097151, one below the band of exact paths at 2097152.
        if (!route.prefix && route.path == request.target) rank = 3 << 20;
        else if (!route.prefix && route.path == request.path) rank = 2 << 20;
        else if (route.prefix && request.target.compare(0, route.path.size(), route.path) == 0)
            rank = (1 << 20) + std::min<std::size_t>(route.path.size(), (1 << 19) - 1) * 2;
        if (rank == 0) return 0;
        return rank + (route.method == "*" ? 0 : 1);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    const Route* best = nullptr;
    std::size_t bestScore = 0;
    for (const Route& route : routes_) {
        const std::size_t current = score(route);
        if (current > 0 && current >= bestScore) {
            best = &route;
            bestScore = current;
        }
    }
    if (!best) return [](const HttpRequest&) { return HttpReply::text(404, "no route\n"); };
    // Returns a copy made under the lock. The handler then runs unlocked, so it may call route()
    // or requests() without deadlock, and replacing its route meanwhile does not destroy it.
    return best->handler;
}

void HttpServer::record(const HttpRequest& request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    // Delayed and hanging replies wait on changed_ too. notify_one could wake one of those and
    // leave waitForRequests asleep.
    changed_.notify_all();
}

std::vector<HttpRequest> HttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t HttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool HttpServer::waitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts what is stored now, so clearRequests starts the count again. The predicate is tested
    // first, and an already satisfied count returns at once; a time-out returns false.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= count; });
}

void HttpServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

void HttpServer::acceptLoop() {
    const SOCKET listener = SOCKET(listener_);
    while (waitUntilReady(listener, false, stopping_)) {
        SOCKET client = ::accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        // A real server answers small replies at once: without this, each reply waits for
        // Nagle's algorithm against the client's delayed acknowledgement (about 40 ms).
        const BOOL noDelay = TRUE;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        auto connection = std::make_shared<Connection>();
        connection->socket = client;
        // stop() sets the flag under this same mutex. A new connection is therefore either listed
        // before stop() collects the list or refused here, and no thread is left unjoined.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            ::closesocket(client);
            return;
        }
        reapFinished();
        // The thread is stored while the mutex is held, so reapFinished and stop cannot see the
        // connection before its thread member is set, even if serve returns immediately.
        connection->thread = std::thread([this, connection] { serve(connection); });
        connections_.push_back(connection);
    }
}

void HttpServer::reapFinished() {
    // The caller must hold mutex_. Joining under it cannot deadlock, because serve sets finished
    // as its last statement and takes no lock after that.
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            ::closesocket((*it)->socket);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpServer::serve(std::shared_ptr<Connection> connection) {
    const SOCKET socket = connection->socket;
    SocketReader reader(socket, stopping_);
    // Waits that end early when the server stops; true when not stopped.
    auto pause = [this](int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns the predicate, so the negation is true when the full time passed. A
        // wake-up caused by a recorded request rechecks the flag and goes on waiting.
        return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
    };
    bool keepOpen = true;
    while (keepOpen && !stopping_) {
        std::string head;
        // A closed connection, an overlong head and a stopping server all end the loop here
        // without a reply.
        if (!reader.readUntil("\r\n\r\n", kMaxHeaderBytes, head)) break;
        HttpRequest request;
        if (!parseRequestHead(head, request)) {
            sendAll(socket, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", stopping_);
            break;
        }
        // The interim reply must go out before the body is read, since such a client may hold back
        // the body until it sees it.
        if (containsNoCase(request.header("Expect"), "100-continue"))
            sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n", stopping_);
        bool bodyRead = true;
        if (containsNoCase(request.header("Transfer-Encoding"), "chunked")) {
            bodyRead = readChunkedBody(reader, request.body);
        } else if (request.hasHeader("Content-Length")) {
            bodyRead = reader.readExactly(std::strtoul(request.header("Content-Length").c_str(), nullptr, 10),
                                          request.body);
        }
        if (!bodyRead) break;
        // Recording comes before the handler, the delay and the hang, so a test can wait for a
        // request whose reply is still pending.
        record(request);

        HttpReply reply;
        // An exception leaving the thread function would terminate the whole test process, so it
        // becomes a 500 reply.
        try {
            reply = findHandler(request)(request);
        } catch (...) {
            reply = HttpReply::text(500, "handler threw\n");
        }
        if (reply.hang) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_.load(); });
            break;
        }
        if (reply.delayMs > 0 && !pause(reply.delayMs)) break;

        const std::string body = reply.gzip ? gzipCompress(reply.body) : reply.body;
        // Measured on the bytes to be sent, after compression. The default truncateAfter is the
        // largest size_t, which no body exceeds.
        const bool truncated = reply.truncateAfter < body.size();
        // After a cut body the connection has to close; otherwise the client would take the next
        // reply for the missing bytes.
        keepOpen = wantsKeepAlive(request) && !truncated;
        std::string head_out = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                               (reply.reason.empty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
        for (const auto& [name, value] : reply.headers) head_out += name + ": " + value + "\r\n";
        if (!hasHeader(reply.headers, "Content-Length"))
            head_out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        if (reply.gzip && !hasHeader(reply.headers, "Content-Encoding"))
            head_out += "Content-Encoding: gzip\r\n";
        if (!keepOpen) head_out += "Connection: close\r\n";
        head_out += "\r\n";
        if (!sendAll(socket, head_out, stopping_)) break;

        const std::size_t toSend = truncated ? reply.truncateAfter : body.size();
        // HEAD gets the same headers, including the length of the body, but no body bytes.
        const bool headOnly = request.method == "HEAD";
        if (!headOnly && reply.chunkBytes > 0) {
            bool ok = true;
            // This only paces a plain body and is not chunked transfer encoding. With 20 bytes and
            // chunkBytes 5, pieces start at 0, 5, 10 and 15, with pauses before the last three.
            for (std::size_t sent = 0; ok && sent < toSend; sent += reply.chunkBytes) {
                if (sent > 0 && reply.chunkDelayMs > 0 && !pause(reply.chunkDelayMs)) ok = false;
                else ok = sendAll(socket, body.data() + sent, std::min(reply.chunkBytes, toSend - sent), stopping_);
            }
            if (!ok) break;
        } else if (!headOnly && !sendAll(socket, body.data(), toSend, stopping_)) {
            break;
        }
    }
    ::shutdown(socket, SD_SEND);
    // The shutdown above already shows the client the end of the stream, although the handle stays
    // open until it is reaped. This must remain the last statement, because reapFinished joins
    // this thread while holding the mutex.
    connection->finished = true;
}

void HttpServer::stop() {
    {
        // Setting the flag under the mutex prevents a lost wake-up: a waiter cannot test the flag,
        // miss the notification and then go to sleep. stop() joins the connection threads, so a
        // handler, which runs on one of them, must not call it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_.exchange(true)) return;
    }
    changed_.notify_all();
    // Once the acceptor is joined, no connection can be added and the listener has no user left.
    // The thread is not joinable if the constructor failed.
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listener_ != INVALID_SOCKET) {
        ::closesocket(SOCKET(listener_));
        listener_ = INVALID_SOCKET;
    }
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is moved out so that the joins run without the mutex; serving threads may still
        // need it to record a request or leave a wait.
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        if (connection->thread.joinable()) connection->thread.join();
        ::closesocket(connection->socket);
    }
}

}  // namespace qztest
