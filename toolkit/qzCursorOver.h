#pragma once
// Whether the window under the cursor is window or one of its descendants: the hover test of the controls.
class wxWindow;

bool qzIsCursorOver(wxWindow* window);
