#pragma once
// The gallery's way to the application object: what the gallery's windows and rows ask of it, so that they
// need not know the application class above them. galleryApp() is null when the running wx application is
// not the manager's (the gallery's classes are also built into test programs with an application of their own).
class qzAddToFolderWindow;
class qzDownloadManager;
class qzIGroup;
class qzImageManager;
class qzLibrary;
class qzManagerWindow;

class GalleryApp
{
public:
    virtual qzLibrary& getLibrary() = 0;
    // Null when downloads cannot be queued.
    virtual qzDownloadManager* getDownloadManager() = 0;
    virtual qzImageManager& getImageManager() = 0;
    virtual bool isOnline() const = 0;
    virtual void checkOnlineState() = 0;
    // The gallery's windows; each null while it is not open.
    virtual qzManagerWindow* getManagerWindow() const = 0;
    virtual qzAddToFolderWindow* getAddToFolderWindow() const = 0;
    // The open add-to-folder window registers itself here and forgets itself with null.
    virtual void setAddToFolderWindow(qzAddToFolderWindow* window) = 0;
    virtual void onManagerWindowDestroyed() = 0;
    // A group the gallery created, deleted or renamed. Each takes over the caller's reference to the group.
    virtual void onGroupAdded(qzIGroup* group) = 0;
    virtual void onGroupRemoved(qzIGroup* group) = 0;
    virtual void onGroupRenamed(qzIGroup* group) = 0;

protected:
    ~GalleryApp() = default;
};

GalleryApp* galleryApp();
// The open main window, or null.
qzManagerWindow* galleryMainWindow();
// The manager's library, or null without the manager's application object.
qzLibrary* galleryLibrary();
