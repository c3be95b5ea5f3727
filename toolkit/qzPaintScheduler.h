#pragma once
// Repaints a requested area of a window into the buffer in order: what lies beneath, the window,
// its children; then records the change and has the top-level window push its buffer.
#include <wx/event.h>
#include <wx/region.h>

#include "toolkit/qzITransObject.h"
#include "toolkit/qzPaintScheduleEvent.h"

class wxWindow;
class qzTransCommonObject;
class qzPaintScheduler;

// Own-buffer content still to be copied into the buffer above it.
struct _ownBufferBlitData
{
    _bufferPaintingData* source = nullptr;
    wxRegion area;  // source client coordinates; moved in place by blitOwnBuffer
};

struct _autoScheduleCleanupData
{
    qzPaintScheduler* scheduler;
    qzPaintScheduleEvent* event;
};

// Cleanup of the schedule's guard: records the change and pushes even when a step threw.
struct AutoSendPaintScreenAndApplyRgnEvt
{
    static void cleanup(_autoScheduleCleanupData* data) noexcept;
};

// Copies copy's area of its source's own buffer over the owner's own buffer or the shared buffer,
// then moves the area into the destination's client coordinates.
void blitOwnBuffer(_ownBufferBlitData& copy, const _paintBufferData& shared, wxWindow* top);

class qzPaintScheduler : public wxEvtHandler
{
public:
    qzPaintScheduler(qzTransCommonObject* object, wxWindow* window);
    ~qzPaintScheduler() override;

    virtual void applyRgn(qzPaintScheduleEvent& event);
    virtual void sendPaintScreen(qzPaintScheduleEvent& event);
    virtual void schedule(qzPaintScheduleEvent& event);
    virtual bool scheduleParent(qzPaintScheduleEvent& event);
    virtual bool scheduleSelf(qzPaintScheduleEvent& event);
    virtual bool scheduleChildren(qzPaintScheduleEvent& event);
    virtual bool enable(bool enable);

    wxWindow* getWindow() const { return m_window; }
    bool isConnected() const { return m_connected; }

private:
    bool paintOwnBuffer(qzPaintScheduleEvent& event, wxRegion& paint);
    void subtractOpaqueChildren(wxRegion& paint);
    void carryUpThroughOwners(qzPaintScheduleEvent& event, const _paintBufferData& shared, wxWindow* top);

    qzTransCommonObject* m_object;
    wxWindow* m_window;
    _ownBufferBlitData m_pendingCopy;
    bool m_connected;
};
