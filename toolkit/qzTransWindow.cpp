/*
 * Holds the paint buffer of a window together with its copy and delay regions, and passes repaint
 * requests on for that window. Construction creates the shared record first and then switches on
 * the features named by the flags. Repaints are either requested at once or gathered in the delay
 * region until flushDelayRefresh sends them as one. The screen timer and the screen painter can be
 * switched on and off separately.
 */
#include "toolkit/qzTransWindow.h"

#include <wx/window.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzPaintRequest.h"
#include "toolkit/qzTransGeometry.h"

qzTransWindow::qzTransWindow(wxWindow* window)
    : m_window(window), m_timer(this, window), m_timerEnabled(false), m_useShape(false)
{
    createSharedRecord();
}

qzTransWindow::qzTransWindow(wxWindow* window, int features)
    : m_window(window), m_timer(this, window), m_timerEnabled(false), m_useShape(false)
{
    createSharedRecord();
    enableFeatures(features);
}

qzTransWindow::~qzTransWindow()
{
    m_shapeRegion = wxRegion();
    m_painter.reset();
    m_timer.Stop();
}

void qzTransWindow::createSharedRecord()
{
    // The regions and the bitmap live on the heap behind pointers, so holders of the same pointer
    // see each other's changes. Without a window the buffer is still made, 1 by 1 pixel.
    _paintBufferData record;
    record.copyRegion.reset(new wxRegion());
    record.bufferBitmap.reset(new wxBitmap());
    record.delayRegion.reset(new wxRegion());
    createAlphaBuffer(*record.bufferBitmap, m_window ? m_window->GetClientSize() : wxSize(1, 1));
    setPaintBuffer(record);
}

void qzTransWindow::enableFeatures(int features)
{
    if (features & ETOF_PAINT_SCHEDULER)
        enablePaintScheduler(m_window, true);
    if (features & ETOF_SCREEN_PAINT_TIMER)
        enableScreenPaintTimer(true);
    if (features & ETOF_SCREEN_PAINTER)
        enableScreenPainter(true);
    if (features & ETOF_PAINT_CONVERTOR)
        enablePaintConvertor(m_window, true);
}

wxRegion qzTransWindow::getVisibleRegion()
{
    return m_window ? wxRegion(m_window->GetClientRect()) : wxRegion();
}

void qzTransWindow::refreshRegion(const wxRegion& region, bool immediate, bool keepValid)
{
    sendRefreshRequest(m_window, region, immediate, keepValid);
}

void qzTransWindow::refreshRect(const wxRect& rect, bool immediate, bool keepValid)
{
    sendRefreshRequest(m_window, wxRegion(rect), immediate, keepValid);
}

void qzTransWindow::delayRefresh(const wxRegion& region)
{
    // With an own buffer, the region also stops counting as valid there.
    _bufferPaintingData& data = bufferPaintingData();
    if (data.mode == ETBPM_OWN_BUFFER && data.validRegion)
        data.validRegion->Subtract(region);
    if (paintBuffer().delayRegion && !region.IsEmpty())
        paintBuffer().delayRegion->Union(region);
}

void qzTransWindow::flushDelayRefresh()
{
    const boost::shared_ptr<wxRegion>& delay = paintBuffer().delayRegion;
    if (!delay)
        return;
    // The pending area is copied out and the shared region emptied before the repaint starts, so
    // whatever is delayed during that repaint waits for the next flush instead of being wiped.
    wxRegion pending(*delay);
    *delay = wxRegion();
    if (hasArea(pending))
        refreshRegion(pending, true, false);
}

void qzTransWindow::validateRegion(const wxRegion& region)
{
    validateWindowRegion(m_window, region);
}

void qzTransWindow::validateRect(const wxRect& rect)
{
    validateWindowRect(m_window, rect);
}

void qzTransWindow::enableScreenPaintTimer(bool enable)
{
    // The flag keeps a second enable from restarting the running timer.
    if (enable && !m_timerEnabled) {
        m_timer.Start(10, wxTIMER_CONTINUOUS);
        m_timerEnabled = true;
    } else if (!enable && m_timerEnabled) {
        m_timer.Stop();
        m_timerEnabled = false;
    }
}

bool qzTransWindow::isScreenPaintTimerEnabled()
{
    return m_timerEnabled;
}

void qzTransWindow::setScreenPaintTimerEnabled(bool enabled)
{
    // Only records the state; the timer itself is neither started nor stopped.
    m_timerEnabled = enabled;
}

void qzTransWindow::enableScreenPainter(bool enable)
{
    if (enable) {
        // The painter is made on first use and kept when disabled, so enabling it again reuses the
        // same object.
        if (!m_painter)
            m_painter.reset(new qzScreenPainter(this, m_window));
        m_painter->enable(true);
    } else if (m_painter) {
        m_painter->enable(false);
    }
}

void qzTransWindow::setShapeRegion(bool use, const wxRegion& shape)
{
    m_useShape = use;
    m_shapeRegion = shape;
    if (m_window)
        refreshRect(m_window->GetClientRect(), false, true);
}
