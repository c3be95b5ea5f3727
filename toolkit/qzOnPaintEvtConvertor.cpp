/*
 * Answers a window's paint event by validating the window without drawing and handing the update
 * region to its object as a delayed refresh.
 */
#include "toolkit/qzOnPaintEvtConvertor.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include "toolkit/qzTransCommonObject.h"

qzOnPaintEvtConvertor::qzOnPaintEvtConvertor(wxWindow* window, qzTransCommonObject* object)
    : m_window(window), m_object(object), m_connected(false), m_skipCount(0)
{
}

qzOnPaintEvtConvertor::~qzOnPaintEvtConvertor()
{
    enable(false);
}

void qzOnPaintEvtConvertor::enable(bool on)
{
    if (!m_window || on == m_connected)
        return;
    if (on)
        m_window->Bind(wxEVT_PAINT, &qzOnPaintEvtConvertor::onPaint, this);
    else
        m_window->Unbind(wxEVT_PAINT, &qzOnPaintEvtConvertor::onPaint, this);
    m_connected = on;
}

void qzOnPaintEvtConvertor::onPaint(wxPaintEvent&)
{
    // Copied before the paint DC validates the window, so the area reported is the one the system
    // asked for.
    const wxRegion update(m_window->GetUpdateRegion());
    {
        wxPaintDC validate(m_window);  // so that the system stops asking
    }
    // A count of 2 swallows the next two paints, which are still validated above; the third is
    // forwarded.
    if (m_skipCount >= 1) {
        --m_skipCount;
        return;
    }
    if (m_object)
        m_object->delayRefresh(update);
}
