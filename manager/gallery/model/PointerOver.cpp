/*
 * Answers from the replacement test when one is set, otherwise from the window's screen rectangle.
 */
#include "manager/gallery/model/PointerOver.h"
#include <wx/utils.h>
#include <wx/window.h>

namespace {
std::function<bool(wxWindow*)>& pointerTest()
{
    // Made at first use, so it is ready even for a caller running during static initialization.
    static std::function<bool(wxWindow*)> test;
    return test;
}
}  // namespace

bool isPointerOver(wxWindow* window)
{
    if (!window)
        return false;
    if (pointerTest())
        return pointerTest()(window);
    return window->IsShownOnScreen() && window->GetScreenRect().Contains(wxGetMousePosition());
}

void setPointerOverTest(std::function<bool(wxWindow*)> test)
{
    pointerTest() = std::move(test);
}
