#pragma once
// Fixtures of the colour dialog and colour picking tests: wx with its idle time, message boxes answered
// and recorded instead of shown, prepared pictures, the real cursor, and pixels read from the screen.
#include <windows.h>
#include <wx/bitmap.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>
#include <vector>

namespace colourtest {

// Answers every message box with OK while it lives and keeps its texts.
class BoxRecorder : public wxModalDialogHook
{
public:
    BoxRecorder() { Register(); }
    ~BoxRecorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

    struct Box
    {
        wxString message, caption;
        long style;
    };
    std::vector<Box> boxes;
};

// Queued events, this thread's messages, then the idle time in which wx deletes destroyed windows.
void runIdle();
// Pumps until condition holds or timeoutMs passed.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// The one shown top-level window of type Window, or null.
template <class Window>
Window* shownWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<Window*>(window))
            if (found->IsShown())
                return found;
    return nullptr;
}

// A picture of width x height drawn by GDI into a 32-bit bitmap, as the widget's page is drawn.
wxBitmap drawnPicture(int width, int height, const std::function<void(HDC, const RECT&)>& paint);
// The colour a prepared picture has at (x, y): plain, a gradient, or noise with no colour twice in a row.
COLORREF plainColour(int x, int y);
COLORREF gradientColour(int x, int y);
COLORREF noiseColour(int x, int y);
void paintWith(HDC dc, const RECT& bounds, COLORREF (*colourAt)(int, int));

// The real cursor to a screen point, waiting until the system reports it there.
void moveCursor(int x, int y);
// A left click with the real mouse at the cursor's place.
void clickLeft();
// The screen's pixel, as another program would read it.
COLORREF screenPixel(int x, int y);
// The window's screen rectangle as the screen shows it now.
wxBitmap screenCopy(const wxRect& area);

}  // namespace colourtest
