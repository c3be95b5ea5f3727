#pragma once
// Starts wx once for a whole test program and ends it after the last test. An assertion of wx is a test failure
// here, never a message box that stops the run.
// Register it from the program's own sources, ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment):
// a registration inside this library would be dropped by the linker, since nothing refers to it.
#include <gtest/gtest.h>

namespace qztest {

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qztest
