/*
 * Finds the gallery's interface on the running wx application by dynamic_cast; the other two
 * functions pass its null on.
 */
#include "manager/gallery/model/GalleryApp.h"
#include <wx/app.h>

GalleryApp* galleryApp()
{
    return dynamic_cast<GalleryApp*>(wxApp::GetInstance());
}

qzManagerWindow* galleryMainWindow()
{
    GalleryApp* app = galleryApp();
    return app ? app->getManagerWindow() : nullptr;
}

qzLibrary* galleryLibrary()
{
    GalleryApp* app = galleryApp();
    return app ? &app->getLibrary() : nullptr;
}
