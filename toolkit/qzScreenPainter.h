#pragma once
// Pushes a top-level window's buffer to the screen with per-pixel alpha when asked by a paint-screen event.
//
// A push sends only the box of the copy region while the screen holds the rest, which is much
// cheaper for a small change in a large window. That is right only under one rule: every change
// to the buffer is added to the copy region. Paint handlers draw inside their paint region
// (qzPaintDC clips to it) and code that writes the buffer directly must add what it wrote;
// a change outside the copy region stays off the screen until a later change covers it.
// The whole window is pushed after a move or resize, after a failed push, and after the window
// was hidden, since the system need not keep a hidden layered window's picture.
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
    virtual void onShow(wxShowEvent& event);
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
