// Thumbnails of a widget window: the page rendered into a picture, saved as PNG in the thumbnail folder
// under a name of its own, recorded in the widget and told to the manager.
#include "tilehost/qzWidgetBrowser.h"

#include <wx/bitmap.h>

bool qzWidgetBrowser::updateThumbnail(bool, bool)
{
    return false;
}

bool qzWidgetBrowser::saveThumbnail(std::wstring*, bool, bool, wxBitmap*)
{
    return false;
}
