// The colour picking window and its display on the screen, driven by the real cursor: where they stand,
// what the screen shows there, the pixel under the cursor, a click, Esc, and a window without a picture.
#include "tests/tilehost/ColourTestSupport.h"

#include "tilehost/qzColorDisplayFrame.h"
#include "tilehost/qzWidgetColorPick.h"

#include "toolkit/qzStaticBitmap.h"

#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/image.h>

#include <cstring>

#include <string>
#include <vector>

using namespace colourtest;

namespace {

// Puts the picking window on a fixed rectangle of the real screen, moves the real cursor over it
// and checks both what the display says and what the screen shows. SetUp gives each fixture test a
// fresh pair of windows; the test hands over a picture, or an empty bitmap, and then waits by
// pumping, since input and painting arrive later. The bound colour event fills the results, and
// two flags record when the windows are destroyed. The last test needs no window and reads the
// cursor resource from the program beside the tests.
const wxRect kPlace(300, 200, 160, 120);

std::string valuesOf(COLORREF colour)
{
    return "(" + std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) + "," +
           std::to_string(GetBValue(colour)) + ")";
}

class PickWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cursor waits outside kPlace, so a new window does not open under it and read a pixel
        // before the test hovers.
        moveCursor(10, 10);
        pick = new qzWidgetColorPick(nullptr);
        display = pick->getDisplay();
        ASSERT_TRUE(display);
        pick->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
            results.push_back(Result{event.GetInt(), event.GetColour()});
        });
        watchDestroy(pick, pickGone);
        watchDestroy(display, displayGone);
        pick->SetSize(kPlace.width, kPlace.height);
        pick->Move(kPlace.x, kPlace.y);
    }
    void TearDown() override
    {
        // After a pick or Esc the window has gone by itself and pick dangles, so only a living one
        // may be destroyed here. runIdle then lets the deletion happen before the next test.
        if (!pickGone)
            pick->Destroy();
        runIdle();
        moveCursor(10, 10);
    }
    void show(COLORREF (*colourAt)(int, int))
    {
        pick->setSnapshot(drawnPicture(kPlace.width, kPlace.height,
                                       [colourAt](HDC dc, const RECT& bounds) { paintWith(dc, bounds, colourAt); }));
        pick->Show();
        runIdle();
    }
    static void watchDestroy(wxWindow* window, bool& gone)
    {
        // Destroy events travel up from child windows, so the sender is compared; without that a
        // dying child would set the flag too early. Skip lets the other handlers of the event run.
        window->Bind(wxEVT_DESTROY, [window, &gone](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window)
                gone = true;
            event.Skip();
        });
    }
    // The real cursor over a point of the picture.
    void hoverAt(int x, int y) { moveCursor(kPlace.x + x, kPlace.y + y); }
    bool displayShows(const std::string& text)
    {
        return pumpUntil([&] { return display->getValueText().ToStdString() == text; });
    }
    bool bothGone()
    {
        return pumpUntil([this] { return pickGone && displayGone; });
    }

    struct Result
    {
        int picked;
        wxColour colour;
    };
    qzWidgetColorPick* pick = nullptr;
    qzColorDisplayFrame* display = nullptr;
    std::vector<Result> results;
    bool pickGone = false, displayGone = false;
};

TEST_F(PickWindowTest, CoversItsPlaceWithThePictureAtItsOwnSizeAndTheDisplayAtTheTopLeft)
{
    show(gradientColour);
    EXPECT_EQ(pick->GetScreenRect(), kPlace);
    EXPECT_EQ(pick->getPicture()->GetRect(), wxRect(0, 0, kPlace.width, kPlace.height));
    EXPECT_TRUE(display->IsShown()) << "shown with the window";
    EXPECT_EQ(display->GetScreenRect(), wxRect(kPlace.GetTopLeft(), wxSize(100, 20)));
    EXPECT_EQ(display->getValueText(), "(?)");
    // What another program sees there: the picture's own pixels, below the display.
    for (const POINT& at : {POINT{3, 25}, POINT{150, 30}, POINT{80, 110}, POINT{159, 119}}) {
        // All four points have a y of 25 or more, clear of the 20 pixel high display; (159, 119)
        // is the last pixel of the picture.
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        EXPECT_TRUE(
            pumpUntil([&] { return screenPixel(kPlace.x + at.x, kPlace.y + at.y) == gradientColour(at.x, at.y); }))
            << valuesOf(screenPixel(kPlace.x + at.x, kPlace.y + at.y)) << " shown";
    }

    // The display stands in front: its dark glass, not the picture (a screen without composition shows
    // the glass without the picture through it).
    const COLORREF under = gradientColour(90, 10);
    // The gradient at (90, 10) is RGB(90, 10, 100), so red may show at most 45 and blue at most
    // 50.
    EXPECT_TRUE(pumpUntil([&] {
        const COLORREF shown = screenPixel(kPlace.x + 90, kPlace.y + 10);
        return GetRValue(shown) <= GetRValue(under) / 2 && GetBValue(shown) <= GetBValue(under) / 2;
    })) << valuesOf(screenPixel(kPlace.x + 90, kPlace.y + 10)) << " shown over " << valuesOf(under);

    // Moving the window carries the display to its new top-left.
    pick->Move(kPlace.x + 40, kPlace.y + 10);
    // No messages are pumped between Move and this check: the display has to follow within the
    // call itself.
    EXPECT_EQ(display->GetScreenPosition(), wxPoint(kPlace.x + 40, kPlace.y + 10));
}

TEST_F(PickWindowTest, TheDisplayShowsThePixelUnderTheRealCursor)
{
    const struct
    {
        const char* picture;
        COLORREF (*colourAt)(int, int);
    } pictures[] = {{"plain background", plainColour}, {"gradient", gradientColour}, {"no colour twice", noiseColour}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.picture);
        show(p.colourAt);
        // The display's pixels before the cursor moves on. Comparing a later copy with them proves
        // that the repaint reaches the screen, which the text alone would not.
        const wxImage unknown = screenCopy(display->GetScreenRect()).ConvertToImage();
        hoverAt(30, 30);
        EXPECT_TRUE(pumpUntil([&] {
            const wxImage now = screenCopy(display->GetScreenRect()).ConvertToImage();
            return memcmp(now.GetData(), unknown.GetData(), 3 * now.GetWidth() * now.GetHeight()) != 0;
        })) << "the new values reach the screen";
        for (const POINT& at : {POINT{5, 40}, POINT{120, 21}, POINT{159, 119}, POINT{60, 77}}) {
            SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
            hoverAt(at.x, at.y);
            // For the gradient at (159, 119) blue wraps, 278 % 256 = 22, so the text must be
            // (159,119,22). The plain picture gives one text for all points; the other two show
            // that the value follows the cursor.
            EXPECT_TRUE(displayShows(valuesOf(p.colourAt(at.x, at.y)))) << display->getValueText();
        }
    }
    EXPECT_TRUE(results.empty()) << "moving picks nothing";
}

TEST_F(PickWindowTest, AClickPicksThePixelUnderTheCursorAndClosesBoth)
{
    show(noiseColour);
    hoverAt(90, 64);
    ASSERT_TRUE(displayShows(valuesOf(noiseColour(90, 64))));
    clickLeft();
    ASSERT_TRUE(pumpUntil([this] { return !results.empty(); }));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].picked, 1);
    const COLORREF expected = noiseColour(90, 64);
    EXPECT_EQ(results[0].colour, wxColour(GetRValue(expected), GetGValue(expected), GetBValue(expected)));
    EXPECT_TRUE(bothGone());
}

TEST_F(PickWindowTest, EscGivesUpAndClosesBothWhileOtherKeysDoNothing)
{
    const struct
    {
        const char* path;
        std::function<void(qzWidgetColorPick*, int)> press;
    } keys[] = {
        {"key on the picture", [](qzWidgetColorPick* p, int key) {
             SendMessageW(static_cast<HWND>(p->getPicture()->GetHWND()), WM_KEYDOWN, key, 1);
         }},
        {"the dialog's key hook", [](qzWidgetColorPick* p, int key) {
             // The hook event carries wx key codes while the table passes Windows virtual keys;
             // 'A' has the same value in both.
             wxKeyEvent hook(wxEVT_CHAR_HOOK);
             hook.m_keyCode = key == VK_ESCAPE ? WXK_ESCAPE : key;
             hook.SetEventObject(p);
             p->GetEventHandler()->ProcessEvent(hook);
         }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.path);
        if (pickGone) {
            // Esc destroyed the windows of the round before, so SetUp builds a new pair. The flags
            // are cleared first: left true, they would let bothGone succeed at once and TearDown
            // skip the destruction.
            pickGone = displayGone = false;
            SetUp();
        }
        show(plainColour);
        hoverAt(50, 50);
        // A colour is known before Esc is pressed, so the 0 reported below comes from Esc and not
        // from a missing pixel.
        ASSERT_TRUE(displayShows("(73,75,71)"));
        k.press(pick, 'A');
        runIdle();
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(pick->IsShown());
        k.press(pick, VK_ESCAPE);
        runIdle();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].picked, 0) << "nothing picked";
        EXPECT_TRUE(bothGone());
        results.clear();
    }
}

TEST_F(PickWindowTest, WithoutAPictureEveryPixelIsUnknownAndAClickPicksNothing)
{
    pick->setSnapshot(wxBitmap());
    pick->Show();
    hoverAt(60, 60);
    hoverAt(61, 60);
    runIdle();
    EXPECT_EQ(display->getValueText(), "(?)");
    clickLeft();
    ASSERT_TRUE(pumpUntil([this] { return !results.empty(); }));
    EXPECT_EQ(results[0].picked, 0) << "no colour was read, so none is handed over";
    EXPECT_TRUE(bothGone());
}

TEST(PickCursor, TheProgramCarriesTheDropperWithItsActivePointAtTheTip)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self);
    // Keeps the folder with its backslash: C:\out\tests.exe gives C:\out\tilehost.exe. Loading it
    // as a data file gives access to the resources without running the program's code.
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"tilehost.exe";
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(module, L"PICK_COLOR", IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    ASSERT_TRUE(cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 8u);
    EXPECT_EQ(info.yHotspot, 22u);
    BITMAP colour = {};
    ASSERT_TRUE(info.hbmColor && GetObjectW(info.hbmColor, sizeof(colour), &colour));
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete. The cursor was
    // loaded unshared, so it is destroyed as well.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
    FreeLibrary(module);
}

}  // namespace
