/*
 * Carries a dragged group as one fixed-size record that is copied byte for byte. The sending side
 * fills it through setGroup and setMenuItem, GetDataHere copies it out, and SetData checks and
 * stores a received copy. m_ownsGroup tells the two cases apart: a group from setGroup holds a
 * reference that is released later, one from SetData does not.
 */
#include "manager/gallery/qzGroupDataSource.h"
#include "share/qzIGroup.h"
#include <cstring>

// Four 4-byte ints and two 4-byte pointers make 24; with 8-byte pointers the packed record would
// take 32 and the build would stop here.
static_assert(sizeof(_qzGroupDnDData) == 24, "the drag record is 24 bytes");

wxDataFormat qzGroupDataSource::format()
{
    static const wxDataFormat groupFormat(wxT("qz/Group"));
    return groupFormat;
}

qzGroupDataSource::qzGroupDataSource() : wxDataObjectSimple(format()), m_record{0, 1, -1, 0, nullptr, nullptr}
{
}

qzGroupDataSource::~qzGroupDataSource()
{
    releaseOwnGroup();
}

// Leaves the old address in m_record.group, so a caller must overwrite the record or be going
// away.
void qzGroupDataSource::releaseOwnGroup()
{
    if (m_ownsGroup && m_record.group)
        m_record.group->Release();
    m_ownsGroup = false;
}

// If the same group is given again, the earlier reference is dropped and the new one kept. The
// release comes last, when the record already describes the new group.
void qzGroupDataSource::setGroup(qzIGroup* group)
{
    qzIGroup* old = m_ownsGroup ? m_record.group : nullptr;
    m_record.group = group;
    m_ownsGroup = group != nullptr;
    m_record.groupID = group ? group->getDatabaseID() : -1;
    m_record.displayOrder = group ? group->getDisplayOrder() : 0;
    if (old)
        old->Release();
}

qzIGroup* qzGroupDataSource::getGroup() const
{
    return m_record.group;
}

void qzGroupDataSource::setMenuItem(qzINavMenuItem* item)
{
    m_record.menuItem = item;
}

qzINavMenuItem* qzGroupDataSource::getMenuItem() const
{
    return m_record.menuItem;
}

size_t qzGroupDataSource::GetDataSize() const
{
    return sizeof(_qzGroupDnDData);
}

bool qzGroupDataSource::GetDataHere(void* buffer) const
{
    // The addresses are copied without adding a reference, so the group must be kept alive
    // elsewhere while a receiver uses the pointer.
    std::memcpy(buffer, &m_record, sizeof(m_record));
    return true;
}

// A received record is only data: nothing in it is followed and its group carries no reference.
bool qzGroupDataSource::SetData(size_t length, const void* buffer)
{
    if (length != sizeof(_qzGroupDnDData) || !buffer)
        return false;
    _qzGroupDnDData received;
    std::memcpy(&received, buffer, sizeof(received));
    if (received.kind != 1)
        return false;
    // Comes after the checks, so a refused record leaves the stored one intact, and before the
    // copy, which overwrites the pointer needed for the release.
    releaseOwnGroup();
    m_record = received;
    return true;
}
