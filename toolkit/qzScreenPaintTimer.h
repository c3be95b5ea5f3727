#pragma once
// The 10 ms tick of a top-level window: repaints what the system asked for and pushes left-over changes.
#include <wx/timer.h>

class wxWindow;
class qzTransCommonObject;

class qzScreenPaintTimer : public wxTimer
{
public:
    qzScreenPaintTimer(qzTransCommonObject* object, wxWindow* window);
    ~qzScreenPaintTimer() override;

    void Notify() override;

private:
    void tick();

    qzTransCommonObject* m_object;
    wxWindow* m_window;
};
