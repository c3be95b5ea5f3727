#pragma once
// The library's payload arena. A command's string payload is copied into a block owned by the arena
// (each block holds one reference on it) and lives until the command frees it; the channel copies the
// bytes into its frame, so the peer never reads this process's memory.
#include <windows.h>
#include <cstddef>
#include "share/qzRefCount.h"

class qzSharedMemory
{
public:
    // One reference for the creator.
    qzSharedMemory();
    qzSharedMemory(const qzSharedMemory&) = delete;
    qzSharedMemory& operator=(const qzSharedMemory&) = delete;

    long AddRef();
    long Release();

    // Bytes of payloads that are still held (a measure of leaks, read by tests).
    size_t getBytesInUse() const;

private:
    friend class qzCmdMsg;
    ~qzSharedMemory() = default;
    char* allocateBlock(size_t bytes);
    void freeBlock(char* block, size_t bytes);

    qzRefCount m_refs;
    volatile LONG m_bytesInUse = 0;
};
