// The handle bar's colour-filter commands on a widget window with share records: the status window, the
// manual picker and picking from the widget's picture, what reaches the records and the colour key, what a
// cancel keeps, stored values the dialogs were not made for, and the widget going while they are open.
#include "tests/tilehost/ColourKey.h"
#include "tests/tilehost/ColourTestSupport.h"
#include "tests/tilehost/DrawnWidget.h"

#include "tilehost/CEmbedWebWidgetHandle.h"
#include "tilehost/qzColorDisplayFrame.h"
#include "tilehost/qzColorPicker.h"
#include "tilehost/qzShowColorFilterStatus.h"
#include "tilehost/qzWidgetColorPick.h"

#include "share/GlobalPath.h"
#include "toolkit/qzStaticBitmap.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

using namespace colourtest;

namespace {

// Button labels exactly as the dialogs carry them. The buttons are found by these texts, so a
// changed label in a dialog has to be changed here too.
const wchar_t kApply[] = L"\u9009\u7528";
const wchar_t kClose[] = L"\u5173\u95ED";
const wchar_t kPickFromWindow[] = L"\u4ECE\u7A97\u53E3\u91CC\u9762\u9009\u6298";
const wchar_t kOk[] = L"\u786E\u5B9A";

// Hands a click event straight to the button's handler, so neither focus nor the mouse matters.
// The assertion leaves only this helper, not the calling test. The button is not touched after the
// event, because the click may have closed its dialog.
void press(wxWindow* dialog, const wchar_t* label)
{
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, dialog));
    ASSERT_TRUE(button) << "no button " << wxString(label);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    runIdle();
}

// Brings up a shown widget with its page loaded and its handle bar visible, then drives the colour
// commands through the bar. The window, instance and widget used here come from the base fixture.
class ColourMenuTest : public EmbedWindowFixture<DrawnEmbed>
{
protected:
    void SetUp() override
    {
        // The pointer is parked in the same corner before and after each test, so a position left
        // by one test does not influence the next.
        moveCursor(10, 10);
        EmbedWindowFixture<DrawnEmbed>::SetUp();
        // The colour depends on the position, so a test can work out the expected colour of a
        // pixel from its coordinates alone.
        window->paint = [](HDC dc, const RECT& bounds) { paintWith(dc, bounds, gradientColour); };
        window->show(true);
        window->setLoadState(qzWidgetBrowser::PageShown);
        window->showHandle(true);
        bar = window->getHandle();
        ASSERT_TRUE(bar);
        runIdle();
    }
    void TearDown() override
    {
        EmbedWindowFixture<DrawnEmbed>::TearDown();
        runIdle();
        moveCursor(10, 10);
    }

    // SendMessage returns only after the bar has handled the command, so a dialog opened by it can
    // be looked for right after this call.
    void command(int id)
    {
        SendMessageW(bar->GetHwnd(), WM_COMMAND, id, 0);
        runIdle();
    }
    // Sets the filter through the instance record and not through a dialog, which allows values
    // that no dialog would produce, such as status 7 or a colour with its top byte set.
    void store(int status, COLORREF colour)
    {
        instance->setColorFilterStatus(status);
        instance->setFilterColor(colour);
        instance->save(false);
    }
    // Goes by table, column and database id and not through the record object's getters, so the
    // expectation concerns what was stored.
    long long instanceField(const char* column) const
    {
        return committed(fieldQuery("instance", column, instance->getDatabaseID()));
    }
    long long widgetField(const char* column) const
    {
        return committed(fieldQuery("widget", column, widget->getDatabaseID()));
    }
    COLORREF colourKey() const { return colourKeyOf(window->GetHwnd()); }
    // Neither the widget nor its bar takes input while a colour window is open.
    bool inputBlocked() const { return !IsWindowEnabled(window->GetHwnd()) && !IsWindowEnabled(bar->GetHwnd()); }
    // This is not the opposite of inputBlocked: with just one of the two windows enabled both are
    // false, so a half-finished change fails either check.
    bool inputOpen() const { return IsWindowEnabled(window->GetHwnd()) && IsWindowEnabled(bar->GetHwnd()); }
    // The colour windows are expected to open with their top left corner on that of the bar.
    wxPoint barPlace() const
    {
        const RECT r = bar->GetScreenRect();
        return wxPoint(r.left, r.top);
    }
    std::vector<wxString> boxTexts(qzColorPicker* picker) const
    {
        return {picker->getRedBox()->GetValue(), picker->getGreenBox()->GetValue(), picker->getBlueBox()->GetValue()};
    }
    // Uses EXPECT because an ASSERT cannot leave a function that returns a value; callers have to
    // test the pointer before using it.
    qzColorPicker* openPicker()
    {
        command(CEmbedWebWidgetHandle::CmdCustomFilter);
        qzColorPicker* picker = shownWindow<qzColorPicker>();
        EXPECT_TRUE(picker);
        return picker;
    }

    CEmbedWebWidgetHandle* bar = nullptr;
};

// Each row stores a filter, opens the status window on it, compares what is shown and closes the
// window by button or close box. Looking must leave the stored status alone, even an unknown one
// such as 7.
TEST_F(ColourMenuTest, TheStatusWindowShowsTheStoredFilterUntilItIsClosed)
{
    // A COLORREF holds blue in its high byte and red in its low byte: 0x474B49 is red 73, green
    // 75, blue 71. The text shows that number in hex without padding, so RGB(1, 2, 3), which is
    // 0x030201, reads "#30201". A fourth byte such as the FF in 0xFF474B49 has no part in the text
    // or the swatch.
    const struct
    {
        const char* name;
        int status;
        COLORREF colour;
        const wchar_t* text;
        const char* colourText;  // null: the colour is not shown
        wxColour swatch;
        std::function<void(qzShowColorFilterStatus*)> close;
    } cases[] = {
        {"off", 0, 0x474B49, L"\u6CA1\u6709\u989C\u8272\u8FC7\u6EE4", nullptr, wxColour(),
         [](qzShowColorFilterStatus* w) { press(w, kOk); }},
        {"default", 1, 0x474B49, L"\u9ED8\u8BA4\u7684\u80CC\u666F\u989C\u8272\u8FC7\u6EE4", "#474b49",
         wxColour(73, 75, 71), [](qzShowColorFilterStatus* w) { w->Close(); }},
        {"custom", 2, RGB(1, 2, 3), L"\u81EA\u5B9A\u4E49\u989C\u8272\u8FC7\u6EE4", "#30201", wxColour(1, 2, 3),
         [](qzShowColorFilterStatus* w) { press(w, kOk); }},
        {"unknown state", 7, RGB(10, 20, 30), L"", "#1e140a", wxColour(10, 20, 30),
         [](qzShowColorFilterStatus* w) { w->Close(); }},
        {"colour beyond RGB", 2, 0xFF474B49, L"\u81EA\u5B9A\u4E49\u989C\u8272\u8FC7\u6EE4", "#474b49",
         wxColour(73, 75, 71), [](qzShowColorFilterStatus* w) { w->Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.status, c.colour);
        command(CEmbedWebWidgetHandle::CmdShowFilterStatus);
        qzShowColorFilterStatus* status = shownWindow<qzShowColorFilterStatus>();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->GetScreenPosition(), barPlace());
        EXPECT_EQ(status->getStatusText(), wxString(c.text));
        EXPECT_EQ(status->isFilterColorShown(), c.colourText != nullptr);
        if (c.colourText) {
            EXPECT_EQ(status->getFilterColorText(), c.colourText);
            EXPECT_EQ(status->getSwatchColour(), c.swatch);
        }
        EXPECT_TRUE(inputBlocked());
        EXPECT_EQ(window->getDialogCount(), 1u);

        bool gone = false;
        // Destroy events of child windows travel up to their parent as well, so only the one whose
        // object is the status window counts. Skip lets the other handlers see the event.
        status->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            gone = gone || event.GetEventObject() == status;
            event.Skip();
        });
        c.close(status);
        // The handler writes to a local by reference, so the window has to be gone before this
        // round ends. The status pointer must not be used from here on.
        EXPECT_TRUE(pumpUntil([&] { return gone; }));
        EXPECT_TRUE(inputOpen());
        EXPECT_EQ(window->getDialogCount(), 0u);
        EXPECT_EQ(instanceField("filter_status"), c.status) << "looking changes nothing";
    }
}

// With status 0 the stored RGB(1, 2, 3) is ignored and the boxes show the default 73, 75, 71.
// Every other status in the table, the unknown 9 included, shows the stored colour, and 0xFF030201
// comes out as 1, 2, 3.
TEST_F(ColourMenuTest, ThePickerOpensWithTheStoredColourOnlyWhileTheFilterIsOn)
{
    const struct
    {
        const char* name;
        int status;
        COLORREF colour;
        std::vector<wxString> boxes;
    } cases[] = {
        {"off", 0, RGB(1, 2, 3), {"73", "75", "71"}},
        {"default", 1, 0x474B49, {"73", "75", "71"}},
        {"custom", 2, RGB(1, 2, 3), {"1", "2", "3"}},
        {"unknown state", 9, RGB(4, 5, 6), {"4", "5", "6"}},
        {"colour beyond RGB", 2, 0xFF030201, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.status, c.colour);
        qzColorPicker* picker = openPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(boxTexts(picker), c.boxes);
        // The boxes and the picker's own colour are separate readings and have to agree from the
        // moment it opens.
        const wxColour shown = picker->getColour();
        EXPECT_EQ(std::vector<wxString>({wxString::Format("%d", shown.Red()), wxString::Format("%d", shown.Green()),
                                         wxString::Format("%d", shown.Blue())}),
                  c.boxes);
        EXPECT_EQ(picker->GetScreenPosition(), barPlace());
        EXPECT_TRUE(inputBlocked());
        press(picker, kClose);
        EXPECT_TRUE(inputOpen());
    }
}

// Ends the picker in three ways after the same change of colour and compares the instance record,
// the widget record and the window's colour key, which have to stay in step.
TEST_F(ColourMenuTest, ApplyKeysAndStoresTheColourWhileEveryCancelKeepsTheFilterAsItWas)
{
    // Apply has to come last: it replaces the stored default, which both cancel rows expect to
    // find untouched.
    const struct
    {
        const char* name;
        std::function<void(qzColorPicker*)> end;
        bool applied;
    } ends[] = {
        {"close button", [](qzColorPicker* p) { press(p, kClose); }, false},
        {"close box", [](qzColorPicker* p) { p->Close(); }, false},
        {"apply", [](qzColorPicker* p) { press(p, kApply); }, true},
    };
    // Turns the default filter on first, so that a cancel has a status of 1 and a colour to keep
    // that differ from what apply would store.
    window->applyDefault();
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        qzColorPicker* picker = openPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(window->getDialogCount(), 1u);
        // Changed before every ending, so a cancel that stored the picker's colour would be
        // noticed.
        picker->setRGB(10, 20, 30);
        e.end(picker);
        EXPECT_FALSE(shownWindow<qzColorPicker>());
        EXPECT_TRUE(inputOpen());
        EXPECT_EQ(window->getDialogCount(), 0u);
        const COLORREF expected = e.applied ? RGB(10, 20, 30) : RGB(73, 75, 71);
        EXPECT_EQ(instanceField("filter_status"), e.applied ? 2 : 1);
        EXPECT_EQ(widgetField("filter_status"), e.applied ? 2 : 1);
        // The colour is stored as the plain COLORREF number: RGB(10, 20, 30) is 0x1E140A, or
        // 1971210.
        EXPECT_EQ(instanceField("filter_color"), static_cast<long long>(expected));
        EXPECT_EQ(widgetField("filter_color"), static_cast<long long>(expected));
        EXPECT_EQ(colourKey(), expected);
    }
}

// A widget opened on records written elsewhere.
using StoredFilterTest = EmbedWindowFixture<DrawnEmbed>;

TEST_F(StoredFilterTest, AStoredColourBeyondRGBKeysItsRedGreenAndBlue)
{
    // The record is filled before the page counts as shown, so the key checked below has to come
    // from the stored value. Its top byte must not reach the key, since the expected RGB(73, 75,
    // 71) is 0x00474B49.
    instance->setColorFilterStatus(1);
    instance->setFilterColor(0xFF474B49);
    window->setLoadState(qzWidgetBrowser::PageShown);
    EXPECT_EQ(colourKeyOf(window->GetHwnd()), RGB(73, 75, 71));
    EXPECT_EQ(window->getColor(), RGB(73, 75, 71));
}

// Follows one pick from the picker to the widget's picture and back, ended once by a click and
// once by Escape. Either way the widget returns and the picker is usable again, but only the click
// changes the picker's colour, and neither touches the filter.
TEST_F(ColourMenuTest, PickingFromTheWidgetFillsThePickerButLeavesTheFilter)
{
    const struct
    {
        const char* name;
        bool click;
    } ends[] = {{"click", true}, {"escape", false}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        qzColorPicker* picker = openPicker();
        ASSERT_TRUE(picker);
        // Taken before the pick starts, because the widget is hidden while its picture stands in
        // for it.
        const RECT widgetPlace = window->GetScreenRect();
        press(picker, kPickFromWindow);
        qzWidgetColorPick* pick = picker->getPickWindow();
        ASSERT_TRUE(pick);
        // A wxRect made from two points includes both corners, while right and bottom of a RECT
        // lie just outside, hence the minus one. From 100 to 300 this gives 100 to 299 and a width
        // of 200.
        EXPECT_EQ(pick->GetScreenRect(), wxRect(wxPoint(widgetPlace.left, widgetPlace.top),
                                                wxPoint(widgetPlace.right - 1, widgetPlace.bottom - 1)));
        EXPECT_FALSE(IsWindowVisible(window->GetHwnd())) << "the picture stands in its place";
        EXPECT_FALSE(picker->IsEnabled());
        EXPECT_EQ(window->getDialogCount(), 2u);

        // The point is relative to the widget. Adding the widget's corner gives the screen
        // position, and the paint function gives the colour expected there.
        const POINT at{70, 150};
        moveCursor(widgetPlace.left + at.x, widgetPlace.top + at.y);
        const COLORREF under = gradientColour(at.x, at.y);
        // The display has to show this colour before the pick is ended, so that the click falls
        // after the pick window has taken in the new pointer position.
        EXPECT_TRUE(pumpUntil([&] {
            return pick->getDisplay()->getValueText() == wxString::Format("(%d,%d,%d)", GetRValue(under),
                                                                          GetGValue(under), GetBValue(under));
        }));
        if (e.click) {
            clickLeft();
        } else {
            // Sent straight to the picture's window, so the result does not depend on which window
            // has the keyboard focus.
            SendMessageW(static_cast<HWND>(pick->getPicture()->GetHWND()), WM_KEYDOWN, VK_ESCAPE, 1);
        }
        ASSERT_TRUE(pumpUntil([&] { return !picker->isPicking(); }));
        EXPECT_TRUE(IsWindowVisible(window->GetHwnd()));
        EXPECT_TRUE(picker->IsEnabled());
        EXPECT_EQ(window->getDialogCount(), 1u);
        // After Escape the boxes keep what the picker opened with, which is the default colour
        // because the filter is off.
        const std::vector<wxString> expected =
            e.click ? std::vector<wxString>{wxString::Format("%d", GetRValue(under)),
                                            wxString::Format("%d", GetGValue(under)),
                                            wxString::Format("%d", GetBValue(under))}
                    : std::vector<wxString>{"73", "75", "71"};
        EXPECT_EQ(boxTexts(picker), expected);
        // Compared with e.click so that Escape must also leave a different colour. This needs a
        // gradient whose colour at the chosen point is not the default.
        EXPECT_EQ(picker->getColour() == wxColour(GetRValue(under), GetGValue(under), GetBValue(under)), e.click);
        EXPECT_EQ(instanceField("filter_status"), 0) << "the filter waits for apply";
        EXPECT_EQ(window->getStatus(), 0);
        press(picker, kClose);
        EXPECT_TRUE(inputOpen());
        EXPECT_EQ(window->getDialogCount(), 0u);
    }
}

// Destroys the widget at the deepest point, with picker, pick window and colour display all open,
// and expects all three to go without storing a filter.
TEST_F(ColourMenuTest, TheWidgetGoingWhileAPickIsUnderWayTakesEveryColourWindowWithIt)
{
    qzColorPicker* picker = openPicker();
    ASSERT_TRUE(picker);
    press(picker, kPickFromWindow);
    ASSERT_TRUE(picker->getPickWindow());
    std::vector<bool> gone(3, false);
    // Pointers kept for comparison only: the handlers match them against the event's object and
    // never look inside, which stays valid while the windows are being destroyed.
    const wxWindow* watched[3] = {picker, picker->getPickWindow(), picker->getPickWindow()->getDisplay()};
    for (int i = 0; i < 3; ++i)
        const_cast<wxWindow*>(watched[i])->Bind(wxEVT_DESTROY, [&gone, &watched, i](wxWindowDestroyEvent& event) {
            // Child windows report their destruction through the same handler, so each entry waits
            // for its own window.
            gone[i] = gone[i] || event.GetEventObject() == watched[i];
            event.Skip();
        });
    window->Destroy();
    // Cleared at once so that nothing later, the fixture's clean-up included, reaches for the
    // destroyed window.
    window = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return gone[0] && gone[1] && gone[2]; }));
    EXPECT_FALSE(shownWindow<qzColorPicker>());
    EXPECT_FALSE(shownWindow<qzWidgetColorPick>());
    EXPECT_EQ(instanceField("filter_status"), 0);
}

// The dialogs as the user sees them, written to tilehost-colour-dialogs.png in the build folder.
TEST(ColourDialogPicture, StatusWindowPickerAndPickWindowSideBySide)
{
    // These windows have no parent and no widget behind them, so the test fills them by hand and
    // has to destroy them itself.
    auto* status = new qzShowColorFilterStatus(nullptr);
    status->setFilterColor(0x474B49);
    status->setStatusText(qzShowColorFilterStatus::statusText(1));
    status->Move(10, 10);
    status->Show();
    auto* statusOff = new qzShowColorFilterStatus(nullptr);
    statusOff->setFilterColor(0x474B49);
    statusOff->setStatusText(qzShowColorFilterStatus::statusText(0));
    // The colour is set as in the first window and then hidden, so the picture shows both layouts
    // of the same dialog.
    statusOff->hideFilterColor();
    statusOff->Move(10, 150);
    statusOff->Show();
    auto* picker = new qzColorPicker(nullptr);
    picker->Move(10, 290);
    picker->Show();
    auto* pick = new qzWidgetColorPick(nullptr);
    pick->SetSize(200, 150);
    pick->Move(450, 10);
    // The picture has the size given to the window, so a point in the window has the same gradient
    // colour as that point in the picture.
    pick->setSnapshot(drawnPicture(200, 150, [](HDC dc, const RECT& b) { paintWith(dc, b, gradientColour); }));
    pick->Show();
    moveCursor(450 + 120, 10 + 90);
    // Waits for both signs of a finished pick window: the display has left its "(?)" placeholder,
    // and a pixel away from the pointer shows the gradient on the screen. Copying the screen
    // earlier could catch a window not yet painted.
    EXPECT_TRUE(pumpUntil([&] {
        return pick->getDisplay()->getValueText() != "(?)" &&
               screenPixel(450 + 150, 10 + 120) == gradientColour(150, 120);
    }));
    // The area takes in the places given to the four windows above, so moving one of them may call
    // for a larger rectangle.
    const wxBitmap shot = screenCopy(wxRect(0, 0, 700, 520));
    // The folder is joined without a separator, so it has to end in a backslash for the step up to
    // its parent to work.
    const wxString path = wxString(GlobalPath::getShareModulePath()) + wxT("..\\tilehost-colour-dialogs.png");
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    for (wxWindow* w : std::vector<wxWindow*>{status, statusOff, picker, pick})
        w->Destroy();
    // Destroy only marks a top-level window for deletion, which wx carries out when idle, so idle
    // work has to run before the test ends.
    runIdle();
    moveCursor(10, 10);
}

}  // namespace
