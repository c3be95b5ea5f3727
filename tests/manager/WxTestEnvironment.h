#pragma once
// Runs the tests with a wx application object of class App, so that timers and queued events work as in
// the program. withStartUp also runs the object's OnInit.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

template <class App>
class WxTestEnvironment : public ::testing::Environment
{
public:
    explicit WxTestEnvironment(bool withStartUp) : m_withStartUp(withStartUp) {}
    void SetUp() override
    {
        wxApp::SetInstance(new App());
        int argc = 0;
        wxChar* argv[] = {nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv));
        if (m_withStartUp)
            ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override
    {
        if (m_withStartUp)
            wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    bool m_withStartUp;
};

template <class App>
int runTestsWithWx(int argc, char** argv, bool withStartUp)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new WxTestEnvironment<App>(withStartUp));
    return RUN_ALL_TESTS();
}
