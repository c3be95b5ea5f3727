#include "GalleryTestSupport.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "share/CShareInfo.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzShareConstants.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include <wx/image.h>
#include <wx/init.h>

namespace gallerytest {

namespace {

int answerNo(int, int, const wchar_t* text, void*)
{
    // A null text is recorded as an empty one, because a std::wstring must not be built from a
    // null pointer.
    dialogTexts().push_back(text ? text : L"");
    return IDNO;
}

// The library opens as the manager's; the dialogs the rows would show are answered No and recorded.
::testing::Environment* const galleryEnvironment = ::testing::AddGlobalTestEnvironment(
    new GalleryAppEnvironment(ELR_MANAGER, [](qzLibrary&) { CShareInfo::SetUiHook(&answerNo); }));

}  // namespace

MyApp& app()
{
    // The cast is unchecked: it holds only while the application instance is a MyApp, so neither
    // this nor library() may be called before the environment has set it up.
    return *static_cast<MyApp*>(wxApp::GetInstance());
}

qzLibrary& library()
{
    return app().getLibrary();
}

std::vector<std::wstring>& dialogTexts()
{
    // Built at the first call, so it does not depend on the order in which static objects are
    // initialized. It lasts for the whole run, and texts stay in it until a test clears them.
    static std::vector<std::wstring> texts;
    return texts;
}

DesktopSide::DesktopSide()
{
    library.setShowWidgetCallbacks(this);
}

DesktopSide::~DesktopSide()
{
    // The channel holds a bare pointer to this object. It is taken back here, while the library
    // member is still alive.
    if (qzCmdMsgDuplexChannel* channel = library.getCommChannel())
        channel->setCmdProcess(nullptr);
}

bool DesktopSide::attach()
{
    if (!library.initialize(ELR_DESKTOP))
        return false;
    if (qzCmdMsgDuplexChannel* channel = library.getCommChannel())
        channel->setCmdProcess(this);
    // Both ends live on this thread and advance only when asked.
    return qztest::waitForPumping(
        [this] {
            // Both ends are fetched again at each poll and may be null, which just counts as not
            // connected yet.
            qzCmdMsgDuplexChannel* desktopEnd = library.getCommChannel();
            qzCmdMsgDuplexChannel* managerEnd = gallerytest::library().getCommChannel();
            const bool desktopReady = desktopEnd && desktopEnd->isConnected();
            return managerEnd && managerEnd->isConnected() && desktopReady;
        },
        20000);
}

int DesktopSide::embedWidgetType()
{
    return EWK_EMBED;
}

int DesktopSide::webWidgetType()
{
    return EWK_WEB;
}

void DesktopSide::process(qzCmdMsg* msg)
{
    // The message is owned here, so its number is read before the reference is given up.
    commands.push_back(msg->getMsg());
    msg->Release();
}

AutoCleanComInterface<qzEmbedWidget> makeWidget(const std::string& name)
{
    AutoCleanComInterface<qzEmbedWidget> widget(library().createNewEmbedWidget());
    widget->setName(name.c_str());
    // The name goes into the code, so differently named widgets also differ in content: "alpha"
    // gives <embed src="alpha">.
    widget->setEmbedCode(("<embed src=\"" + name + "\">").c_str());
    widget->save(false);
    return widget;
}

AutoCleanComInterface<qzWebWidget> makeWebWidget(const std::string& name, const std::string& url)
{
    AutoCleanComInterface<qzWebWidget> widget(library().createNewWebWidget());
    widget->setName(name.c_str());
    widget->setURL(url.c_str());
    widget->save(false);
    return widget;
}

AutoCleanComInterface<qzIGroup> makeGroup(const std::string& name, const std::vector<qzWidget*>& members)
{
    AutoCleanComInterface<qzIGroup> group(library().createNewWidgetGroup());
    group->setName(name.c_str());
    group->save(false);
    for (qzWidget* widget : members) {
        // The returned view carries a reference that nobody needs here; the holder gives it back
        // at the end of each round.
        AutoCleanComInterface<qzIView> view(group->addWidget(widget));
    }
    return group;
}

std::vector<std::string> memberNames(qzIGroup* group)
{
    qzIViewVector views;
    group->refresh();
    group->getViews(views);
    std::vector<std::string> names;
    for (qzIView* view : views)
        names.push_back(view->getWidget()->getName().str());
    // Nothing takes the views over, so the references from getViews() are given back once the
    // names are copied.
    views.releaseAll();
    return names;
}

TopWindow::TopWindow(const wxSize& browserSize)
{
    // The frame is 40 larger each way than the panel, which sits at (10, 10): a browser of 620 by
    // 420 gets a frame of 660 by 460.
    frame = new qzBmpBlendWindow(nullptr, wxID_ANY, wxT("gallery"), wxPoint(20, 20),
                                 wxSize(browserSize.x + 40, browserSize.y + 40), wxFRAME_NO_TASKBAR);
    panel = new qzTransPanel(frame, true, frame, wxID_ANY, wxPoint(10, 10), browserSize, 0);
    frame->Show();
}

TopWindow::~TopWindow()
{
    // Takes the panel and all other child windows along. Events still queued are handled straight
    // after, so that they do not run into the next test.
    delete frame;
    wxTheApp->ProcessPendingEvents();
}

RecordingBrowser::~RecordingBrowser()
{
    if (match)
        match->release();
}

void RecordingBrowser::applyMatch(qzIPageItemMatch* newMatch)
{
    if (match)
        match->release();
    // Stored without addRef(): the caller's reference passes to the browser, which releases it on
    // the next change, on clearing or at its end.
    match = newMatch;
}

void RecordingBrowser::clearMatch()
{
    // Counted even if no predicate is set, so a test sees each request.
    ++clearMatchCalls;
    if (match)
        match->release();
    // Reset to null so that the destructor does not release the same predicate again.
    match = nullptr;
}

qzITransObject* RecordingBrowser::getTransObject()
{
    return static_cast<qzTransChild*>(m_panel);
}

}  // namespace gallerytest
