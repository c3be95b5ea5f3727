// Built in place of qzGalleryProgramParts.cpp while the sources of the group rows, the menu toolbar, the
// action bar or the name match are not in the tree yet: the window then opens without them.
#include "manager/qzGalleryParts.h"

qzGalleryParts programGalleryParts()
{
    return qzGalleryParts();
}
