#pragma once
// What the handle bar asks of a widget window: its code and address, its place, dragging and closing.
#include <windows.h>
#include <string>

class qzIWidgetMove
{
public:
    virtual ~qzIWidgetMove() = default;
    // UTF-8; empty when there is nothing to give.
    virtual std::string getCode() = 0;
    virtual std::string getURL() = 0;
    virtual HWND getWindow() = 0;
    virtual void getWindowRect(RECT& rect) = 0;
    // Pairs may nest; the position is saved when the outermost pair ends.
    virtual void beginMove() = 0;
    virtual void endMove() = 0;
    virtual bool isMoving() = 0;
    // The user closes the widget: it is hidden and its window goes.
    virtual void close() = 0;
    virtual void captureThumbnail() = 0;
};
