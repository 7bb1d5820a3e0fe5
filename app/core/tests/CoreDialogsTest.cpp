// The dialog seam: the built-in wizard makes the new file's engines from a price file.
#include "app/core/CoreDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/tests/ViewServerFakes.h"
#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "platform/core/Bstr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"
#include "portfolio/PredictionFileRequest.h"

namespace {

// The built-in wizard whose file dialog answers the test's path (empty: cancel).
class PickingDialogs : public CStandInCoreDialogs {
public:
    // Records each request, then answers from the test's path. With an empty answer it returns
    // FALSE and leaves chosen untouched, as a cancelled dialog would. A null filter is recorded as
    // an empty string, because a std::string must not be built from a null pointer.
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

// Calls any string getter of the ticker book through a member pointer, so one helper serves the
// symbol, name, notes and file location. CComBSTR owns the returned string and frees it on
// leaving. The HRESULT is dropped: a getter that leaves the value null reads as an empty string
// and then fails the comparison in the test.
std::string Read(ITickerbook* book, HRESULT (ITickerbook::*get)(BSTR*))
{
    CComBSTR value;
    (book->*get)(&value);
    return value.m_str ? std::string(value.m_str, value.Length()) : std::string();
}

// Names the modules the base fixture registers. The tests create real engines, so the classes
// behind CreateEngines must be available before a test body runs.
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
    // The symbol is the file name without its directory and extension. A tilde ends the symbol and
    // starts the interval: "EUR-USD~15.csv" gives the symbol "EUR-USD", intraday 1 and interval
    // 15. Without a tilde both numbers are 0. A hyphen is an ordinary part of the symbol.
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
        // Comparing the whole list also proves that the wizard asked exactly once, with an open
        // dialog and not a save dialog.
        EXPECT_EQ(dialogs.opens, std::vector<BOOL>{TRUE});
        EXPECT_EQ(dialogs.filters, std::vector<std::string>{kPriceFileFilter});
        EXPECT_EQ(Read(data.Engines.m_pTickerbook, &ITickerbook::get_StockSymbol), c.symbol);
        EXPECT_EQ(Read(data.Engines.m_pTickerbook, &ITickerbook::get_DataFileLoc), c.path);
        // Neither case expects -1, so a getter that writes nothing is caught instead of passing
        // with a leftover 0.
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
        // Two fields are set away from their defaults first, so the comparison below can hold only
        // if CopyWizardTradeSettings overwrites them. The training entries are passed in as a
        // separate argument, here with the default record's own value.
        params.StartingValue = 1.0f;
        params.MaxOpenPos = 7;
        CopyWizardTradeSettings(params, data, defaults.TrainingEntries);
        EXPECT_EQ(params, defaults);
    }
}

TEST_F(CoreDialogsTest, TheBuiltInWizardGivesUpWithoutAFileOrASymbol)
{
    // The empty answer is a cancelled file dialog. The second path does name a file, but nothing
    // stands before its tilde, so there is no symbol to use. Both must end as IDCANCEL, the same
    // result a user's cancel gives.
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
    // The reference is kept so that the last check can prove the very same built-in object serves
    // again, not just another one of its type.
    ICoreDialogs& builtIn = GetCoreDialogs();
    EXPECT_NE(dynamic_cast<CStandInCoreDialogs*>(&builtIn), nullptr);
    PickingDialogs mine;
    // SetCoreDialogs returns what was installed before, and null while the built-in dialogs serve.
    // The installed object is used by address, so it has to be removed again before the local
    // variable ends.
    EXPECT_EQ(SetCoreDialogs(&mine), nullptr);
    EXPECT_EQ(&GetCoreDialogs(), &mine);
    EXPECT_EQ(SetCoreDialogs(nullptr), &mine);
    EXPECT_EQ(&GetCoreDialogs(), &builtIn);
}

TEST_F(CoreDialogsTest, TheNewFilesOptimiserStartsFromTheStoredSetupDefaults)
{
    TempRegistry registry;
    // The module state is shared by the whole process, so a copy is taken here and put back at the
    // end. The application name and registry key choose the profile that CreateEngines reads,
    // which is why both are set before the first engine is made.
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    AfxGetStaticModuleState()->m_strAppName = "ZEVA";
    SetRegistryKey("Quarvex Tech");
    const auto population = [](CNewZEVAFileData& data) {
        int n = -1;
        data.Engines.m_pGeneticNN->get_Population(&n);
        return n;
    };
    // A missing range becomes the pair (-1, -1), which matches no expected range, so the
    // comparison fails without following a null pointer.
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
        // Low 40 lies above high 10, so the engine must come out with the range 10 to 40.
        WriteProfileInt("SetupDefaults", "InputPeriodLow", 40);
        WriteProfileInt("SetupDefaults", "InputPeriodHigh", 10);
        // A new record is needed, since the stored defaults are taken up when CreateEngines runs.
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        EXPECT_EQ(population(data), 12);
        EXPECT_EQ(inputPeriods(data), std::pair(10, 40));
    }
    *AfxGetStaticModuleState() = saved;
}

namespace {

// The record over the real engines in a fresh store of the program's profile.
class SetupDefaultsTest : public CoreDialogsTest {
protected:
    void SetUp() override
    {
        // The base class goes first, then the module state is saved before anything in it changes.
        // TearDown undoes these steps in the opposite order.
        CoreDialogsTest::SetUp();
        m_saved = *AfxGetStaticModuleState();
        AfxGetStaticModuleState()->m_strAppName = "ZEVA";
        SetRegistryKey("Quarvex Tech");
        // A speed of 750 lies above the 300 below which ApplyInstantConfiguration lowers the
        // training speed by one, so tests see the speed they ask for unless they write a slower
        // processor themselves.
        WriteProfileInt("System", "CPUSpeed", 750);
    }
    void TearDown() override
    {
        *AfxGetStaticModuleState() = m_saved;
        CoreDialogsTest::TearDown();
    }
    // The fallback -12345 marks a name that has no stored value. No test stores that number, so it
    // can also prove that something was not written.
    static int Stored(LPCSTR name) { return static_cast<int>(GetProfileInt("SetupDefaults", name, -12345)); }
    // Reads any of the engine's integer ranges through a member pointer. A null range gives (-1,
    // -1), which no test expects.
    static std::pair<int, int> Range(HRESULT (IGeneticNN::*get)(TRange<int>**), IGeneticNN* engine)
    {
        TRange<int>* range = nullptr;
        (engine->*get)(&range);
        return range ? std::pair(range->m_Min, range->m_Max) : std::pair(-1, -1);
    }
    // The complexity range is held in doubles, so it can't go through the integer helper above.
    // The same rule holds for a null range.
    static std::pair<double, double> Complexity(IGeneticNN* engine)
    {
        TRange<double>* range = nullptr;
        engine->get_ComplexityLevelRange(&range);
        return range ? std::pair(range->m_Min, range->m_Max) : std::pair(-1.0, -1.0);
    }

    // As a member, the store exists before SetUp writes into it and lasts until after TearDown.
    // Each test gets a new fixture object and so begins with nothing stored by another test.
    TempRegistry m_registry;
    AFX_MODULE_STATE m_saved;
};

// Lists the selected indicator indexes in ascending order, so the result can be compared directly
// with a sorted list. A null set gives an empty list.
std::vector<int> Selected(const TIndicatorSettings* set)
{
    std::vector<int> on;
    for (int i = 0; set && i < kIndicatorCount; ++i)
        if (set->IsSelected(i)) on.push_back(i);
    return on;
}

} // namespace

TEST_F(SetupDefaultsTest, AFreshProfileGivesTheTablesDefaults)
{
    CNewZEVAFileData data;
    ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
    EXPECT_EQ(data.TradeSystem, 1);
    EXPECT_FLOAT_EQ(data.StartingValue, 10000.0f);
    EXPECT_FLOAT_EQ(data.CostPerTrade, 9.99f);
    EXPECT_DOUBLE_EQ(data.OptimizationRatio, 0.5);
    EXPECT_EQ(data.MaxOpenPos, 1);
    EXPECT_DOUBLE_EQ(data.LongVolThresh, 0.125);
    EXPECT_DOUBLE_EQ(data.ShortVolThresh, 0.085);
    EXPECT_EQ(data.AvgVolInterval, 5);
    EXPECT_EQ(data.UseMaxTradeValue, 1);
    EXPECT_FLOAT_EQ(data.MaxTradeValue, 10000.0f);
    EXPECT_EQ(Range(&IGeneticNN::get_EpochsRange, data.Engines.m_pGeneticNN), std::pair(2, 30));
    EXPECT_EQ(Range(&IGeneticNN::get_PredictionRange, data.Engines.m_pGeneticNN), std::pair(1, 5));
    ASSERT_NE(data.InputIndicators, nullptr);
    EXPECT_NE(data.OutputIndicators, nullptr);
    // Two separate records, so a change to the input selection can't alter the output selection.
    EXPECT_NE(data.InputIndicators, data.OutputIndicators);
    EXPECT_EQ(data.InputIndicators->SmoothingPeriod, 14);
    // These six must be on. The list does not claim that every other indicator is off.
    for (int indicator : {13, 48, 76, 85, 113, 114})
        EXPECT_TRUE(data.InputIndicators->IsSelected(indicator)) << indicator;
    EXPECT_EQ(data.TrainingSpeed, 2);
    EXPECT_EQ(data.InvestorType, 1);
    EXPECT_EQ(data.RiskType, 1);
    // Creating the engines only loads defaults. The flag is set by ApplyInstantConfiguration,
    // which was not called here.
    EXPECT_FALSE(data.InstantConfigApplied);
}

TEST_F(SetupDefaultsTest, TheInstantConfigurationForcesTheNetworkTradeSystemAndRangesAreSorted)
{
    // These values are written once and stay stored through all passes of the loop. TradeSystem is
    // 0, so a result of 1 can only come from the instant configuration.
    WriteProfileInt("SetupDefaults", "TradeSystem", 0);
    WriteProfileInt("SetupDefaults", "EpochsLow", 40);
    WriteProfileInt("SetupDefaults", "EpochsHigh", 30);
    WriteProfileInt("SetupDefaults", "PredictionRangeLow", 9);
    WriteProfileInt("SetupDefaults", "PredictionRangeHigh", 3);
    // A negative InstantConfiguration leaves the stored trade system alone, while zero or more
    // forces it to 1. The cases -1 and 0 sit on both sides of that border.
    const struct {
        int stored;
        int tradeSystem;
    } cases[] = {{-2, 0}, {-1, 0}, {0, 1}, {3, 1}};
    for (const auto& c : cases) {
        WriteProfileInt("SetupDefaults", "InstantConfiguration", c.stored);
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        EXPECT_EQ(data.TradeSystem, c.tradeSystem) << c.stored;
        // The sorted ranges are the same in every pass, even where the trade system is forced.
        // CreateEngines therefore does not apply the epochs range of 2 to 10 that
        // ApplyInstantConfiguration sets.
        EXPECT_EQ(Range(&IGeneticNN::get_EpochsRange, data.Engines.m_pGeneticNN), std::pair(30, 40));
        EXPECT_EQ(Range(&IGeneticNN::get_PredictionRange, data.Engines.m_pGeneticNN), std::pair(3, 9));
    }
}

TEST_F(SetupDefaultsTest, AStartingValueBelow250AndANegativeCostAreCorrectedAndStoredAgain)
{
    // A start of 100 is raised to the minimum of 250, a negative one falls back to the default
    // 10000, and 250 itself is kept. The cost is stored in thousandths: -5000 loses its sign and
    // becomes 5.0, 9990 is read as 9.99, and 0 stays a valid cost.
    const struct {
        int startStored;
        float start;
        int startAfter;
        int costStored;
        float cost;
        int costAfter;
    } cases[] = {
        {100, 250, 250, -5000, 5.0f, 5000}, {-5, 10000, 10000, 9990, 9.99f, 9990}, {250, 250, 250, 0, 0, 0}};
    for (const auto& c : cases) {
        WriteProfileInt("SetupDefaults", "StartingValue", c.startStored);
        WriteProfileInt("SetupDefaults", "CostPerTrade", c.costStored);
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        EXPECT_FLOAT_EQ(data.StartingValue, c.start) << c.startStored;
        // SaveDefaults was not called, so CreateEngines itself must have written the corrected
        // number back.
        EXPECT_EQ(Stored("StartingValue"), c.startAfter);
        EXPECT_FLOAT_EQ(data.CostPerTrade, c.cost) << c.costStored;
        EXPECT_EQ(Stored("CostPerTrade"), c.costAfter);
    }
}

TEST_F(SetupDefaultsTest, ARequestNamesTheSecurityAndItsInterval)
{
    for (int interval : {0, 15}) {
        TPredictionFileRequest request;
        request.Name = "Vodafone Group";
        request.Notes = "watch";
        request.DataLocation = "/data/VOD.L.csv";
        request.Symbol = "VOD.L";
        request.IntradayInterval = interval;
        // The stored defaults disagree with the request on purpose. The request must win in both
        // passes: interval 15 is not replaced by 30, and interval 0 still means the data is not
        // intraday.
        WriteProfileInt("SetupDefaults", "TrainingType", 1);
        WriteProfileInt("SetupDefaults", "IntradayInterval", 30);
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr, &request));
        ITickerbook* book = data.Engines.m_pTickerbook;
        EXPECT_EQ(Read(book, &ITickerbook::get_SecuritysName), "Vodafone Group");
        EXPECT_EQ(Read(book, &ITickerbook::get_Notes), "watch");
        EXPECT_EQ(Read(book, &ITickerbook::get_DataFileLoc), "/data/VOD.L.csv");
        EXPECT_EQ(Read(book, &ITickerbook::get_StockSymbol), "VOD.L");
        LONG intraday = -1;
        int minutes = -1;
        book->get_IsIntradayData(&intraday);
        book->get_IntradayInterval(&minutes);
        EXPECT_EQ(intraday, interval != 0 ? 1 : 0);
        EXPECT_EQ(minutes, interval);
    }
}

TEST_F(SetupDefaultsTest, SavingTruncatesEveryScaledValue)
{
    CNewZEVAFileData data;
    ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
    // The first value tells truncation from rounding: 0.3875 times 100 is 38.75, stored as 38
    // where rounding would give 39. The second gives 86.25 and is stored as 86.
    for (double high : {0.3875, 0.8625}) {
        TRange<double> complexity(0.05, high);
        data.Engines.m_pGeneticNN->put_ComplexityLevelRange(&complexity);
        data.SaveDefaults();
        EXPECT_EQ(Stored("ComplexityLevelHigh"), static_cast<int>(high * 100)) << high;
    }
    EXPECT_EQ(Stored("ComplexityLevelHigh"), 86);
    // The nearest float to 9.99 lies slightly below it, so a thousand times that is just under
    // 9990 and truncation leaves 9989.
    EXPECT_EQ(Stored("CostPerTrade"), 9989) << "9.99 held in single precision";
    EXPECT_EQ(Stored("MutationRate"), 15);
    // Indexes 96 to 127 share this number, one bit each, with index 96 in bit 0. The default
    // indicators 113 and 114 are bits 17 and 18: 131072 + 262144 = 393216.
    EXPECT_EQ(Stored("Ind97to128"), 393216);
    EXPECT_EQ(Stored("MaxTradeValue"), 1000000);
    EXPECT_EQ(Stored("InstantConfiguration"), -12345) << "the frame writes it itself";
    // Loading the saved value shows the lost thousandth: the cost comes back as 9.989 and not
    // 9.99.
    CNewZEVAFileData again;
    ASSERT_TRUE(again.CreateEngines(nullptr, nullptr));
    EXPECT_FLOAT_EQ(again.CostPerTrade, 9.989f);
}

TEST_F(SetupDefaultsTest, TheInstantConfigurationByTrainingSpeed)
{
    // Speeds 0 and 1 bring their own indicators, while 2 and 3 keep the stored selection. In the
    // last row the slow processor lowers speed 3 to 2, so its ranges equal those of the third row,
    // but its population is also cut, from 37 to 18.
    const struct {
        int cpu, t;
        std::vector<int> selection; // empty: the stored one stays
        std::pair<int, int> periods;
        double complexityHigh;
        std::pair<int, int> prediction;
        int population;
    } cases[] = {
        {750, 0, {113, 115}, {3, 18}, 0.15, {1, 2}, 12},
        {750, 1, {81, 113, 115}, {3, 25}, 0.3875, {1, 5}, 25},
        {750, 2, {}, {3, 56}, 0.625, {1, 7}, 37},
        {750, 3, {}, {3, 75}, 0.8625, {1, 10}, 50},
        {200, 3, {}, {3, 56}, 0.625, {1, 7}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The processor speed is taken from the profile, so it must be stored before the
        // configuration is applied.
        WriteProfileInt("System", "CPUSpeed", c.cpu);
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        // Taken before the configuration is applied, because rows with an empty selection expect
        // exactly this list afterwards.
        const std::vector<int> before = Selected(data.InputIndicators);
        data.ApplyInstantConfiguration(c.t, 1, 1);
        IGeneticNN* engine = data.Engines.m_pGeneticNN;
        EXPECT_TRUE(data.InstantConfigApplied);
        EXPECT_EQ(data.TrainingSpeed, c.cpu < 300 ? c.t - 1 : c.t);
        EXPECT_EQ(Selected(data.InputIndicators), c.selection.empty() ? before : c.selection);
        EXPECT_EQ(Range(&IGeneticNN::get_InputPeriodRange, engine), c.periods);
        EXPECT_EQ(Range(&IGeneticNN::get_EpochsRange, engine), std::pair(2, 10));
        EXPECT_DOUBLE_EQ(Complexity(engine).first, 0.05);
        // The upper limits rise by 0.2375 with each speed. Such sums are not exact in binary
        // floating point, hence the small tolerance.
        EXPECT_NEAR(Complexity(engine).second, c.complexityHigh, 1e-12);
        EXPECT_EQ(Range(&IGeneticNN::get_PredictionRange, engine), c.prediction);
        int population = 0;
        engine->get_Population(&population);
        EXPECT_EQ(population, c.population);
        EXPECT_EQ(data.InputIndicators->SmoothingPeriod, 28);
        EXPECT_EQ(data.TradeSystem, 1);
    }
}

TEST_F(SetupDefaultsTest, TheInstantConfigurationsTradeSettingsFollowRiskInvestorAndSecurity)
{
    // The ratio follows the risk alone: 0, 1 and 2 give 0.25, 0.5 and 0.75. The trade system is 1
    // only for security type 0. Three open positions need investor 0 with risk 2, whatever the
    // security type, but posAllowed 2 also needs type 0, as the first and third rows show.
    const struct {
        SHORT securityType;
        int investor, risk;
        int tradeSystem, posAllowed, maxOpen;
        double ratio;
    } cases[] = {
        {0, 0, 2, 1, 2, 3, 0.75}, {0, 2, 2, 1, 0, 1, 0.75}, {1, 0, 2, 0, 0, 3, 0.75},
        {2, 1, 0, 0, 0, 1, 0.25}, {0, 1, 1, 1, 0, 1, 0.5},
    };
    for (const auto& c : cases) {
        CNewZEVAFileData data;
        ASSERT_TRUE(data.CreateEngines(nullptr, nullptr));
        // The ticker book exists only after CreateEngines, and ApplyInstantConfiguration takes the
        // security type from it, so the type has to be set between the two calls.
        data.Engines.m_pTickerbook->put_SecurityType(c.securityType);
        data.ApplyInstantConfiguration(2, c.investor, c.risk);
        EXPECT_EQ(data.TradeSystem, c.tradeSystem) << c.securityType << c.investor << c.risk;
        EXPECT_EQ(data.PosAllowed, c.posAllowed) << c.securityType << c.investor << c.risk;
        EXPECT_EQ(data.MaxOpenPos, c.maxOpen) << c.securityType << c.investor << c.risk;
        EXPECT_DOUBLE_EQ(data.OptimizationRatio, c.ratio);
        EXPECT_EQ(data.OptimizeIndicators, 1);
    }
}

TEST_F(SetupDefaultsTest, AFactoryRefusingTwiceLeavesNoEngineAfterOneRetry)
{
    const CLSID* classes[] = {&CLSID_GeneticNN, &CLSID_Tickerbook};
    for (const CLSID* refusing : classes) {
        // Short of memory is the failure the creation handling retries.
        auto* factory = new viewfakes::FakeFactory(nullptr);
        // The test keeps its own reference, so it can still read the creation count whatever the
        // registration does with its references.
        factory->AddRef();
        factory->failWith = E_OUTOFMEMORY;
        ASSERT_EQ(RegisterInprocFactory(*refusing, factory), S_OK);
        {
            CNewZEVAFileData data;
            EXPECT_FALSE(data.CreateEngines(nullptr, nullptr));
            // One creation is the first attempt and the second is the retry. After that
            // CreateEngines gives up and returns false.
            EXPECT_EQ(factory->creations, 2);
            EXPECT_EQ(data.Engines.m_pTickerbook, nullptr);
            // The network engine is checked only when its own class refuses. When the ticker book
            // refuses, the test makes no claim about the network engine.
            if (refusing == &CLSID_GeneticNN) {
                EXPECT_EQ(data.Engines.m_pGeneticNN, nullptr);
            }
            EXPECT_EQ(data.InputIndicators, nullptr);
        }
        // The registration outlives this pass, so it is revoked before the next class is tried.
        // The test's own reference is given up last.
        RevokeInprocFactory(*refusing);
        factory->Release();
    }
}
