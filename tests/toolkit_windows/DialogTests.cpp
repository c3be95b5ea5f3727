// Layered dialogs: shown modal and modeless, ended by key and by the close button, and ending
// cleanly when their owner goes first.
#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>

#include "FrameTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBmpDialog.h"
#include "toolkit/qzBmpFrame.h"

using namespace painttest;
using namespace frametest;

namespace {

// The members are public because the table of ends works through a DialogTest&, and a test derived
// from the fixture could not reach protected members that way.
class DialogTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        owner = new qzBmpFrame(nullptr, wxID_ANY, wxT("owner"), wxPoint(20, 20), wxSize(300, 200), kTestFrameStyle);
        owner->Show();
        dialog = new qzBmpDialog(owner, wxID_ANY, wxT("dialog"), wxPoint(60, 60), wxSize(200, 120), kTestFrameStyle);
        dialog->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            // Destroy events are command events and travel up from child windows, so the dialog's
            // own end has to be told apart from that of its buttons.
            if (event.GetEventObject() == dialog)
                dialogGone = true;
            event.Skip();
        });
    }
    void TearDown() override
    {
        // Once dialogGone is set the dialog pointer dangles. Tests that destroy the owner set
        // owner to null for the same reason.
        if (!dialogGone)
            dialog->Destroy();
        if (owner)
            owner->Destroy();
        runIdle();
    }

    // Runs what within the modal loop of dialog, once it is shown.
    int showModalAnd(std::function<void()> what)
    {
        // Queued before ShowModal blocks, so the modal loop is what runs it. The function passed
        // in has to bring about the end of that loop, or ShowModal does not return.
        wxTheApp->CallAfter([this, what] {
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_TRUE(dialog->IsShown());
            EXPECT_TRUE(dialog->isScreenPaintTimerEnabled());
            what();
        });
        return dialog->ShowModal();
    }

    void pressEscape()
    {
        // The key goes straight to the dialog's event handler, so neither focus nor a real
        // keyboard is involved.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(key);
    }

    qzBmpFrame* owner = nullptr;
    qzBmpDialog* dialog = nullptr;
    bool dialogGone = false;
};

}  // namespace

TEST_F(DialogTest, ModalLoopEndsWithItsCodeByCallKeyOrOwner)
{
    struct ModalCase
    {
        const char* name;
        std::function<void(DialogTest&)> end;
        int code;
    };
    // Both cases use the same dialog: the end of a modal loop hides it without destroying it.
    const ModalCase cases[] = {
        {"EndModal", [](DialogTest& t) { t.dialog->EndModal(wxID_OK); }, wxID_OK},
        {"escape key", [](DialogTest& t) { t.pressEscape(); }, wxID_CANCEL},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PushCounter pushes;
        EXPECT_EQ(c.code, showModalAnd([this, &c] { c.end(*this); }));
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FALSE(dialog->isScreenPaintTimerEnabled());
        EXPECT_LE(1, pushes.count()) << "shown: painted and pushed";
        EXPECT_TRUE(owner->IsEnabled());
    }
}

TEST_F(DialogTest, ModelessDialogIsShownAndEndedByKeyOrCloseButton)
{
    dialog->Show();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->IsModal());
    // No background was set, so the dialog shows the default, black at half opacity.
    EXPECT_EQ(premultiplied(wxColour(0, 0, 0, 127)), pixelAt(*dialog->paintBuffer().bufferBitmap, 50, 60));
    pressEscape();
    EXPECT_FALSE(dialog->IsShown()) << "escape hides a modeless dialog";

    dialog->Show();
    // Unlike escape, the close button also destroys the dialog: it is hidden at once and deleted
    // at the idle time below.
    pushButton(dialog->getCloseButton());
    EXPECT_FALSE(dialog->IsShown());
    runIdle();
    EXPECT_TRUE(dialogGone);
}

TEST_F(DialogTest, ModelessDialogEndsItselfWhenItsOwnerGoes)
{
    // wx would delete the dialog with its owner's children, past its own end: never hidden, still painting.
    bool shownAtItsEnd = true;
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog)
            shownAtItsEnd = dialog->IsShown();  // only the wx window is left by now
        // wx calls the handler bound last first; without Skip the one from SetUp would not run and
        // dialogGone would stay false.
        event.Skip();
    });
    dialog->Show();
    owner->Destroy();
    owner = nullptr;
    ASSERT_TRUE(qztest::waitFor([this] {
        runIdle();
        return dialogGone;
    }, 10000));
    EXPECT_FALSE(shownAtItsEnd) << "it ended itself: hidden, its timer stopped";
    // Counts from after the dialog's end, when a timer left running would still push.
    PushCounter pushes;
    runPendingEvents();
    EXPECT_EQ(0, pushes.count());
}

TEST_F(DialogTest, ModalDialogWhoseOwnerGoesEndsItsLoopAndStaysForItsCreator)
{
    int code = showModalAnd([this] {
        owner->Destroy();
        owner = nullptr;
    });
    EXPECT_EQ(wxID_CANCEL, code);
    // The owner is deleted at the next idle time; the dialog is no child of it any more.
    ASSERT_TRUE(qztest::waitFor([] {
        runIdle();
        // The one top-level window left is the dialog, so the owner has really been deleted.
        return wxTopLevelWindows.GetCount() == 1;
    }, 10000));
    EXPECT_FALSE(dialogGone);
    EXPECT_EQ(nullptr, dialog->GetParent());
    EXPECT_FALSE(dialog->IsShown());
    // The creator still has to destroy a dialog that outlived its owner.
    dialog->Destroy();
    runIdle();
    EXPECT_TRUE(dialogGone);
}
