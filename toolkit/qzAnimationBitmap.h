#pragma once
// Picture control that plays an animated image file (GIF or what the wx animation classes read) and
// shows still images the same way.
#include <vector>
#include <wx/animate.h>
#include <wx/stream.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "toolkit/qzStaticBitmap.h"
#include "toolkit/wxAnimationCtrlWrapper.h"

// Whether window is not scrolled or clipped out of sight by any of its ancestors.
bool isVisibleInParents(wxWindow* window);

class qzAnimationBitmap : public qzStaticBitmap
{
public:
    qzAnimationBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = wxStaticBitmapNameStr);
    ~qzAnimationBitmap() override;

    bool Destroy() override;
    bool SetBackgroundColour(const wxColour& colour) override;
    void SetBitmap(const wxBitmapBundle& bitmap) override;

    bool loadFile(const wxString& path, bool detectByName);
    bool loadStream(wxInputStream& stream, bool animated);
    void play();
    void stop();
    bool isPlaying() const;
    bool setScaleMode(bool scale, bool keepAspect);
    bool getScaleMode() const { return m_scale; }
    bool getKeepAspect() const { return m_keepAspect; }
    size_t getCachedFrameCount() const { return m_cache.size(); }
    // The frame shown now (null before the first).
    const wxBitmap& getCurrentFrame() const { return m_currentFrame; }
    wxAnimationCtrlWrapper* getDecoder() const { return m_decoder; }

    void onTimer(wxTimerEvent& event);

private:
    bool setAnimation(const wxAnimation& animation, const wxString& stillPath);
    bool setStillBitmap(const wxBitmap& bitmap);
    void updateFrame();
    bool hasAnimation() const;
    void restart(int delay);

    // A hidden sibling, destroyed with this control; its parent may have destroyed it first.
    wxWeakRef<wxAnimationCtrlWrapper> m_decoder;
    wxBitmap m_currentFrame;
    wxTimer m_timer;
    bool m_scale;
    bool m_keepAspect;
    std::vector<wxBitmap> m_cache;
};
