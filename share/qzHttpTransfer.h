#pragma once
// One HTTP exchange run by WinINet on a thread of its own. The caller waits with its own deadlines and
// abort event and may walk away: the transfer keeps its state alive until its thread ends, so a WinINet
// call that ignores its time-outs can never hold the caller.
#include "share/qzInternetSession.h"

#include <windows.h>

#include <deque>
#include <memory>
#include <string>

class qzHttpTransfer
{
public:
    struct Request
    {
        std::wstring verb;
        std::wstring url;
        std::string body;
        bool hasBody = false;
        std::wstring headers;
        bool systemProxy = true;
        bool verifyHostname = true;
        bool verifyPeer = true;
        DWORD connectTimeoutMs = 15000;
        DWORD receiveTimeoutMs = 30000;
        // The session to run in; when null the transfer opens one of its own.
        std::shared_ptr<qzInternetSession> session;
    };

    // What the caller learns, step by step.
    struct Head
    {
        int status = 0;
        std::string header;
        bool gzip = false;
        unsigned long long length = 0;  // 0: not announced
    };

    // Starts the thread; null when it could not start.
    static std::shared_ptr<qzHttpTransfer> start(const Request& request);
    static constexpr size_t ReadChunkBytes = 16 * 1024;
    static constexpr size_t MaxWaitingChunks = 64;
    static constexpr size_t MaxWaitingBytes = ReadChunkBytes * MaxWaitingChunks;
    ~qzHttpTransfer();

    // Signalled whenever something new is there (head, chunk, end).
    HANDLE changed() const { return m_changed; }
    // Take what arrived: true when the head is known (then copied once into head).
    bool takeHead(Head& head);
    // Moves the chunks that arrived into `out`; `ended` is set once the thread has finished reading. At most
    // MaxWaitingBytes wait to be taken: the thread then waits for room, so a reader that stops must cancel.
    void takeChunks(std::deque<std::string>& out, bool& ended, std::string& error);
    // Tells the thread to stop at its next step.
    void cancel();
    // Bytes of the request body handed to the connection so far.
    unsigned long long sentBytes();

private:
    qzHttpTransfer() = default;
    static DWORD WINAPI threadMain(void* holder);
    void run();
    bool exchange();
    bool send(void* request);
    void finish(const std::string& error);
    bool push(std::string chunk);
    bool cancelled();

    Request m_request;
    CRITICAL_SECTION m_lock;
    HANDLE m_changed = nullptr;
    // Signalled when the reader took chunks or the transfer was cancelled: a held thread looks again.
    HANDLE m_room = nullptr;
    bool m_headReady = false;
    bool m_headTaken = false;
    Head m_head;
    std::deque<std::string> m_chunks;
    bool m_ended = false;
    std::string m_error;
    bool m_cancelled = false;
    unsigned long long m_sentBytes = 0;
};
