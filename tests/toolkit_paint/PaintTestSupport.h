#pragma once
// Fixtures of the paint tests: a layered top-level window, panels that record their paints,
// a stand-in for the gallery's page object, a pixel reader and a push counter.
#include <cstdint>
#include <string>
#include <vector>
#include <wx/frame.h>

#include "tests/support/TestEnvironment.h"
#include "toolkit/qzIBufferObject.h"
#include "toolkit/qzScreenPainter.h"
#include "toolkit/qzTransPanel.h"
#include "toolkit/qzTransWindow.h"

namespace painttest {

// Premultiplied pixel of a buffer, read straight from its bits.
struct Pixel
{
    int b, g, r, a;
    bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};
Pixel pixelAt(const wxBitmap& bitmap, int x, int y);
std::string describe(const Pixel& pixel);
// Pixel of a colour with alpha, as the buffer holds it (premultiplied, +-tolerance compared by isNear()).
Pixel premultiplied(const wxColour& colour);
// Fills rect of bitmap through a graphics context on a memory DC, as paint handlers draw.
void fillRect(wxBitmap& bitmap, const wxRect& rect, const wxColour& colour);
bool isNear(const Pixel& a, const Pixel& b, int tolerance = 2);

// Names of the windows whose paint action ran, in order.
std::vector<std::string>& paintLog();

// Layered top-level window whose paint action clears its area and fills it with a background colour.
class TestTopWindow : public wxFrame, public qzTransWindow
{
public:
    explicit TestTopWindow(const wxSize& size, int features = ETOF_PAINT_SCHEDULER | ETOF_SCREEN_PAINTER |
                                                               ETOF_PAINT_CONVERTOR,
                           const wxColour& background = wxColour(0, 0, 255, 255));
    wxBitmap& buffer() { return *paintBuffer().bufferBitmap; }
    wxRegion& copyRegion() { return *paintBuffer().copyRegion; }
    wxRegion& delayRegion() { return *paintBuffer().delayRegion; }

private:
    void onPaintAction(qzPaintActionEvent& event);
    wxColour m_background;
};

// Panel that logs its name when it paints; filled with colour.
class RecordingPanel : public qzTransPanel
{
public:
    RecordingPanel(const std::string& name, qzITransObject* parentObject, wxWindow* parent, const wxRect& rect,
                   bool transparent = true, const wxColour& colour = wxColour(255, 0, 0, 255));
    int paintCount = 0;
    wxRegion lastPaintRegion;
    int delayRefreshCount = 0;
    void delayRefresh(const wxRegion& region) override;

protected:
    void onPaintAction(qzPaintActionEvent& event) override;

private:
    std::string m_name;
};

// The gallery page's buffer object: its own window's size, offsets by window mapping.
class StubBufferObject : public qzIBufferObject
{
public:
    explicit StubBufferObject(wxWindow* window, const wxPoint& scroll = wxPoint(0, 0))
        : m_window(window), m_scroll(scroll)
    {
    }
    wxSize getSize() override;
    wxPoint getOffsetIn(wxWindow* window) override;
    wxPoint getScrollOffset() override { return m_scroll; }
    wxRect getRect() override;

private:
    wxWindow* m_window;
    wxPoint m_scroll;
};

// Counts the pushes to the screen while it lives.
class PushCounter
{
public:
    PushCounter();
    ~PushCounter();
    int count() const { return static_cast<int>(pushes.size()); }
    std::vector<qzScreenPush> pushes;
};

// A fresh data folder with a log file of its own, for tests that read the log.
class LogCapture
{
public:
    LogCapture();
    std::string text() const;

private:
    qztest::TestEnvironment m_environment;
};

// Lets queued events and window messages (paints, timers) run.
void runPendingEvents();

}  // namespace painttest
