/*
 * Keeps one instance row in memory and moves it to and from the library database. Setters change
 * only m_rec and mark it dirty; save() writes the whole row, reload() replaces memory with the
 * file's values, and setShown() stores the shown flag by itself before the instance is displayed
 * or closed. Writes run in a beginWrite()/endWrite() bracket that may belong to a caller's larger
 * transaction, so they also register what undoes the change in memory. Copies of an earlier state
 * are objects of the same class that refuse changes.
 */
#include "share/qzObjectIns.h"

#include "share/qzDataLog.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibraryCore.h"
#include "share/qzWidget.h"
#include "share/qzWidgetGroup.h"
#include "share/qzWidgetView.h"

namespace {

// readRow() reads these columns by position, so the order here and there must change together.
const char* const SelectInstance =
    "SELECT id, widget_id, desktop_no, x, y, width, height, offset_x, offset_y, reduced_w, reduced_h,"
    " filter_status, filter_color, shown, position_locked FROM instance WHERE id = ?";
// The 14 placeholders are filled by bindFields() in this column order.
const char* const InsertInstance =
    "INSERT INTO instance(widget_id, desktop_no, x, y, width, height, offset_x, offset_y, reduced_w, reduced_h,"
    " filter_status, filter_color, shown, position_locked) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Takes the same 14 values in the same order as the insert, so bindFields() serves both; the id
// follows as the fifteenth.
const char* const UpdateInstance =
    "UPDATE instance SET widget_id = ?, desktop_no = ?, x = ?, y = ?, width = ?, height = ?, offset_x = ?,"
    " offset_y = ?, reduced_w = ?, reduced_h = ?, filter_status = ?, filter_color = ?, shown = ?,"
    " position_locked = ? WHERE id = ?";

// The colour is widened to 64 bits because COLORREF is unsigned: 0xFFFFFFFF is stored as
// 4294967295 and not as -1. readRow() reads it back with columnInt64() for the same reason.
void bindFields(qzSqlStatement& s, const _qzObjectInsRecord& r)
{
    s.bind(r.widgetId).bind(r.desktopNo).bind(r.x).bind(r.y).bind(r.width).bind(r.height).bind(r.offsetX)
        .bind(r.offsetY).bind(r.reducedW).bind(r.reducedH).bind(r.filterStatus)
        .bind(static_cast<long long>(r.filterColor)).bind(r.shown ? 1 : 0).bind(r.positionLocked ? 1 : 0);
}

}  // namespace

qzObjectIns::qzObjectIns(const std::shared_ptr<qzLibraryCore>& core, const _qzObjectInsRecord& row)
    : qzLibraryRow(core, "Changing an instance field", row)
{
}

qzObjectIns::~qzObjectIns() = default;

// Each getter takes the lock for one field only, so another thread's change can fall between two
// calls; record() copies all fields under one lock.
int qzObjectIns::getDatabaseID() { return readField(m_rec.id); }
int qzObjectIns::getDesktopNo() { return readField(m_rec.desktopNo); }
// Like the other setters, this changes memory only. The row is written by save(), and until then
// the dirty mark keeps an unforced takeRecord() from overwriting the value.
void qzObjectIns::setDesktopNo(int number) { writeField(m_rec.desktopNo, number); }
int qzObjectIns::getX() { return readField(m_rec.x); }
void qzObjectIns::setX(int x) { writeField(m_rec.x, x); }
int qzObjectIns::getY() { return readField(m_rec.y); }
void qzObjectIns::setY(int y) { writeField(m_rec.y, y); }
int qzObjectIns::getWidth() { return readField(m_rec.width); }
void qzObjectIns::setWidth(int width) { writeField(m_rec.width, width); }
int qzObjectIns::getHeight() { return readField(m_rec.height); }
void qzObjectIns::setHeight(int height) { writeField(m_rec.height, height); }
int qzObjectIns::getOffsetX() { return readField(m_rec.offsetX); }
void qzObjectIns::setOffsetX(int x) { writeField(m_rec.offsetX, x); }
int qzObjectIns::getOffsetY() { return readField(m_rec.offsetY); }
void qzObjectIns::setOffsetY(int y) { writeField(m_rec.offsetY, y); }
int qzObjectIns::getReducedWidth() { return readField(m_rec.reducedW); }
void qzObjectIns::setReducedWidth(int width) { writeField(m_rec.reducedW, width); }
int qzObjectIns::getReducedHeight() { return readField(m_rec.reducedH); }
void qzObjectIns::setReducedHeight(int height) { writeField(m_rec.reducedH, height); }
int qzObjectIns::getColorFilterStatus() { return readField(m_rec.filterStatus); }
void qzObjectIns::setColorFilterStatus(int status) { writeField(m_rec.filterStatus, status); }
COLORREF qzObjectIns::getFilterColor() { return readField(m_rec.filterColor); }
void qzObjectIns::setFilterColor(COLORREF color) { writeField(m_rec.filterColor, color); }
bool qzObjectIns::isPositionLocked() { return readField(m_rec.positionLocked); }
bool qzObjectIns::isShown() { return readField(m_rec.shown); }

// Returns a reference that the caller must release, or null.
qzWidget* qzObjectIns::getWidget()
{
    return m_core->widget(readField(m_rec.widgetId));
}

// Finds the view through its row, so an instance that has no id yet has none. The lock is held
// from the lookup to the loading of the view.
qzIView* qzObjectIns::getView()
{
    qzLibraryLock lock(m_core->mutex);
    if (!m_core->isDatabaseReady() || m_rec.id == 0)
        return nullptr;
    int viewId = 0;
    {
        qzSqlStatement find(m_core->db, "SELECT id FROM view WHERE instance_id = ?");
        find.bind(m_rec.id);
        if (!find.step())
            return nullptr;
        // The id is copied out so that the statement can go out of scope before view() possibly
        // queries the same database.
        viewId = find.columnInt(0);
    }
    return m_core->view(viewId);
}

bool qzObjectIns::readRow(qzLibraryCore& core, int id, _qzObjectInsRecord& r)
{
    return readRow(core, id, r, nullptr);
}

// Fills r and returns true, or returns false with r untouched when no row has this id. whileRead,
// if given, runs with the lock held and the statement still open, so it sees the row before a
// later change under the lock.
bool qzObjectIns::readRow(qzLibraryCore& core, int id, _qzObjectInsRecord& r,
                          const std::function<void(const _qzObjectInsRecord&)>& whileRead)
{
    qzLibraryLock lock(core.mutex);
    qzSqlStatement read(core.db, SelectInstance);
    read.bind(id);
    if (!read.step())
        return false;
    int c = 0;
    r.id = read.columnInt(c++);
    r.widgetId = read.columnInt(c++);
    r.desktopNo = read.columnInt(c++);
    r.x = read.columnInt(c++);
    r.y = read.columnInt(c++);
    r.width = read.columnInt(c++);
    r.height = read.columnInt(c++);
    r.offsetX = read.columnInt(c++);
    r.offsetY = read.columnInt(c++);
    r.reducedW = read.columnInt(c++);
    r.reducedH = read.columnInt(c++);
    r.filterStatus = read.columnInt(c++);
    r.filterColor = static_cast<COLORREF>(read.columnInt64(c++));
    r.shown = read.columnInt(c++) != 0;
    r.positionLocked = read.columnInt(c++) != 0;
    if (whileRead)
        whileRead(r);
    return true;
}

bool qzObjectIns::writeRow()
{
    qzLibraryLock lock(m_core->mutex);
    // An id of 0 marks an instance without a row. The lock keeps another insert under it from
    // coming between the insert and lastInsertId().
    if (m_rec.id == 0) {
        qzSqlStatement insert(m_core->db, InsertInstance);
        bindFields(insert, m_rec);
        if (!insert.run())
            return false;
        m_rec.id = static_cast<int>(m_core->db.lastInsertId());
    } else {
        qzSqlStatement update(m_core->db, UpdateInstance);
        bindFields(update, m_rec);
        update.bind(m_rec.id);
        // An UPDATE that matches no row still runs without an error; the count is what shows that
        // the row is gone.
        if (!update.run() || m_core->db.changes() != 1)
            return false;
    }
    // Reached on success only, so a failed write leaves the changes marked as unsaved.
    m_dirty = false;
    return true;
}

// Copies the fields as they are in memory, unsaved changes included. The copy is not entered in
// the library's identity maps.
qzObjectIns* qzObjectIns::snapshot()
{
    qzObjectIns* copy = new qzObjectIns(m_core, record());
    copy->m_snapshot = true;
    return copy;
}

AutoCleanComInterface<qzObjectIns> qzObjectIns::reload()
{
    AutoCleanComInterface<qzObjectIns> previous;
    if (refuseChange("Reloading an instance"))
        return previous;
    qzLibraryLock lock(m_core->mutex);
    // Read into a local record first, so that a failed read leaves the fields alone.
    _qzObjectInsRecord row;
    if (m_rec.id == 0 || !m_core->isDatabaseReady() || !readRow(*m_core, m_rec.id, row)) {
        QZ_DATA_LOG("Instance " + std::to_string(m_rec.id) + " could not be re-read from the library.");
        return previous;
    }
    // The copy must be taken before takeRecord() overwrites the fields. Forcing drops unsaved
    // changes, which then survive only in the returned copy.
    previous.attach(snapshot());
    takeRecord(row, true);
    return previous;
}

// Writes the whole row and returns a copy of what the database held before, not of what memory
// held. The result is empty when the save failed, and also when there was no earlier row.
AutoCleanComInterface<qzObjectIns> qzObjectIns::save(bool notify)
{
    AutoCleanComInterface<qzObjectIns> previous;
    if (refuseChange("Saving an instance") || !m_core->mayWrite("Saving an instance"))
        return previous;
    // The object outlives its row while someone holds it; this stops it before a transaction is
    // begun.
    if (isDeleted()) {
        QZ_DATA_LOG("Instance " + std::to_string(getDatabaseID()) + " was removed and is not written again.");
        return previous;
    }
    m_core->beginWrite();
    bool ok;
    {
        qzLibraryLock lock(m_core->mutex);
        _qzObjectInsRecord before;
        if (m_rec.id != 0 && readRow(*m_core, m_rec.id, before)) {
            qzObjectIns* copy = new qzObjectIns(m_core, before);
            copy->m_snapshot = true;
            previous.attach(copy);
        }
        ok = writeRow();
        if (ok) {
            // The outermost transaction may end long after this call, so the undo holds a
            // reference to the object. If it is rolled back, the fields that writeRow() marked as
            // saved become unsaved again.
            AutoCleanComInterface<qzObjectIns> self(this, true);
            m_core->whenRolledBack([self] { self->unsaveAfterRollback(false); });
        } else {
            QZ_DATA_LOG("Instance " + std::to_string(m_rec.id) + " could not be written: " + m_core->db.lastError());
        }
    }
    // Queued inside the bracket, so that peers are told after the outermost commit, when they can
    // read the new row.
    if (ok && notify)
        m_core->queueCommand(QZCMD_UPDATE_OBJECT_INS, getDatabaseID(), ECT_PEERS);
    // endWrite() must run after a failure too, because it closes the bracket and rolls the change
    // back.
    if (!m_core->endWrite(ok) || !ok)
        previous.reset();
    return previous;
}

// Stores the flag and the matching position of the desktop view in one outer bracket, so that they
// are kept or rolled back together. Only the shown column is written; other unsaved fields stay
// unsaved.
bool qzObjectIns::storeShown(bool shown)
{
    if (!m_core->mayWrite("Storing whether an instance is shown"))
        return false;
    m_core->beginWrite();
    bool ok = m_core->write("Storing whether an instance is shown", [&] {
        qzSqlStatement update(m_core->db, "UPDATE instance SET shown = ? WHERE id = ?");
        if (!update.bind(shown ? 1 : 0).bind(m_rec.id).run() || m_core->db.changes() != 1)
            return false;
        // Taken before the assignment below, so that a rollback can restore the old flag without
        // touching other fields.
        bool before = m_rec.shown;
        AutoCleanComInterface<qzObjectIns> self(this, true);
        m_core->whenRolledBack([self, before] {
            qzLibraryLock lock(self->m_core->mutex);
            self->m_rec.shown = before;
        });
        m_rec.shown = shown;
        return true;
    });
    AutoCleanComInterface<qzIView> desktopView(ok ? getView() : nullptr);
    if (desktopView) {
        auto* view = static_cast<qzWidgetView*>(desktopView.get());
        // A hidden instance's view gets position -1. Showing it again moves it to the end of the
        // desktop group, while a view that already has a position of 0 or more keeps its place.
        if (!shown) {
            ok = view->storePosition(-1);
        } else if (view->getPosition() < 0) {
            ok = view->storePosition(m_core->endOfGroup(qzWidgetGroup::DesktopGroupId));
        }
    }
    return m_core->endWrite(ok) && ok;
}

bool qzObjectIns::setShown(bool shown, bool keepInDatabase)
{
    if (refuseChange("Showing or hiding an instance"))
        return false;
    AutoCleanComInterface<qzObjectIns> self(this, true);  // a callback may drop the caller's last reference
    qzIShowWidget* callback;
    {
        // Only the pointer is read under the lock; the callback itself runs after the lock is
        // released.
        qzLibraryLock lock(m_core->mutex);
        callback = m_core->showCallback;
    }
    // Showing stores the flag whatever keepInDatabase says, whereas hiding stores it only when
    // keepInDatabase is set.
    if (shown) {
        if (!storeShown(true))
            return false;
        AutoCleanComInterface<qzWidget> widget(getWidget());
        return widget && widget->show(this, keepInDatabase);
    }
    if (keepInDatabase && !storeShown(false))
        return false;
    if (callback)
        return callback->closeWidget(this, keepInDatabase);
    // With no callback in this process the desktop program is told instead. The bracket is there
    // for its end, which flushes the queued command once no outer transaction is open.
    if (keepInDatabase) {
        m_core->beginWrite();
        m_core->queueCommand(QZCMD_UPDATE_OBJECT_INS, getDatabaseID(), ECT_DESKTOP);
        m_core->endWrite();
    }
    return true;
}
