/*
 * Starts and ends wx by hand around the tests without entering its main loop, with the assertion
 * handler installed first so that it covers the start as well.
 */
#include "tests/support_wx/WxEnvironment.h"

#include <wx/app.h>
#include <wx/init.h>

namespace qztest {

void WxEnvironment::SetUp()
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond.ToStdString() << " " << msg.ToStdString() << " at "
                      << file.ToStdString() << ":" << line << " in " << func.ToStdString();
    });
    // wxEntryStart would create its own application object if none were set; wxEntryCleanup
    // deletes this one.
    wxApp::SetInstance(new wxApp());
    int argc = 0;
    wxChar* argv[] = {nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
}

void WxEnvironment::TearDown()
{
    wxTheApp->OnExit();
    wxEntryCleanup();
}

}  // namespace qztest
