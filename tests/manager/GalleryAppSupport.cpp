/*
 * Starts wx by hand around the manager's application object before the gallery tests and shuts it
 * down after them. The data folder is made before the library is opened and dropped after wx has
 * ended, because the library lives in it. A failed wx assertion becomes a test failure.
 */
#include "tests/manager/GalleryAppSupport.h"
#include "manager/GalleryApp.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/qzRenderer.h"
#include <wx/image.h>
#include <wx/init.h>
#include <memory>

namespace gallerytest {

namespace {
std::unique_ptr<qztest::TestEnvironment> data;
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GalleryAppEnvironment);
}

void GalleryAppEnvironment::SetUp()
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond.ToStdString() << " " << msg.ToStdString() << " at "
                      << file.ToStdString() << ":" << line;
    });
    data.reset(new qztest::TestEnvironment());
    wxApp::SetInstance(new MyApp());
    int argc = 0;
    wxChar* argv[] = {nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxInitAllImageHandlers();
    qzGetRenderer().loadButtonImages();
    ASSERT_TRUE(galleryApp()->getLibrary().initialize(1));
}

void GalleryAppEnvironment::TearDown()
{
    runPendingEvents();
    wxEntryCleanup();
    data.reset();
}

void runPendingEvents()
{
    // Handling one event or idle call can post another, so a single round might leave work behind.
    for (int round = 0; round < 3; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

}  // namespace gallerytest
