// Which sequences of task-bar events report a window, on Windows 7 and on XP and Vista.
#include <gtest/gtest.h>

#include <vector>

#include "shelltap/TaskClickState.h"

namespace {

// Both are made-up values that stand for two different buttons. They are non-null because keep
// drops null answers.
const HWND W = reinterpret_cast<HWND>(0x1230);
const HWND Other = reinterpret_cast<HWND>(0x4560);

// Each event maps to one call on the state. CheckedOther and ActivateNone repeat a call with a
// different handle, Other or null.
enum Event { Press, Release, Checked, CheckedOther, BandClick, Activate, ActivateNone };

struct ClickCase
{
    const char* name;
    bool windows7;
    std::vector<Event> events;
    // Windows in the order they were reported. An empty list means that the sequence must report
    // nothing.
    std::vector<HWND> reported;
};

const ClickCase clickCases[] = {
    {"7: press, release, activation", true, {Press, Release, Activate}, {W}},
    {"7: a release without a press arms nothing", true, {Release, Activate}, {}},
    {"7: reported once only", true, {Press, Release, Activate, Activate}, {W}},
    {"7: activation before the release", true, {Press, Activate}, {}},
    {"7: activation naming no window keeps it armed", true, {Press, Release, ActivateNone, Activate}, {W}},
    {"XP: a release alone arms message 139", false, {Release, Activate}, {W}},
    {"XP: the pressed button checked twice", false, {Press, Checked, Checked}, {W}},
    {"XP: checked once is not enough", false, {Press, Checked}, {}},
    {"XP: another button checked second", false, {Press, Checked, CheckedOther}, {}},
    {"XP: checked without a press", false, {Checked, Checked}, {}},
    {"XP: the band's click reports at once and disarms", false, {Press, Release, BandClick, Activate}, {W}},
};

TEST(TaskClickState, Table)
{
    for (const ClickCase& c : clickCases) {
        // A fresh state for each case, so a press left armed by one row can't leak into the next.
        TaskClickState clicks;
        std::vector<HWND> reported;
        // A null answer means nothing to report, so only real windows are collected.
        const auto keep = [&](HWND window) {
            if (window)
                reported.push_back(window);
        };
        for (Event event : c.events) {
            switch (event) {
            case Press: clicks.press(); break;
            // The release is the only call told which Windows it runs on, which is why {Release,
            // Activate} reports nothing in a 7 row but W in an XP row.
            case Release: clicks.release(c.windows7); break;
            case Checked: keep(clicks.buttonChecked(W)); break;
            case CheckedOther: keep(clicks.buttonChecked(Other)); break;
            case BandClick: keep(clicks.bandClicked(W)); break;
            case Activate: keep(clicks.activated(W)); break;
            case ActivateNone: keep(clicks.activated(nullptr)); break;
            }
        }
        // Comparing whole lists also checks the count: {Press, Release, Activate, Activate} would
        // give {W, W} if the first activation left the state armed.
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

}  // namespace
