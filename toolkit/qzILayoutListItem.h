#pragma once

#include "toolkit/qzIListItem.h"
#include "toolkit/qzILayoutElement.h"

// A list item the layout can place. It tells the window holding its list when its size
// changed and when it was activated; both are processed at once, not posted.
class qzILayoutListItem : public qzILayoutElement, public qzIListItem
{
public:
    virtual void notifyFormatChanged();
    virtual void notifyActivated();
};

// How a window item moves: into the deferred batch when there is one, else on its own
// without repaint, keeping its size either way. A batch that the system frees or hands back
// under another handle cannot be used again: the moves it holds are applied (when it still
// exists), this one is made on its own and the answer is false.
bool qzMoveWindowTo(wxWindow* window, const wxPoint& position, HDWP batch);
