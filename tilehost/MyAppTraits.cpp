/*
 * Hands wx a new MyEventLoop each time it asks for a loop.
 */
#include "tilehost/MyAppTraits.h"

#include "tilehost/MyEventLoop.h"

wxEventLoopBase* MyAppTraits::CreateEventLoop()
{
    return new MyEventLoop();
}
