#include "BrowserTestSupport.h"

#include <gdiplus.h>
#include <wx/init.h>

namespace {
// wx for the attached dialogs and bridge windows of every browser test, GDI+ for the widget windows'
// overlay, bar and grips.
class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(wxInitialize());
    }
    void TearDown() override
    {
        wxUninitialize();
        Gdiplus::GdiplusShutdown(m_token);
    }

private:
    ULONG_PTR m_token = 0;
};
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace
