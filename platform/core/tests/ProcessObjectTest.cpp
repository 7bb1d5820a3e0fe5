/*
 * Checks that a name stands for one object in the whole process, whether it is asked for through
 * the typed template or through the untyped slot below it. The first request makes the object,
 * later ones get the same address, and a request with a different size ends the process. Names
 * outlive a test, so each test uses its own.
 */
#include "platform/core/ProcessObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SharedTable {
    int entries[8];
    std::string name;
};

int g_sharedTablesMade = 0;

// Counts its calls, so a test can tell a newly made object from a found one. The parentheses in
// new SharedTable() zero the entries.
void* MakeCounted()
{
    ++g_sharedTablesMade;
    return new SharedTable();
}

} // namespace

TEST(ProcessObject, OneNameIsOneValueInitialisedObject)
{
    SharedTable& first = qx::ProcessObject<SharedTable, "tests.process-object.table">();
    for (int e : first.entries)
        EXPECT_EQ(e, 0);
    first.entries[3] = 42;
    SharedTable& again = qx::ProcessObject<SharedTable, "tests.process-object.table">();
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.entries[3], 42);
    SharedTable& other = qx::ProcessObject<SharedTable, "tests.process-object.other">();
    EXPECT_NE(&other, &first);
}

TEST(ProcessObject, ALaterAskFromAnotherModuleGetsTheFirstObjectAndMakesNone)
{
    // Another module asks through the slot with its own copy of the maker.
    SharedTable& made = qx::ProcessObject<SharedTable, "tests.process-object.shared">();
    // The object already exists at this point, so the count must stay 0 through the next request.
    g_sharedTablesMade = 0;
    void* asked = qx::ProcessObjectSlot("tests.process-object.shared", sizeof(SharedTable),
                                        alignof(SharedTable), &MakeCounted);
    EXPECT_EQ(asked, &made);
    EXPECT_EQ(g_sharedTablesMade, 0);

    void* fresh = qx::ProcessObjectSlot("tests.process-object.fresh", sizeof(SharedTable),
                                        alignof(SharedTable), &MakeCounted);
    EXPECT_EQ(g_sharedTablesMade, 1);
    EXPECT_EQ(qx::ProcessObjectSlot("tests.process-object.fresh", sizeof(SharedTable), alignof(SharedTable),
                                    &MakeCounted),
              fresh);
    EXPECT_EQ(g_sharedTablesMade, 1);
}

TEST(ProcessObjectDeathTest, ANameAskedForWithAnotherSizeEndsTheProcess)
{
    qx::ProcessObject<SharedTable, "tests.process-object.sized">();
    // The death test runs this call in a child process and looks for the slot's name in its error
    // output.
    EXPECT_DEATH(qx::ProcessObjectSlot("tests.process-object.sized", sizeof(SharedTable) + 8,
                                       alignof(SharedTable), &MakeCounted),
                 "tests.process-object.sized");
}
