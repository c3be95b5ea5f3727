// Buttons: the state picture and label colour through real mouse messages, what a press repaints,
// toggle buttons, links, alignment, and moving as a list item.
#include <gtest/gtest.h>
#include <wx/msw/wrapwin.h>

#include "ControlTestSupport.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzNewListItemControl.h"
#include "toolkit/qzRenderer.h"

using namespace painttest;
using namespace controltest;

namespace {

// Holds the four state pictures of one button. The tests compare the painted buffer with these
// same bitmaps.
struct ScrollSkin
{
    wxBitmap normal = skinBitmap(wxT("btnScrollUp_normal.png"));
    wxBitmap hover = skinBitmap(wxT("btnScrollUp_hover.png"));
    wxBitmap down = skinBitmap(wxT("btnScrollUp_down.png"));
    wxBitmap disabled = skinBitmap(wxT("btnScrollUp_disable.png"));
};

// Works for any button class with the same constructor and picture setters. The button is a child
// of top, which deletes it, so callers must not.
template <class Button>
Button* makeButton(TestTopWindow* top, const ScrollSkin& skin, const wxPoint& at, bool withDisabled = true)
{
    // The button gets exactly the size of the picture, so the picture is painted unscaled and can
    // be compared pixel by pixel.
    Button* button = new Button(top, true, top, wxID_ANY, skin.normal, at, skin.normal.GetSize());
    button->SetBitmapCurrent(skin.hover);
    button->SetBitmapPressed(skin.down);
    if (withDisabled)
        button->SetBitmapDisabled(skin.disabled);
    return button;
}

// The buttons paint into the buffer of their top window, so each check reads that buffer at the
// button's place. A test changes a state, calls Refresh and repaint, and only then looks at the
// pixels.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(300, 200));
        top->Show();
    }
    void TearDown() override
    {
        leave(top);
        top->Destroy();
        runPendingEvents();
    }
    // Marks the whole 300 by 200 window and paints it, so that later steps start from a finished
    // picture.
    void settle()
    {
        top->refreshRect(wxRect(0, 0, 300, 200), true, false);
        repaint(top);
    }
    // Compares from the button's top left corner, which fits buttons made by makeButton but not
    // pictures that are centred or stretched.
    bool shows(wxWindow* button, const wxBitmap& picture) { return bufferShows(top->buffer(), rectInTop(button).GetPosition(), picture); }
    // Pixels of the label colour (strongly red, green or blue) inside the button.
    int inkOfColour(wxWindow* button, const wxColour& colour)
    {
        int count = 0;
        const wxRect rect = rectInTop(button);
        for (int y = rect.y; y < rect.GetBottom(); ++y)
            for (int x = rect.x; x < rect.GetRight(); ++x) {
                const Pixel p = pixelAt(top->buffer(), x, y);
                // The wide tolerance of 60 also takes in softened letter edges. The label colours
                // used here differ by at least 200 in some channel, so they are not mixed up.
                if (isNear(p, premultiplied(colour), 60))
                    ++count;
            }
        return count;
    }

    ScrollSkin skin;
    TestTopWindow* top = nullptr;
};

}  // namespace

// The steps run in order on one button, each starting from the state left by the one before: the
// release needs the press, and the press needs the mouse over the button.
TEST_F(ButtonTest, StatePictureFollowsTheMouseAndRepaintsOnlyTheButton)
{
    qzBitmapButton* button = makeButton<qzBitmapButton>(top, skin, wxPoint(20, 30));
    qzBitmapButton* bare = makeButton<qzBitmapButton>(top, skin, wxPoint(20, 100), false);
    settle();
    const wxRect area = rectInTop(button);
    const struct
    {
        const char* step;
        std::function<void()> act;
        // A reference to a bitmap of the fixture's skin, which outlives the table.
        const wxBitmap& expected;
    } steps[] = {
        {"normal", [] {}, skin.normal},
        {"hovered", [&] { hover(button, wxPoint(5, 5)); }, skin.hover},
        {"pressed", [&] { pressLeft(button, wxPoint(5, 5)); }, skin.down},
        {"released over it", [&] { releaseLeft(button, wxPoint(5, 5)); }, skin.hover},
        {"left", [&] { leave(button); }, skin.normal},
        {"disabled", [&] { button->Enable(false); }, skin.disabled},
        {"enabled", [&] { button->Enable(true); }, skin.normal},
    };
    for (const auto& s : steps) {
        repaint(top);  // what the system still asked for, before this step's change
        // Created after the repaint above, so it collects only what this step pushes to the
        // screen.
        PushCounter pushes;
        s.act();
        button->Refresh();
        repaint(top);
        EXPECT_TRUE(shows(button, s.expected)) << s.step;
        // Every pushed area has to lie inside the button; one that reaches further means that
        // neighbours were redrawn for nothing.
        for (const qzScreenPush& push : pushes.pushes)
            EXPECT_TRUE(area.Contains(push.updated)) << s.step << ": pushed beyond the button";
    }
    bare->Enable(false);
    bare->Refresh();
    repaint(top);
    EXPECT_TRUE(shows(bare, skin.normal)) << "without a disabled picture a disabled button keeps its own";
}

// No release is ever sent. Disabling has to drop the press by itself, or the button would come
// back looking pressed.
TEST_F(ButtonTest, DisablingAPressedButtonForgetsThePress)
{
    qzBitmapButton* button = makeButton<qzBitmapButton>(top, skin, wxPoint(20, 30));
    pressLeft(button, wxPoint(5, 5));
    EXPECT_TRUE(button->isPressed());
    button->Enable(false);
    EXPECT_FALSE(button->isPressed());
    button->Enable(true);
    button->Refresh();
    repaint(top);
    EXPECT_TRUE(shows(button, skin.normal));
}

TEST_F(ButtonTest, LabelColourFollowsTheStateEvenWithoutAStatePicture)
{
    // Gets only the normal picture, so any change seen between the steps comes from the label
    // colour.
    qzBitmapLabelButton* button =
        new qzBitmapLabelButton(top, true, top, wxID_ANY, skin.normal, wxPoint(20, 30), wxSize(120, 24));
    button->setLabelText(wxT("Widgets"));
    wxFont font = getDefaultFont();
    // Large bold letters give enough solid pixels for the count of more than 10 below.
    font.SetPointSize(12);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    button->setTextFont(font);
    const wxColour normal(0, 0, 255), hovered(0, 200, 0), pressed(255, 0, 255), disabled(255, 0, 0);
    button->setNormalTextColour(normal);
    button->setHoverTextColour(hovered);
    button->setPressedTextColour(pressed);
    button->setDisabledTextColour(disabled);
    settle();
    // The button is still pressed and hovered when the last step disables it, so that step also
    // shows that the disabled colour wins over the other two.
    const struct
    {
        const char* step;
        std::function<void()> act;
        wxColour colour;
    } steps[] = {
        {"normal", [] {}, normal},
        {"hovered", [&] { hover(button, wxPoint(5, 5)); }, hovered},
        {"pressed", [&] { pressLeft(button, wxPoint(5, 5)); }, pressed},
        {"disabled", [&] { button->Enable(false); }, disabled},
    };
    for (const auto& s : steps) {
        s.act();
        button->Refresh();
        repaint(top);
        // Checks the painted pixels as well as labelColour(), since a right answer from the method
        // does not prove that the label was drawn with it.
        EXPECT_GT(inkOfColour(button, s.colour), 10) << s.step;
        EXPECT_EQ(s.colour, button->labelColour()) << s.step;
    }
}

TEST_F(ButtonTest, ToggledButtonLooksPressedAndSwallowsItsClick)
{
    qzBitmapToggleButton* toggle = makeButton<qzBitmapToggleButton>(top, skin, wxPoint(20, 30));
    int clicksAtParent = 0;
    // Button clicks are command events, which wx passes up to the parent unless a handler keeps
    // them, so this counter sees just the clicks that were let through.
    top->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicksAtParent; });
    click(toggle, wxPoint(5, 5));
    EXPECT_EQ(1, clicksAtParent) << "an untoggled button's click reaches its parent";

    toggle->setToggled(true);
    // Takes the mouse off the button, so that the pressed picture can come only from the toggled
    // state.
    leave(toggle);
    toggle->Refresh();
    repaint(top);
    EXPECT_TRUE(shows(toggle, skin.down)) << "toggled, it shows pressed with the mouse elsewhere";
    EXPECT_TRUE(toggle->isPressed());
    click(toggle, wxPoint(5, 5));
    EXPECT_EQ(1, clicksAtParent) << "a toggled button's click goes no further";
}

TEST_F(ButtonTest, BitmapAlignmentCentresOrStretchesThePicture)
{
    const wxBitmap arrow = skinBitmap(wxT("comboNormal.png"));
    ASSERT_TRUE(arrow.IsOk());
    // Leaves 40 spare pixels across and 20 down. Centred, the picture therefore starts at offset
    // (20, 10).
    const wxSize size(arrow.GetWidth() + 40, arrow.GetHeight() + 20);
    qzBitmapLabelButton* centred = new qzBitmapLabelButton(top, true, top, wxID_ANY, arrow, wxPoint(20, 30), size);
    centred->setBitmapAlignment(36);
    qzBitmapLabelButton* stretched = new qzBitmapLabelButton(top, true, top, wxID_ANY, arrow, wxPoint(20, 100), size);
    settle();
    const wxPoint offset((size.x - arrow.GetWidth()) / 2, (size.y - arrow.GetHeight()) / 2);
    EXPECT_TRUE(bufferShows(top->buffer(), rectInTop(centred).GetPosition() + offset, arrow))
        << "alignment 36 centres the picture at its own size";
    // Everything that is not the window's opaque blue counts as ink, so the ink box shows how far
    // the picture really reaches.
    const auto background = differsFrom(premultiplied(wxColour(0, 0, 255, 255)));
    const wxRect centredInk = inkBox(top->buffer(), rectInTop(centred), background);
    EXPECT_TRUE(wxRect(rectInTop(centred).GetPosition() + offset, arrow.GetSize()).Contains(centredInk));
    const wxRect stretchedInk = inkBox(top->buffer(), rectInTop(stretched), background);
    // The picture grows by 40 across and 20 down, and half of that is asked for, which leaves room
    // for transparent edges in the picture.
    EXPECT_GT(stretchedInk.width, arrow.GetWidth() + 20) << "the default alignment stretches it over the button";
    EXPECT_GT(stretchedInk.height, arrow.GetHeight() + 10);
}

// Characters beyond ASCII become their UTF-8 bytes, so U+65B0 turns into %e6%96%b0, with
// lower-case hex digits. A percent sign followed by two hex digits is an escape already and stays,
// while a lone one becomes %25.
TEST(URLButtonTest, AddressesAreEscapedAsURIs)
{
    const struct
    {
        std::wstring url;
        const wxChar* expected;
    } cases[] = {
        {L"http://example.test/tag/news", wxT("http://example.test/tag/news")},
        {L"http://example.test/search?q=a b", wxT("http://example.test/search?q=a%20b")},
        {L"http://example.test/\u65B0\u95FB", wxT("http://example.test/%e6%96%b0%e9%97%bb")},
        {L"http://example.test/a%20b", wxT("http://example.test/a%20b")},  // an escape stays
        {L"http://example.test/100%", wxT("http://example.test/100%25")},
        {L"http://example.test/\"x\"<y>", wxT("http://example.test/%22x%22%3cy%3e")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.expected), qzBitmapLabelURLButton::escapeURI(c.url)) << wxString(c.url);
}

TEST_F(ButtonTest, LinksOpenOnlyWebAddressesAndUnderlineOnHover)
{
    std::vector<wxString> opened;
    // Replaces the real launcher, so that the test opens no browser and can see which addresses
    // would have been opened.
    qzBitmapLabelURLButton::setBrowserLauncher([&](const wxString& uri) { opened.push_back(uri); });
    qzBitmapLabelURLButton* link =
        new qzBitmapLabelURLButton(top, true, top, wxID_ANY, skin.normal, wxPoint(20, 30), wxSize(120, 20));
    int clicksAtParent = 0;
    top->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicksAtParent; });
    const struct
    {
        // Only the http and https schemes may open, in any letter case. Local paths, file
        // addresses and scripts must be refused and logged.
        const wxChar* url;
        bool opens;
    } cases[] = {
        {wxT(""), false},
        {wxT("http://example.test/tag"), true},
        {wxT("HTTPS://example.test/"), true},
        {wxT("file:///C:/windows/system32/calc.exe"), false},
        {wxT("C:\\windows\\system32\\calc.exe"), false},
        {wxT("javascript:alert(1)"), false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Emptied for each address, so the size below is 1 or 0 for this click alone.
        opened.clear();
        link->setURL(c.url);
        click(link, wxPoint(5, 5));
        EXPECT_EQ(c.opens ? 1u : 0u, opened.size()) << wxString(c.url);
        // An empty address opens nothing either, but it means that no link is set, so no log entry
        // is asked for.
        if (!c.opens && !wxString(c.url).empty())
            EXPECT_NE(std::string::npos, log.text().find("not a web address")) << wxString(c.url);
    }
    EXPECT_EQ(0, clicksAtParent) << "a link's click is not passed on";

    link->setURL(wxString());
    leave(link);
    hover(link, wxPoint(5, 5));
    EXPECT_TRUE(link->getTextFont().GetUnderlined()) << "an empty link still underlines on hover";
    leave(link);
    EXPECT_FALSE(link->getTextFont().GetUnderlined());
    // The launcher holds a reference to the local list opened, so it must be taken out before the
    // test returns.
    qzBitmapLabelURLButton::setBrowserLauncher(nullptr);
}

TEST_F(ButtonTest, ListItemMovesWithTheBatchOnlyWhenTheBatchEnds)
{
    using Item = qzNewListItemControl<qzBitmapButton, qzILayoutListItem>;
    Item* item = new Item(top, true, top, wxID_ANY);
    item->SetSize(10, 10, 40, 20);
    EXPECT_EQ(wxT("qzBitmapButton"), item->GetName());
    // Room for one window is enough, as a single item is moved. Windows applies the moves of a
    // batch together in EndDeferWindowPos.
    HDWP batch = ::BeginDeferWindowPos(1);
    EXPECT_TRUE(item->moveTo(wxPoint(100, 50), batch));
    EXPECT_EQ(wxPoint(10, 10), item->getPosition()) << "nothing moves before the batch ends";
    ::EndDeferWindowPos(batch);
    EXPECT_EQ(wxPoint(100, 50), item->getPosition());
    EXPECT_EQ(wxSize(40, 20), item->getSize());
    // With no batch the item moves at once, so its new position can be read straight away.
    item->moveTo(wxPoint(5, 6), nullptr);
    EXPECT_EQ(wxPoint(5, 6), item->getPosition());
    EXPECT_EQ(item, item->getWindow());
    item->enableItem(false);
    EXPECT_FALSE(item->IsEnabled());
}
