// The loader finds no data file, its user chooses the download, and the real Fetchlink.so,
// created by class id from the registration, fetches the history from the portal.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/WebFetchlink.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;

class FetchlinkEndToEnd : public fltest::FetchlinkFixture {
protected:
    void SetUp() override
    {
        FetchlinkFixture::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        const DWORD online = 0;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &online,
                                 sizeof online),
                  ERROR_SUCCESS);
        for (const char* module : {"Fetchlink.so", "Ingestor.so"}) {
            const comtest::RunResult r =
                comtest::Registrar({"/s", std::string(ZEVA_BINARY_DIR "/lib/zeva/") + module});
            ASSERT_EQ(r.exitCode, 0) << module << r.output;
        }
    }
    void TearDown() override
    {
        CoUninitialize();
        FetchlinkFixture::TearDown();
    }
};

TEST_F(FetchlinkEndToEnd, AMissingFileIsDownloadedAndLoaded)
{
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(300, CTime(Local(2025, 1, 15)))));
    m_server.Answer(
        "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv",
        qxtest::Ok("\"IBM\",123.45,\"1/15/2025\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    loadertest::ScriptedPrompts prompts;
    prompts.choice = ILoaderPrompts::kDownload;
    ScopedMessageBoxRecorder boxes;
    const std::string missing = DataFile("GONE.csv");
    loadertest::Load load(missing, "IBM");

    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(prompts.choices, 1);
    EXPECT_GT(load.Entries(), 200);
    BSTR path = nullptr;
    load.Data()->get_DataPath(&path);
    EXPECT_EQ(std::string(path ? path : ""), DataFile("Data/IBM.csv"));
    SysFreeString(path);
    EXPECT_TRUE(std::filesystem::exists(DataFile("Data/IBM.csv")));
    EXPECT_FALSE(m_server.Requests().empty()) << "the portal was asked";
    const std::string module = std::filesystem::canonical(ZEVA_BINARY_DIR "/lib/zeva/Fetchlink.so").string();
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr) << "the download ran in the module";
    if (loaded) dlclose(loaded);
}

} // namespace
