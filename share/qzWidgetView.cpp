/*
 * Keeps one view row in memory in step with the database. Position, selection and validity are
 * read and set under the library core's mutex, and a position set locally stays marked dirty until
 * an update stores it. Removal deletes the row inside a write bracket first, and only a successful
 * commit makes the object invalid and drops it from the core. From then on both save and remove
 * refuse to run.
 */
#include "share/qzWidgetView.h"

#include "share/qzDataLog.h"
#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"
#include "share/qzWidgetGroup.h"

qzWidgetView::qzWidgetView(const std::shared_ptr<qzLibraryCore>& core, int id, qzWidgetGroup* group,
                           qzWidget* widget, qzObjectIns* instance, long long position)
    : m_core(core), m_id(id), m_group(group, true), m_widget(widget, true), m_instance(instance, true),
      m_position(position)
{
}

qzWidgetView::~qzWidgetView() = default;

qzWidget* qzWidgetView::getWidget() { return m_widget.get(); }
qzObjectIns* qzWidgetView::getObjectIns() { return m_instance.get(); }
qzIGroup* qzWidgetView::getGroup() { return m_group.get(); }
// 0 means no group; it cannot be mistaken for one, since group ids are negative or at least 1.
int qzWidgetView::groupId() const { return m_group ? m_group->getDatabaseID() : 0; }

long long qzWidgetView::getPosition()
{
    qzLibraryLock lock(m_core->mutex);
    return m_position;
}

void qzWidgetView::setPosition(long long position)
{
    qzLibraryLock lock(m_core->mutex);
    m_position = position;
    m_dirty = true;
}

void qzWidgetView::takePosition(long long position, bool force)
{
    qzLibraryLock lock(m_core->mutex);
    // A position set here but not yet saved wins over the incoming one, unless the caller forces
    // it.
    if (m_dirty && !force)
        return;
    m_position = position;
    m_dirty = false;
}

bool qzWidgetView::storePosition(long long position)
{
    setPosition(position);
    return save(false);
}

bool qzWidgetView::save(bool)
{
    if (!isValid())
        return false;  // a removed view is never brought back
    return m_core->write("Saving a view", [this] {
        qzSqlStatement update(m_core->db, "UPDATE view SET position = ? WHERE id = ?");
        // Dirty is cleared only when the update ran, so after a failure takePosition still
        // protects the unsaved value.
        m_dirty = !update.bind(m_position).bind(m_id).run();
        return !m_dirty;
    });
}

bool qzWidgetView::isSameView(qzIView* other)
{
    // The cast is unchecked: other must be null or a qzWidgetView. Two objects with the same row
    // id count as the same view.
    auto* view = static_cast<qzWidgetView*>(other);
    return view && view->m_id == m_id;
}

bool qzWidgetView::isSelected()
{
    qzLibraryLock lock(m_core->mutex);
    return m_selected;
}

void qzWidgetView::setSelected(bool selected)
{
    qzLibraryLock lock(m_core->mutex);
    m_selected = selected;
}

bool qzWidgetView::isValid()
{
    qzLibraryLock lock(m_core->mutex);
    return m_valid;
}

void qzWidgetView::forgetRemovedRows()
{
    if (m_instance) {
        m_instance->markDeleted();
        m_core->forgetInstance(m_instance->getDatabaseID());
    }
    invalidate();
}

void qzWidgetView::invalidate()
{
    {
        // The inner block ends the lock before the core is asked to forget the view.
        qzLibraryLock lock(m_core->mutex);
        m_valid = false;
    }
    m_core->forgetView(m_id);
}

bool qzWidgetView::remove()
{
    if (!isValid() || !m_core->mayWrite("Removing a view"))
        return false;
    AutoCleanComInterface<qzWidgetView> self(this, true);
    m_core->beginWrite();
    bool ok;
    {
        qzLibraryLock lock(m_core->mutex);
        // With an instance, only its row is deleted here; the view row depends on the database
        // dropping it along with the instance.
        if (m_instance) {
            // The instance belongs to its desktop view: removing the view is the explicit removal of both.
            qzSqlStatement drop(m_core->db, "DELETE FROM instance WHERE id = ?");
            ok = drop.bind(m_instance->getDatabaseID()).run();
        } else {
            qzSqlStatement drop(m_core->db, "DELETE FROM view WHERE id = ?");
            ok = drop.bind(m_id).run();
        }
    }
    // Called even when the delete failed, so beginWrite is always matched. If either step fails,
    // the view stays valid in memory.
    bool committed = m_core->endWrite(ok);
    if (!ok || !committed) {
        QZ_DATA_LOG("View " + std::to_string(m_id) + " could not be removed.");
        return false;
    }
    // Inside a caller's bracket the rows are gone only once the outermost commit succeeds.
    AutoCleanComInterface<qzWidgetView> held(this, true);
    m_core->whenCommitted([held] { held->forgetRemovedRows(); });
    return true;
}
