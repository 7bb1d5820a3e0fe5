/*
 * Tests the built module from outside and one trading rule from end to end. The first cases read
 * back the registry keys, follow the unload answer through an object's life and check the message
 * box and string helpers. The last loads real prices through the data and ingestor objects, runs a
 * fixed moving-average rule over the newest 850 points and rebuilds the equity curve from the
 * recorded orders. A second run must then give the same bytes.
 */
#include "servers/cuewright/CuewrightModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "foundation/files/tests/ArchiveBytes.h"
#include "interfaces/IIngestor.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/tests/SignalTestSupport.h"

namespace {

// The path as the build names it. Tests that compare it with a registered path or look up the
// loaded library make it canonical first, since links in it would make equal files look different.
std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Cuewright.so";
}

using CuewrightServer = signaltest::SignalModules;

} // namespace

TEST_F(CuewrightServer, RegistrationWritesTheClassAppIdAndTypeLibraryKeys)
{
    const std::string ma = GuidToString(CLSID_TradeSignalMA).str();
    const std::string base = GuidToString(CLSID_TradeSignalBase).str();
    const std::string gnSystem = GuidToString(CLSID_TradeSystemGN).str();
    const std::string libid = GuidToString(LIBID_CUEWRIGHTCOMLib).str();
    const std::string appId = GuidToString(APPID_CuewrightCOM).str();
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"CuewrightCOM.TradeSignalMA.1", nullptr, "TradeSignalMA Class"},
        {"CuewrightCOM.TradeSignalMA.1\\CLSID", nullptr, ma},
        {"CuewrightCOM.TradeSignalMA\\CurVer", nullptr, "CuewrightCOM.TradeSignalMA.1"},
        {"CLSID\\" + ma + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + ma + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + ma + "\\TypeLib", nullptr, libid},
        {"CLSID\\" + ma, "AppID", appId},
        {"CuewrightCOM.TradeSignalBase\\CurVer", nullptr, "CuewrightCOM.TradeSignalBase.1"},
        {"CLSID\\" + base + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CuewrightCOM.TradeSystemGN.1", nullptr, "TradeSystemGN Class"},
        {"CuewrightCOM.TradeSystemGN\\CurVer", nullptr, "CuewrightCOM.TradeSystemGN.1"},
        {"CLSID\\" + gnSystem + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {"CLSID\\" + gnSystem, "AppID", appId},
        {"CLSID\\" + base, "AppID", appId},
        {"AppID\\" + appId, nullptr, "CuewrightCOM"},
        {"AppID\\CuewrightCOM.DLL", "AppID", appId},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "CuewrightCOM 1.0 Type Library"},
    };
    // A null name asks for the key's default value. The path is added to the failure text because
    // all cases share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;

    // Unregistering has to come after the loop, which needs the keys still in place.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + ma), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
    // The AppID is never removed.
    EXPECT_EQ(comtest::ReadClassesKeyValue("AppID\\" + appId), "CuewrightCOM");
    EXPECT_EQ(comtest::ReadClassesKeyValue("AppID\\CuewrightCOM.DLL", "AppID"), appId);
}

TEST_F(CuewrightServer, ExportsAndTheLifetimeOfItsObjects)
{
    ComPtr<ITradeSignalMA> signal;
    ASSERT_EQ(signal.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
    comtest::ExpectVersionAndNiceName(ModulePath(), 1.56, "Cuewright");

    // RTLD_NOLOAD gives a handle only if the library is already in the process, so a null here
    // means the object above did not come from this file. The handle also counts as a reference,
    // which the dlclose at the end gives back.
    void* module = dlopen(std::filesystem::canonical(ModulePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // The live signal keeps the module in use; once its last reference goes, the answer turns to
    // S_OK.
    EXPECT_EQ(canUnload(), S_FALSE);
    signal.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

TEST(CuewrightModule, MessageBoxesAndStrings)
{
    ScopedMessageBoxRecorder boxes({IDNO});
    EXPECT_EQ(CuewrightMessageBox("Really?", MB_YESNO, 0), IDNO);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, CString("Cuewright"));
    EXPECT_EQ(boxes.Calls()[0].text, CString("Really?"));
    EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_YESNO));
    ASSERT_NE(LoadCuewrightString(IDS_CUEWRIGHT_MISSING_FIELDS), nullptr);
    // The 22 characters end at the percent sign, so the text is checked up to its first
    // placeholder and no further.
    EXPECT_EQ(CString(LoadCuewrightString(IDS_CUEWRIGHT_MISSING_FIELDS)).Left(22),
              CString("This security has no %"));
    EXPECT_EQ(LoadCuewrightString(1), nullptr);
}

// ---- a fixed rule on the S&P 500 history -------------------------------------------------------

namespace {

// The last 850 bars of the S&P 500 file, loaded through the Ingestor module as a trade system
// loads its data.
class SP500Rule : public signaltest::SignalModules {
protected:
    void SetUp() override
    {
        SignalModules::SetUp();
        ZEVA_REQUIRE_PRICE_DATA();
        const std::string path = m_dir.File("SP500.csv");
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", path);
        // The new object is written straight into the engines' slot, so the ReleaseAll in TearDown
        // is what gives it up.
        IData** slot = &m_Data.Engines.m_pData;
        ASSERT_EQ(CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                                   reinterpret_cast<void**>(slot)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Ingestor, nullptr, CLSCTX_INPROC_SERVER, IID_IIngestor,
                                   reinterpret_cast<void**>(&m_Data.Engines.m_pIngestor)),
                  S_OK);
        CComBSTR p(path.c_str()), s("SP500");
        ASSERT_EQ((*slot)->Initialize(DATA_TYPE_FLOAT, 10000, 0, FALSE, p, p, s), S_OK);
        ScopedMessageBoxRecorder boxes;
        ASSERT_EQ(m_Data.Engines.m_pIngestor->GetFinancialData(DATA_TYPE_FLOAT, &m_Data.Engines, nullptr,
                                                               nullptr, -1),
                  S_OK);
        // The data object was set up for floats, which is what makes the casts of these untyped
        // pointers valid. The test never frees the arrays.
        void* v = nullptr;
        (*slot)->get_ClosePtr(&v);
        m_Data.ClosePrices = static_cast<float*>(v);
        (*slot)->get_OpenPtr(&v);
        m_Data.OpenPrices = static_cast<float*>(v);
        (*slot)->get_HighPtr(&v);
        m_Data.HighPrices = static_cast<float*>(v);
        (*slot)->get_LowPtr(&v);
        m_Data.LowPrices = static_cast<float*>(v);
        (*slot)->get_VolumePtr(&v);
        m_Data.Volumes = static_cast<float*>(v);
        LONGLONG* dates = nullptr;
        (*slot)->get_DatesPtr(&dates);
        m_Data.BarTimes = dates;
        (*slot)->get_Entries(&m_Data.BarCount);
        m_Data.BarsInUse = m_Data.BarCount;
        m_Params.Symbol = "SP500";
        // The window below is counted back from the end, so a price file of another length would
        // move it; this check stops the test first.
        ASSERT_EQ(m_Data.BarCount, 5105);
    }
    void TearDown() override { m_Data.Engines.ReleaseAll(); }

    comtest::TempDir m_dir;
    TTradeSysParams m_Params;
    TTradeSysData<float> m_Data{212, &m_Params};
};

// Turns the profit record and the transactions of slot 0 into bytes, so that two runs can be
// compared in full and not field by field.
std::vector<BYTE> ResultBytes(ITradeSignalMA* s)
{
    TProfitAndLoss* pnl = nullptr;
    TTransactionsGroup* group = nullptr;
    s->get_ProfitAndLoss(0, &pnl);
    s->get_Transactions(0, &group);
    return StoredBytes([&](CArchive& ar) {
        pnl->Serialize(ar, 1, 1);
        group->Serialize(ar);
    });
}

} // namespace

TEST_F(SP500Rule, EquityFollowsTheTradesAndRepeats)
{
    ComPtr<ITradeSignalMA> s;
    ASSERT_EQ(s.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
    ASSERT_EQ(s->Initialize(&m_Data), S_OK);
    // The rule's fields are set on the implementation itself, which fixes the signal to periods 10
    // and 50 with equal methods and zero thresholds.
    CTradeSignalMAImp* imp = GetSignalImp<CTradeSignalMAImp>(s.Get());
    imp->m_FastPeriod = 10;
    imp->m_SlowPeriod = 50;
    imp->m_FastMethod = imp->m_SlowMethod = 0;
    imp->m_BuyLongThreshold = imp->m_SellLongThreshold = 0.0f;
    TComputeProfitParams request;
    // With 5105 bars the window starts at 5105 - 851 = 4254. Its last point, 849, is priced at bar
    // 4254 + 849 + 1 = 5104, the newest one, as checked after the replay.
    signaltest::FillRequest(m_Data, request, m_Data.BarCount - 851, 850);
    ASSERT_EQ(s->ComputeProfit(&request), S_OK);

    TProfitAndLoss* r = nullptr;
    TTransactionsGroup* group = nullptr;
    s->get_ProfitAndLoss(0, &r);
    s->get_Transactions(0, &group);
    ASSERT_EQ(r->EquityCount, 850);
    // Without a few orders the curve would be flat and the replay would prove little.
    ASSERT_GT(group->GetTransactionCount(), 4);

    // Replays the orders: equity point i holds the orders decided before bar i (a stop exit is
    // dated on its own bar, every other order on the bar after its decision).
    float cash = m_Params.StartingValue;
    float shares = 0;
    int next = 0;
    const int orders = group->GetTransactionCount();
    for (int i = 0; i < 850; ++i) {
        while (next < orders) {
            const TTransaction& t = *group->GetTransaction(next);
            // An order without a positive price ends the booking: next stays where it is, so later
            // orders are not booked either.
            if (t.Price <= 0) break;
            // An order with a reference dated bar 10 first counts at point 11, one without at
            // point 10.
            const bool included = t.Reference ? t.BarIndex < i : t.BarIndex <= i;
            if (!included) break;
            const float amount = t.Shares * t.Price;
            const bool buying = t.Action == kActionBuyLong || t.Action == kActionCoverShort;
            // Commission costs money both ways: 10 shares at 20 with a commission of 1 take 201
            // from cash when bought and bring 199 when sold.
            cash = buying ? cash - (amount + t.Commission) : cash + (amount - t.Commission);
            // A short sale takes the count below zero, so the position then lowers equity as the
            // price rises.
            shares += buying ? t.Shares : -t.Shares;
            ++next;
        }
        // The float comparison allows only a few units in the last place, so the replay stays in
        // float and books the orders in their recorded order.
        ASSERT_FLOAT_EQ(r->EquityCurve[i], cash + shares * r->Prices[i]) << i;
    }
    EXPECT_FLOAT_EQ(r->Prices[849], m_Data.ClosePrices[m_Data.BarCount - 1]);

    // The final equity is the start plus every trade's profit, the open one at the last close.
    double profits = 0;
    for (int i = 0; i < group->GetTradeCount(); ++i) {
        const TTrade* t = group->GetTrade(i);
        // An open trade is valued at the last price of the curve; a closed one gets -1 in place of
        // a price.
        if (t->IsCounted()) profits += t->GetProfit(t->IsOpen() ? r->Prices[849] : -1.0f);
    }
    // Profits are summed in double but the equity is held in float, hence a tolerance of 0.05 and
    // not an exact match.
    EXPECT_NEAR(r->EndingEquity, m_Params.StartingValue + profits, 0.05);
    EXPECT_NEAR(imp->m_Profit, profits, 0.05);

    // The bytes must be taken before the second run, which computes into the same signal.
    const auto first = ResultBytes(s.Get());
    ASSERT_EQ(s->ComputeProfit(&request), S_OK);
    EXPECT_EQ(ResultBytes(s.Get()), first);
}
