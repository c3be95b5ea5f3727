#pragma once
// What the add-widget window needs of the program that opens it: the library the widget goes into, the
// download manager for the widget's description, and who hears of new views and of the window's end.
class qzDownloadManager;
class qzIView;
class qzLibrary;

class qzIAddWidgetWindowOwner
{
public:
    virtual qzLibrary& getLibrary() = 0;
    // Null when downloads cannot be queued.
    virtual qzDownloadManager* getDownloadManager() = 0;
    // Takes over one reference to view.
    virtual void onViewAdded(qzIView* view) = 0;
    virtual void onAddWidgetWindowDestroyed() = 0;

protected:
    ~qzIAddWidgetWindowOwner() = default;
};
