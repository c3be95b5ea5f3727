#pragma once
// The gallery tests run wx with the manager's application object, without its start-up, over a library
// of their own data folder. Each test program registers one environment.
#include "manager/app/MyApp.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class qzCmdMsg;
class qzIGroup;

namespace qztest {
class TestEnvironment;
}

namespace gallerytest {

class GalleryAppEnvironment : public ::testing::Environment
{
public:
    // role: what the library opens as; ready (may be empty) adds what the program needs once it is open.
    explicit GalleryAppEnvironment(EnumLibraryRole role, std::function<void(qzLibrary&)> ready = {});
    ~GalleryAppEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    EnumLibraryRole m_role;
    std::function<void(qzLibrary&)> m_ready;
    std::unique_ptr<qztest::TestEnvironment> m_data;
};

// Posted events, then idle time: windows given to Destroy are deleted.
void runPendingEvents();

// The command by which the desktop program opens the main window.
qzCmdMsg* showManagerCommand();
// Destroys the open main window, if any.
void destroyManagerWindow();

// Member names of the group, by position, as another program's library reads them.
std::vector<std::string> storedMembers(qzIGroup* group);

}  // namespace gallerytest
