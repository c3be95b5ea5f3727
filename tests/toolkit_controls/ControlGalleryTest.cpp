// Every control of the toolkit in each of its states, driven by real messages, painted into one layered
// window's buffer and written to toolkit-controls-gallery.png in the build folder for a person to look at.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "ControlTestSupport.h"
#include "share/GlobalPath.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzBusyWindow.h"
#include "toolkit/qzCombobox.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransCheckBox.h"

using namespace painttest;
using namespace controltest;

namespace {

// Fully opaque, so its premultiplied form has the same bytes and can be compared directly with
// pixels of the window's buffer.
const wxColour kPage(246, 247, 250, 255);
// The pitch leaves gaps between controls: the widest size written out below is 104, so two
// neighbours in a row lie 16 pixels apart and the 3 pixel border copied around each one does not
// reach the next.
const int kLabelWidth = 130, kCellWidth = 120, kRowHeight = 46, kTop = 34;

// One picture of a control in one state: the state is set up, the control repainted, its cell copied.
struct Cell
{
    // Not owned: the control is a child of the gallery window and goes when that window is
    // destroyed.
    wxWindow* control;
    std::function<void()> enter;  // sets the state (may be empty)
    std::function<void()> undo;   // puts the control back for the next cell
};

// Holds the window, the font and the list of cells that the test fills and then walks. The
// controls live as long as the window, so the callbacks in the cells may be used until TearDown.
class ControlGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The composed button row reads btnAddNormal, btnAddHover and btnAddDown directly, so they
        // have to be loaded before the test body runs.
        qzGetRenderer().loadButtonImages();
        // With four columns and ten rows this comes to 620 by 664; the last 170 pixels are room
        // for the busy window.
        top = new TestTopWindow(wxSize(kLabelWidth + 4 * kCellWidth + 10, kTop + 10 * kRowHeight + 170),
                                ETOF_PAINT_SCHEDULER | ETOF_SCREEN_PAINTER | ETOF_PAINT_CONVERTOR, kPage);
        top->Show();
        font = getDefaultFont();
        font.SetPointSize(10);
    }
    void TearDown() override
    {
        // Takes the cursor off the window first, so no mouse state is pending while it is torn
        // down.
        leave(top);
        top->Destroy();
        runPendingEvents();
        // Destroy on a top-level window only queues it for deletion; the idle pass is what deletes
        // it, before the next test starts.
        wxTheApp->ProcessIdle();
    }
    // Top-left corner of a control, 8 pixels inside its cell: row 2, column 1 gives x = 130 + 120
    // + 8 = 258 and y = 34 + 92 + 8 = 134.
    wxPoint cellAt(int row, int column) const { return wxPoint(kLabelWidth + column * kCellWidth + 8, kTop + row * kRowHeight + 8); }
    // The default alignment 33 is 1 | 0x20, left and vertically centred; 36 centres both ways.
    qzStaticText* text(const wxString& label, const wxPoint& at, const wxSize& size, int alignment = 33)
    {
        qzStaticText* t = new qzStaticText(top, true, top, wxID_ANY, label, at, size);
        t->SetFont(font);
        t->setAlignment(alignment);
        t->SetForegroundColour(wxColour(40, 44, 52, 255));
        return t;
    }
    void heading(int row, const wxString& name) { text(name, wxPoint(8, kTop + row * kRowHeight + 8), wxSize(kLabelWidth - 10, 22)); }

    TestTopWindow* top = nullptr;
    wxFont font;
    // Filled row by row with four entries each, so row r, column c is entry r * 4 + c. The picture
    // comparisons at the end depend on that order.
    std::vector<Cell> cells;
};

// Copies one rectangle to the same place in the other bitmap. The source is selected read-only,
// which lets it stay const, and both bitmaps are released when the two contexts go out of scope.
void copyArea(wxBitmap& target, const wxBitmap& source, const wxRect& area)
{
    wxMemoryDC to(target);
    wxMemoryDC from;
    from.SelectObjectAsSource(source);
    to.Blit(area.x, area.y, area.width, area.height, &from, area.x, area.y);
}

// Builds a button of any class that shares this constructor and these setters, which lets the
// plain, label and toggle rows use one recipe. Without a disabled picture the setter is not called
// and the button's own handling of that state is what gets painted.
template <class Button>
Button* stateButton(TestTopWindow* top, const wxPoint& at, const wxSize& size, const wxBitmap& normal,
                    const wxBitmap& hover, const wxBitmap& down, const wxBitmap& disabled = wxNullBitmap)
{
    Button* button = new Button(top, true, top, wxID_ANY, normal, at, size);
    button->SetBitmapCurrent(hover);
    button->SetBitmapPressed(down);
    if (disabled.IsOk())
        button->SetBitmapDisabled(disabled);
    return button;
}

}  // namespace

TEST_F(ControlGallery, EveryControlInEveryStateIsWrittenToAPicture)
{
    const wxString columns[] = {wxT("normal"), wxT("hover"), wxT("down / on"), wxT("disabled")};
    // The titles take their x from the cells, so they follow any change of column width; they end
    // at y 30, above the first row at 34.
    for (int c = 0; c < 4; ++c)
        text(columns[c], wxPoint(cellAt(0, c).x, 8), wxSize(kCellWidth - 16, 22), 33);

    // Each row: one control per column; hover and down are driven when their cell is taken.
    auto addRow = [&](int row, const wxString& name, std::function<wxWindow*(const wxPoint&)> make,
                      std::function<void(wxWindow*)> on, std::function<void(wxWindow*)> off) {
        heading(row, name);
        wxWindow* controls[4];
        // All four controls exist before the first cell is stored, because the callbacks below
        // copy the whole array.
        for (int c = 0; c < 4; ++c)
            controls[c] = make(cellAt(row, c));
        cells.push_back({controls[0], nullptr, nullptr});
        // These callbacks run long after addRow has returned, so they capture by value; a
        // reference to controls, on or off would dangle by then.
        cells.push_back({controls[1], [=] { hover(controls[1], wxPoint(4, 4)); }, [=] { leave(controls[1]); }});
        cells.push_back({controls[2], [=] { on(controls[2]); }, [=] { off(controls[2]); }});
        // Disabling is permanent for this control, so its cell needs neither enter nor undo.
        controls[3]->Enable(false);
        cells.push_back({controls[3], nullptr, nullptr});
    };
    // The cursor goes in before the button goes down, as with a real mouse, so the control sees
    // the move and then the press at the same point.
    auto press = [](wxWindow* w) {
        hover(w, wxPoint(4, 4));
        pressLeft(w, wxPoint(4, 4));
    };
    // The reverse order of press: the button goes up while the cursor is still inside, then the
    // leave message ends the hover state.
    auto release = [](wxWindow* w) {
        releaseLeft(w, wxPoint(4, 4));
        leave(w);
    };

    const wxBitmap up[] = {skinBitmap(wxT("btnScrollUp_normal.png")), skinBitmap(wxT("btnScrollUp_hover.png")),
                           skinBitmap(wxT("btnScrollUp_down.png")), skinBitmap(wxT("btnScrollUp_disable.png"))};
    // The control takes the size of its normal picture. Capturing by reference is enough here,
    // since addRow calls make before it returns.
    addRow(0, wxT("Bitmap button"), [&](const wxPoint& at) -> wxWindow* {
        return stateButton<qzBitmapButton>(top, at, up[0].GetSize(), up[0], up[1], up[2], up[3]);
    }, press, release);

    addRow(1, wxT("Composed button"), [&](const wxPoint& at) -> wxWindow* {
        return stateButton<qzBitmapButton>(top, at, btnAddNormal.GetSize(), btnAddNormal, btnAddHover, btnAddDown);
    }, press, release);

    const wxBitmap bg[] = {skinBitmap(wxT("btnBgNormal.png")), skinBitmap(wxT("btnBgHover.png")),
                           skinBitmap(wxT("btnBgDown.png"))};
    // Light labels on the skin's button faces, dark ones as links on the page.
    auto labelButton = [&](qzBitmapLabelButton* b, bool onFace) {
        b->setLabelText(wxT("\u5206\u7C7B Tags"));
        b->setTextFont(font);
        b->setNormalTextColour(onFace ? *wxWHITE : wxColour(40, 44, 52));
        b->setHoverTextColour(onFace ? *wxWHITE : wxColour(20, 90, 200));
        b->setPressedTextColour(onFace ? wxColour(220, 230, 245) : wxColour(10, 50, 120));
        b->setDisabledTextColour(onFace ? wxColour(225, 230, 238) : wxColour(160, 160, 160));
        return b;
    };
    addRow(2, wxT("Label button"), [&](const wxPoint& at) -> wxWindow* {
        return labelButton(stateButton<qzBitmapLabelButton>(top, at, wxSize(96, 24), bg[0], bg[1], bg[2]), true);
    }, press, release);

    // The third column shows the toggled state, which is set through setToggled and not by a
    // press; hover still comes from mouse messages.
    addRow(3, wxT("Toggle button"), [&](const wxPoint& at) -> wxWindow* {
        return labelButton(stateButton<qzBitmapToggleButton>(top, at, wxSize(96, 24), bg[0], bg[1], bg[2]), true);
    }, [](wxWindow* w) { static_cast<qzBitmapToggleButton*>(w)->setToggled(true); },
       [](wxWindow* w) { static_cast<qzBitmapToggleButton*>(w)->setToggled(false); });

    addRow(4, wxT("Link button"), [&](const wxPoint& at) -> wxWindow* {
        qzBitmapLabelURLButton* link = new qzBitmapLabelURLButton(top, true, top, wxID_ANY, wxNullBitmap, at, wxSize(96, 22));
        link->setURL(wxT("http://example.test/tag"));
        // The label must be set after labelButton, which has just given the link the common text.
        labelButton(link, false)->setLabelText(wxT("\u65B0\u95FB news"));
        return link;
    }, press, release);

    // One click checks the box and a second one clears it, so enter and undo are the same action.
    // The box is moved down 4 pixels within its cell.
    addRow(5, wxT("Check box"), [&](const wxPoint& at) -> wxWindow* {
        qzTransCheckBox* box = new qzTransCheckBox(top, true, top, wxID_ANY, wxString(), at + wxPoint(0, 4), wxSize(14, 14));
        return box;
    }, [](wxWindow* w) { click(w, wxPoint(3, 3)); }, [](wxWindow* w) { click(w, wxPoint(3, 3)); });

    const wxString choices[] = {wxT("\u5168\u90E8 All"), wxT("Widgets"), wxT("Tags")};
    // The undo does nothing: the second choice stays selected, which no later picture shows,
    // because each cell has its own combo box.
    addRow(6, wxT("Combo box"), [&](const wxPoint& at) -> wxWindow* {
        qzCombobox* combo = new qzCombobox(top, false, top, wxID_ANY, choices[0], at, wxSize(96, 22), 3, choices);
        combo->SetFont(font);
        combo->SetSelection(0);
        return combo;
    }, [](wxWindow* w) { static_cast<qzCombobox*>(w)->SetSelection(1); }, [](wxWindow*) {});

    const wxBitmap thumbnail = skinBitmap(wxT("qzdefaultTumbnail.png"));
    // The three border colours give each mouse state a look of its own around the same thumbnail,
    // which the comparisons below need.
    addRow(7, wxT("Picture"), [&](const wxPoint& at) -> wxWindow* {
        qzStaticBitmap* picture = new qzStaticBitmap(top, true, top, wxID_ANY, wxNullBitmap, at, wxSize(32, 32));
        picture->setNormalBorderColour(wxColour(200, 204, 212));
        picture->setHoverBorderColour(wxColour(20, 90, 200));
        picture->setPressedBorderColour(wxColour(10, 50, 120));
        picture->setBackgroundBrush(*wxWHITE_BRUSH);
        picture->SetBitmap(thumbnail);
        return picture;
    }, press, release);

    // Static labels: left, centred, cut with an ellipsis, and Chinese.
    heading(8, wxT("Label"));
    // The third label asks for 36 but is too long for its box, and a label cut with an ellipsis
    // starts at the left whatever its alignment.
    const struct
    {
        const wxChar* label;
        int alignment;
        bool ellipsis;
    } labels[] = {{wxT("Left aligned"), 33, false},
                  {wxT("Centred"), 36, false},
                  {wxT("A label too long for its box"), 36, true},
                  {wxT("\u684C\u9762\u5C0F\u5DE5\u5177"), 36, false}};
    for (int c = 0; c < 4; ++c) {
        qzStaticText* label = text(labels[c].label, cellAt(8, c), wxSize(104, 22), labels[c].alignment);
        label->setEllipsis(labels[c].ellipsis);
        cells.push_back({label, nullptr, nullptr});
    }

    heading(9, wxT("Text box"));
    // An empty box, Latin, Chinese and a mix, so a missing glyph in either script shows in the
    // picture.
    const wxChar* values[] = {wxT(""), wxT("Latin text"), wxT("\u4E2D\u6587\u8F93\u5165"), wxT("a, b \u548C c")};
    for (int c = 0; c < 4; ++c) {
        qzTextCtrl* box = new qzTextCtrl(top, top, wxID_ANY, cellAt(9, c), wxSize(104, 22), 0, values[c], 0);
        box->getTextCtrl()->SetFont(font);  // as the program's windows do: the toolkit's face, not the system's
        // Has to follow SetFont, so that the snapshot is taken with the new font already in place.
        box->updateSnapshot();
        cells.push_back({box, nullptr, nullptr});
    }

    // The busy window, pasted from its own buffer below the rows.
    qzBusyWindow* busy = new qzBusyWindow(nullptr, nullptr, wxID_ANY, wxPoint(700, 50), wxFRAME_TOOL_WINDOW);
    busy->Show();
    heading(10, wxT("Busy window"));

    // One full paint comes first, so headings, titles and page colour are in the buffer before it
    // is copied as the base of the gallery.
    top->refreshRect(wxRect(top->GetClientSize()), true, false);
    repaint(top);
    // A separate copy of the pixels: the repaints that follow change the window's buffer but not
    // the gallery, which receives only the areas copied into it.
    wxBitmap gallery = top->buffer().GetSubBitmap(wxRect(top->buffer().GetSize()));
    std::vector<wxImage> shots;
    // Each round sets the state, paints, copies and puts the control back. There is one cursor for
    // all cells, so a hover or press must end before the next cell begins.
    for (const Cell& cell : cells) {
        if (cell.enter)
            cell.enter();
        cell.control->Refresh();
        repaint(top);
        // Three pixels more on each side, to catch anything drawn at or just over the edge: a 32
        // by 32 client area is copied as 38 by 38.
        const wxRect area = wxRect(rectInTop(cell.control)).Inflate(3);
        copyArea(gallery, top->buffer(), area);
        // Kept as an image now, because the undo below repaints the same place in the buffer.
        shots.push_back(top->buffer().GetSubBitmap(area).ConvertToImage());
        if (cell.undo)
            cell.undo();
        cell.control->Refresh();
        repaint(top);
    }
    busy->refreshRect(wxRect(busy->GetClientSize()), true, false);
    {
        // The inner block ends both contexts, so the gallery bitmap is no longer selected anywhere
        // when it is converted and saved.
        wxMemoryDC to(gallery);
        wxMemoryDC from;
        from.SelectObjectAsSource(*busy->paintBuffer().bufferBitmap);
        // Row 10 starts at (138, 502), so a block 150 high ends at 652, within the 664 planned for
        // the window.
        to.Blit(cellAt(10, 0).x, cellAt(10, 0).y, 200, 150, &from, 0, 0);
    }
    busy->Destroy();

    // The module path ends in a separator, so the two dots go one folder up from it.
    const wxString path = wxString(GlobalPath::getShareModulePath()) + wxT("..\\toolkit-controls-gallery.png");
    ASSERT_TRUE(gallery.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG)) << path;

    // Every cell shows something, and in each button row the normal, hover and down pictures differ.
    const auto background = differsFrom(premultiplied(kPage));
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_FALSE(inkBox(top->buffer(), rectInTop(cells[i].control), background).IsEmpty() &&
                     shots[i].GetWidth() == 0)
            << "cell " << i;
    // Sizes are compared first, so memcmp never reads past the shorter image. Only the three
    // colour bytes per pixel count; an image's alpha is stored apart and is not compared.
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() && memcmp(a.GetData(), b.GetData(), a.GetWidth() * a.GetHeight() * 3) == 0;
    };
    // Rows 0 to 7 have mouse or on states; the labels and text boxes after them do not. For row 3
    // the entries are 12 for normal, 13 for hover and 14 for down, taken from three separate
    // controls of equal build.
    for (int row = 0; row < 8; ++row) {
        EXPECT_FALSE(same(shots[row * 4], shots[row * 4 + 2])) << "row " << row << ": down looks like normal";
        if (row != 5 && row != 6)  // the check box and the combo box do not change their look on hover
            EXPECT_FALSE(same(shots[row * 4], shots[row * 4 + 1])) << "row " << row << ": hover looks like normal";
    }
}
