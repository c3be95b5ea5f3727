/*
 * Runs the linked tests under a plain, started wxApp.
 */
#include "tests/manager/WxTestEnvironment.h"

int main(int argc, char** argv)
{
    // With true, OnExit also runs before wx cleanup.
    return runTestsWithWx<wxApp>(argc, argv, true);
}
