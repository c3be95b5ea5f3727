#pragma once
// How a page is reached for its own paint buffer.
class qzIBufferObject;

class qzIPageMemoryCleanup
{
public:
    virtual ~qzIPageMemoryCleanup() {}
    virtual qzIBufferObject* getBufferObject() = 0;
};
