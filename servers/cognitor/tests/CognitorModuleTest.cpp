/*
 * Tests the built Cognitor module from outside, as a COM client meets it. The fixture has the
 * module registered before a test body runs; the tests then read the registry entries, create
 * objects by class id and compare the module's version and name. The registration test also
 * unregisters the module and checks that its entries are gone.
 */
#include "servers/cognitor/CognitorModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/IART2Classifer.h"
#include "interfaces/IBaseNN.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

std::string ModulePath()
{
    // The pieces are joined as adjacent string literals, so ZEVA_BINARY_DIR has to be defined as a
    // quoted literal by the build.
    return ZEVA_BINARY_DIR "/lib/zeva/Cognitor.so";
}

// The base class takes the file names of the modules to register. CoCreateInstance in the tests
// depends on that registration.
class CognitorServer : public comtest::RegisteredModulesTest {
protected:
    CognitorServer() : RegisteredModulesTest({"Cognitor.so"}) {}
};

} // namespace

TEST_F(CognitorServer, RegistrationWritesBothClassesAndTheTypeLibrary)
{
    const std::string libid = GuidToString(LIBID_COGNITORCOMLib).str();
    // The registry is expected to hold the resolved path, so symbolic links are removed here
    // before comparing. canonical throws if the module has not been built.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        const char* name;
        CLSID clsid;
    } classes[] = {{"ART2Classifer", CLSID_ART2Classifer}, {"BaseNN", CLSID_BaseNN}};
    for (const auto& k : classes) {
        const std::string clsid = GuidToString(k.clsid).str();
        const std::string progId = std::string("CognitorCOM.") + k.name;
        const std::string description = std::string(k.name) + " Class";
        // A null value name stands for the default value of the key. For BaseNN the first row
        // expects "BaseNN Class" under CognitorCOM.BaseNN.1, and the CurVer row leads from
        // CognitorCOM.BaseNN to that same versioned name.
        const struct {
            std::string path;
            const char* value;
            std::string expected;
        } cases[] = {
            {progId + ".1", nullptr, description},
            {progId + ".1\\CLSID", nullptr, clsid},
            {progId + "\\CurVer", nullptr, progId + ".1"},
            {"CLSID\\" + clsid, nullptr, description},
            {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
            {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
            {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
            {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, progId},
        };
        for (const auto& c : cases)
            EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.value), c.expected) << c.path;
    }
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "CognitorCOM 1.0 Type Library");

    // Unregisters silently. This is an ASSERT because the reads that follow mean nothing if the
    // registrar failed; they expect "(missing)" where entries stood before.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(CLSID_BaseNN).str()), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(CognitorServer, ClassesCreatedByClassIdWorkThroughTheirInterfaces)
{
    ComPtr<IBaseNN> net;
    ASSERT_EQ(net.CoCreateInstance(CLSID_BaseNN), S_OK);
    const int hidden[] = {4};
    int ok = 0;
    ASSERT_EQ(net->Create(kBaseNNFloat, 2, hidden, 1, 3, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    const float in[2] = {0.3f, -0.2f};
    // Starts outside the range of the logistic output, so an output that was never written fails
    // the check that it lies between 0 and 1.
    float out = -1;
    EXPECT_EQ(net->AnalyzeF(0, 0, in, &out, nullptr), S_OK);
    EXPECT_GT(out, 0.0f);
    EXPECT_LT(out, 1.0f);

    ComPtr<IART2Classifer> art;
    ASSERT_EQ(art.CoCreateInstance(CLSID_ART2Classifer), S_OK);
    ASSERT_EQ(art->Create(2, 3), S_OK);
    const double pattern[2] = {0.0, 2.0};
    int result = -5;
    EXPECT_EQ(art->Analyze(1, pattern, &result), S_OK);
    EXPECT_EQ(result, 0);

    // A second object of the module has a network of its own.
    ComPtr<IBaseNN> second;
    ASSERT_EQ(second.CoCreateInstance(CLSID_BaseNN), S_OK);
    int layers = -1;
    // The first object already has a network at this point, so S_FALSE here shows that the two
    // share no state.
    EXPECT_EQ(second->get_Layers(&layers), S_FALSE);
    IBaseNN* raw = net.Get();
    // SetTo needs both sides to be of the same form, so the form is chosen first. No layers have
    // to be built, as SetTo brings the structure over.
    EXPECT_EQ(second->CreateType(kBaseNNFloat, &ok), S_OK);
    EXPECT_EQ(second->SetTo(&raw), S_OK);
    EXPECT_EQ(second->IsSame(&raw, &ok), S_OK);
    EXPECT_EQ(ok, 1);
}

TEST_F(CognitorServer, VersionAndNiceName)
{
    ComPtr<IBaseNN> net;
    // Creating an object makes COM load the module from its registered path, and net keeps that
    // object alive during the check.
    ASSERT_EQ(net.CoCreateInstance(CLSID_BaseNN), S_OK);
    comtest::ExpectVersionAndNiceName(ModulePath(), 3.27, "Cognitor");
}
