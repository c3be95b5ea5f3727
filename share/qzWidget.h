/*
 * Declares the record of a widget row and the base class that the widget kinds share. The base
 * combines reference counting with the guarded field access of a library row, and implements
 * loading, saving and showing once for all kinds. A derived kind supplies its instance code and,
 * if it can be shown, its own canShow. Objects are made through createOfKind and end through their
 * reference count.
 */
#pragma once
// The live record of one widget row; one object per row and process.
#include "share/qzIWidget.h"
#include "share/qzLibraryCore.h"
#include "share/qzLibraryRow.h"
#include "share/qzRefCounted.h"
#include "share/qzShareConstants.h"
#include <memory>
#include <string>

class qzLibraryCore;

// Holds the columns of a row for all kinds together; a kind uses the fields it needs and the
// others keep their defaults. A new field also needs its column in the three SQL statements,
// bindFields and readRow.
struct _qzWidgetRecord
{
    // 0 until the first insert has given the row its id.
    int id = 0;
    int kind = 0;
    std::string name, description, tags, code, url, widgetUrl;
    // Has to stay equal to DefaultThumbnail, which isDefaultThumbnail compares with.
    std::string thumbnail = "qzdefaultTumbnail.png";
    std::string thumbnailUrl;
    bool thumbnailDownloaded = false;
    unsigned serverId = 0, version = 0;
    int width = 0, height = 0, initialX = -1, initialY = -1;
    int filterStatus = 0;
    COLORREF filterColor = 0;
    int reducedW = 0, reducedH = 0, viewW = 0, viewH = 0, offsetX = 0, offsetY = 0, tagSize = 0;
};

class qzWidget : public qzRefCounted<qzWidget, qzIWidget>, public qzLibraryRow<_qzWidgetRecord>
{
public:
    static const char* const DefaultThumbnail;

    int getDatabaseID() override;
    int getKind() override;
    Utf8StringRet getName() override;
    void setName(const char* name) override;
    Utf8StringRet getDescription() override;
    void setDescription(const char* text) override;
    Utf8StringRet getTags() override;
    void setTags(const char* tags) override;
    Utf8StringRet getCode(bool expanded = false) override;
    void setCode(const char* code) override;
    Utf8StringRet getWidgetURL() override;
    void setWidgetURL(const char* url) override;
    Utf8StringRet getThumbnailURL() override;
    void setThumbnailURL(const char* url) override;
    Utf8StringRet getThumbnail() override;
    bool setThumbnail(const char* name) override;
    bool isDownloadedThumbnail() override;
    void setDownloadedThumbnail(bool downloaded) override;
    unsigned getServerWidgetID() override;
    void setServerWidgetID(unsigned id) override;
    unsigned getVersion() override;
    void setVersion(unsigned version) override;
    int getWidth() override;
    void setWidth(int width) override;
    int getHeight() override;
    void setHeight(int height) override;
    int getInitialX() override;
    void setInitialX(int x) override;
    int getInitialY() override;
    void setInitialY(int y) override;
    int getColorFilterStatus() override;
    void setColorFilterStatus(int status) override;
    COLORREF getFilterColor() override;
    void setFilterColor(COLORREF color) override;
    int getReducedWidth() override;
    void setReducedWidth(int width) override;
    int getReducedHeight() override;
    void setReducedHeight(int height) override;

    bool isDefaultThumbnail() override;
    bool needsThumbnailDownload() override;
    Utf8StringRet getThumbnailFolder() override;
    Utf8StringRet getThumbnailPath() override;
    bool canShow() override;
    // Pure again, so that this class stays abstract and each concrete kind must describe itself.
    Utf8StringRet getInstanceCode(qzObjectIns* instance) override = 0;

    AutoCleanComInterface<qzIWidget> reload() override;
    AutoCleanComInterface<qzIWidget> save(bool notify) override;
    // Returns true only when the row was written and the write committed. For a first save
    // previous stays empty.
    bool save(AutoCleanComInterface<qzIWidget>& previous, bool notify) override;
    bool show(qzObjectIns* instance, bool notify) override;

    // Library side.
    static qzWidget* createOfKind(const std::shared_ptr<qzLibraryCore>& core, int kind);
    static bool isPlainFileName(const std::string& name);
    // Reads one row; false when there is none.
    static bool readRow(qzLibraryCore& core, int id, _qzWidgetRecord& row);

protected:
    qzWidget(const std::shared_ptr<qzLibraryCore>& core, int kind);
    // The destructor is protected, so that nobody deletes a widget others still hold; the counting
    // base needs access to it for the last release.
    friend class qzRefCounted<qzWidget, qzIWidget>;
    ~qzWidget() override;

    void writeText(std::string& field, const char* value);
    // A detached copy of the current state, answering getters only.
    qzWidget* snapshot();
    // Sets the id in the given record after an insert, which is why it is not const.
    bool writeRow(_qzWidgetRecord& row);
    bool showWithCallback(qzObjectIns* instance, bool notify);
    bool showByCommand(qzObjectIns* instance);
    // The returned instance belongs to the caller.
    qzObjectIns* createShownInstance();
};
