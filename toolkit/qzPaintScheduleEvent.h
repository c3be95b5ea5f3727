#pragma once
// A request to repaint an area of a window into the shared buffer.
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>  // windows.h included earlier renames GetClassInfo
#endif
#include <wx/region.h>

enum EnumPaintScheduleMode
{
    EPSM_UP = 1,    // also repaint what lies beneath (the parent)
    EPSM_DOWN = 2,  // also pass the request to the children
    EPSM_BOTH = 3
};

class qzPaintScheduleEvent;
wxDECLARE_EVENT(qzEVT_PAINT_SCHEDULE, qzPaintScheduleEvent);

class qzPaintScheduleEvent : public wxCommandEvent
{
public:
    qzPaintScheduleEvent(wxEventType type = qzEVT_PAINT_SCHEDULE, int id = -1);

    void setMode(int mode) { m_mode = mode; }
    int getMode() const { return m_mode; }
    bool hasMode(int bits) const { return (m_mode & bits) != 0; }
    void setRegion(const wxRegion& region) { m_region = region; }
    wxRegion getRegion() const { return m_region; }
    void setSendPaintScreen(int send) { m_sendPaintScreen = send; }
    int getSendPaintScreen() const { return m_sendPaintScreen; }
    void setApplyRgn(bool apply) { m_applyRgn = apply; }
    bool isApplyRgn() const { return m_applyRgn; }
    void setForce(int force) { m_force = force; }
    int getForce() const { return m_force; }

    wxEvent* Clone() const override { return new qzPaintScheduleEvent(*this); }

private:
    int m_mode;
    wxRegion m_region;
    int m_sendPaintScreen;
    bool m_applyRgn;
    int m_force;

    wxDECLARE_DYNAMIC_CLASS(qzPaintScheduleEvent);
};
