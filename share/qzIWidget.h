#pragma once
// A widget of the library. Texts are UTF-8. Setters change memory only; save writes the row.
// The previous-state copies handed out by reload and save answer the getters and refuse everything else.
#include "share/AutoCleanComInterface.h"
#include "share/Utf8StringRet.h"
#include <windows.h>

class qzObjectIns;

class qzIWidget
{
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;

    virtual int getDatabaseID() = 0;
    // EWK_WEB, EWK_EMBED or EWK_TAG.
    virtual int getKind() = 0;

    virtual Utf8StringRet getName() = 0;
    virtual void setName(const char* name) = 0;
    virtual Utf8StringRet getDescription() = 0;
    virtual void setDescription(const char* text) = 0;
    virtual Utf8StringRet getTags() = 0;
    virtual void setTags(const char* tags) = 0;
    // false: the code as stored.
    virtual Utf8StringRet getCode(bool expanded = false) = 0;
    virtual void setCode(const char* code) = 0;
    virtual Utf8StringRet getWidgetURL() = 0;
    virtual void setWidgetURL(const char* url) = 0;
    virtual Utf8StringRet getThumbnailURL() = 0;
    virtual void setThumbnailURL(const char* url) = 0;
    // A bare file name in the thumbnail folder; anything else is refused.
    virtual Utf8StringRet getThumbnail() = 0;
    virtual bool setThumbnail(const char* name) = 0;
    virtual bool isDownloadedThumbnail() = 0;
    virtual void setDownloadedThumbnail(bool downloaded) = 0;
    virtual unsigned getServerWidgetID() = 0;
    virtual void setServerWidgetID(unsigned id) = 0;
    virtual unsigned getVersion() = 0;
    virtual void setVersion(unsigned version) = 0;
    virtual int getWidth() = 0;
    virtual void setWidth(int width) = 0;
    virtual int getHeight() = 0;
    virtual void setHeight(int height) = 0;
    // -1 none, -11 always centred, -10 centred once.
    virtual int getInitialX() = 0;
    virtual void setInitialX(int x) = 0;
    virtual int getInitialY() = 0;
    virtual void setInitialY(int y) = 0;
    virtual int getColorFilterStatus() = 0;
    virtual void setColorFilterStatus(int status) = 0;
    virtual COLORREF getFilterColor() = 0;
    virtual void setFilterColor(COLORREF color) = 0;
    virtual int getReducedWidth() = 0;
    virtual void setReducedWidth(int width) = 0;
    virtual int getReducedHeight() = 0;
    virtual void setReducedHeight(int height) = 0;

    virtual bool isDefaultThumbnail() = 0;
    virtual bool needsThumbnailDownload() = 0;
    // The thumbnail folder, ending in "\\".
    virtual Utf8StringRet getThumbnailFolder() = 0;
    // Folder and name; empty when the stored name is not a plain file name.
    virtual Utf8StringRet getThumbnailPath() = 0;
    virtual bool canShow() = 0;
    // The text that re-creates this widget (or this instance of it) when added again.
    virtual Utf8StringRet getInstanceCode(qzObjectIns* instance) = 0;

    // Re-reads the row and drops unsaved changes; hands back the state before.
    virtual AutoCleanComInterface<qzIWidget> reload() = 0;
    // Writes the row (a new widget gets its id); hands back the state before (empty for a new row).
    virtual AutoCleanComInterface<qzIWidget> save(bool notify) = 0;
    virtual bool save(AutoCleanComInterface<qzIWidget>& previous, bool notify) = 0;
    // With an instance: shows it where it is. Without: a new instance on the current workstation.
    virtual bool show(qzObjectIns* instance, bool notify) = 0;

protected:
    virtual ~qzIWidget() {}
};
