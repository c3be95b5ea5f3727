#pragma once
// Pushes a top-level window's buffer to the screen with per-pixel alpha when asked by a paint-screen event.
#include <functional>
#include <wx/event.h>
#include <wx/gdicmn.h>

class wxWindow;
class qzTransWindow;
class qzPaintScreenEvent;

class qzScreenPainter : public wxEvtHandler
{
public:
    qzScreenPainter(qzTransWindow* object, wxWindow* window);
    ~qzScreenPainter() override;

    virtual void enable(bool enable);
    virtual void onPaintScreen(qzPaintScreenEvent& event);
    bool isConnected() const { return m_connected; }

private:
    qzTransWindow* m_object;
    wxWindow* m_window;
    bool m_connected;
};

// Takes the copy region and pushes the buffer when something changed and the window shows.
void paintBufferToScreen(qzTransWindow* object, wxWindow* window);

// What one push sent: the window, the area of the window that was updated, and whether that was the
// whole window. Tests count pushes with it.
struct qzScreenPush
{
    wxWindow* window;
    wxRect updated;
    bool whole;
    bool succeeded;
};
void setScreenPushObserver(std::function<void(const qzScreenPush&)> observer);
