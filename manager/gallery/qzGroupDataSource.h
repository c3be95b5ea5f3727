#pragma once
// The data of a group drag inside the manager, in the private format "qz/Group".
#include <wx/dataobj.h>

class qzIGroup;
class qzINavMenuItem;

// The format's 24 bytes. The two addresses mean something only inside the manager's process.
#pragma pack(push, 4)
struct _qzGroupDnDData
{
    int reserved;
    // 1, the only kind.
    int kind;
    // -1 while no group is set.
    int groupID;
    int displayOrder;
    qzIGroup* group;
    qzINavMenuItem* menuItem;
};
#pragma pack(pop)

class qzGroupDataSource : public wxDataObjectSimple
{
public:
    qzGroupDataSource();
    // Releases the group it holds.
    ~qzGroupDataSource() override;

    // Takes over one reference from the caller and releases the group held before.
    void setGroup(qzIGroup* group);
    // No reference added.
    qzIGroup* getGroup() const;
    void setMenuItem(qzINavMenuItem* item);
    qzINavMenuItem* getMenuItem() const;

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // Refuses a record of another length or kind; stores it otherwise, following nothing in it.
    bool SetData(size_t length, const void* buffer) override;

    // The record as stored.
    const _qzGroupDnDData& getRecord() const { return m_record; }
    static wxDataFormat format();

private:
    void releaseOwnGroup();

    _qzGroupDnDData m_record;
    // Only a group given by setGroup carries a reference.
    bool m_ownsGroup = false;
};
