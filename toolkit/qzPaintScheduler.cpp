/*
 * Repaints an area from back to front: a request goes up to the parent for what lies beneath, then
 * to this window's paint handler, then down to the visible children it touches. Each hop is a new
 * event processed at once, with its region shifted into the receiver's coordinates. An object with
 * an own buffer paints there first, and m_pendingCopy remembers what must then be copied into the
 * buffer above. Finally the changed area joins the shared copy region and the top-level window is
 * asked to push it.
 */
#include "toolkit/qzPaintScheduler.h"

#include <algorithm>
#include <vector>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "share/ScopeAutoCleanup.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzPaintScreenEvent.h"
#include "toolkit/qzToolkitLog.h"
#include "toolkit/qzTransCommonObject.h"
#include "toolkit/qzTransGeometry.h"

namespace {

void processNow(wxWindow* target, wxEvent& event)
{
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// Returns a snapshot, so that a paint handler adding or removing children cannot invalidate the
// caller's loop.
std::vector<wxWindow*> childWindows(wxWindow* window)
{
    const wxWindowList& list = window->GetChildren();
    return std::vector<wxWindow*>(list.begin(), list.end());
}

bool paintableChild(wxWindow* child)
{
    return !child->IsTopLevel() && child->IsShownOnScreen();
}

}  // namespace

void AutoSendPaintScreenAndApplyRgnEvt::cleanup(_autoScheduleCleanupData* data) noexcept
{
    // Runs while a step's exception unwinds: a second exception must not leave this function.
    try {
        data->scheduler->applyRgn(*data->event);
        data->scheduler->sendPaintScreen(*data->event);
    } catch (const qzException& error) {
        QZ_TOOLKIT_LOG(L"Paint schedule cleanup failed: " + error.getMessage());
    } catch (const std::exception& error) {
        QZ_TOOLKIT_LOG(L"Paint schedule cleanup failed: " + wxString(error.what()).ToStdWstring());
    } catch (...) {
        QZ_TOOLKIT_LOG(L"Paint schedule cleanup failed with an unknown exception");
    }
}

qzPaintScheduler::qzPaintScheduler(qzTransCommonObject* object, wxWindow* window)
    : m_object(object), m_window(window), m_connected(false)
{
}

qzPaintScheduler::~qzPaintScheduler()
{
    // In a destructor this reaches this class's enable, not an override. The window must still
    // exist here while the scheduler is connected.
    if (m_connected)
        enable(false);
}

bool qzPaintScheduler::enable(bool on)
{
    // Ignoring a repeated state keeps Bind and Unbind strictly paired.
    if (!m_window || on == m_connected)
        return true;
    if (on)
        m_window->Bind(qzEVT_PAINT_SCHEDULE, &qzPaintScheduler::schedule, this);
    else
        m_window->Unbind(qzEVT_PAINT_SCHEDULE, &qzPaintScheduler::schedule, this);
    m_connected = on;
    return true;
}

void qzPaintScheduler::schedule(qzPaintScheduleEvent& event)
{
    _autoScheduleCleanupData data = {this, &event};
    ScopeAutoCleanup<_autoScheduleCleanupData*, AutoSendPaintScreenAndApplyRgnEvt> guard(&data);
    // A false result from scheduleSelf means that nothing needs painting in this window, so the
    // children are skipped; the two steps below still run, because a cached own buffer may have to
    // be copied.
    if (scheduleParent(event) && scheduleSelf(event))
        scheduleChildren(event);
    // On the normal path the last two steps run here, where their exceptions reach the caller.
    guard.dismiss();
    // Goes before the push, so that the copy region already holds this area when the top-level
    // window is asked to show it.
    applyRgn(event);
    sendPaintScreen(event);
}

// Has the parent repaint what shows through a transparent window, limited to the part that is
// visible. The result is true on each path, so a parent with nothing to do does not stop the
// window's own paint.
bool qzPaintScheduler::scheduleParent(qzPaintScheduleEvent& event)
{
    if (!m_window || !m_object || m_window->IsTopLevel())
        return true;
    wxWindow* parent = m_window->GetParent();
    if (!parent || !parent->IsShownOnScreen() || !m_object->isTransparent() || !event.hasMode(EPSM_UP))
        return true;
    wxRegion area = event.getRegion();
    area.Intersect(m_object->getVisibleRegion());
    if (area.IsEmpty())
        return true;
    // An area at (5,5) in a window placed at (20,10) becomes (25,15) in the parent.
    offsetRegion(area, getWindowOffset(m_window, parent));
    qzPaintScheduleEvent beneath(qzEVT_PAINT_SCHEDULE, parent->GetId());
    // With the upward mode alone the parent does not send the request back down to this window.
    // Recording and pushing stay off by default, as the original request does both.
    beneath.setMode(EPSM_UP);
    beneath.setRegion(area);
    processNow(parent, beneath);
    return true;
}

bool qzPaintScheduler::scheduleSelf(qzPaintScheduleEvent& event)
{
    if (!m_window)
        return true;
    // Without an object there is no buffer to paint into, so the window repaints itself natively,
    // over the bounding box of the area.
    if (!m_object) {
        wxRect box = event.getRegion().GetBox();
        m_window->Refresh(true, &box);
        m_window->Update();
        return true;
    }
    _bufferPaintingData& data = m_object->bufferPaintingData();
    const bool own = data.mode == ETBPM_OWN_BUFFER && data.bufferObject && data.ownBuffer;
    // An own buffer is still handled with painting disabled, since it must be cleared before the
    // children draw into it.
    if (!data.paintEnabled && !own)
        return true;
    wxRegion* paint = nullptr;
    m_object->getPaintRegion(paint);
    *paint = event.getRegion();
    if (own) {
        if (!paintOwnBuffer(event, *paint))
            return false;
    } else {
        wxRegion visible = m_object->getVisibleRegion();
        if (visible.IsEmpty())
            *paint = wxRegion();
        else
            paint->Intersect(visible);
    }
    if (!data.paintEnabled) {
        *paint = wxRegion();  // the own buffer was cleared for the children; nothing of its own to paint
        return true;
    }
    if (paint->IsEmpty())
        return false;
    subtractOpaqueChildren(*paint);
    // True, unlike the test above: opaque children cover the whole area, so they still have to be
    // painted.
    if (paint->IsEmpty())
        return true;
    qzPaintActionEvent action(qzEVT_PAINT_ACTION, m_window->GetId());
    action.SetEventObject(m_window);
    if (!m_window->GetEventHandler()->ProcessEvent(action))
        *paint = wxRegion();  // nobody painted: keep the region empty between paints
    return true;
}

// Limits the paint to what the own buffer holds, notes the copy that sendPaintScreen makes later
// and clears the part to be repainted. False means that cached content covers the whole request.
bool qzPaintScheduler::paintOwnBuffer(qzPaintScheduleEvent& event, wxRegion& paint)
{
    _bufferPaintingData& data = m_object->bufferPaintingData();
    qzIBufferObject* bufferObject = data.bufferObject;
    const wxPoint scroll = bufferObject->getScrollOffset();
    // The buffer covers the client area from the scroll offset on: offset (0,40) and height 200
    // give rows 40 to 239.
    paint.Intersect(wxRect(scroll, bufferObject->getSize()));
    const wxRegion repainted(paint);
    // An upward request comes from a child that has yet to paint on top, so no copy is noted;
    // carryUpThroughOwners copies the finished result.
    if (event.getMode() != EPSM_UP) {
        m_pendingCopy.source = &data;
        m_pendingCopy.area = repainted;
        m_pendingCopy.area.Intersect(m_object->getVisibleRegion());
    }
    // Only a request handed down with force 0 may use the cache. With rows 0 to 99 requested and 0
    // to 59 valid, just 60 to 99 are painted, while the pending copy still covers all 100.
    if (event.getForce() == 0 && event.getMode() == EPSM_DOWN) {
        if (data.validRegion && !data.validRegion->IsEmpty())
            paint.Subtract(*data.validRegion);
        if (paint.IsEmpty())
            return false;  // cached everywhere: the pending copy brings it up
    }
    wxRegion inBuffer(paint);
    offsetRegion(inBuffer, -scroll);
    clearToTransparent(*data.ownBuffer, inBuffer);
    if (data.validRegion)
        data.validRegion->Union(repainted);
    paint.Intersect(bufferObject->getRect());
    // The narrowed area goes back into the event, where the children, the copy region and the
    // owners read it.
    event.setRegion(paint);
    return true;
}

// An opaque child paints its whole rectangle itself, so painting beneath it would be lost work.
void qzPaintScheduler::subtractOpaqueChildren(wxRegion& paint)
{
    for (wxWindow* child : childWindows(m_window)) {
        if (paintableChild(child) && !m_object->isChildTransparent(child))
            paint.Subtract(child->GetRect());
    }
}

// Sends each visible child its part of the request. Ordinary children do not get the areas under
// floating ones; a floating child gets its full share back, so with columns 0 to 99 requested and
// a float on 40 to 59, the siblings divide the rest.
bool qzPaintScheduler::scheduleChildren(qzPaintScheduleEvent& event)
{
    if (!m_window || !event.hasMode(EPSM_DOWN))
        return true;
    std::vector<wxWindow*> floating;
    if (m_object)
        m_object->getFloatingChildren(floating);
    const wxRegion request = event.getRegion();
    wxRegion base(request);
    if (base.IsOk()) {
        for (wxWindow* window : floating)
            base.Subtract(window->GetRect());
    }
    for (wxWindow* child : childWindows(m_window)) {
        if (!paintableChild(child))
            continue;
        const wxRect rect = child->GetRect();
        wxRegion area(base);
        if (std::find(floating.begin(), floating.end(), child) != floating.end()) {
            wxRegion over(request);
            over.Intersect(rect);
            if (area.IsOk())
                area.Union(over);
            else
                area = over;
        }
        // Cheap tests first, so that untouched children cost no event.
        if (area.IsEmpty() || !area.GetBox().Intersects(rect) || area.Contains(rect) == wxOutRegion)
            continue;
        if (!area.Intersect(rect))
            continue;
        // Into the child's own coordinates: an area at (45,12) in a child at (40,10) becomes
        // (5,2).
        offsetRegion(area, wxPoint(-rect.x, -rect.y));
        if (area.IsEmpty())
            continue;
        qzPaintScheduleEvent down(qzEVT_PAINT_SCHEDULE, child->GetId());
        // Downward only, as this window has just painted what lies beneath the child; asking for
        // it again would paint it over the siblings already done.
        down.setMode(EPSM_DOWN);
        down.setRegion(area);
        down.setForce(event.getForce());
        processNow(child, down);
    }
    return true;
}

// Adds the event's area, in top-level window coordinates, to the shared copy region. An object
// without a shared paint record is an error here, even when the area is empty.
void qzPaintScheduler::applyRgn(qzPaintScheduleEvent& event)
{
    if (!event.isApplyRgn() || !m_object || !m_window)
        return;
    _paintBufferData record;
    if (!m_object->getPaintBuffer(record) || !record.copyRegion)
        throw ToBeImplementedException(L"Paint struct should not be empty", QZ_SOURCE_FILE, __LINE__);
    wxRegion area = event.getRegion();
    if (area.IsEmpty())
        return;
    offsetRegion(area, getTopWindowOffset(m_window));
    record.copyRegion->Union(area);
}

void qzPaintScheduler::sendPaintScreen(qzPaintScheduleEvent& event)
{
    if (!m_window)
        return;
    wxWindow* top = wxGetTopLevelParent(m_window);
    _paintBufferData record;
    if (m_object)
        m_object->getPaintBuffer(record);
    // The children's events have been processed by now, so their content is already in this
    // buffer. Resetting the copy afterwards keeps a later event from repeating it.
    if (m_pendingCopy.source) {
        blitOwnBuffer(m_pendingCopy, record, top);
        m_pendingCopy = _ownBufferBlitData();
    }
    // Only the original request has both modes; content painted on the way down is carried up by
    // the windows that passed it on.
    if (m_object && event.getMode() == EPSM_BOTH)
        carryUpThroughOwners(event, record, top);
    if (event.getSendPaintScreen() == 1 && top) {
        qzPaintScreenEvent screen(qzEVT_PAINT_SCREEN, top->GetId());
        processNow(top, screen);
    }
}

void qzPaintScheduler::carryUpThroughOwners(qzPaintScheduleEvent& event, const _paintBufferData& shared,
                                            wxWindow* top)
{
    qzITransObject* owner = m_object->bufferPaintingData().bufferOwner;
    if (!owner || !owner->getBufferPaintingData().bufferObject)
        return;
    const wxPoint offset = owner->getBufferPaintingData().bufferObject->getOffsetIn(m_window);
    wxRegion area = event.getRegion();
    offsetRegion(area, offset);
    wxRegion visible = m_object->getVisibleRegion();
    offsetRegion(visible, offset);
    area.Intersect(visible);
    // Each round copies one owner's buffer into the next, and the last into the shared buffer. The
    // blit leaves the area in the destination's client coordinates, which are those of the next
    // owner, so it needs no further shift.
    while (owner && !area.IsEmpty()) {
        _ownBufferBlitData copy;
        copy.source = &owner->getBufferPaintingData();
        copy.area = area;
        blitOwnBuffer(copy, shared, top);
        area = copy.area;
        owner = copy.source->bufferOwner;
        if (owner)
            area.Intersect(owner->getVisibleRegion());
    }
}

void blitOwnBuffer(_ownBufferBlitData& copy, const _paintBufferData& shared, wxWindow* top)
{
    _bufferPaintingData* source = copy.source;
    if (!source || copy.area.IsEmpty() || !source->ownBuffer || !source->bufferObject)
        return;
    const wxPoint sourceScroll = source->bufferObject->getScrollOffset();
    const wxPoint sourceOffset = source->bufferObject->getOffsetIn(top);
    wxBitmap* dest = nullptr;
    wxPoint toDestPixels;   // source client -> destination buffer pixels
    wxPoint toDestClient;   // source client -> destination client coordinates
    if (qzITransObject* owner = source->bufferOwner) {
        _bufferPaintingData& target = owner->getBufferPaintingData();
        if (!target.ownBuffer || !target.bufferObject)
            return;
        const wxPoint ownerOffset = target.bufferObject->getOffsetIn(top);
        dest = target.ownBuffer.get();
        // Offsets are negated positions: a source at (30,50) and an owner at (10,20) in the
        // top-level window give (-10,-20) - (-30,-50) = (20,30).
        toDestClient = ownerOffset - sourceOffset;
        // Pixels also lose the owner's scroll: (20,30) with a scroll of (0,5) becomes (20,25).
        toDestPixels = toDestClient - target.bufferObject->getScrollOffset();
    } else {
        if (!shared.bufferBitmap)
            return;
        dest = shared.bufferBitmap.get();
        toDestClient = -sourceOffset;
        toDestPixels = toDestClient;
    }
    wxRegion clip(copy.area);
    offsetRegion(clip, toDestPixels);
    wxRect from = copy.area.GetBox();
    // From client coordinates to source pixels; the clip against the bitmap then drops what it
    // does not hold.
    from.Offset(-sourceScroll);
    from.Intersect(wxRect(0, 0, source->ownBuffer->GetWidth(), source->ownBuffer->GetHeight()));
    // The destination is the source rectangle mapped, so a part cut off at the buffer's edge is not stretched.
    if (from.width > 0 && from.height > 0)
        blendInto(*dest, clip, from.GetPosition() + sourceScroll + toDestPixels, *source->ownBuffer, from);
    offsetRegion(copy.area, toDestClient);
}
