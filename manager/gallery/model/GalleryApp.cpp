#include "manager/GalleryApp.h"
#include "manager/MyApp.h"

MyApp* galleryApp()
{
    return dynamic_cast<MyApp*>(wxApp::GetInstance());
}

qzManagerWindow* galleryMainWindow()
{
    MyApp* app = galleryApp();
    return app ? app->getManagerWindow() : nullptr;
}

qzLibrary* galleryLibrary()
{
    MyApp* app = galleryApp();
    return app ? &app->getLibrary() : nullptr;
}
