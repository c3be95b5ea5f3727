/*
 * Each block handed out takes a reference on the arena and adds its size to a byte count, and
 * freeing it undoes both.
 */
#include "share/qzSharedMemory.h"

#include <new>

qzSharedMemory::qzSharedMemory() = default;

size_t qzSharedMemory::getBytesInUse() const
{
    return static_cast<size_t>(m_bytesInUse);
}

char* qzSharedMemory::allocateBlock(size_t bytes)
{
    char* block = new (std::nothrow) char[bytes + 1];
    if (!block)
        return nullptr;
    AddRef();
    InterlockedExchangeAdd(&m_bytesInUse, static_cast<LONG>(bytes));
    return block;
}

void qzSharedMemory::freeBlock(char* block, size_t bytes)
{
    delete[] block;
    InterlockedExchangeAdd(&m_bytesInUse, -static_cast<LONG>(bytes));
    // Comes last, since it may delete this object.
    Release();
}
