#include "manager/qzGalleryParts.h"

qzGalleryParts& qzGalleryParts::current()
{
    static qzGalleryParts parts = programGalleryParts();
    return parts;
}
