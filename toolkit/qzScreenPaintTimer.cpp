/*
 * On each tick, first refreshes the delayed region and then, if the copy region has area, sends
 * the window a paint-screen event. Both regions belong to the object's paint buffer and are
 * reached through pointers.
 */
#include "toolkit/qzScreenPaintTimer.h"

#include <wx/window.h>

#include "toolkit/qzGuardedCall.h"
#include "toolkit/qzPaintScreenEvent.h"
#include "toolkit/qzTransCommonObject.h"
#include "toolkit/qzTransGeometry.h"

qzScreenPaintTimer::qzScreenPaintTimer(qzTransCommonObject* object, wxWindow* window)
    : m_object(object), m_window(window)
{
}

qzScreenPaintTimer::~qzScreenPaintTimer()
{
    Stop();
}

void qzScreenPaintTimer::Notify()
{
    qzGuardedCall(L"Screen paint tick", [this] { tick(); });
}

void qzScreenPaintTimer::tick()
{
    _paintBufferData record;
    if (!m_object || !m_object->getPaintBuffer(record))
        return;
    if (record.delayRegion) {
        // Taken and emptied before the refresh, so an area added while refreshing waits for the
        // next tick instead of being wiped.
        wxRegion asked(*record.delayRegion);
        *record.delayRegion = wxRegion();
        if (hasArea(asked))
            m_object->refreshRegion(asked, true, true);
    }
    if (m_window && record.copyRegion && hasArea(*record.copyRegion)) {
        qzPaintScreenEvent screen(qzEVT_PAINT_SCREEN, -1);
        screen.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(screen);
    }
}
