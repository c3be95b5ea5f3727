// Toggle groups in both forms: one choice kept, the order of untoggling and toggling, where clicks go.
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "ControlTestSupport.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzToggleBGNotControl.h"
#include "toolkit/qzToggleButtonGrp.h"

using namespace painttest;
using namespace controltest;

namespace {

// What the buttons of a group saw, in order: "A repainted (B toggled: no)" and the like.
std::vector<std::string>& events()
{
    // One log serves all the buttons and outlives the single test, so SetUp empties it, and
    // clickAndSettle does so again before each click.
    static std::vector<std::string> log;
    return log;
}

class RecordingToggle : public qzBitmapToggleButton
{
public:
    RecordingToggle(const std::string& name, qzITransObject* parentObject, wxWindow* parent, const wxPoint& at)
        : qzBitmapToggleButton(parentObject, true, parent, wxID_ANY, skinBitmap(wxT("btnScrollUp_normal.png")), at,
                               wxSize(60, 20)),
          m_name(name)
    {
        SetBitmapPressed(skinBitmap(wxT("btnScrollUp_down.png")));
    }
    // Runs when a repaint is asked for, not when it is painted, so the entry holds the toggled
    // state of that very moment; this lets a test read the order of untoggling and toggling.
    void delayRefresh(const wxRegion& region) override
    {
        events().push_back(m_name + (isToggled() ? " repainted toggled" : " repainted untoggled"));
        qzBitmapToggleButton::delayRefresh(region);
    }

private:
    std::string m_name;
};

class ToggleGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(300, 300));
        top->Show();
        // Button events are command events and climb to the parent unless something ends them, so
        // this counts the clicks that a group let through.
        top->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicksAtParent; });
        events().clear();
    }
    void TearDown() override
    {
        top->Destroy();
        runPendingEvents();
    }
    void clickAndSettle(wxWindow* button)
    {
        events().clear();
        click(button, wxPoint(5, 5));
    }

    TestTopWindow* top = nullptr;
    int clicksAtParent = 0;
};

}  // namespace

TEST_F(ToggleGroupTest, HandlerGroupKeepsOneChoiceAndRepaintsTheOldFirst)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    top->SetSizer(sizer);
    top->Layout();  // the caller's sizer has its window's size
    qzToggleBGNotControl group(sizer);
    // Both start at (0, 0); their place comes from the sizer when the group adds them. B follows A
    // at 15 + 20 + 15 = 50, 20 being the height of a button.
    RecordingToggle* a = new RecordingToggle("A", top, top, wxPoint(0, 0));
    RecordingToggle* b = new RecordingToggle("B", top, top, wxPoint(0, 0));
    group.addButton(a);
    group.addButton(b);
    EXPECT_EQ(15, a->GetPosition().y) << "placed in the sizer with a top border of 15";
    EXPECT_EQ(15 + 20 + 15, b->GetPosition().y);

    clickAndSettle(a);
    EXPECT_TRUE(a->isToggled());
    EXPECT_EQ(a, group.getActiveButton());
    clickAndSettle(b);
    EXPECT_FALSE(a->isToggled());
    EXPECT_TRUE(b->isToggled());
    const auto untoggledA = std::find(events().begin(), events().end(), "A repainted untoggled");
    const auto toggledB = std::find(events().begin(), events().end(), "B repainted toggled");
    // Both entries must exist before their positions are compared, as an end iterator would make
    // the order meaningless.
    ASSERT_NE(events().end(), untoggledA);
    ASSERT_NE(events().end(), toggledB);
    EXPECT_LT(untoggledA, toggledB) << "the old choice is repainted before the new is toggled";

    clickAndSettle(b);
    EXPECT_TRUE(b->isToggled()) << "clicking the choice again keeps it";
    EXPECT_TRUE(events().empty()) << "and repaints nothing";
    EXPECT_EQ(0, clicksAtParent) << "a group's clicks never reach the buttons' parent";
}

TEST_F(ToggleGroupTest, HandlerGroupLetsEarlierHandlersSeeTheNewState)
{
    qzToggleBGNotControl group(nullptr);
    RecordingToggle* a = new RecordingToggle("A", top, top, wxPoint(10, 10));
    bool seenToggled = false;
    // Handlers bound later run first, so the group, which gets the button after this Bind, toggles
    // it and then has to let the click pass on to this one.
    a->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        seenToggled = a->isToggled();
        event.Skip();
    });
    group.addButton(a);
    clickAndSettle(a);
    EXPECT_TRUE(a->isToggled()) << "without a sizer the group still toggles";
    EXPECT_TRUE(seenToggled) << "a handler connected before the group runs after it";
}

TEST_F(ToggleGroupTest, ButtonToggledDirectlyIsNotTheGroupsChoice)
{
    qzToggleBGNotControl group(nullptr);
    RecordingToggle* a = new RecordingToggle("A", top, top, wxPoint(10, 10));
    RecordingToggle* b = new RecordingToggle("B", top, top, wxPoint(10, 40));
    group.addButton(a);
    group.addButton(b);
    // The group has made no choice of its own yet when B is clicked, so it has nothing to
    // untoggle, and both buttons end up toggled.
    a->setToggled(true);
    clickAndSettle(b);
    EXPECT_TRUE(a->isToggled()) << "only the group's own choice is untoggled";
    EXPECT_TRUE(b->isToggled());
}

TEST_F(ToggleGroupTest, ControlGroupKeepsOneChoiceAndEndsTheClicks)
{
    // Here the group is itself a window and the parent of its buttons, so it is made with new and
    // goes with top, whereas the handler group is a local object beside them.
    qzToggleButtonGrp* group = new qzToggleButtonGrp(top, true, top, wxID_ANY, wxPoint(0, 0), wxSize(250, 250));
    EXPECT_EQ(wxSize(200, 200), group->GetMinSize());
    EXPECT_EQ(wxSize(400, 400), group->GetMaxSize());
    RecordingToggle* a = new RecordingToggle("A", group, group, wxPoint(0, 0));
    RecordingToggle* b = new RecordingToggle("B", group, group, wxPoint(0, 0));
    group->addButton(a);
    group->addButton(b);
    EXPECT_EQ(15, a->GetPosition().y);

    // A, then B, then B once more covers the first choice, a change and a repeat; in each round
    // just the clicked button has to be toggled.
    for (RecordingToggle* button : {a, b, b}) {
        clickAndSettle(button);
        EXPECT_EQ(button, group->getActiveButton());
        EXPECT_EQ(button == a, a->isToggled());
        EXPECT_EQ(button == b, b->isToggled());
    }
    EXPECT_EQ(0, clicksAtParent);
}
