// Objects created by CLSID from a settings store that has lost the loader's registration: the
// creation-error handler registers the installed module again and the creation is retried.
#include "foundation/data/PriceDataFile.h"

#include <gtest/gtest.h>

#include "foundation/data/MetaStock.h"
#include "foundation/data/tests/MetaStockFixture.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// True when the class's InprocServer32 key can be opened under HKEY_CLASSES_ROOT. A key that is
// absent or can't be opened counts as not registered, and the handle is closed again because only
// its existence matters.
bool ClassRegistered(REFCLSID clsid)
{
    const std::string path = "CLSID\\" + GuidToString(clsid).str() + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

} // namespace

TEST(PriceDataFileServers, LostRegistrationIsRepairedAndTheLoadWorks)
{
    comtest::TempRegistry registry;
    comtest::ComScope com;
    // The temporary registry must start without the class. Otherwise the checks after
    // CreateServers would pass even if nothing had been registered again.
    ASSERT_FALSE(ClassRegistered(CLSID_Data));
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "T.csv", "Date,Open,High,Low,Close,Volume\r\n2020-01-02,10,11,9,10.5,100\r\n"
                                      "2020-01-03,10.5,12,10,11.5,200\r\n");
    ScopedMessageBoxRecorder boxes;

    CPriceDataFile file;
    ASSERT_TRUE(file.CreateServers());
    EXPECT_NE(file.m_pData, nullptr);
    EXPECT_NE(file.m_pIngestor, nullptr);
    EXPECT_TRUE(ClassRegistered(CLSID_Data));
    EXPECT_TRUE(ClassRegistered(CLSID_Ingestor));
    // The repair has to be silent: the first failed creation must not reach the user as a message
    // box.
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_TRUE(file.Load(nullptr, DATA_TYPE_DOUBLE, (dir / "T.csv").c_str(), "T", 100));
    EXPECT_EQ(file.GetEntries(), 2);
}

TEST(MetaStockPeriodLookup, FindsTheIntradayRecordAfterTheRegistrationIsRepaired)
{
    using namespace metastock_fixture;
    comtest::TempRegistry registry;
    comtest::ComScope com;
    qxtest::TempFolder dir;
    // File number 4 in the index is what ties this security to F4.DAT below.
    WriteBytes(dir / "EMASTER", EMasterBytes({{4, "ABC", "Abc", 'I', 7}}));
    std::vector<Record> records;
    // Times are stored as HHMMSS numbers, so a step of 500 is five minutes: 93500, 94000, 94500,
    // 95000.
    for (int i = 0; i < 4; ++i) // 09:35 to 09:50
        records.push_back({DateNumber(2010, 3, 1), static_cast<float>(93500 + 500 * i), 10, 12, 9, 11, 500});
    WriteBytes(dir / "F4.DAT", DataFileBytes(7, records));
    ScopedMessageBoxRecorder boxes;

    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    // The lower-case symbol must still find "ABC", and the period of 5 agrees with the five-minute
    // spacing of the bars in F4.DAT.
    TMetaStockRecord* record = reader.FindSymbolRecord(DATA_TYPE_DOUBLE, "abc", 5);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFileNumber(), 4);
    EXPECT_TRUE(ClassRegistered(CLSID_Data));
    // Same symbol, but 15 minutes is not the spacing of its bars, so a matching name alone is not
    // enough.
    EXPECT_EQ(reader.FindSymbolRecord(DATA_TYPE_DOUBLE, "ABC", 15), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}
