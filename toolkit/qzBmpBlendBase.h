#pragma once
// A borderless layered top-level window whose whole picture comes from the shared buffer: the
// common part of qzBmpBlendWindow (on a frame) and qzBmpBlendDialog (on a dialog). It keeps the
// buffer as large as the window, repaints and pushes everything when shown, and moves when dragged
// anywhere (or by the windows given to enableDragBy).
#include <wx/event.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzTransWindow.h"

class wxActivateEvent;
class wxMouseCaptureChangedEvent;
class wxMouseEvent;
class wxWindowDestroyEvent;

template <class Native>
class qzBmpBlendBase : public Native, public qzTransWindow
{
public:
    qzBmpBlendBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);
    ~qzBmpBlendBase() override;

    bool Destroy() override;
    bool Show(bool show = true) override;
    WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;

    virtual wxSize getWindowSize();
    // A minimised window came back: restored is true for the normal state, false when maximised.
    virtual void onRestore(bool restored);
    virtual void OnActivate(wxActivateEvent& event);
    virtual void minimize() = 0;

    void setDragLocked(bool locked) { m_dragLocked = locked; }
    bool isDragLocked() const { return m_dragLocked; }
    bool isDragging() const { return m_dragging; }
    bool isMinimised() const { return m_minimised; }
    void enableDragBy(wxWindow* window);
    void disableDragBy(wxWindow* window);

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    // Ends a modal loop this window runs; false when it runs none.
    virtual bool endModalLoop() { return false; }

    void onMouseMove(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onCaptureChanged(wxMouseCaptureChangedEvent& event);

private:
    void connectHandlers(wxWindow* window, bool connect);
    void endDrag();
    void followWindowSize();
    void growBuffer(const wxSize& oldSize, const wxSize& newSize);
    void refreshNewStrip(const wxSize& oldSize, const wxSize& newSize);
    void noteSizeMessage(WXWPARAM kind);
    void onOwnerDestroyed(wxWindowDestroyEvent& event);
    void detachFromOwner();

    wxPoint m_dragStart;
    bool m_dragging;
    wxWindow* m_dragHolder;  // the window that holds the mouse while dragging
    bool m_minimised;
    bool m_dragLocked;
    wxWindow* m_owner;
    bool m_followsSize;     // false until the window and this object are whole
    wxSize m_bufferedSize;  // the window's size when the buffer last followed it
};
