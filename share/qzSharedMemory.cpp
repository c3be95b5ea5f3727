#include "share/qzSharedMemory.h"

#include <new>

qzSharedMemory::qzSharedMemory() = default;

long qzSharedMemory::AddRef()
{
    return m_refs.add();
}

long qzSharedMemory::Release()
{
    long left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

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
    Release();
}
