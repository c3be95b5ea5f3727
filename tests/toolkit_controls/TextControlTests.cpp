// Labels, the check box, the combo box and the text box: their pictures in the buffer, and editing,
// picking and ticking through real messages.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/msw/wrapwin.h>

#include "ControlTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzCombobox.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransCheckBox.h"

using namespace painttest;
using namespace controltest;

namespace {

// Has to be the background of the test window, since inkIn takes each pixel that differs from it
// for ink.
const wxColour kWindow(0, 0, 255, 255);

class TextControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(320, 240));
        top->Show();
    }
    void TearDown() override
    {
        leave(top);
        top->Destroy();
        runPendingEvents();
    }
    // The focus leaves the text box (as when the user switches to another program).
    void focusElsewhere() { ::SetFocus(nullptr); }
    // Refreshes the whole window and then repaints, so that the buffer the tests read is up to
    // date.
    void settle()
    {
        top->refreshRect(wxRect(0, 0, 320, 240), true, false);
        repaint(top);
    }
    wxRect inkIn(wxWindow* control) { return inkBox(top->buffer(), rectInTop(control), differsFrom(premultiplied(kWindow))); }

    TestTopWindow* top = nullptr;
};

// Gives an empty string when the clipboard cannot be opened or holds no text, so either case fails
// a comparison with the expected text. Close is called only after a successful Open.
wxString clipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

}  // namespace

TEST_F(TextControlTest, LabelKeepsItsSizeAndEllipsisKeepsItInside)
{
    qzStaticText* label = new qzStaticText(top, true, top, wxID_ANY, wxT("Short"), wxPoint(10, 10), wxSize(100, 24));
    label->setEllipsis(true);
    // A plain wxStaticText resizes itself to a new label or font unless told not to; here the
    // 100x24 given at the start has to stay.
    label->SetLabel(wxT("A much longer label than the control could ever hold"));
    EXPECT_EQ(wxSize(100, 24), label->GetSize());
    wxFont big = getDefaultFont();
    big.SetPointSize(12);
    label->SetFont(big);
    EXPECT_EQ(wxSize(100, 24), label->GetSize()) << "a new font does not resize it either";
    settle();
    const wxRect ink = inkIn(label);
    ASSERT_FALSE(ink.IsEmpty()) << "the label is drawn";
    EXPECT_TRUE(rectInTop(label).Contains(ink));
}

TEST_F(TextControlTest, CheckBoxShowsTheTickOnlyWhenCheckedAndClicksTickIt)
{
    const wxBitmap box = skinBitmap(wxT("checkBox.png"));
    const wxBitmap tick = skinBitmap(wxT("frmTickSyb.png"));
    ASSERT_TRUE(box.IsOk() && tick.IsOk());
    // The control is made exactly as large as the box picture, so the label gets no room and the
    // buffer can be compared with the pictures alone.
    qzTransCheckBox* check = new qzTransCheckBox(top, true, top, wxID_ANY, wxT("label"), wxPoint(20, 20), box.GetSize());
    settle();
    EXPECT_TRUE(bufferShows(top->buffer(), rectInTop(check).GetPosition(), box)) << "unchecked: only the box";
    const wxRect unchecked = inkIn(check);

    int clicked = 0;
    // Bound at the top window, so the event also has to travel up from the check box to be
    // counted.
    top->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { ++clicked; });
    click(check, wxPoint(3, 3));
    repaint(top);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_EQ(1, clicked);
    EXPECT_TRUE(bufferShows(top->buffer(), rectInTop(check).GetPosition(), tick)) << "checked: the tick over the box";

    check->Disable();
    check->Refresh();
    repaint(top);
    EXPECT_TRUE(bufferShows(top->buffer(), rectInTop(check).GetPosition(), tick)) << "disabling changes nothing";
    check->Enable();
    check->SetValue(false);
    check->Refresh();
    repaint(top);
    EXPECT_EQ(unchecked, inkIn(check));
}

TEST_F(TextControlTest, ComboNarrowsItsTextAndSwapsTheArrowWhileHovered)
{
    const wxBitmap normal = skinBitmap(wxT("comboNormal.png"));
    const wxBitmap down = skinBitmap(wxT("comboDown.png"));
    const wxString choices[] = {wxT("Widgets"), wxT("\u65B0\u95FB"), wxT("Tags")};
    qzCombobox* combo = new qzCombobox(top, false, top, wxID_ANY, choices[0], wxPoint(20, 20), wxSize(90, 22), 3,
                                       choices);
    EXPECT_EQ(normal.GetWidth() + 1, combo->getArrowPartSize().x);
    // The arrow part is one pixel wider than its picture, and the text part gives up one more:
    // with an arrow picture 17 wide, the parts would be 18 and 90 - 18 - 1 = 71.
    EXPECT_EQ(90 - combo->getArrowPartSize().x - 1, combo->getTextPartSize().x);
    EXPECT_EQ(wxRect(0, 0, combo->getTextPartSize().x, combo->GetSize().y), combo->textRect(true));
    EXPECT_EQ(wxRect(wxPoint(0, 0), combo->GetSize()), combo->textRect(false));
    settle();
    // The height is read back and not taken to be 22, as a native combo box derives its own from
    // the font.
    const wxSize size = combo->GetSize();
    // The box draws one pixel right of and below its place.
    const wxRect arrowPart(combo->getTextPartSize().x, 0, combo->getArrowPartSize().x, size.y);
    const wxPoint arrowAt = rectInTop(combo).GetPosition() + wxPoint(1, 1) +
                            qzRenderer::placeBitmap(arrowPart, normal.GetSize(), 36, false).GetPosition();
    EXPECT_TRUE(bufferShows(top->buffer(), arrowAt, normal, 12)) << "the arrow while the cursor is elsewhere";
    // The point is near the left end, away from the arrow: hovering the text part has to swap the
    // arrow too.
    hover(combo, wxPoint(10, 10));
    repaint(top);
    EXPECT_TRUE(bufferShows(top->buffer(), arrowAt, down, 12)) << "the arrow while the cursor is over the box";
    leave(combo);
    repaint(top);
    EXPECT_TRUE(bufferShows(top->buffer(), arrowAt, normal, 12));
}

TEST_F(TextControlTest, ComboOpensPicksAndClosesByKeyAndMouse)
{
    const wxString choices[] = {wxT("Widgets"), wxT("\u65B0\u95FB"), wxT("Tags")};
    qzCombobox* combo = new qzCombobox(top, true, top, wxID_ANY, choices[0], wxPoint(20, 20), wxSize(90, 22), 3,
                                       choices);
    // A known start for the keys: from item 0 a single Down reaches item 1, and the click later
    // picks item 2, so the two picks can be told apart.
    combo->SetSelection(0);
    std::vector<int> picked;
    combo->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& event) { picked.push_back(event.GetSelection()); });
    HWND hwnd = static_cast<HWND>(combo->GetHWND());
    // The size has to be filled in before the call, or GetComboBoxInfo fails. The call gives
    // hwndList, the separate window of the dropped list, which the mouse messages below go to.
    COMBOBOXINFO info = {sizeof(info)};
    ASSERT_TRUE(::GetComboBoxInfo(hwnd, &info));

    key(combo, VK_F4);
    // Opening and closing happen through messages, so the test pumps them until the state changes.
    EXPECT_TRUE(qztest::waitForPumping([&] { return ::SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000))
        << "F4 opens the list";
    key(combo, VK_DOWN);
    key(combo, VK_RETURN);
    EXPECT_TRUE(qztest::waitForPumping([&] { return ::SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 3000))
        << "Enter closes it";
    EXPECT_EQ(1, combo->GetSelection());
    EXPECT_EQ(choices[1], combo->GetValue());

    ::SendMessageW(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(qztest::waitForPumping([&] { return ::SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000));
    RECT item;
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // LB_GETITEMRECT answers in the list's client coordinates, which mouse messages expect too.
    // The point is 3 pixels in from the left, half way down item 2.
    const LPARAM at = MAKELPARAM(item.left + 3, (item.top + item.bottom) / 2);
    ::SendMessageW(info.hwndList, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(info.hwndList, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(qztest::waitForPumping([&] { return ::SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 3000))
        << "a click on an item closes the list";
    EXPECT_EQ(2, combo->GetSelection());
    // Calling front or back on an empty vector is undefined, hence the assertion. The number of
    // events is left open: just the first and the last pick are checked.
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(1, picked.front()) << "each pick is told";
    EXPECT_EQ(2, picked.back());
    settle();
    EXPECT_FALSE(inkIn(combo).IsEmpty()) << "the picked value is drawn";
}

TEST_F(TextControlTest, TextBoxWithoutATextControlIgnoresFocus)
{
    qzTextCtrlContainer* box = new qzTextCtrlContainer(top, top, wxID_ANY, wxPoint(10, 10), wxSize(120, 22));
    const wxBitmap first = box->getSnapshot();
    box->SetFocus();
    runPendingEvents();
    EXPECT_FALSE(box->isEditing());
    // IsSameAs compares the shared data and not the pixels, so this fails if the snapshot was
    // taken anew, even with the same picture.
    EXPECT_TRUE(box->getSnapshot().IsSameAs(first));
}

TEST_F(TextControlTest, TextBoxEditsChineseAndLatinTextWithinItsLength)
{
    qzTextCtrl* box = new qzTextCtrl(top, top, wxID_ANY, wxPoint(30, 40), wxSize(120, 22), 0, wxT("ab"), 0);
    wxTextCtrl* text = box->getTextCtrl();
    ASSERT_TRUE(text);
    // The limit is chosen to cut the typing: 2 letters already there, 2 Chinese characters and 8
    // for the space and "Widgets" make 12, so the rest of the typed text has to be refused.
    text->SetMaxLength(12);
    settle();
    // Dark, nearly opaque pixels count as text; the window's background does not pass, as its blue
    // is 255.
    const auto isText = [](const Pixel& p) { return p.a > 200 && p.r < 110 && p.g < 110 && p.b < 110; };
    const wxRect before = inkBox(top->buffer(), rectInTop(box), isText);

    box->SetFocus();
    ASSERT_TRUE(qztest::waitForPumping([&] { return box->isEditing(); }, 3000)) << "focus brings the real box up";
    EXPECT_EQ(box->GetScreenPosition(), box->getEditFrame()->GetPosition()) << "lying exactly over the picture";
    HWND edit = static_cast<HWND>(text->GetHWND());
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    typeText(text, L"\u684C\u9762 Widgets and more");
    EXPECT_EQ(wxString(L"ab\u684C\u9762 Widgets"), text->GetValue()) << "typing stops at the length";
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(12u, end) << "the caret follows the typing";
    EXPECT_LT(static_cast<short>(LOWORD(::SendMessageW(edit, EM_POSFROMCHAR, 12, 0))), 120)
        << "the caret stays in view";

    ::SendMessageW(edit, EM_SETSEL, 2, 4);
    ::SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(wxString(L"\u684C\u9762"), clipboardText());
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_TRUE(text->GetValue().empty());
    EXPECT_EQ(wxString(L"ab\u684C\u9762 Widgets"), clipboardText());
    ::SendMessageW(edit, WM_PASTE, 0, 0);
    // The paste puts 12 characters back, just within the limit. It has to come before the focus
    // leaves, as the new snapshot is expected to show the longer text.
    EXPECT_EQ(wxString(L"ab\u684C\u9762 Widgets"), text->GetValue()) << "paste brings it back";

    focusElsewhere();
    ASSERT_TRUE(qztest::waitForPumping([&] { return !box->isEditing(); }, 3000)) << "losing the focus ends editing";
    settle();
    const wxRect after = inkBox(top->buffer(), rectInTop(box), isText);
    EXPECT_GT(after.width, before.width) << "the new snapshot shows the longer text";
    click(box, wxPoint(5, 5));
    EXPECT_TRUE(qztest::waitForPumping([&] { return box->isEditing(); }, 3000)) << "a click edits again";
    focusElsewhere();
    EXPECT_TRUE(qztest::waitForPumping([&] { return !box->isEditing(); }, 3000));
}

TEST_F(TextControlTest, LongTextScrollsToFollowTheCaret)
{
    qzTextCtrl* box = new qzTextCtrl(top, top, wxID_ANY, wxPoint(30, 40), wxSize(80, 22), 0, wxString(), 0);
    wxTextCtrl* text = box->getTextCtrl();
    box->SetFocus();
    ASSERT_TRUE(qztest::waitForPumping([&] { return box->isEditing(); }, 3000));
    HWND edit = static_cast<HWND>(text->GetHWND());
    typeText(text, L"a line of text far wider than the little box \u5BBD\u5EA6");
    // LOWORD is unsigned, so without the cast to short a position left of the box, such as -30,
    // would read as 65506 and the check below would fail.
    const short firstCharX = static_cast<short>(LOWORD(::SendMessageW(edit, EM_POSFROMCHAR, 0, 0)));
    EXPECT_LT(firstCharX, 0) << "the start scrolled out to the left";
    key(text, VK_HOME);
    EXPECT_GE(static_cast<short>(LOWORD(::SendMessageW(edit, EM_POSFROMCHAR, 0, 0))), 0) << "Home scrolls back";
    focusElsewhere();
    // The result is not checked: the wait only gives editing the time to end before the window is
    // destroyed.
    qztest::waitForPumping([&] { return !box->isEditing(); }, 3000);
}
