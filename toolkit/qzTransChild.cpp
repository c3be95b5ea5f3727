/*
 * Ties a window to its place in the tree of transparent objects and carries refreshes from it.
 * Construction copies the parent's buffer record and registers with the parent; destruction
 * removes the entry, unless the parent went first and called detachParent. Refresh requests are
 * sent for this window directly, or gathered by delayRefresh in a region shared through the buffer
 * record until flushDelayRefresh sends them in one go. invalidateBuffer climbs the parents and
 * marks the area as stale in the own buffers on the way.
 */
#include "toolkit/qzTransChild.h"

#include <algorithm>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "toolkit/qzPaintRequest.h"
#include "toolkit/qzPaintScheduleEvent.h"
#include "toolkit/qzTransGeometry.h"

namespace {

// A free function because it runs before the base class is built. The record holds shared
// pointers, so a copied delay region is the same object as the parent's; with no parent the record
// stays in its default state.
_paintBufferData recordOf(qzITransObject* parent)
{
    _paintBufferData record;
    if (parent)
        parent->getPaintBuffer(record);
    return record;
}

// Where a fully clipped window "shows": far outside any window, so intersections are empty.
const wxRect kClippedAway(-10000, -10000, 1, 1);

}  // namespace

qzTransChild::qzTransChild(qzITransObject* parent, wxWindow* window, bool transparent, int features)
    : qzTransCommonObject(recordOf(parent), transparent), m_window(window), m_parent(parent)
{
    // The parent may call setBufferOwner and addClipWindow on this object from inside addChild, so
    // the members must be ready by now.
    if (qzTransCommonObject* common = parentCommon())
        common->addChild(window, this);
    if (features & ETOF_PAINT_SCHEDULER)
        enablePaintScheduler(window, true);
    if (features & ETOF_PAINT_CONVERTOR)
        enablePaintConvertor(window, true);
}

qzTransChild::~qzTransChild()
{
    if (qzTransCommonObject* common = parentCommon())
        common->removeChild(m_window);
}

// Null for no parent and also for a parent that is not a qzTransCommonObject; callers then do
// without it.
qzTransCommonObject* qzTransChild::parentCommon() const
{
    return dynamic_cast<qzTransCommonObject*>(m_parent);
}

wxRegion qzTransChild::getVisibleRegion()
{
    if (!m_window)
        return wxRegion();
    wxRect rect = m_window->GetClientRect();
    if (m_clipWindows.empty())
        return wxRegion(rect);
    for (wxWindow* clip : m_clipWindows) {
        wxRect clipRect = clip->GetClientRect();
        // Brings the clip area into this window's coordinates: for a window at (30, 40) in a clip
        // window of 100x100, the clip area becomes (-30, -40, 100, 100), and a client area of
        // 200x50 is cut to 70x50.
        clipRect.Offset(-getWindowOffset(m_window, clip));
        rect.Intersect(clipRect);
        if (rect.width <= 0 || rect.height <= 0)
            return wxRegion(kClippedAway);
    }
    return wxRegion(rect);
}

void qzTransChild::addClipWindow(wxWindow* window)
{
    m_clipWindows.insert(window);
    for (auto& entry : children())
        entry.second->addClipWindow(window);
}

void qzTransChild::removeClipWindow(wxWindow* window, bool recurse)
{
    m_clipWindows.erase(window);
    if (!recurse)
        return;
    for (auto& entry : children())
        entry.second->removeClipWindow(window, recurse);
}

void qzTransChild::setFloating(bool floating)
{
    qzTransCommonObject* common = parentCommon();
    if (!common)
        return;
    // Floating is recorded in the parent's list, and the search keeps a window from being listed
    // twice.
    std::vector<wxWindow*>& list = common->getFloatingChildrenList();
    auto found = std::find(list.begin(), list.end(), m_window);
    if (floating && found == list.end())
        list.push_back(m_window);
    else if (!floating && found != list.end())
        list.erase(found);
}

bool qzTransChild::isFloating()
{
    qzTransCommonObject* common = parentCommon();
    if (!common)
        return false;
    std::vector<wxWindow*>& list = common->getFloatingChildrenList();
    return std::find(list.begin(), list.end(), m_window) != list.end();
}

void qzTransChild::detachParent()
{
    m_parent = nullptr;
}

void qzTransChild::addChild(wxWindow* window, qzITransObject* child)
{
    qzTransCommonObject::addChild(window, child);
    if (!child)
        return;
    for (wxWindow* clip : m_clipWindows)
        child->addClipWindow(clip);
}

void qzTransChild::refreshRegion(const wxRegion& region, bool immediate, bool keepValid)
{
    sendRefreshRequest(m_window, region, immediate, keepValid);
}

void qzTransChild::refreshRect(const wxRect& rect, bool immediate, bool keepValid)
{
    sendRefreshRequest(m_window, wxRegion(rect), immediate, keepValid);
}

void qzTransChild::delayRefresh(const wxRegion& region)
{
    if (region.IsEmpty() || !m_window)
        return;
    wxRegion invalid(region);
    // The own buffers lose the area at once; just the repaint waits.
    invalidateBuffer(invalid, m_window);
    const boost::shared_ptr<wxRegion>& delay = paintBuffer().delayRegion;
    if (!delay)
        return;
    wxRegion moved(region);
    // The shared region is in top window coordinates: (0, 0, 10, 10) in a window offset by (30,
    // 40) is added as (30, 40, 10, 10).
    offsetRegion(moved, getTopWindowOffset(m_window));
    delay->Union(moved);
}

void qzTransChild::flushDelayRefresh()
{
    const boost::shared_ptr<wxRegion>& delay = paintBuffer().delayRegion;
    if (!delay || !m_window)
        return;
    // Copied and emptied before the request goes out, so that areas delayed while it is handled
    // are kept for the next flush.
    wxRegion pending(*delay);
    *delay = wxRegion();
    if (!hasArea(pending))
        return;
    sendRefreshRequest(wxGetTopLevelParent(m_window), pending, true, false);
}

void qzTransChild::validateRegion(const wxRegion& region)
{
    validateWindowRegion(m_window, region);
}

void qzTransChild::validateRect(const wxRect& rect)
{
    validateWindowRect(m_window, rect);
}

void qzTransChild::invalidateBuffer(wxRegion& region, wxWindow* window)
{
    if (region.IsEmpty())
        return;
    _bufferPaintingData& data = bufferPaintingData();
    if (data.mode == ETBPM_OWN_BUFFER) {
        if (window != m_window) {
            // Region and window change together, so the next own buffer above measures from this
            // window: (0, 0, 5, 5) in a window at (10, 20) inside this one becomes (10, 20, 5, 5).
            offsetRegion(region, getWindowOffset(window, m_window));
            window = m_window;
        }
        if (data.validRegion)
            data.validRegion->Subtract(region);
    }
    if (qzTransCommonObject* common = parentCommon())
        common->invalidateBuffer(region, window);
}
