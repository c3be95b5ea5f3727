// GDI+ and wx for a whole test program of the host's windows: the pictures of the layered windows, bar
// and grips, and the bridge windows and bitmaps of wx. Linked into each such program as a source.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {
class PictureEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(wxInitialize());
        wxInitAllImageHandlers();  // as the host does at start: its pictures are read through wx
    }
    void TearDown() override
    {
        wxUninitialize();
        Gdiplus::GdiplusShutdown(m_token);
    }

private:
    ULONG_PTR m_token = 0;
};
const auto* const g_pictures = ::testing::AddGlobalTestEnvironment(new PictureEnvironment);
}  // namespace
