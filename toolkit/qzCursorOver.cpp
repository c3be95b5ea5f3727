/*
 * Climbs from the window under the mouse through its parents; a null window counts as not hovered.
 */
#include "toolkit/qzCursorOver.h"

#include <wx/utils.h>
#include <wx/window.h>

bool qzIsCursorOver(wxWindow* window)
{
    if (!window)
        return false;
    for (wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition()); under; under = under->GetParent()) {
        if (under == window)
            return true;
    }
    return false;
}
