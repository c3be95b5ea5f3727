#include "BrowserTestSupport.h"

#include <wx/init.h>

namespace {
// wx for the attached dialogs and bridge windows of every browser test.
class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace
