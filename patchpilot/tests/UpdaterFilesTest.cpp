// What counts as a plain file name for the staging folder: nothing that names a folder or climbs.
#include "patchpilot/UpdaterFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UpdaterFileNames, OnlyANameWithinItsFolderIsBare)
{
    const struct {
        std::string name;
        bool bare;
    } cases[] = {
        {"Synaptor.dll", true},
        {"..dll", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.dll", false},
        {"sub/x.dll", false},
        {"sub\\x.dll", false},
        {"/x.dll", false},
        {std::string("x\0y", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBareFileName(CString(c.name)), c.bare) << c.name;
}

} // namespace
