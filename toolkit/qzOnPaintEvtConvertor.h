#pragma once
// Takes a window's system paint requests away from native painting and turns them into
// delayed buffer repaints.
#include <wx/event.h>

class wxWindow;
class qzTransCommonObject;

class qzOnPaintEvtConvertor : public wxEvtHandler
{
public:
    qzOnPaintEvtConvertor(wxWindow* window, qzTransCommonObject* object);
    ~qzOnPaintEvtConvertor() override;

    void enable(bool enable);
    void onPaint(wxPaintEvent& event);

    wxWindow* getWindow() const { return m_window; }
    int getSkipCount() const { return m_skipCount; }
    void setSkipCount(int count) { m_skipCount = count; }
    bool isConnected() const { return m_connected; }

private:
    wxWindow* m_window;
    qzTransCommonObject* m_object;
    bool m_connected;
    int m_skipCount;
};
