/*
 * Starts wx and a library around a gallery test program and gives the tests helpers for events,
 * windows and stored data. SetUp creates the data environment first, then the application object,
 * wx itself and the library, and calls the ready callback last; TearDown undoes this in reverse.
 * The helpers use the same global application object, so they need a completed SetUp.
 */
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "manager/gallery/qzManagerWindow.h"
#include "share/qzCmdMsg.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzWidget.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/qzRenderer.h"
#include <wx/image.h>
#include <wx/init.h>

namespace gallerytest {

GalleryAppEnvironment::GalleryAppEnvironment(EnumLibraryRole role, std::function<void(qzLibrary&)> ready)
    : m_role(role), m_ready(std::move(ready))
{
}

GalleryAppEnvironment::~GalleryAppEnvironment() = default;

void GalleryAppEnvironment::SetUp()
{
    // Turns a wx assertion into a test failure carrying its condition and place. It is set before
    // wx starts, so start-up assertions count too.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond.ToStdString() << " " << msg.ToStdString() << " at "
                      << file.ToStdString() << ":" << line << " in " << func.ToStdString();
    });
    m_data.reset(new qztest::TestEnvironment());
    // The instance must be set before wxEntryStart, which then uses this object.
    wxApp::SetInstance(new MyApp());
    int argc = 0;
    wxChar* argv[] = {nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxInitAllImageHandlers();
    qzGetRenderer().loadButtonImages();
    qzLibrary& library = static_cast<MyApp*>(wxApp::GetInstance())->getLibrary();
    ASSERT_TRUE(library.initialize(m_role));
    if (m_ready)
        m_ready(library);
}

void GalleryAppEnvironment::TearDown()
{
    // Pending deletions need the live application, so they run before the clean-up; the data goes
    // last.
    runPendingEvents();
    wxEntryCleanup();
    m_data.reset();
}

void runPendingEvents()
{
    // Handlers may post further events, so one pass may not be enough.
    for (int round = 0; round < 3; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

qzCmdMsg* showManagerCommand()
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_SHOW_MANAGER_WINDOW);
    return msg;
}

void destroyManagerWindow()
{
    if (qzManagerWindow* window = wxGetApp().getManagerWindow())
        window->Destroy();
}

std::vector<std::string> storedMembers(qzIGroup* group)
{
    // A second library object reads what was saved, not what the caller's group holds in memory.
    qzLibrary other;
    EXPECT_TRUE(other.initialize(ELR_HOST));
    std::vector<qzIGroup*> all;
    other.getAllWidgetGrps(all, true);
    std::vector<std::string> names;
    for (qzIGroup* stored : all) {
        // The other library has its own objects, so groups are matched by database ID, not by
        // pointer.
        if (stored->getDatabaseID() == group->getDatabaseID()) {
            qzIViewVector views;
            stored->getViews(views);
            for (qzIView* view : views)
                names.push_back(view->getWidget()->getName().str());
            views.releaseAll();
        }
        // Each listed group is released, whether it matched or not.
        stored->Release();
    }
    return names;
}

}  // namespace gallerytest
