#pragma once
// Sends the refresh request of a transparent object to its window.
#include <wx/region.h>

class wxWindow;

// Mode both, push to the screen, add to the copy region; keepValid lets own buffers keep valid parts.
void sendRefreshRequest(wxWindow* window, const wxRegion& region, bool immediate, bool keepValid);
