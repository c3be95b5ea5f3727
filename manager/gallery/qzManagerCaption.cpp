/*
 * Composes the label from two stored names: section "A" alone shows "A", and with group "B" it
 * shows "A > B". The names may arrive in either order.
 */
#include "manager/gallery/qzManagerCaption.h"
#include "toolkit/qzStaticText.h"

void qzManagerCaption::setSectionName(const wxString& name)
{
    m_sectionName = name;
    refresh();
}

void qzManagerCaption::setGroupName(const wxString& name)
{
    m_groupName = name;
    refresh();
}

void qzManagerCaption::refresh()
{
    if (m_sectionName.empty() || !m_label)
        return;
    m_label->SetLabel(m_groupName.empty() ? m_sectionName : m_sectionName + wxT(" > ") + m_groupName);
    m_label->Refresh();
}
