#pragma once
// One row of the add-widget window's group list: a tick box and the group's name, " (满)" after it when
// the group is full. A click on either asks the list to toggle the row.
#include "share/AutoCleanComInterface.h"
#include "share/qzIGroup.h"
#include "toolkit/qzIGrpItem.h"
#include "toolkit/qzISelectedLayoutListItem.h"
#include "toolkit/qzTransPanel.h"

class qzBitmapLabelButton;
class qzTransCheckBox;

class qzIAWWCategoryItem : public qzISelectedLayoutListItem
{
public:
    virtual void setFull(bool full) = 0;
    virtual bool isFull() = 0;
};

class qzCategoryItem : public qzTransPanel, public qzIAWWCategoryItem, public qzIGrpItem
{
public:
    static constexpr int RowHeight = 18;
    static const wxString FullMark;

    qzCategoryItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = wxT("qzCategoryItem"),
                   int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzCategoryItem() override;

    // Takes over the caller's reference and shows the group's name.
    void setGroup(qzIGroup* group);
    virtual void setLabelText(const wxString& text);
    qzBitmapLabelButton* getLabelButton() { return m_label; }

    void setFull(bool full) override;
    bool isFull() override { return m_full; }
    wxPoint getPosition() override { return GetPosition(); }
    wxSize getSize() override { return GetSize(); }
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override { return this; }
    void enableItem(bool enable) override;
    void destroyItem() override { Destroy(); }
    void setSelected(bool selected) override;
    bool isSelected() override;
    void onSelectionChanged() override {}
    qzIGroup* getGroup() override { return m_group.get(); }

private:
    void onLabelClicked(wxCommandEvent& event);
    void onTickClicked(wxCommandEvent& event);

    qzTransCheckBox* m_tick;
    qzBitmapLabelButton* m_label;
    AutoCleanComInterface<qzIGroup> m_group;
    bool m_full = false;
};
