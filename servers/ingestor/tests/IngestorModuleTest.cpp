/*
 * Tests the Ingestor module twice over: as a registered shared object reached through COM, and as
 * start-up code called directly in this process. The IngestorServer tests read the keys that
 * registration left, create the Ingestor and Data classes, and carry one real price file through a
 * load. There the path and symbol travel inside the Data object, which must be initialized and
 * placed in the container before the loader is called. The IngestorStart tests change process-wide
 * state, namely the environment, market offset and tracer, so that fixture saves and restores it
 * around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/system/COMContainer.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/time/MarketCalendar.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TestData.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "servers/ingestor/IngestorModule.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"

namespace {

// The build folder macro and the literal join at compile time, so the path always points into the
// build tree. It serves for unregistering, for the export checks and, once made canonical, for the
// registry comparison.
std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Ingestor.so";
}

// The base class receives the module's file name. The tests below find the keys and classes in
// place without registering anything themselves.
class IngestorServer : public comtest::RegisteredModulesTest {
protected:
    IngestorServer() : RegisteredModulesTest({"Ingestor.so"}) {}
};

} // namespace

TEST_F(IngestorServer, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    const std::string ingestor = GuidToString(CLSID_Ingestor).str();
    // The key IngestorCOM.Data\CLSID is compared with a spelled-out GUID, not with this string. A
    // changed constant would alter both the module and this string alike, and only the literal
    // would show it.
    const std::string data = GuidToString(CLSID_Data).str();
    const std::string libid = GuidToString(LIBID_INGESTORCOMLib).str();
    // The registered path is expected in canonical form, with links and dot segments resolved. The
    // call throws when the module has not been built.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"IngestorCOM.Ingestor.1", nullptr, "Ingestor Class"},
        {"IngestorCOM.Ingestor.1\\CLSID", nullptr, ingestor},
        {"IngestorCOM.Ingestor\\CurVer", nullptr, "IngestorCOM.Ingestor.1"},
        {"CLSID\\" + ingestor, nullptr, "Ingestor Class"},
        {"CLSID\\" + ingestor + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + ingestor + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + ingestor + "\\TypeLib", nullptr, libid},
        {"CLSID\\" + ingestor + "\\VersionIndependentProgID", nullptr, "IngestorCOM.Ingestor"},
        {"IngestorCOM.Data", nullptr, "Data Class"},
        {"IngestorCOM.Data\\CurVer", nullptr, "IngestorCOM.Data.1"},
        {"IngestorCOM.Data\\CLSID", nullptr, "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}"},
        {"CLSID\\" + data + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + data + "\\ProgID", nullptr, "IngestorCOM.Data.1"},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "IngestorCOM 1.0 Type Library"},
    };
    // A null name reads the key's default value. EXPECT lets the remaining rows run after a
    // mismatch, and the path tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;

    // Unregistering has to succeed before missing keys mean anything, hence ASSERT here and EXPECT
    // after it.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + ingestor), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(IngestorServer, VersionAndNiceNameExports)
{
    ComPtr<IIngestor> ingestor;
    ASSERT_EQ(ingestor.CoCreateInstance(CLSID_Ingestor), S_OK);
    ComPtr<IData> data;
    ASSERT_EQ(data.CoCreateInstance(CLSID_Data), S_OK);
    double property = 0;
    ingestor->get_Version(&property);
    // Exact comparison works because both sides are the same double nearest to 3.4; no arithmetic
    // comes between.
    EXPECT_EQ(property, 3.4);
    data->get_Version(&property);
    EXPECT_EQ(property, 3.4);

    // The module the runtime loaded for the objects.
    comtest::ExpectVersionAndNiceName(ModulePath(), 3.4, "Ingestor");
}

TEST_F(IngestorServer, LoadsTheSP500HistoryEndToEnd)
{
    ZEVA_REQUIRE_PRICE_DATA();
    // The shared file is read-only; load a copy so that the test does not depend on its mode
    // beyond what the copy is given.
    comtest::TempDir dir;
    const std::string path = dir.File("SP500.csv");
    std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", path);
    // The mode is replaced, not added to, so the copy ends as 0444. The flags read at the end of
    // the test therefore come from a read-only file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);

    CCOMContainer container;
    // The interface pointer goes straight into the container's raw member, with no smart pointer
    // over it; ReleaseAll at the end of the test deals with it.
    ASSERT_EQ(CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                               reinterpret_cast<void**>(&container.m_pData)),
              S_OK);
    ComPtr<IIngestor> ingestor;
    ASSERT_EQ(ingestor.CoCreateInstance(CLSID_Ingestor), S_OK);
    CComBSTR p(path.c_str()), s("^GSPC");
    // GetFinancialData gets no path or symbol of its own, so they must be stored here first. The
    // capacity of 10000 leaves room for the 5105 bars expected below.
    ASSERT_EQ(container.m_pData->Initialize(DATA_TYPE_DOUBLE, 10000, 0, FALSE, p, p, s), S_OK);
    loadertest::ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    ASSERT_EQ(ingestor->GetFinancialData(DATA_TYPE_DOUBLE, &container, nullptr, nullptr, -1), S_OK);
    EXPECT_EQ(boxes.Count(), 0u);

    IData* data = container.m_pData;
    int entries = 0;
    data->get_Entries(&entries);
    ASSERT_EQ(entries, 5105);
    LONGLONG* dates = nullptr;
    data->get_DatesPtr(&dates);
    EXPECT_EQ(dates[0], CTime(2000, 1, 3, 0, 0, 0).GetTime());
    // Bars lie oldest first: index 0 is 3 January 2000 and index 5104 is 17 April 2020.
    EXPECT_EQ(dates[entries - 1], CTime(2020, 4, 17, 0, 0, 0).GetTime());
    void* close = nullptr;
    data->get_ClosePtr(&close);
    // The cast matches the DATA_TYPE_DOUBLE given to both Initialize and the load. With another
    // type the same pointer would be misread.
    EXPECT_DOUBLE_EQ(static_cast<double*>(close)[entries - 1], 2874.560059);
    void* volume = nullptr;
    data->get_VolumePtr(&volume);
    // A series without volume has a null pointer, so this must stop the test before the pointer is
    // read.
    ASSERT_NE(volume, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double*>(volume)[entries - 1], 5792140000.0);

    BSTR code = nullptr;
    data->get_FormatCode(&code);
    // Codes follow the file's column order, so 12Col stands for a column lying between the close
    // (4Col) and the volume (5Col).
    EXPECT_STREQ(code, "0Col,1Col,2Col,3Col,4Col,12Col,5Col");
    SysFreeString(code);
    // Starting at -1 keeps a getter that writes nothing from passing as 0.
    LONG flag = -1;
    ingestor->get_UsingAdjClose(&flag);
    EXPECT_EQ(flag, 0);
    ingestor->get_IsMetaStockData(&flag);
    EXPECT_EQ(flag, 1);
    int value = 0;
    data->get_SpecializedData(&value);
    EXPECT_EQ(value, 1);
    data->get_IsMetaStockData(&value);
    EXPECT_EQ(value, 1);
    container.ReleaseAll();
}

namespace {

// The profile of a module named Ingestor in a fresh settings store, with the process-wide offset
// and tracer put back afterwards.
class IngestorStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_offset = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
        const char* state = getenv("XDG_STATE_HOME");
        // The text is copied at once because the setenv call below may invalidate the pointer from
        // getenv.
        if (state) m_state = state;
        m_hadState = state != nullptr;
        setenv("XDG_STATE_HOME", m_dir.File("state").c_str(), 1);
        ResetDebugTracer();
        m_module.m_strModuleName = "Ingestor";
        m_module.m_strAppName = "Ingestor";
    }
    // An absent variable is removed again instead of being set to an empty string, which is why
    // m_hadState is kept beside the saved text.
    void TearDown() override
    {
        SetMarketTimeOffset(m_offset);
        ResetDebugTracer();
        if (m_hadState)
            setenv("XDG_STATE_HOME", m_state.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }

    comtest::TempRegistry m_registry;
    comtest::TempDir m_dir;
    AFX_MODULE_STATE m_module;
    int m_offset = 0;
    std::string m_state;
    bool m_hadState = false;
};

} // namespace

TEST_F(IngestorStart, StoredOffsetAndTracerSettingTakeEffect)
{
    const struct {
        int storedOffset; // 1 for none stored
        int tracer;       // -1 for none stored
        int expectedOffset;
        bool tracing;
    } cases[] = {
        {-3600, 1, -3600, true},
        {7200, 0, 7200, false},
        {1, -1, 4321, false},
    };
    for (const auto& c : cases) {
        AFX_MANAGE_STATE(&m_module);
        SetRegistryKey("Quarvex Tech");
        // A null key name deletes the whole section. Otherwise the last row, which stores nothing,
        // would still find 7200 and 0 from the row before.
        WriteProfileString("Settings", nullptr, nullptr);
        if (c.storedOffset != 1) WriteProfileInt("Settings", "MarketTimeOffset", c.storedOffset);
        if (c.tracer >= 0) WriteProfileInt("Settings", "DebugModeTracer", c.tracer);
        // No row stores 4321, so finding it after the start proves that the earlier offset was
        // left alone.
        SetMarketTimeOffset(4321);
        // The first row turns the tracer on; without this reset the second row could see it still
        // active.
        ResetDebugTracer();
        StartIngestorModule();
        EXPECT_EQ(GetMarketTimeOffset().GetTotalSeconds(), c.expectedOffset) << c.storedOffset;
        EXPECT_EQ(IsTracerActive(), c.tracing) << c.storedOffset;
    }
}

TEST_F(IngestorStart, DebugModeComesFromTheSettingsKey)
{
    // With no key stored the mode reads as 0, which also shows that the 3 found later comes from
    // the value written here.
    EXPECT_EQ(ReadIngestorDebugMode(), 0u);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Ingestor\\Settings", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD value = 3;
    ASSERT_EQ(
        RegSetValueEx(key, "DebugMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadIngestorDebugMode(), 3u);
}
