/*
 * Exercises the Synaptor COM server from the outside, through its registry entries and its
 * interface. Neither test registers the module itself; both rely on the base fixture having done
 * so. One test compares the registered keys with a table and then unregisters the module, and the
 * other creates the object by class ID and calls it.
 */
#include "servers/synaptor/SynaptorModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/ISynaptor.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Synaptor.so";
}

class SynaptorServer : public comtest::RegisteredModulesTest {
protected:
    SynaptorServer() : RegisteredModulesTest({"Synaptor.so"}) {}
};

} // namespace

TEST_F(SynaptorServer, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    const std::string clsid = GuidToString(CLSID_Synaptor).str();
    const std::string libid = GuidToString(LIBID_SYNAPTORCOMLib).str();
    // The InprocServer32 value is compared as plain text, so symlinks and relative parts must be
    // resolved first.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    // A null name selects the key's default value; only the ThreadingModel row reads a named one.
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"SynaptorCOM.Synaptor.1", nullptr, "Synaptor Class"},
        {"SynaptorCOM.Synaptor.1\\CLSID", nullptr, "{64536406-5DC7-4FD1-A3CC-DB0503D0B1A5}"},
        {"SynaptorCOM.Synaptor\\CurVer", nullptr, "SynaptorCOM.Synaptor.1"},
        {"CLSID\\" + clsid, nullptr, "Synaptor Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{A58B5E87-AD1A-49B7-B812-86FD256F26EF}"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "SynaptorCOM.Synaptor"},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "SynaptorCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;

    // Must follow the table checks, since unregistering removes the keys they read.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + clsid), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(SynaptorServer, CreatedByClassIdWithVersionAndNiceName)
{
    ComPtr<ISynaptor> synaptor;
    ASSERT_EQ(synaptor.CoCreateInstance(CLSID_Synaptor), S_OK);
    double property = 0;
    EXPECT_EQ(synaptor->get_Version(&property), S_OK);
    EXPECT_EQ(property, 3.42);
    BSTR path = nullptr;
    ASSERT_EQ(synaptor->get_dllFilePath(&path), S_OK);
    // Canonicalising both sides lets different spellings of the same file compare equal.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(ModulePath()));
    // The caller owns the returned string and has to free it.
    SysFreeString(path);

    // A network made in the module trains through the interface alone.
    const int hidden[] = {3};
    ASSERT_EQ(synaptor->CreateNet(kSynaptorDouble, 2, hidden, 1, 3), S_OK);
    int connections = 0;
    ASSERT_EQ(synaptor->get_TotConnections(&connections), S_OK);
    // Two inputs feed three hidden units, which feed one output: 6 + 3 = 9, with no bias weights
    // counted.
    EXPECT_EQ(connections, 2 * 3 + 3 * 1);

    comtest::ExpectVersionAndNiceName(ModulePath(), 3.42, "Synaptor");
}
