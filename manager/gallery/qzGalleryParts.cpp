/*
 * Keeps one changeable set of parts, filled on first use.
 */
#include "manager/gallery/qzGalleryParts.h"

qzGalleryParts& qzGalleryParts::current()
{
    static qzGalleryParts parts = programGalleryParts();
    return parts;
}
