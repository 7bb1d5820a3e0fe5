// The dialog seam: the built-in wizard makes the new file's engines from a price file.
#include "app/core/CoreDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "platform/core/Bstr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

// The built-in wizard whose file dialog answers the test's path (empty: cancel).
class PickingDialogs : public CStandInCoreDialogs {
public:
    BOOL ChooseFile(BOOL open, LPCSTR, const CString&, LPCSTR filter, DWORD, CWnd*, CString& chosen) override
    {
        opens.push_back(open);
        filters.push_back(filter ? filter : "");
        if (answer.empty()) return FALSE;
        chosen = answer.c_str();
        return TRUE;
    }
    std::string answer;
    std::vector<BOOL> opens;
    std::vector<std::string> filters;
};

std::string Read(ITickerbook* book, HRESULT (ITickerbook::*get)(BSTR*))
{
    CComBSTR value;
    (book->*get)(&value);
    return value.m_str ? std::string(value.m_str, value.Length()) : std::string();
}

class CoreDialogsTest : public comtest::RegisteredModulesTest {
protected:
    CoreDialogsTest() : RegisteredModulesTest({"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so"})
    {}
};

} // namespace

TEST_F(CoreDialogsTest, TheBuiltInWizardTakesTheSecurityFromThePriceFilesName)
{
    struct Case {
        const char* path;
        const char* symbol;
        LONG intraday;
        int interval;
    };
    const Case cases[] = {
        {"/data/prices/SP500.csv", "SP500", 0, 0},
        {"/data/prices/EUR-USD~15.csv", "EUR-USD", 1, 15},
    };
    for (const Case& c : cases) {
        PickingDialogs dialogs;
        dialogs.answer = c.path;
        CNewZEVAFileData data;
        ASSERT_EQ(dialogs.RunNewFileWizard(nullptr, nullptr, nullptr, data), IDOK) << c.path;
        ASSERT_NE(data.Engines.m_pTickerbook, nullptr);
        ASSERT_NE(data.Engines.m_pGeneticNN, nullptr);
        EXPECT_EQ(dialogs.opens, std::vector<BOOL>{TRUE});
        EXPECT_EQ(dialogs.filters, std::vector<std::string>{kPriceFileFilter});
        EXPECT_EQ(Read(data.Engines.m_pTickerbook, &ITickerbook::get_StockSymbol), c.symbol);
        EXPECT_EQ(Read(data.Engines.m_pTickerbook, &ITickerbook::get_DataFileLoc), c.path);
        LONG intraday = -1;
        int interval = -1;
        data.Engines.m_pTickerbook->get_IsIntradayData(&intraday);
        data.Engines.m_pTickerbook->get_IntradayInterval(&interval);
        EXPECT_EQ(intraday, c.intraday) << c.path;
        EXPECT_EQ(interval, c.interval) << c.path;
        EXPECT_FALSE(data.CreateTemplate);
        EXPECT_FALSE(data.CustomData);
        EXPECT_TRUE(data.FetchedDataFile.IsEmpty());
        EXPECT_EQ(data.TradeSystem, 1);
        // The trade settings are a new parameter record's.
        TTradeSysParams params, defaults;
        params.StartingValue = 1.0f;
        params.MaxOpenPos = 7;
        CopyWizardTradeSettings(params, data, defaults.TrainingEntries);
        EXPECT_EQ(params, defaults);
    }
}

TEST_F(CoreDialogsTest, TheBuiltInWizardGivesUpWithoutAFileOrASymbol)
{
    for (const char* answer : {"", "/data/~5.csv"}) {
        PickingDialogs dialogs;
        dialogs.answer = answer;
        CNewZEVAFileData data;
        EXPECT_EQ(dialogs.RunNewFileWizard(nullptr, nullptr, nullptr, data), IDCANCEL) << answer;
    }
    // The first-training offer of the built-in dialogs is declined.
    EXPECT_EQ(CStandInCoreDialogs().RunStartTrainingDialog(nullptr), IDCANCEL);
}

TEST_F(CoreDialogsTest, InstalledDialogsServeEveryCallerUntilRemoved)
{
    ICoreDialogs& builtIn = GetCoreDialogs();
    EXPECT_NE(dynamic_cast<CStandInCoreDialogs*>(&builtIn), nullptr);
    PickingDialogs mine;
    EXPECT_EQ(SetCoreDialogs(&mine), nullptr);
    EXPECT_EQ(&GetCoreDialogs(), &mine);
    EXPECT_EQ(SetCoreDialogs(nullptr), &mine);
    EXPECT_EQ(&GetCoreDialogs(), &builtIn);
}

TEST_F(CoreDialogsTest, TheNewFilesOptimiserStartsFromTheStoredSetupDefaults)
{
    TempRegistry registry;
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    AfxGetStaticModuleState()->m_strAppName = "ZEVA";
    SetRegistryKey("Quarvex Tech");
    const auto population = [](CNewZEVAFileData& data) {
        int n = -1;
        data.Engines.m_pGeneticNN->get_Population(&n);
        return n;
    };
    const auto inputPeriods = [](CNewZEVAFileData& data) {
        TRange<int>* range = nullptr;
        data.Engines.m_pGeneticNN->get_InputPeriodRange(&range);
        return range ? std::pair(range->m_Min, range->m_Max) : std::pair(-1, -1);
    };
    {
        // Nothing stored: a population to train, and the default search ranges.
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        EXPECT_EQ(population(data), 30);
        EXPECT_EQ(inputPeriods(data), std::pair(5, 30));
        double mutation = 0;
        data.Engines.m_pGeneticNN->get_MutationRate(&mutation);
        EXPECT_DOUBLE_EQ(mutation, 0.015);
    }
    {
        // Stored defaults win; a range stored the wrong way round is put in order.
        WriteProfileInt("SetupDefaults", "Population", 12);
        WriteProfileInt("SetupDefaults", "InputPeriodLow", 40);
        WriteProfileInt("SetupDefaults", "InputPeriodHigh", 10);
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        EXPECT_EQ(population(data), 12);
        EXPECT_EQ(inputPeriods(data), std::pair(10, 40));
    }
    *AfxGetStaticModuleState() = saved;
}
