// The manual colour picker on its own: what its boxes take, how a bad entry is told, how each way of
// ending it reports, and what its other buttons and the colour control do.
#include "tests/tilehost/ColourTestSupport.h"

#include "tilehost/qzColorPicker.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <vector>

using namespace colourtest;

namespace {

// Checks the manual picker without a widget behind it: first the parser of a single entry, then a
// live picker whose buttons, boxes and colour control are worked through events built by hand.
// PickerTest opens a picker for each of its tests, records the colour events it sends and notices
// its destruction. A recorder answers the message boxes, so a refused entry can be counted and
// does not block the run. Once a picker has ended it may be deleted, and from then on only the
// recorded results may be read.
TEST(ColourByte, OnlyAWholeDecimalNumberFrom0To255IsAColourValue)
{
    // Leading blanks, a plus sign and leading zeros are taken, and 007 is decimal 7. Trailing
    // blanks, letters and entries without digits are refused. In the refused rows the value column
    // is not read.
    const struct
    {
        const char* text;
        bool taken;
        int value;
    } cases[] = {
        {"0", true, 0},    {"255", true, 255}, {"007", true, 7},  {"+7", true, 7},   {" 12", true, 12},
        {"256", false, 0}, {"-1", false, 0},   {"1a", false, 0},  {"", false, 0},    {" ", false, 0},
        {"+", false, 0},   {"12 ", false, 0},  {"999", false, 0}, {"0x1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No row expects 99, so a write made for a refused entry would show.
        BYTE value = 99;
        EXPECT_EQ(qzColorPicker::parseColourByte(wxString(c.text), value), c.taken);
        if (c.taken)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, 99) << "a refused entry writes nothing";
    }
}

// The members are public because the table of endings holds lambdas that reach the fixture through
// a PickerTest reference, which protected members would not allow from a derived test.
class PickerTest : public ::testing::Test
{
public:
    void SetUp() override { openPicker(); }
    void openPicker()
    {
        // Reset here because a test may open another picker after the first has ended; a stale
        // flag would make TearDown leave the new one alive.
        gone = false;
        results.clear();
        picker = new qzColorPicker(nullptr);
        // Listens as the handle bar does: every colour event of the picker, whatever its id.
        picker->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
            results.push_back(Result{event.GetInt(), event.GetColour()});
        });
        picker->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == picker)
                gone = true;
            event.Skip();
        });
        picker->Show();
        runIdle();
    }
    void TearDown() override
    {
        if (!gone)
            picker->Destroy();
        runIdle();
    }

    wxButton* button(const wchar_t* label)
    {
        auto* found = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, picker));
        EXPECT_TRUE(found) << "no button " << wxString(label);
        return found;
    }
    void press(const wchar_t* label)
    {
        // The event carries the button's id and object as a real click would, starts at the button
        // and can travel up to the picker.
        wxButton* pressed = button(label);
        wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
        click.SetEventObject(pressed);
        pressed->GetEventHandler()->ProcessEvent(click);
        runIdle();
    }
    void enter(wxTextCtrl* box)
    {
        wxCommandEvent done(wxEVT_TEXT_ENTER, box->GetId());
        done.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(done);
        runIdle();
    }
    // The text typed into a box that has the focus, then the focus taken elsewhere.
    void typeAndLeave(wxTextCtrl* box, const wchar_t* text, wxTextCtrl* next)
    {
        // The box has to hold the focus first, or moving to the next one would not count as
        // leaving it. ChangeValue sends no text event, so it is the loss of focus that starts the
        // check.
        box->SetFocus();
        runIdle();
        box->ChangeValue(text);
        next->SetFocus();
        runIdle();
    }
    void setBoxes(const wchar_t* red, const wchar_t* green, const wchar_t* blue)
    {
        picker->getRedBox()->ChangeValue(red);
        picker->getGreenBox()->ChangeValue(green);
        picker->getBlueBox()->ChangeValue(blue);
    }
    std::vector<wxString> boxTexts() const
    {
        return {picker->getRedBox()->GetValue(), picker->getGreenBox()->GetValue(), picker->getBlueBox()->GetValue()};
    }

    // apply is 1 for the apply button and 0 for either way of closing. Results are kept apart from
    // the event and the picker, since both may be gone when the test reads them.
    struct Result
    {
        int apply;
        wxColour colour;
    };
    qzColorPicker* picker = nullptr;
    std::vector<Result> results;
    bool gone = false;
    BoxRecorder messages;
};

const wchar_t kApply[] = L"\u9009\u7528";
const wchar_t kRestoreDefault[] = L"\u56DE\u590D\u9ED8\u8BA4";
const wchar_t kClose[] = L"\u5173\u95ED";

TEST_F(PickerTest, OpensWithTheDefaultKeyColourInBoxesAndColourControl)
{
    EXPECT_EQ(boxTexts(), (std::vector<wxString>{"73", "75", "71"}));
    EXPECT_EQ(picker->getColour(), wxColour(73, 75, 71));
    for (wxTextCtrl* box : {picker->getRedBox(), picker->getGreenBox(), picker->getBlueBox()})
        EXPECT_EQ(SendMessageW(static_cast<HWND>(box->GetHWND()), EM_GETLIMITTEXT, 0, 0), 3)
            << "three characters at most";
    EXPECT_TRUE(results.empty());
}

TEST_F(PickerTest, LeavingABoxWithABadEntrySaysSoAndGivesItTheFocusAgain)
{
    struct Box
    {
        const char* name;
        wxTextCtrl* box;
        wxTextCtrl* next;
    };
    const Box boxes[] = {{"red", picker->getRedBox(), picker->getBlueBox()},
                         {"green", picker->getGreenBox(), picker->getRedBox()},
                         {"blue", picker->getBlueBox(), picker->getRedBox()}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        messages.boxes.clear();
        // Each round starts from good entries, so just one box is bad. The colour check after the
        // bad entry expects 73, 75, 71 again, although the round before left 12 in one channel of
        // the colour control.
        setBoxes(L"73", L"75", L"71");
        typeAndLeave(b.box, L"300", b.next);
        // Giving the focus back takes it from the next box, whose entry is good, so that must not
        // bring a second message.
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].message, "Please enter a valid color value between 0 to 255");
        EXPECT_EQ(messages.boxes[0].caption, "Input color error");
        EXPECT_EQ(messages.boxes[0].style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
        EXPECT_EQ(wxWindow::FindFocus(), b.box) << "the box in error has the focus again";
        EXPECT_EQ(b.box->GetValue(), "300") << "the entry stays for the user to mend";
        EXPECT_EQ(picker->getColour(), wxColour(73, 75, 71));

        // A good entry left the same way goes to the colour control without a word.
        typeAndLeave(b.box, L"12", b.next);
        EXPECT_EQ(messages.boxes.size(), 1u);
        const wxColour now = picker->getColour();
        EXPECT_EQ(b.box == picker->getRedBox() ? now.Red() : b.box == picker->getGreenBox() ? now.Green() : now.Blue(),
                  12);
    }
    EXPECT_TRUE(results.empty()) << "nothing reaches the widget before the picker ends";
}

TEST_F(PickerTest, EnterInABoxTakesAllThreeOrNamesTheFirstBadOne)
{
    setBoxes(L"+7", L" 12", L"007");
    enter(picker->getGreenBox());
    EXPECT_EQ(picker->getColour(), wxColour(7, 12, 7));
    EXPECT_TRUE(messages.boxes.empty());

    // Green and blue are both bad and Enter comes from red: the first bad box in the order red,
    // green, blue gets the focus, not the one in which Enter was pressed.
    setBoxes(L"1", L"1a", L"");
    enter(picker->getRedBox());
    EXPECT_EQ(messages.boxes.size(), 1u) << "one box for the first bad entry";
    EXPECT_EQ(wxWindow::FindFocus(), picker->getGreenBox());
    EXPECT_EQ(picker->getColour(), wxColour(7, 12, 7)) << "a refused set changes nothing";

    wxTextCtrl* bad = nullptr;
    EXPECT_FALSE(picker->applyRGB(&bad));
    EXPECT_EQ(bad, picker->getGreenBox());
}

TEST_F(PickerTest, EachWayOfEndingReportsOnceAndDestroysThePicker)
{
    const struct
    {
        const char* name;
        std::function<void(PickerTest&)> end;
        int apply;
    } ends[] = {
        {"apply", [](PickerTest& t) { t.press(kApply); }, 1},
        {"close button", [](PickerTest& t) { t.press(kClose); }, 0},
        {"close box", [](PickerTest& t) { t.picker->Close(); }, 0},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        if (gone)
            openPicker();
        setBoxes(L"10", L"20", L"30");
        enter(picker->getBlueBox());
        e.end(*this);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].apply, e.apply);
        // Closing reports the current colour as well, so a listener has to look at apply, not at
        // the colour, to know whether it was chosen.
        EXPECT_EQ(results[0].colour, wxColour(10, 20, 30));
        EXPECT_TRUE(pumpUntil([this] { return gone; })) << "destroyed after it reported";
    }
}

TEST_F(PickerTest, ApplyTakesWhatTheBoxesSayEvenBeforeTheyWereLeft)
{
    // Neither a change of focus nor Enter follows, so the colour control still holds green 75 when
    // the button is pressed.
    picker->getGreenBox()->ChangeValue(L"100");
    press(kApply);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].colour, wxColour(73, 100, 71)) << "the typed green is not lost";
}

TEST_F(PickerTest, ApplyWithABadEntryReportsNothingAndStaysOpen)
{
    picker->getGreenBox()->ChangeValue(L"300");
    press(kApply);
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(picker->IsShown());
    EXPECT_FALSE(gone);
    EXPECT_EQ(wxWindow::FindFocus(), picker->getGreenBox());
}

TEST_F(PickerTest, RestoreDefaultResetsBoxesAndColourButReportsNothing)
{
    setBoxes(L"1", L"2", L"3");
    enter(picker->getRedBox());
    ASSERT_EQ(picker->getColour(), wxColour(1, 2, 3));
    press(kRestoreDefault);
    EXPECT_EQ(boxTexts(), (std::vector<wxString>{"73", "75", "71"}));
    EXPECT_EQ(picker->getColour(), wxColour(73, 75, 71));
    EXPECT_TRUE(results.empty()) << "the widget keeps its filter until apply";
    EXPECT_TRUE(picker->IsShown());
}

TEST_F(PickerTest, AColourChosenInTheColourControlFillsTheBoxesAndReachesNoListener)
{
    auto* control = dynamic_cast<wxColourPickerCtrl*>(wxWindow::FindWindowByName(wxT("colourpicker"), picker));
    ASSERT_TRUE(control);
    control->SetColour(wxColour(200, 100, 0));
    // SetColour sends no event, so the one a user's choice would raise is built by hand. It
    // travels up towards the picker, where the listener of openPicker would record it if the
    // picker let it pass.
    wxColourPickerEvent chosen(control, control->GetId(), wxColour(200, 100, 0));
    control->GetEventHandler()->ProcessEvent(chosen);
    runIdle();
    EXPECT_EQ(boxTexts(), (std::vector<wxString>{"200", "100", "0"}));
    EXPECT_TRUE(results.empty()) << "the control's own event is not the picker's result";
}

}  // namespace
