#pragma once
// The caption above the browser: the section name, and " > " and the active group's name once a
// group is active. The label is a child window of the main window; the caption does not free it.
#include <wx/string.h>

class qzStaticText;

class qzManagerCaption
{
public:
    explicit qzManagerCaption(qzStaticText* label) : m_label(label) {}

    void setSectionName(const wxString& name);
    void setGroupName(const wxString& name);
    qzStaticText* getLabel() const { return m_label; }

private:
    // Nothing while the section name is empty.
    void refresh();

    wxString m_sectionName;
    wxString m_groupName;
    qzStaticText* m_label;
};
