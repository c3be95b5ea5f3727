#pragma once
// The state of one workstation switch or deletion animation: how far the view travels, by how much per step, and
// where in the wallpaper strip the wallpaper shown now begins. Pure arithmetic; CDskWstMnr drives it.
#include <windows.h>

#include <functional>

#include "shelltap/CWindowSlider.h"

class CDskSwitch
{
public:
    // What deskhub offers; anything else that arrives (from the configuration or from any process of the session)
    // is clamped, so that no request can hold the desktop thread longer than 40 steps of 20 ms.
    static constexpr int MinSteps = 1;
    static constexpr int MaxSteps = 40;
    static constexpr int MaxPauseMs = 20;
    static int clampSteps(int steps);
    static int clampPause(int pauseMs);

    using Mode = CWindowSlider::Mode;

    // A switch from current to target with the list view `width` wide; false (nothing changes) when target is
    // current.
    bool begin(int current, int target, int width);
    // A deletion of `deleted` that leaves newCurrent current; deleting workstation 0 never animates. deskhub
    // deletes only the current one, but the request may come from anywhere.
    void beginDeletion(int deleted, int oldCurrent, int newCurrent, int width);
    // The number of steps to show, 0 when the switch jumps to its end.
    int stepsToShow();
    void setStep(int step) { stepCounter_ = step; }
    // The strip's x for the next painting: one step further on each pass while animating.
    int nextStripOffset(int current, int width);
    void finish(int current, int width);

    void setSteps(int steps);
    void setScrollEffect(bool on) { scrollEffect_ = on; }

    Mode mode() const { return mode_; }
    int steps() const { return steps_; }
    bool animating() const { return stepCounter_ < steps_; }
    int distance() const { return distance_; }
    int stepDistance() const { return stepDistance_; }
    int stripOffset() const { return stripOffset_; }

    // Runs `step` n times, one step per `pauseMs`: a step that took longer than the pause is followed at once.
    // With `measured` false every step is followed by the full pause.
    static void pace(int n, int pauseMs, bool measured, const std::function<void(int)>& step,
                     const std::function<DWORD()>& clock, const std::function<void(DWORD)>& sleep);

private:
    void travel(int from, int to, int width);

    Mode mode_ = Mode::None;
    int steps_ = 10;
    int stepCounter_ = 10;
    bool scrollEffect_ = true;
    int stripOffset_ = 0;
    int distance_ = 0;
    int stepDistance_ = 0;
};
