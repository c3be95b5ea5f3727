#pragma once
// A small HTTP/1.1 server for tests: 127.0.0.1 on an ephemeral port, its own
// accept thread and one thread per connection, canned replies routed by method
// and path, every request recorded. stop() (and the destructor) closes every
// socket, so even a hanging reply never holds a test.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qztest {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent, e.g. "/qz/17?x=1"
    std::string path;    // target without the query
    std::string query;   // after '?', without it
    std::string version; // "HTTP/1.1"
    HttpHeaders headers; // in arrival order, names as sent
    std::string body;    // after Content-Length or chunked decoding

    // First value of a header, case-insensitive name; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string reason;   // empty: the usual phrase for status
    HttpHeaders headers;  // Content-Length, Content-Encoding are added unless given
    std::string body;     // uncompressed
    bool gzip = false;    // send body gzip-compressed with "Content-Encoding: gzip"
    int delayMs = 0;      // wait before the status line
    bool hang = false;    // read the request, then never answer (until stop())
    // Announce the full Content-Length but send only this many body bytes, then close.
    std::size_t truncateAfter = static_cast<std::size_t>(-1);
    // Stream the body in pieces of chunkBytes with chunkDelayMs between them (0: at once).
    std::size_t chunkBytes = 0;
    int chunkDelayMs = 0;

    static HttpReply text(int status, std::string body,
                          std::string contentType = "text/plain; charset=utf-8");
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

class HttpServer {
public:
    // Listens at once; started() says whether binding worked (error() says why not).
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool started() const { return port_ != 0; }
    const std::string& error() const { return error_; }
    unsigned short port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (path should start with '/').
    std::string url(const std::string& path = "/") const;
    std::wstring wurl(const std::string& path = "/") const;

    // Method "*" matches any method. An exact route matches the path or the whole
    // target; a prefix route matches the start of the target, the longest prefix
    // wins, and exact routes win over prefixes. A new route for the same method and
    // path replaces the old one. Unmatched requests get 404.
    void route(const std::string& method, const std::string& path, HttpReply reply);
    void route(const std::string& method, const std::string& path, HttpHandler handler);
    void routePrefix(const std::string& method, const std::string& prefix, HttpReply reply);
    void routePrefix(const std::string& method, const std::string& prefix, HttpHandler handler);

    // Copies of the requests received so far, in arrival order.
    std::vector<HttpRequest> requests() const;
    std::size_t requestCount() const;
    // Waits (with deadline) until at least `count` requests were recorded.
    bool waitForRequests(std::size_t count, int timeoutMs) const;
    void clearRequests();

    // Closes the listener and every connection and joins all threads. Idempotent.
    void stop();

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        HttpHandler handler;
    };
    struct Connection;

    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);
    HttpHandler findHandler(const HttpRequest& request) const;
    void record(const HttpRequest& request);
    void addRoute(Route route);
    void reapFinished();

    std::atomic<bool> stopping_{false};
    std::uintptr_t listener_;  // SOCKET
    unsigned short port_ = 0;
    std::string error_;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Route> routes_;
    std::vector<HttpRequest> requests_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// gzip (RFC 1952) of `data`; tests use it to build or check bodies.
std::string gzipCompress(const std::string& data);
// Inverse of gzipCompress; nothing when `data` is not a valid gzip stream.
bool gzipDecompress(const std::string& data, std::string& out);

}  // namespace qztest
