/*
 * Registers the built Tickerbook module with the registrar and checks what a COM client then
 * depends on: the registry keys, the creation of both classes and the unload answer. The fixture
 * registers the module before each test, so a test body starts with the keys in place. The two
 * creation tests first revoke the in-process factory of their class, so that CoCreateInstance has
 * to go through the registration to the module file.
 */
#include "servers/tickerbook/TickerbookModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/IFundamentalData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/tickerbook/tests/TickerbookTestSupport.h"

namespace {

// The path is joined at compile time from adjacent literals, so ZEVA_BINARY_DIR has to be defined
// as a string literal.
std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Tickerbook.so";
}

// The keys registration writes for one class of the module; clsid as the registry spells it.
void ExpectClassKeys(const std::string& clsid, const std::string& progId, const std::string& viProgId,
                     const std::string& description)
{
    // The registry is expected to hold the resolved path, so a build directory reached through a
    // symbolic link still matches. canonical throws if the module has not been built.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        // Null selects the key's default value.
        const char* name;
        std::string expected;
    } cases[] = {
        {progId, nullptr, description},
        {progId + "\\CLSID", nullptr, clsid},
        {viProgId + "\\CurVer", nullptr, progId},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{97501D20-1CCA-47FF-8C1C-EE70615C1028}"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, progId},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, viProgId},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
}

class TickerbookServer : public tbtest::TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        const comtest::RunResult r = comtest::Registrar({"/s", ModulePath()});
        // A fatal failure in SetUp keeps the test body from running, so a failed registration
        // shows up once, with the registrar's output, and not as a row of missing keys.
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

} // namespace

TEST_F(TickerbookServer, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    const std::string clsid = GuidToString(CLSID_Tickerbook).str();
    const std::string libid = GuidToString(LIBID_TICKERBOOKCOMLib).str();
    EXPECT_EQ(clsid, "{D38BA29D-7AF0-471D-A07F-2C5241AB3337}");
    ExpectClassKeys(clsid, "TickerbookCOM.Tickerbook.1", "TickerbookCOM.Tickerbook", "Tickerbook Class");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "TickerbookCOM 1.0 Type Library");
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + clsid), "(missing)");
    // One unregistration has to remove both classes of the module, not just the one checked above.
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(CLSID_FundamentalData).str()),
              "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(TickerbookServer, CreatedByClassIdFromTheModuleWithItsExports)
{
    // The in-process table of the test would answer first: the module must serve the class.
    RevokeInprocFactory(CLSID_Tickerbook);
    ITickerbook* book = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                               reinterpret_cast<void**>(&book)),
              S_OK);
    double v = 0;
    book->get_Version(&v);
    // The comparison is exact: a version that had passed through a float would come back as about
    // 3.6300001 and fail.
    EXPECT_EQ(v, 3.63);
    BSTR path = nullptr;
    book->get_dllFilePath(&path);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(ModulePath()).string());
    // The caller owns the returned string and frees it.
    SysFreeString(path);

    comtest::ExpectVersionAndNiceName(ModulePath(), 3.63, "Tickerbook");
    // RTLD_NOLOAD yields a handle only if the file is already loaded, which shows that
    // CoCreateInstance loaded this very module. The handle also keeps canUnload callable after the
    // object is gone, until dlclose.
    void* module = dlopen(std::filesystem::canonical(ModulePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << dlerror();
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE) << "an object is alive";
    book->Release();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

TEST_F(TickerbookServer, FundamentalDataRegisteredBesideTickerbookAndServedByTheModule)
{
    const std::string clsid = GuidToString(CLSID_FundamentalData).str();
    EXPECT_EQ(clsid, "{0E00FEF9-5369-4500-A5B6-37D6F2BDBCE3}");
    ExpectClassKeys(clsid, "TickerbookCOM.FundamentalData.1", "TickerbookCOM.FundamentalData",
                    "FundamentalData Class");

    RevokeInprocFactory(CLSID_FundamentalData);
    IFundamentalData* data = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FundamentalData, nullptr, CLSCTX_ALL, IID_IFundamentalData,
                               reinterpret_cast<void**>(&data)),
              S_OK);
    // Starts at -1 so that the 0 expected below has to come from the call.
    LONG available = -1;
    EXPECT_EQ(data->get_IsAvailable(&available), S_OK);
    EXPECT_EQ(available, 0);
    IUnknown* aggregate = nullptr;
    // A non-null outer object asks for aggregation. IID_IUnknown is the one interface COM allows
    // in such a request, so the refusal cannot be blamed on the interface asked for.
    EXPECT_EQ(CoCreateInstance(CLSID_FundamentalData, data, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&aggregate)),
              CLASS_E_NOAGGREGATION);
    data->Release();
}
