/*
 * Keeps the docking edge and position of one window, identified by its id, in the attached_window
 * table. The setters change only the object in memory; save() writes the whole row. load() reads a
 * row or, on request, creates and saves one, and its caller must Release the object it gets.
 */
#include "share/qzAttachedWindowData.h"

#include "share/qzDataLog.h"
#include "share/qzLibraryCore.h"

qzAttachedWindowData::qzAttachedWindowData(const std::shared_ptr<qzLibraryCore>& core, const std::string& windowId,
                                           int edge, int x, int y)
    : m_core(core), m_windowId(windowId), m_edge(edge), m_x(x), m_y(y)
{
}

Utf8StringRet qzAttachedWindowData::getWindowID() { return m_windowId; }
int qzAttachedWindowData::getEdge() { return m_edge; }
void qzAttachedWindowData::setEdge(int edge) { m_edge = edge; }
int qzAttachedWindowData::getX() { return m_x; }
void qzAttachedWindowData::setX(int x) { m_x = x; }
int qzAttachedWindowData::getY() { return m_y; }
void qzAttachedWindowData::setY(int y) { m_y = y; }

bool qzAttachedWindowData::save()
{
    return m_core->write("Saving an attached window's place", [this] {
        // Inserts the row or, if the window id is already there, overwrites it, so saving
        // repeatedly keeps one row per id. The binds must follow the order of the placeholders.
        qzSqlStatement upsert(m_core->db, "INSERT INTO attached_window(window_id, edge, x, y) VALUES(?, ?, ?, ?)"
                                          " ON CONFLICT(window_id) DO UPDATE SET edge = excluded.edge,"
                                          " x = excluded.x, y = excluded.y");
        return upsert.bind(m_windowId).bind(m_edge).bind(m_x).bind(m_y).run();
    });
}

qzAttachedWindowData* qzAttachedWindowData::load(const std::shared_ptr<qzLibraryCore>& core,
                                                 const std::string& windowId, bool create)
{
    {
        qzLibraryLock lock(core->mutex);
        // An empty id or a database that is not ready gives null even when create is set.
        if (windowId.empty() || !core->isDatabaseReady())
            return nullptr;
        qzSqlStatement read(core->db, "SELECT edge, x, y FROM attached_window WHERE window_id = ?");
        read.bind(windowId);
        if (read.step())
            return new qzAttachedWindowData(core, windowId, read.columnInt(0), read.columnInt(1), read.columnInt(2));
    }
    // Reached only after the block above has ended, so the lock and the read statement are gone
    // before save() writes.
    if (!create)
        return nullptr;
    qzAttachedWindowData* created = new qzAttachedWindowData(core, windowId, 0, 0, 0);
    if (!created->save()) {
        created->Release();
        return nullptr;
    }
    return created;
}
