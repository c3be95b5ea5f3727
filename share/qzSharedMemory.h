#pragma once
// The library's payload arena. A command's string payload is copied into a block owned by the arena
// (each block holds one reference on it) and lives until the command frees it; the channel copies the
// bytes into its frame, so the peer never reads this process's memory.
#include <windows.h>
#include <cstddef>
#include "share/qzRefCounted.h"

class qzSharedMemory : public qzRefCounted<qzSharedMemory>
{
public:
    // One reference for the creator.
    qzSharedMemory();
    qzSharedMemory(const qzSharedMemory&) = delete;
    qzSharedMemory& operator=(const qzSharedMemory&) = delete;

    // Bytes of payloads that are still held (a measure of leaks, read by tests).
    size_t getBytesInUse() const;

private:
    friend class qzCmdMsg;
    friend class qzRefCounted<qzSharedMemory>;
    ~qzSharedMemory() = default;
    char* allocateBlock(size_t bytes);
    void freeBlock(char* block, size_t bytes);

    volatile LONG m_bytesInUse = 0;
};
