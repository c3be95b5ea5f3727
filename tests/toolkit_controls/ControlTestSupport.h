#pragma once
// Fixtures of the control tests: the built skin, real mouse and key messages, buffer repaints and ink.
#include <functional>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "../toolkit_paint/PaintTestSupport.h"

class wxWindow;

namespace controltest {

// A picture of the built skin (bin/Images); the test fails when it is missing.
wxBitmap skinBitmap(const wxString& name);

// The cursor to a point of window's client area, and the mouse message that goes with it.
void hover(wxWindow* window, const wxPoint& at = wxPoint(2, 2));
// The cursor far away, and the leave message the system sends then.
void leave(wxWindow* window);
void pressLeft(wxWindow* window, const wxPoint& at = wxPoint(2, 2));
void releaseLeft(wxWindow* window, const wxPoint& at = wxPoint(2, 2));
void click(wxWindow* window, const wxPoint& at = wxPoint(2, 2));
void key(wxWindow* window, int virtualKey);
void typeText(wxWindow* window, const std::wstring& text);

// Runs what waits to be painted: posted repaint requests, then the area collected for the next tick.
void repaint(painttest::TestTopWindow* top);

// Bounding box, in buffer coordinates, of the pixels inside area for which isInk holds; empty when none.
wxRect inkBox(const wxBitmap& buffer, const wxRect& area,
              const std::function<bool(const painttest::Pixel&)>& isInk);
// Pixels that differ from background by more than a little.
std::function<bool(const painttest::Pixel&)> differsFrom(const painttest::Pixel& background);

// The rectangle of window in its top-level window's buffer.
wxRect rectInTop(wxWindow* window);

// Whether the buffer shows picture, unscaled, with its top-left at origin (premultiplied, with a tolerance).
bool bufferShows(const wxBitmap& buffer, const wxPoint& origin, const wxBitmap& picture, int tolerance = 8);

}  // namespace controltest
