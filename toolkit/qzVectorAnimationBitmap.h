/*
 * One timer and one index carry the whole playback state: play() arms the timer, and onTimer shows
 * a frame and arms it again. The control must be visible at each tick to go on.
 */
#pragma once
// Picture control that cycles through a list of bitmaps, each shown for its own delay.
#include <vector>
#include <wx/timer.h>

#include "toolkit/qzStaticBitmap.h"

class qzVectorAnimationBitmap : public qzStaticBitmap
{
public:
    qzVectorAnimationBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                            wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = 0,
                            const wxString& name = wxStaticBitmapNameStr);
    ~qzVectorAnimationBitmap() override;

    bool Destroy() override;

    // Replaces both lists but leaves the index and a running timer alone.
    void setFrames(const std::vector<wxBitmap>& frames, const std::vector<int>& delays);
    std::vector<wxBitmap> getFrames() const { return m_frames; }
    std::vector<int> getDelays() const { return m_delays; }
    void insertFrame(size_t index, const wxBitmap& bitmap, int delay);
    // Takes any value; the next tick turns one outside the list into 0.
    void setFrameIndex(int index) { m_next = index; }
    int getFrameIndex() const { return m_next; }
    void play();
    void stop();
    bool isPlaying() const { return m_timer.IsRunning(); }
    // The delay of the running one-shot timer.
    int getCurrentDelay() const { return m_timer.GetInterval(); }

    void onTimer(wxTimerEvent& event);

private:
    std::vector<wxBitmap> m_frames;
    std::vector<int> m_delays;
    // Frame the next tick will show, so during playback it is one past the visible frame.
    int m_next;
    wxTimer m_timer;
};
