#pragma once
// A desktop prepared for the desktop search, on the strip rig's thread: widget windows of the widget host's class
// parked on chosen workstations, and files on the user's desktop placed on chosen workstations through DSKICON.
// The user's desktop folder is moved to a folder of this test process, once for the process (the shell caches the
// desktop's folder; the prefix's own is the home folder, which other prefixes share). Everything it made is
// removed again.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StripRig.h"
#include "tests/support/TestEnvironment.h"

namespace dhtest {

class PreparedDesktop
{
public:
    explicit PreparedDesktop(StripRig& rig);
    ~PreparedDesktop();

    // A visible widget window titled title whose right edge lies at rightEdge (screen coordinates).
    HWND addWidget(const std::wstring& title, int rightEdge);
    // A file on the user's desktop; workstation < -1: no DSKICON entry.
    std::wstring addFile(const std::wstring& name, int workstation);

private:
    StripRig& rig_;
    std::vector<HWND> windows_;
    std::vector<std::wstring> files_;

};

// A test over a prepared desktop beside a strip of four workstations, with the shell folder enumeration of
// Windows XP (the one that reads the desktop folder itself).
class PreparedDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Posts to the rig's thread have been handled.
    void settle() { rig.call([] {}); }

    qztest::ScopedEnvVar windowsXp{L"QZSHARE_OSVER", std::wstring(L"1")};
    StripRig rig{4};
    PreparedDesktop desktop{rig};
    // Makes this test's names its own.
    std::wstring id;
    const int sw = GetSystemMetrics(SM_CXSCREEN);
};

}  // namespace dhtest
