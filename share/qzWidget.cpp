/*
 * Keeps one widget row in memory, moves it to and from the library database, and starts showing
 * it. Setters change only the record; save writes it in a transaction, hands back the state the
 * row had before, and registers handlers that undo the in-memory effects if the transaction is
 * rolled back. Show goes to a registered callback if there is one, creating an instance when none
 * is given, and otherwise queues a command for the desktop. The core's mutex guards the record,
 * the database and the callback pointer, and beginWrite is paired with endWrite on the failing
 * paths too.
 */
#include "share/qzWidget.h"

#include "share/GlobalPath.h"
#include "share/qzDataLog.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"
#include "share/qzTagWidget.h"
#include "share/qzWebWidget.h"
#include "share/qzWidgetGroup.h"
#include "share/qzWidgetView.h"

// The record's initial thumbnail in the header repeats this text, so the two have to change
// together for a new widget to count as having the default.
const char* const qzWidget::DefaultThumbnail = "qzdefaultTumbnail.png";

namespace {

// readRow takes the columns by position, so their order here and its assignments must stay in
// step.
const char* const SelectWidget =
    "SELECT id, kind, name, description, tags, code, url, widget_url, thumbnail, thumbnail_url,"
    " thumbnail_downloaded, server_id, version, width, height, initial_x, initial_y, filter_status, filter_color,"
    " reduced_w, reduced_h, view_w, view_h, offset_x, offset_y, tag_size FROM widget WHERE id = ?";
// Leaves out id, which the database assigns. The 25 placeholders follow the order in which
// bindFields binds.
const char* const InsertWidget =
    "INSERT INTO widget(kind, name, description, tags, code, url, widget_url, thumbnail, thumbnail_url,"
    " thumbnail_downloaded, server_id, version, width, height, initial_x, initial_y, filter_status, filter_color,"
    " reduced_w, reduced_h, view_w, view_h, offset_x, offset_y, tag_size)"
    " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Sets the same 25 columns in the same order as the insert, so bindFields serves both; the id is
// the 26th placeholder and is bound separately by writeRow.
const char* const UpdateWidget =
    "UPDATE widget SET kind = ?, name = ?, description = ?, tags = ?, code = ?, url = ?, widget_url = ?,"
    " thumbnail = ?, thumbnail_url = ?, thumbnail_downloaded = ?, server_id = ?, version = ?, width = ?,"
    " height = ?, initial_x = ?, initial_y = ?, filter_status = ?, filter_color = ?, reduced_w = ?,"
    " reduced_h = ?, view_w = ?, view_h = ?, offset_x = ?, offset_y = ?, tag_size = ? WHERE id = ?";

// Binds all fields but the id, in the column order of InsertWidget and UpdateWidget. A new column
// has to go to the same place in both statements and here, or the later values land in the wrong
// columns.
void bindFields(qzSqlStatement& statement, const _qzWidgetRecord& r)
{
    statement.bind(r.kind).bind(r.name).bind(r.description).bind(r.tags).bind(r.code).bind(r.url)
        .bind(r.widgetUrl).bind(r.thumbnail).bind(r.thumbnailUrl).bind(r.thumbnailDownloaded ? 1 : 0)
        .bind(r.serverId).bind(r.version).bind(r.width).bind(r.height).bind(r.initialX).bind(r.initialY)
        .bind(r.filterStatus).bind(static_cast<long long>(r.filterColor)).bind(r.reducedW).bind(r.reducedH)
        .bind(r.viewW).bind(r.viewH).bind(r.offsetX).bind(r.offsetY).bind(r.tagSize);
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    return lstrcmpiA(a.c_str(), b) == 0;
}

}  // namespace

// A new widget starts from the record's defaults, with id 0, which writeRow takes to mean that
// there is no row yet.
qzWidget::qzWidget(const std::shared_ptr<qzLibraryCore>& core, int kind)
    : qzLibraryRow(core, "Changing a widget field", _qzWidgetRecord())
{
    m_rec.kind = kind;
}

qzWidget::~qzWidget() = default;

// Picks the class by the stored kind, which the casts in showWithCallback later rely on. The
// caller takes over the new object; a kind with no case here gives null and a log entry.
qzWidget* qzWidget::createOfKind(const std::shared_ptr<qzLibraryCore>& core, int kind)
{
    switch (kind) {
    case EWK_WEB:
        return new qzWebWidget(core);
    case EWK_EMBED:
        return new qzEmbedWidget(core);
    case EWK_TAG:
        return new qzTagWidget(core);
    default:
        QZ_DATA_LOG("A widget row of unknown kind " + std::to_string(kind) + " is ignored.");
        return nullptr;
    }
}

// A null pointer is stored as empty text, since building a std::string from null is undefined.
void qzWidget::writeText(std::string& field, const char* value)
{
    writeField(field, std::string(value ? value : ""));
}

int qzWidget::getDatabaseID() { return readField(m_rec.id); }
int qzWidget::getKind() { return readField(m_rec.kind); }
Utf8StringRet qzWidget::getName() { return readField(m_rec.name); }
void qzWidget::setName(const char* name) { writeText(m_rec.name, name); }
Utf8StringRet qzWidget::getDescription() { return readField(m_rec.description); }
void qzWidget::setDescription(const char* text) { writeText(m_rec.description, text); }
Utf8StringRet qzWidget::getTags() { return readField(m_rec.tags); }
void qzWidget::setTags(const char* tags) { writeText(m_rec.tags, tags); }
// The flag is ignored here: the stored code is returned as it is.
Utf8StringRet qzWidget::getCode(bool) { return readField(m_rec.code); }
void qzWidget::setCode(const char* code) { writeText(m_rec.code, code); }
Utf8StringRet qzWidget::getWidgetURL() { return readField(m_rec.widgetUrl); }
void qzWidget::setWidgetURL(const char* url) { writeText(m_rec.widgetUrl, url); }
Utf8StringRet qzWidget::getThumbnailURL() { return readField(m_rec.thumbnailUrl); }
void qzWidget::setThumbnailURL(const char* url) { writeText(m_rec.thumbnailUrl, url); }
Utf8StringRet qzWidget::getThumbnail() { return readField(m_rec.thumbnail); }
bool qzWidget::isDownloadedThumbnail() { return readField(m_rec.thumbnailDownloaded); }
void qzWidget::setDownloadedThumbnail(bool downloaded) { writeField(m_rec.thumbnailDownloaded, downloaded); }
unsigned qzWidget::getServerWidgetID() { return readField(m_rec.serverId); }
void qzWidget::setServerWidgetID(unsigned id) { writeField(m_rec.serverId, id); }
unsigned qzWidget::getVersion() { return readField(m_rec.version); }
void qzWidget::setVersion(unsigned version) { writeField(m_rec.version, version); }
int qzWidget::getWidth() { return readField(m_rec.width); }
void qzWidget::setWidth(int width) { writeField(m_rec.width, width); }
int qzWidget::getHeight() { return readField(m_rec.height); }
void qzWidget::setHeight(int height) { writeField(m_rec.height, height); }
int qzWidget::getInitialX() { return readField(m_rec.initialX); }
void qzWidget::setInitialX(int x) { writeField(m_rec.initialX, x); }
int qzWidget::getInitialY() { return readField(m_rec.initialY); }
void qzWidget::setInitialY(int y) { writeField(m_rec.initialY, y); }
int qzWidget::getColorFilterStatus() { return readField(m_rec.filterStatus); }
void qzWidget::setColorFilterStatus(int status) { writeField(m_rec.filterStatus, status); }
COLORREF qzWidget::getFilterColor() { return readField(m_rec.filterColor); }
void qzWidget::setFilterColor(COLORREF color) { writeField(m_rec.filterColor, color); }
int qzWidget::getReducedWidth() { return readField(m_rec.reducedW); }
void qzWidget::setReducedWidth(int width) { writeField(m_rec.reducedW, width); }
int qzWidget::getReducedHeight() { return readField(m_rec.reducedH); }
void qzWidget::setReducedHeight(int height) { writeField(m_rec.reducedH, height); }

// Accepts 1 to 100 ASCII letters, digits, dots, underscores and hyphens. With no slash, backslash
// or colon possible and the two dot names refused, the name cannot lead out of the folder it is
// appended to: "a..b.png" passes, "../b.png" and "my pic.png" do not.
bool qzWidget::isPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 100 || name == "." || name == "..")
        return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// Unlike the other setters this one reports refusal. A null or empty name fails the file name
// check, so a thumbnail cannot be cleared this way.
bool qzWidget::setThumbnail(const char* name)
{
    std::string value = name ? name : "";
    if (!isPlainFileName(value)) {
        QZ_DATA_LOG("A thumbnail name that is not a plain file name was refused: \"" + value + "\".");
        return false;
    }
    // Asked before writing, because the return value has to tell whether the change was allowed.
    if (refuseChange("Changing a widget's thumbnail"))
        return false;
    writeField(m_rec.thumbnail, value);
    return true;
}

// An empty name counts as the default too, and letter case is ignored.
bool qzWidget::isDefaultThumbnail()
{
    std::string name = readField(m_rec.thumbnail);
    return name.empty() || equalsIgnoringCase(name, DefaultThumbnail);
}

// Reads both fields under one lock, so the answer cannot mix an old address with a new download
// flag.
bool qzWidget::needsThumbnailDownload()
{
    qzLibraryLock lock(m_core->mutex);
    return !m_rec.thumbnailUrl.empty() && !m_rec.thumbnailDownloaded;
}

Utf8StringRet qzWidget::getThumbnailFolder()
{
    return GlobalPath::getPath(EGP_THUMBNAILS);
}

// Checks the name again, because a record read from the database has not passed through
// setThumbnail. An unsuitable name gives an empty path. Folder and name are joined with no
// separator added, so the folder must already end in one.
Utf8StringRet qzWidget::getThumbnailPath()
{
    std::string name = readField(m_rec.thumbnail);
    if (!isPlainFileName(name))
        return Utf8StringRet();
    return Utf8StringRet(getThumbnailFolder().str() + name);
}

// A kind that can be shown overrides this; without an override, show refuses the widget.
bool qzWidget::canShow()
{
    return false;
}

// Copies the whole record, unsaved edits included, into a new object of the same class and marks
// it as a snapshot. The caller owns the copy; null means the kind has no class.
qzWidget* qzWidget::snapshot()
{
    qzWidget* copy = createOfKind(m_core, getKind());
    if (!copy)
        return nullptr;
    copy->m_rec = record();
    copy->m_snapshot = true;
    return copy;
}

// Leaves r untouched when there is no such row. The mutex is held until all columns are copied,
// because the connection is shared.
bool qzWidget::readRow(qzLibraryCore& core, int id, _qzWidgetRecord& r)
{
    qzLibraryLock lock(core.mutex);
    qzSqlStatement read(core.db, SelectWidget);
    read.bind(id);
    if (!read.step())
        return false;
    // The running index ties each assignment to its place in SelectWidget; swapping two lines here
    // without swapping the columns would exchange the fields.
    int c = 0;
    r.id = read.columnInt(c++);
    r.kind = read.columnInt(c++);
    r.name = read.columnText(c++);
    r.description = read.columnText(c++);
    r.tags = read.columnText(c++);
    r.code = read.columnText(c++);
    r.url = read.columnText(c++);
    r.widgetUrl = read.columnText(c++);
    r.thumbnail = read.columnText(c++);
    r.thumbnailUrl = read.columnText(c++);
    r.thumbnailDownloaded = read.columnInt(c++) != 0;
    // Read as 64 bits because an unsigned value such as 3000000000 does not fit an int. The
    // version and the filter color are read the same way.
    r.serverId = static_cast<unsigned>(read.columnInt64(c++));
    r.version = static_cast<unsigned>(read.columnInt64(c++));
    r.width = read.columnInt(c++);
    r.height = read.columnInt(c++);
    r.initialX = read.columnInt(c++);
    r.initialY = read.columnInt(c++);
    r.filterStatus = read.columnInt(c++);
    r.filterColor = static_cast<COLORREF>(read.columnInt64(c++));
    r.reducedW = read.columnInt(c++);
    r.reducedH = read.columnInt(c++);
    r.viewW = read.columnInt(c++);
    r.viewH = read.columnInt(c++);
    r.offsetX = read.columnInt(c++);
    r.offsetY = read.columnInt(c++);
    r.tagSize = read.columnInt(c++);
    return true;
}

// Inserts when the id is 0 and updates otherwise. On an insert the new id is put into r, and the
// caller decides whether to take it over into the live record.
bool qzWidget::writeRow(_qzWidgetRecord& r)
{
    qzLibraryLock lock(m_core->mutex);
    if (r.id == 0) {
        qzSqlStatement insert(m_core->db, InsertWidget);
        bindFields(insert, r);
        if (!insert.run())
            return false;
        r.id = static_cast<int>(m_core->db.lastInsertId());
        return true;
    }
    qzSqlStatement update(m_core->db, UpdateWidget);
    bindFields(update, r);
    update.bind(r.id);
    // An update that matches no row still runs without an error, so the change count is checked as
    // well: for a row that has since been deleted it is 0, and the write counts as failed.
    return update.run() && m_core->db.changes() == 1;
}

// Replaces the record with the stored row, dropping unsaved edits, and returns the state before
// that. An empty result means that nothing was reloaded.
AutoCleanComInterface<qzIWidget> qzWidget::reload()
{
    AutoCleanComInterface<qzIWidget> previous;
    if (refuseChange("Reloading a widget"))
        return previous;
    qzLibraryLock lock(m_core->mutex);
    // The row is read into a local record, so a failed read leaves the live one as it was.
    _qzWidgetRecord row;
    if (m_rec.id == 0 || !m_core->isDatabaseReady() || !readRow(*m_core, m_rec.id, row)) {
        QZ_DATA_LOG("Widget " + std::to_string(m_rec.id) + " could not be re-read from the library.");
        return previous;
    }
    // Must come before takeRecord, or the snapshot would already hold the new values.
    previous.attach(snapshot());
    takeRecord(row, true);
    return previous;
}

// The empty result is ambiguous here: a first insert has no previous state, and a failed save
// returns none either. Callers that need to tell them apart use the overload returning bool.
AutoCleanComInterface<qzIWidget> qzWidget::save(bool notify)
{
    AutoCleanComInterface<qzIWidget> previous;
    save(previous, notify);
    return previous;
}

// Empties previous at the start, so a refused save does not leave an older object in it.
bool qzWidget::save(AutoCleanComInterface<qzIWidget>& previous, bool notify)
{
    previous.reset();
    if (refuseChange("Saving a widget") || !m_core->mayWrite("Saving a widget"))
        return false;
    if (isDeleted()) {
        QZ_DATA_LOG("Widget " + std::to_string(getDatabaseID()) + " was deleted and is not written again.");
        return false;
    }
    if (!m_core->beginWrite()) {
        // The failed beginWrite is still closed with endWrite before the method gives up.
        m_core->endWrite();
        QZ_DATA_LOG("Widget " + std::to_string(getDatabaseID()) + " was not saved: the library is locked.");
        return false;
    }
    bool ok;
    bool inserted = false;
    {
        qzLibraryLock lock(m_core->mutex);
        // Writes from a copy, so that a failed insert does not leave an id in the live record. The
        // stored row is read into before ahead of writeRow, which would overwrite it.
        _qzWidgetRecord row = m_rec;
        _qzWidgetRecord before;
        bool hadRow = row.id != 0 && readRow(*m_core, row.id, before);
        inserted = row.id == 0;
        ok = writeRow(row);
        if (ok) {
            if (hadRow) {
                // Built from the stored row instead of with snapshot(), which would copy the edits
                // now being saved. If the row says "A" and setName made it "B", previous answers
                // "A".
                qzWidget* copy = createOfKind(m_core, before.kind);
                copy->m_rec = before;
                copy->m_snapshot = true;
                previous.attach(copy);
            }
            m_rec.id = row.id;
            m_dirty = false;
            if (inserted)
                m_core->adoptWidget(this);
            // The rollback handler keeps its own reference, so the widget still exists if the
            // handler runs after the caller has let go of it.
            AutoCleanComInterface<qzWidget> self(this, true);
            int id = row.id;
            // The write may be part of a larger one that fails later, so the undoing is left to a
            // handler. The id is captured by value and does not depend on what the record holds by
            // then.
            m_core->whenRolledBack([self, inserted, id] {
                self->unsaveAfterRollback(inserted);
                if (inserted)
                    self->m_core->forgetWidget(id);
            });
        } else {
            QZ_DATA_LOG("Widget " + std::to_string(row.id) + " could not be written: " + m_core->db.lastError());
        }
    }
    // A tag widget saved for the first time is also filed in the tags group, within the same
    // write. This has to follow the assignment of the new id above, since addWidget refuses a
    // widget whose id is 0.
    if (ok && inserted && getKind() == EWK_TAG) {
        AutoCleanComInterface<qzWidgetGroup> tags(m_core->group(qzWidgetGroup::idOfSystemType(ESWGT_TAGS)));
        AutoCleanComInterface<qzIView> filed(tags ? tags->addWidget(this) : nullptr);
    }
    if (ok && notify)
        m_core->queueCommand(QZCMD_UPDATE_WIDGET, getDatabaseID(), ECT_PEERS);
    // Success needs both results: the row may have been written and the commit still fail.
    bool committed = m_core->endWrite(ok);
    return ok && committed;
}

// Without a callback, notify has no effect, because showByCommand does not take it. The callback
// pointer is read under the mutex.
bool qzWidget::show(qzObjectIns* instance, bool notify)
{
    if (refuseChange("Showing a widget") || !canShow()) {
        QZ_DATA_LOG("Widget " + std::to_string(getDatabaseID()) + " cannot be shown.");
        return false;
    }
    qzIShowWidget* callback;
    {
        qzLibraryLock lock(m_core->mutex);
        callback = m_core->showCallback;
    }
    if (!callback)
        return showByCommand(instance);
    return showWithCallback(instance, notify);
}

// The command carries only an id, so an unsaved widget, with id 0, cannot be shown this way. A
// given instance is named by its own id instead of the widget's. The result true does not mean
// that anything is on screen yet.
bool qzWidget::showByCommand(qzObjectIns* instance)
{
    if (!m_core->isOwnerThread() || getDatabaseID() == 0) {
        QZ_DATA_LOG("A widget must be saved, on the GUI thread, before it is shown.");
        return false;
    }
    m_core->beginWrite();
    if (instance)
        m_core->queueCommand(QZCMD_SHOW_OBJECT_INS, instance->getDatabaseID(), ECT_DESKTOP);
    else
        m_core->queueCommand(QZCMD_SHOW_WIDGET, getDatabaseID(), ECT_DESKTOP);
    m_core->endWrite();
    return true;
}

// With no instance given, a new one is created and its position is left to the callback; an
// instance from the caller is passed with keepPosition true.
bool qzWidget::showWithCallback(qzObjectIns* instance, bool notify)
{
    qzIShowWidget* callback = m_core->showCallback;
    AutoCleanComInterface<qzObjectIns> created;
    bool keepPosition = instance != nullptr;
    if (!instance) {
        // The holder takes over the reference from createShownInstance and drops it on return, on
        // every path.
        created.attach(createShownInstance());
        if (!created)
            return false;
        instance = created;
    }
    // Keeps the widget alive during the callback, which may release other references to it.
    AutoCleanComInterface<qzWidget> self(this, true);
    if (getKind() == callback->embedWidgetType())
        return callback->showEmbedWidget(static_cast<qzEmbedWidget*>(this), instance, keepPosition, notify);
    if (getKind() == callback->webWidgetType())
        return callback->showWebWidget(static_cast<qzWebWidget*>(this), instance, keepPosition, notify);
    QZ_DATA_LOG("The show callback takes no widget of kind " + std::to_string(getKind()) + ".");
    return false;
}

// Stores a new instance together with its view in the desktop group, as one write. The caller owns
// the returned reference; null means that neither was kept.
qzObjectIns* qzWidget::createShownInstance()
{
    if (!m_core->mayWrite("Placing a new widget instance") || getDatabaseID() == 0) {
        QZ_DATA_LOG("A new instance needs a saved widget and the GUI thread.");
        return nullptr;
    }
    int desktop = m_core->showCallback->getCurrentDesktopNo();
    _qzWidgetRecord w = record();
    _qzObjectInsRecord row;
    row.widgetId = w.id;
    // A negative desktop number from the callback is stored as 0.
    row.desktopNo = desktop < 0 ? 0 : desktop;
    bool web = w.kind == EWK_WEB;
    // A web widget takes its view size, with 400 standing in for a side that is not set: viewW 0
    // and viewH 300 give 400 by 300. Other kinds take the widget's width and height unchanged.
    row.width = web ? (w.viewW > 0 ? w.viewW : 400) : w.width;
    row.height = web ? (w.viewH > 0 ? w.viewH : 400) : w.height;
    row.offsetX = w.offsetX;
    row.offsetY = w.offsetY;
    row.reducedW = w.reducedW;
    row.reducedH = w.reducedH;
    row.filterStatus = w.filterStatus;
    row.filterColor = w.filterColor;
    row.shown = true;
    qzObjectIns* created = new qzObjectIns(m_core, row);
    bool ok = m_core->beginWrite() && created->writeRow();
    if (ok) {
        m_core->adoptInstance(created);
        AutoCleanComInterface<qzObjectIns> held(created, true);
        int id = created->getDatabaseID();
        std::shared_ptr<qzLibraryCore> core = m_core;
        // If an enclosing write is rolled back later, the instance is marked deleted and
        // forgotten. The handler holds the instance and the core itself, so both outlive this
        // call.
        m_core->whenRolledBack([held, core, id] {
            held->markDeleted();
            core->forgetInstance(id);
        });
        // The view goes to the end of the desktop group. If the group or the view cannot be had,
        // ok turns false and the instance row is rolled back with it.
        AutoCleanComInterface<qzWidgetGroup> desktopGroup(m_core->group(qzWidgetGroup::DesktopGroupId));
        AutoCleanComInterface<qzWidgetView> placed(
            desktopGroup ? desktopGroup->insertView(w.id, created->getDatabaseID(), m_core->endOfGroup(qzWidgetGroup::DesktopGroupId))
                         : nullptr);
        ok = placed != nullptr;
    }
    // endWrite stands first so that it runs in either case; with the operands swapped, a false ok
    // would skip it and leave the write open.
    if (!m_core->endWrite(ok) || !ok) {  // no instance without its desktop view
        QZ_DATA_LOG("A new instance of widget " + std::to_string(w.id) + " could not be stored.");
        m_core->forgetInstance(created->getDatabaseID());
        created->Release();
        return nullptr;
    }
    return created;
}
