#pragma once
// Whether the mouse pointer is over a shown window. Tests replace the answer so that hover logic can be
// checked without moving the one real cursor.
#include <functional>

class wxWindow;

bool isPointerOver(wxWindow* window);
// An empty function brings back the real test.
void setPointerOverTest(std::function<bool(wxWindow*)> test);
