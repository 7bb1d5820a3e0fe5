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

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Tickerbook.so";
}

class TickerbookServer : public tbtest::TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        const comtest::RunResult r = comtest::Registrar({"/s", ModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

} // namespace

TEST_F(TickerbookServer, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    const std::string clsid = GuidToString(CLSID_Tickerbook).str();
    const std::string libid = GuidToString(LIBID_TICKERBOOKCOMLib).str();
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"TickerbookCOM.Tickerbook.1", nullptr, "Tickerbook Class"},
        {"TickerbookCOM.Tickerbook.1\\CLSID", nullptr, "{D38BA29D-7AF0-471D-A07F-2C5241AB3337}"},
        {"TickerbookCOM.Tickerbook\\CurVer", nullptr, "TickerbookCOM.Tickerbook.1"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{97501D20-1CCA-47FF-8C1C-EE70615C1028}"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "TickerbookCOM.Tickerbook.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "TickerbookCOM.Tickerbook"},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "TickerbookCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + clsid), "(missing)");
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
    EXPECT_EQ(v, 3.63);
    BSTR path = nullptr;
    book->get_dllFilePath(&path);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(ModulePath()).string());
    SysFreeString(path);

    comtest::ExpectVersionAndNiceName(ModulePath(), 3.63, "Tickerbook");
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
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"TickerbookCOM.FundamentalData.1", nullptr, "FundamentalData Class"},
        {"TickerbookCOM.FundamentalData.1\\CLSID", nullptr, "{0E00FEF9-5369-4500-A5B6-37D6F2BDBCE3}"},
        {"TickerbookCOM.FundamentalData\\CurVer", nullptr, "TickerbookCOM.FundamentalData.1"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{97501D20-1CCA-47FF-8C1C-EE70615C1028}"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "TickerbookCOM.FundamentalData"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;

    RevokeInprocFactory(CLSID_FundamentalData);
    IFundamentalData* data = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FundamentalData, nullptr, CLSCTX_ALL, IID_IFundamentalData,
                               reinterpret_cast<void**>(&data)),
              S_OK);
    LONG available = -1;
    EXPECT_EQ(data->get_IsAvailable(&available), S_OK);
    EXPECT_EQ(available, 0);
    IUnknown* aggregate = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FundamentalData, data, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&aggregate)),
              CLASS_E_NOAGGREGATION);
    data->Release();
}
