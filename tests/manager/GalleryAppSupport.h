#pragma once
// The gallery tests run wx with the manager's application object, without its start-up, over a library
// of their own data folder (GalleryAppSupport.cpp registers the environment).
#include "manager/MyApp.h"
#include <gtest/gtest.h>

namespace gallerytest {

class GalleryAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// Posted events, then idle time: windows given to Destroy are deleted.
void runPendingEvents();

}  // namespace gallerytest
