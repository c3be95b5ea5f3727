#pragma once
// The wx animation control used as a frame decoder: it reaches the parts wx keeps protected.
#include <wx/animate.h>

class wxAnimationCtrlWrapper : public wxAnimationCtrl
{
public:
    using wxAnimationCtrl::wxAnimationCtrl;
    ~wxAnimationCtrlWrapper() override;

    const wxAnimation& animation() const { return m_animation; }
    unsigned int currentFrame() const { return m_currentFrame; }
    void setCurrentFrame(unsigned int frame) { m_currentFrame = frame; }
    // Draws the current frame into the backing store, disposing of the previous one as the file asks.
    void drawCurrentFrame() { IncrementalUpdateBackingStore(); }
    const wxBitmap& backingStore() const { return m_backingStore; }
};
