#pragma once
// What a library object shares with its database row: the row's fields read and written under the library
// lock, unsaved changes, detached read-only copies of an earlier state, and deletion.
#include "share/qzDataLog.h"
#include "share/qzLibraryCore.h"
#include <memory>
#include <string>

template <class Record>
class qzLibraryRow
{
public:
    bool isSnapshot() const { return m_snapshot; }
    bool isDeleted() { return readField(m_deleted); }
    void markDeleted()
    {
        qzLibraryLock lock(m_core->mutex);
        m_deleted = true;
    }
    Record record() { return readField(m_rec); }
    // Takes the row's values unless the caller has unsaved changes (force: always).
    void takeRecord(const Record& row, bool force)
    {
        qzLibraryLock lock(m_core->mutex);
        if (m_dirty && !force)
            return;
        m_rec = row;
        m_dirty = false;
    }

protected:
    // fieldChange names a field change in the refusal logged for a copy, e.g. "Changing a widget field".
    qzLibraryRow(const std::shared_ptr<qzLibraryCore>& core, const char* fieldChange, const Record& row)
        : m_core(core), m_rec(row), m_fieldChange(fieldChange)
    {
    }
    ~qzLibraryRow() = default;

    template <class T> T readField(const T& field)
    {
        qzLibraryLock lock(m_core->mutex);
        return field;
    }
    template <class T> void writeField(T& field, const T& value)
    {
        if (refuseChange(m_fieldChange))
            return;
        qzLibraryLock lock(m_core->mutex);
        field = value;
        m_dirty = true;
    }
    // A save whose transaction was rolled back: the fields are unsaved again, and a row that was new has no id.
    void unsaveAfterRollback(bool wasNew)
    {
        qzLibraryLock lock(m_core->mutex);
        m_dirty = true;
        if (wasNew)
            m_rec.id = 0;
    }
    // True (and logged) for a copy of an earlier state, which answers getters only.
    bool refuseChange(const char* operation)
    {
        if (!m_snapshot)
            return false;
        QZ_DATA_LOG(std::string(operation) + " was refused: the object is a copy of an earlier state.");
        return true;
    }

    std::shared_ptr<qzLibraryCore> m_core;
    Record m_rec;
    bool m_snapshot = false;
    bool m_dirty = false;
    bool m_deleted = false;

private:
    const char* m_fieldChange;
};
