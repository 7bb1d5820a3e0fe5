/*
 * Checks the Fetchlink object as a COM client meets it: values that cross the interface, null
 * arguments, dispatch ids, registry keys and the life of the module. One fixture creates the
 * object directly through CreateFetchlink and needs no registration. The other registers the built
 * module first, because its tests read the registry or create the object by class id. Both give
 * back what they hold before the base fixture is torn down.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/system/COMContainer.h"
#include "platform/core/Bstr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/fetchlink/Fetchlink.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/FetchlinkModule.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

// The path is as the build gives it and may contain links. Tests that compare it with a registered
// or loaded path resolve it with canonical first.
std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Fetchlink.so";
}

class FetchlinkObject : public fltest::FetchlinkFixture {
protected:
    void SetUp() override
    {
        FetchlinkFixture::SetUp();
        ASSERT_EQ(CreateFetchlink(nullptr, nullptr, IID_IFetchlink, reinterpret_cast<void**>(&m_object)),
                  S_OK);
    }
    void TearDown() override
    {
        // Null if creation failed in SetUp, since TearDown runs in that case too.
        if (m_object) m_object->Release();
        FetchlinkFixture::TearDown();
    }

    IFetchlink* m_object = nullptr;
};

TEST_F(FetchlinkObject, PropertiesCrossTheInterfaceAsTheClientsExpectThem)
{
    // 77 is a marker: the getter answers S_OK without writing, so a client has to give the
    // variable a value before the call.
    SHORT threads = 77;
    EXPECT_EQ(m_object->get_MaxThreads(&threads), S_OK);
    EXPECT_EQ(threads, 77) << "the value is left as it was";
    EXPECT_EQ(m_object->put_MaxThreads(5), S_OK);

    // Starts at 9 so that the 0 read back must come from the object; -1 goes in and 0 comes out.
    SHORT provider = 9;
    ASSERT_EQ(m_object->put_DataProvider(-1), S_OK);
    ASSERT_EQ(m_object->get_DataProvider(&provider), S_OK);
    EXPECT_EQ(provider, 0);

    stFetchlinkUpdateParams params;
    // The count is passed as 40000 but read back through a SHORT, which ends at 32767: 40000 -
    // 65536 = -25536. Clients see the wrapped number and the test holds it in place.
    ASSERT_EQ(m_object->Initialize(nullptr, 40000, 0, CComBSTR("/tmp/x.csv"), &params), S_OK);
    SHORT entries = 0;
    ASSERT_EQ(m_object->get_RetrieveEntries(&entries), S_OK);
    EXPECT_EQ(entries, -25536);
    LONG initialized = 0;
    ASSERT_EQ(m_object->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 1);

    ASSERT_EQ(m_object->put_StockSymbol(CComBSTR("MSFT")), S_OK);
    BSTR symbol = nullptr;
    ASSERT_EQ(m_object->get_StockSymbol(&symbol), S_OK);
    EXPECT_STREQ(symbol, "MSFT");
    SysFreeString(symbol);
    BSTR path = nullptr;
    ASSERT_EQ(m_object->get_FilePath(&path), S_OK);
    EXPECT_STREQ(path, "/tmp/x.csv");
    SysFreeString(path);

    double version = 0;
    ASSERT_EQ(m_object->get_Version(&version), S_OK);
    // Compared without a tolerance, so the property must return the double nearest to 3.47; a
    // float widened to double would not match.
    EXPECT_EQ(version, 3.47);
}

TEST_F(FetchlinkObject, NullRecordsAndQuotesAreRefusedWithoutAChangeOfState)
{
    EXPECT_EQ(m_object->Initialize(nullptr, 10, 0, CComBSTR("/tmp/x.csv"), nullptr), E_POINTER);
    // Preset to 1, so the 0 must come from the object. The path is checked as well: a refused
    // Initialize may not keep part of its arguments. An empty path may come back as null or as an
    // empty string.
    LONG initialized = 1;
    ASSERT_EQ(m_object->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 0);
    BSTR path = nullptr;
    ASSERT_EQ(m_object->get_FilePath(&path), S_OK);
    EXPECT_STREQ(path ? path : "", "");
    SysFreeString(path);

    EXPECT_EQ(m_object->GetQuote(0, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(m_object->GetIntradayData(nullptr), E_POINTER);
    // These two answer S_FALSE where the calls above answer E_POINTER. S_FALSE passes the
    // SUCCEEDED test, so a client has to compare with S_OK to notice the refusal.
    EXPECT_EQ(m_object->DoesDataNeedUpdating(nullptr), S_FALSE);
    EXPECT_EQ(m_object->AutoUpdateDataFile(nullptr), S_FALSE);
}

TEST_F(FetchlinkObject, MergeWithoutADataObjectReportsFailureInBothPlaces)
{
    CCOMContainer container;
    // Starts as TRUE to show that the call writes FALSE. The container is empty and new.csv is not
    // created, so the call has nothing to merge into.
    LONG success = TRUE;
    EXPECT_EQ(m_object->MergeDataFiles(&container, CComBSTR(DataFile("new.csv").c_str()), &success), S_FALSE);
    EXPECT_EQ(success, FALSE);
}

TEST_F(FetchlinkObject, DispatchNamesFollowTheInterfaceOrder)
{
    // Samples ids from 1 to 20. A member inserted into the interface would shift the ids behind
    // it, and a client that has stored an id would then call the wrong member.
    const struct {
        const char* name;
        DISPID id;
    } cases[] = {{"StockSymbol", 1},
                 {"Initialize", 4},
                 {"Version", 11},
                 {"MergeDataFiles", 14},
                 {"DoesDataNeedUpdating", 20}};
    for (const auto& c : cases) {
        // GetIDsOfNames takes pointers to non-const text, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        ASSERT_EQ(m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

// Registers the module for each test, so a test may unregister it without harm to the next.
class FetchlinkServer : public fltest::FetchlinkFixture {
protected:
    void SetUp() override
    {
        FetchlinkFixture::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        const comtest::RunResult r = comtest::Registrar({"/s", ModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    void TearDown() override
    {
        CoUninitialize();
        FetchlinkFixture::TearDown();
    }
};

TEST_F(FetchlinkServer, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    // The key paths are built from the id constants, while two of the expected values spell the
    // ids out. A changed constant therefore fails the test instead of changing both sides alike.
    const std::string clsid = GuidToString(CLSID_Fetchlink).str();
    const std::string libid = GuidToString(LIBID_FETCHLINKCOMLib).str();
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    // A null name stands for the default value of the key; ThreadingModel is the one named value
    // in the table.
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"FetchlinkCOM.Fetchlink.1", nullptr, "Fetchlink Class"},
        {"FetchlinkCOM.Fetchlink.1\\CLSID", nullptr, "{B6423BD3-DF3C-4371-8E1F-B3642278F3D3}"},
        {"FetchlinkCOM.Fetchlink", nullptr, "Fetchlink Class"},
        {"FetchlinkCOM.Fetchlink\\CurVer", nullptr, "FetchlinkCOM.Fetchlink.1"},
        {"CLSID\\" + clsid, nullptr, "Fetchlink Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{887AE375-4899-4E9A-9262-359B188DFBB4}"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "FetchlinkCOM.Fetchlink.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "FetchlinkCOM.Fetchlink"},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "FetchlinkCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    // Unregisters the module that SetUp registered. The reader returns the text "(missing)" for a
    // key that is gone, which keeps this case apart from an empty value.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + clsid), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(FetchlinkServer, CreatedByClassIdFromTheModuleWithItsExports)
{
    IFetchlink* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    BSTR path = nullptr;
    object->get_dllFilePath(&path);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(ModulePath()).string());
    SysFreeString(path);

    comtest::ExpectVersionAndNiceName(ModulePath(), 3.47, "Fetchlink");
    // Finds the module that CoCreateInstance has loaded, without loading it anew. This reference
    // also keeps the code mapped after the object is released, so canUnload can still be called
    // until dlclose.
    void* module = dlopen(std::filesystem::canonical(ModulePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << dlerror();
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    // The answer follows the live objects: S_FALSE while this one exists and S_OK right after its
    // Release.
    EXPECT_EQ(canUnload(), S_FALSE) << "an object is alive";
    object->Release();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

} // namespace
