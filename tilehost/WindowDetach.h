#pragma once
// The colour windows leave their parent before wx deletes them later: the parent (a widget's bridge
// window or another colour window) may go first and would otherwise delete them at once.
#include <wx/window.h>

inline void detachFromParent(wxWindow* window)
{
    if (window->GetParent())
        window->Reparent(nullptr);
}
