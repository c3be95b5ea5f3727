#pragma once
// The add-widget window's drop target: dropped text that looks like widget code replaces the code box.
#include <wx/dnd.h>

class qzAddWidgetWindow;

class DnDWidgetCode : public wxTextDropTarget
{
public:
    explicit DnDWidgetCode(qzAddWidgetWindow* window) : m_window(window) {}

    // false refuses text that is no widget code.
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

private:
    qzAddWidgetWindow* m_window;
};
