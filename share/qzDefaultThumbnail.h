#pragma once
// The default widget thumbnail: kept in the thumbnail folder so a record naming it always finds a picture.
#include <string>

class qzDefaultThumbnail
{
public:
    // Writes the picture into the thumbnail folder when it is missing; false when it cannot be written.
    static bool ensureInFolder();
    // The built-in picture (an 89 x 89 PNG).
    static std::string pngBytes();
};
