/*
 * Checks that the test program's own module state carries its file name, and that AFX_MANAGE_STATE
 * changes the current state for one scope and one thread, then restores the one before.
 */
#include "platform/module/ModuleState.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ModuleState, OwnStateNamesTheModuleFile)
{
    const AFX_MODULE_STATE* own = AfxGetStaticModuleState();
    EXPECT_EQ(own->m_strModuleName, "qxmodule_tests");
    EXPECT_EQ(own->m_strAppName, "qxmodule_tests");
    // The slash and the 14 letters of the name make 15, so this compares the whole last path
    // component.
    EXPECT_EQ(own->m_strModulePath.Right(15), "/qxmodule_tests");
    EXPECT_EQ(own->m_strModulePath.Left(1), "/");
    EXPECT_EQ(AfxGetModuleState(), own);
}

TEST(ModuleState, ManageStateSwitchesForItsScopeOnItsThread)
{
    AFX_MODULE_STATE server, control;
    {
        AFX_MANAGE_STATE(&server);
        EXPECT_EQ(AfxGetModuleState(), &server);
        {
            AFX_MANAGE_STATE(&control);
            EXPECT_EQ(AfxGetModuleState(), &control);
        }
        EXPECT_EQ(AfxGetModuleState(), &server);
        // Read while &server is current here, so a switch shared between threads would show up.
        const AFX_MODULE_STATE* seen = nullptr;
        std::thread([&] { seen = AfxGetModuleState(); }).join();
        EXPECT_EQ(seen, AfxGetStaticModuleState()) << "another thread keeps its own";
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
}

} // namespace
