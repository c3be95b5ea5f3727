#include "manager/app/MyApp.h"

// As wxIMPLEMENT_APP(MyApp), except wxGetApp: that comes with the application object (MyApp.cpp), so that
// the tests linking the manager's classes have it too.
wxIMPLEMENT_WX_THEME_SUPPORT
wxIMPLEMENT_WXWIN_MAIN

namespace {
wxAppConsole* createManagerApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Manager");
    return new MyApp;
}
wxAppInitializer managerAppInitializer(createManagerApp);
}
