#include "tests/share_core/SlowReadingServer.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

namespace sharetest {

SlowReadingServer::SlowReadingServer(size_t pieceBytes, unsigned pauseMs)
    : m_pieceBytes(pieceBytes), m_pauseMs(pauseMs), m_listener(INVALID_SOCKET)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A small window, so the sender's pace follows the reading and not the buffers.
    int window = 8 * 1024;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&window), sizeof(window));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        return;
    }
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serveOne(); });
}

SlowReadingServer::~SlowReadingServer()
{
    if (m_listener != INVALID_SOCKET)
        closesocket(static_cast<SOCKET>(m_listener));
    if (m_thread.joinable())
        m_thread.join();
    WSACleanup();
}

std::string SlowReadingServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void SlowReadingServer::serveOne()
{
    SOCKET client = accept(static_cast<SOCKET>(m_listener), nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    std::string head;
    char byte = 0;
    while (head.find("\r\n\r\n") == std::string::npos && recv(client, &byte, 1, 0) == 1)
        head += byte;
    size_t expected = 0;
    const size_t at = head.find("Content-Length:");
    if (at != std::string::npos)
        expected = std::strtoul(head.c_str() + at + 15, nullptr, 10);
    std::vector<char> piece(m_pieceBytes);
    size_t taken = 0;
    while (taken < expected) {
        size_t inPiece = 0;
        while (inPiece < m_pieceBytes && taken < expected) {
            const int got = recv(client, piece.data(), static_cast<int>(std::min(m_pieceBytes - inPiece, expected - taken)), 0);
            if (got <= 0) {
                closesocket(client);
                return;
            }
            inPiece += static_cast<size_t>(got);
            taken += static_cast<size_t>(got);
        }
        m_bodyBytes = taken;
        Sleep(m_pauseMs);
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    shutdown(client, SD_SEND);
    Sleep(200);
    closesocket(client);
}

}  // namespace sharetest
