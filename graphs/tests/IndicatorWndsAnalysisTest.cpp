#include "graphs/IndicatorWndsAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/tests/EngineStubs.h"
#include "graphs/tests/IndicatorTestKit.h"
#include "platform/core/ComModule.h"
#include "platform/core/tests/TestData.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "uilib/QXMessageBox.h"

using indicatortest::IndicatorWindowTest;
namespace fs = std::filesystem;

namespace {

// The correlation of two float series, in double throughout.
double Pearson(const float* x, const float* y, int n)
{
    // The means need a full pass before the deviations can be summed, and n must be above zero.
    // For x = 1, 2, 3 and y = 2, 4, 6 the means are 2 and 4, sxy is 4, sxx 2 and syy 8, giving 4 /
    // sqrt(16) = 1.
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i)
        mx += x[i], my += y[i];
    mx /= n, my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // A constant series has no deviation, so the result is 0 where the division would be by zero.
    return sxx * syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// The shared prices as the loader gives them, but without open, high and low.
class CloseAndVolumeLoader : public enginestubs::StubDispatch<CComObjectBase<IIngestor>> {
public:
    STDMETHODIMP GetFinancialData(int type, CCOMContainer* container, stConnectionParams* params,
                                  CIQFeedData* provider, SHORT providerType) override
    {
        // The real loader does the work, and its object can be released at once because the loaded
        // data stays in the container. The three columns are deleted only afterwards, so the page
        // sees data that never had them.
        IIngestor* real = nullptr;
        HRESULT hr = CreateRunningObject(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<void**>(&real));
        if (FAILED(hr)) return hr;
        hr = real->GetFinancialData(type, container, params, provider, providerType);
        real->Release();
        container->m_pData->DeleteOpen();
        container->m_pData->DeleteHigh();
        container->m_pData->DeleteLow();
        return hr;
    }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsingAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShowMessages(LONG) override { return S_OK; }
    STDMETHODIMP put_ValidateData(LONG) override { return S_OK; }
};

// A retrieval server that "downloads" a copy of the shared prices and answers a set result.
class CopyingFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* job) override
    {
        ++calls;
        path = job->m_strDataFilePath;
        symbol = job->m_strSymbol;
        std::error_code ec;
        // The overload with an error code reports a failed copy without throwing through the COM
        // method.
        fs::copy_file(indicatortest::SharedPriceFile(), path.GetString(),
                      fs::copy_options::overwrite_existing, ec);
        job->m_nResult = result;
        return S_OK;
    }
    // Static because the factory creates the object out of the test's sight: a test sets the
    // result beforehand and reads the rest afterwards without holding the server.
    static inline int result = UPDATE_DONE;
    static inline int calls = 0;
    static inline CString path, symbol;
};

HRESULT MakeCopyingFetchlink(CCOMContainer& container)
{
    auto* f = new CopyingFetchlink;
    // Takes the reference that goes with the raw pointer stored in the container.
    f->AddRef();
    container.m_pFetchlink = f;
    return S_OK;
}

class AnalysisPage : public IndicatorWindowTest {
protected:
    void SetUp() override
    {
        IndicatorWindowTest::SetUp();
        // Statics outlive a test, so the state an earlier one left is reset here.
        CopyingFetchlink::result = UPDATE_DONE;
        CopyingFetchlink::calls = 0;
        CopyingFetchlink::path.Empty();
    }
    CIndicatorWndsAnalysis& Page() { return m_pCtrl->m_Analysis; }
    const double* Coef() { return m_pCtrl->GetCoefs().Coef; }
    static BOOL LastEnabled(CQXButtonCtrl& button)
    {
        // Starts as FALSE, so a property that is not delivered counts as disabled.
        BOOL on = FALSE;
        button.GetProperty(DISPID_ENABLED, VT_BOOL, &on);
        return on;
    }
};

} // namespace

TEST_F(AnalysisPage, TheNineteenCoefficientsOfTheSharedPricesAreEachSeriesCorrelationWithTheClose)
{
    ASSERT_TRUE(MakeWindow(1));
    ASSERT_TRUE(Load(indicatortest::SharedPriceFile()));
    // 31 has the five lowest bits set. The test with only close and volume expects just those two
    // flags.
    EXPECT_EQ(m_pCtrl->GetCoefs().DataMask, 31);
    Page().RunAnalysis(0);

    IData* data = m_pCtrl->GetContainer().m_pData;
    int n = 0;
    ASSERT_EQ(data->get_Entries(&n), S_OK);
    ASSERT_EQ(n, 1000); // the loader keeps the last 1000 entries
    void *pc, *po, *ph, *pl, *pv;
    data->get_ClosePtr(&pc), data->get_OpenPtr(&po), data->get_HighPtr(&ph), data->get_LowPtr(&pl);
    data->get_VolumePtr(&pv);
    const auto *c = static_cast<const float*>(pc), *o = static_cast<const float*>(po),
               *h = static_cast<const float*>(ph), *l = static_cast<const float*>(pl),
               *v = static_cast<const float*>(pv);
    // Outputs cover entries 200 to n - 1, so 1000 entries give 800. The 200 entries before them
    // give the indicators their run-up: the 50-entry average already has full history at the first
    // output. Everything compared with an output must therefore start at offset 200 as well.
    const int m = n - 200;
    std::vector<float> a(m), b(m), s(m);
    using Series = std::function<BOOL(float*)>;
    // Each row pairs a position in the coefficient array with the calculation expected there,
    // including its periods. Slot 0 is the 30-entry average minus the 50-entry one, and slots 15
    // to 18 are the raw open, volume, high and low from entry 200 on. A changed period or slot
    // order in the page has to be matched here.
    const struct {
        int slot;
        Series make;
    } steps[] = {
        {1, [&](float* out) { return CalcSimpleMovingAvg(c, n, out, m, 30); }},
        {2, [&](float* out) { return CalcSimpleMovingAvg(c, n, out, m, 50); }},
        {0,
         [&](float* out) {
             // Computes both averages into its own buffers, so this row does not depend on the
             // rows above.
             CalcSimpleMovingAvg(c, n, a.data(), m, 30);
             CalcSimpleMovingAvg(c, n, b.data(), m, 50);
             for (int i = 0; i < m; ++i)
                 out[i] = a[i] - b[i];
             return TRUE;
         }},
        {3, [&](float* out) { return CalcAccumDist(c, l, h, v, n, out, m, 0.0f); }},
        {4, [&](float* out) { return CalcMoneyFlowIndex(h, l, c, v, n, out, m, 20, FALSE); }},
        {5, [&](float* out) { return CalcPriceVolumeTrend(c, v, n, out, m, 0.0f); }},
        {6, [&](float* out) { return CalcDirectionalMovement(c, l, h, n, out, m, 30); }},
        {7, [&](float* out) { return CalcMACDHistogram(c, n, out, m, 26, 12, 9); }},
        {8, [&](float* out) { return CalcMassIndex(l, h, n, out, m, 25, 9); }},
        {9, [&](float* out) { return CalcAvgTrueRange(c, l, h, n, out, m, 14); }},
        {10, [&](float* out) { return CalcMovingStdDev(c, n, out, m, 30); }},
        {11, [&](float* out) { return CalcChaikinVolatility(l, h, n, out, m, 10, 10); }},
        {12, [&](float* out) { return CalcPercentOfRange(c, n, out, m, 20, 2.0); }},
        {13, [&](float* out) { return CalcRSI(c, n, out, m, 20); }},
        {14, [&](float* out) { return CalcStochasticOsc(c, l, h, n, out, m, 10, 3); }},
        {15, [&](float* out) { return std::copy(o + 200, o + n, out), TRUE; }},
        {16, [&](float* out) { return std::copy(v + 200, v + n, out), TRUE; }},
        {17, [&](float* out) { return std::copy(h + 200, h + n, out), TRUE; }},
        {18, [&](float* out) { return std::copy(l + 200, l + n, out), TRUE; }},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.make(s.data())) << step.slot;
        // The page's value and this one may round differently, hence the tolerance in place of
        // equality.
        EXPECT_NEAR(Coef()[step.slot], Pearson(c + 200, s.data(), m), 1e-4) << step.slot;
        // Pearson also returns 0 for a constant series, so without this check two empty results
        // would agree and pass.
        EXPECT_NE(Coef()[step.slot], 0.0) << step.slot;
    }
}

TEST_F(AnalysisPage, ThreeHundredEntriesAreTheFewestAnAnalysisTakes)
{
    ASSERT_TRUE(MakeWindow(1));
    double* coef = m_pCtrl->GetCoefs().Coef;
    // A marker value: any slot the analysis writes would almost surely stop being exactly 0.5,
    // whereas a preset of 0 could be mistaken for a result.
    std::fill(coef, coef + kIndicatorCoefCount, 0.5);
    // One entry below the limit. The file itself still loads, and it is RunAnalysis that leaves
    // the slots alone.
    ASSERT_TRUE(Load(indicatortest::CutPriceFile(m_Dir, "short.csv", 299)));
    Page().RunAnalysis(0);
    for (int slot = 0; slot < kIndicatorCoefCount; ++slot)
        EXPECT_EQ(coef[slot], 0.5) << slot;

    // The same window is used again, so the markers are still in place when the longer file is
    // analysed.
    ASSERT_TRUE(Load(indicatortest::CutPriceFile(m_Dir, "enough.csv", 300)));
    Page().RunAnalysis(0);
    void *pc = nullptr, *pl = nullptr;
    m_pCtrl->GetContainer().m_pData->get_ClosePtr(&pc);
    m_pCtrl->GetContainer().m_pData->get_LowPtr(&pl);
    // The low from entry 200 on: 100 outputs.
    EXPECT_NEAR(coef[18], Pearson(static_cast<float*>(pc) + 200, static_cast<float*>(pl) + 200, 100), 1e-4);
    EXPECT_NE(coef[18], 0.5);
}

TEST_F(AnalysisPage, DataWithOnlyCloseAndVolumeLeavesTheOtherIndicatorsWithoutCoefficient)
{
    CIndicatorWndsAnalysis::SetIngestorFactory([](CCOMContainer& container) {
        auto* loader = new CloseAndVolumeLoader;
        loader->AddRef();
        container.m_pIngestor = loader;
        return S_OK;
    });
    ASSERT_TRUE(MakeWindow(1));
    ASSERT_TRUE(Load(indicatortest::SharedPriceFile()));
    EXPECT_EQ(m_pCtrl->GetCoefs().DataMask, AVAILABLE_CLOSE | AVAILABLE_VOLUME);
    Page().RunAnalysis(0);
    // The calculations of these ten slots take open, high or low, as the table in the first test
    // shows. The nine below need only close and volume, and together they make up all nineteen.
    for (int slot : {3, 4, 6, 8, 9, 11, 14, 15, 17, 18})
        EXPECT_EQ(Coef()[slot], 0.0) << slot;
    for (int slot : {0, 1, 2, 5, 7, 10, 12, 13, 16})
        EXPECT_NE(Coef()[slot], 0.0) << slot;
}

TEST_F(AnalysisPage, LocatingAFileWithoutASecuritySymbolNamesTheSecurityAfterTheFile)
{
    ASSERT_TRUE(MakeWindow(1));
    const std::string path = m_Dir.File("ABC.csv");
    fs::copy_file(indicatortest::SharedPriceFile(), path);
    // OnLocate opens a modal file dialog and would not return until it is answered. The hook
    // therefore has to be set first; it receives the dialog, writes the path into its file name
    // field and presses OK. It holds the path by reference, so it is removed before the path goes
    // out of scope.
    QxSetModalHook([&](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    Page().OnLocate();
    QxSetModalHook({});
    PumpUntilIdle();
    // No symbol was set, so the name comes from ABC.csv without its extension.
    EXPECT_EQ(Page().GetSymbol(), "ABC");
    EXPECT_EQ(Page().GetFileLineText().Left(2), "  ");
    // RunAnalysis is not called here: locating a file analyses it too. Slot 17 is the high.
    EXPECT_NE(Coef()[17], 0.0);
    EXPECT_TRUE(LastEnabled(Page().m_AutoSelect));
}

TEST_F(AnalysisPage, ADownloadLoadsAndAnalysesItsFileThenDeletesIt)
{
    ZEVA_REQUIRE_PRICE_DATA(); // the stand-in download copies it
    CIndicatorWndsAnalysis::SetFetchlinkFactory(MakeCopyingFetchlink);
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetSymbol("SP500");
    // By the time this returns, the download, load, analysis and deletion are all done, so the
    // checks below need no message pumping.
    Page().OnDownload();
    const CString expected = GetProgramDataFolder() + "Temp/SP500.csv";
    EXPECT_EQ(CopyingFetchlink::path, expected);
    EXPECT_EQ(CopyingFetchlink::symbol, "SP500");
    EXPECT_EQ(Page().GetFileLineText(), "  Data Downloaded");
    EXPECT_NE(Coef()[12], 0.0);
    // The path is still reported although the file is already gone.
    EXPECT_EQ(m_pCtrl->GetDownloadedFilePath(), expected);
    EXPECT_FALSE(fs::exists(expected.GetString()));
    EXPECT_TRUE(LastEnabled(Page().m_Download));
    EXPECT_TRUE(LastEnabled(Page().m_Locate));
}

TEST_F(AnalysisPage, AKeptDownloadStaysForTheHostAndGoesWithTheWindow)
{
    ZEVA_REQUIRE_PRICE_DATA(); // the stand-in download copies it
    CIndicatorWndsAnalysis::SetFetchlinkFactory(MakeCopyingFetchlink);
    // Built by hand because MakeWindow passes 0 as the fifth argument of Create. The 1 passed here
    // keeps the downloaded file after it has been analysed.
    m_pCtrl = std::make_unique<CIndicatorWndsCtrl>();
    m_pCtrl->SetIndicatorSet(&m_Record);
    m_Host.m_pCtrl = m_pCtrl.get();
    ASSERT_TRUE(m_pCtrl->Create(&m_Host, nullptr, &m_Host.m_Tab, nullptr, 1, 1));
    m_pCtrl->SetSymbol("SP500");
    Page().OnDownload();
    // A copy of the path, needed because the window that supplies it is destroyed before the last
    // check.
    const CString kept = m_pCtrl->GetDownloadedFilePath();
    EXPECT_TRUE(fs::exists(kept.GetString()));
    // The host lets go of the window first; destroying the window then deletes the file.
    m_Host.m_pCtrl = nullptr;
    m_pCtrl.reset();
    EXPECT_FALSE(fs::exists(kept.GetString()));
}

TEST_F(AnalysisPage, AFailedDownloadSaysSoAndEnablesDownloadAndLocateAgain)
{
    // Three points of failure with the same outcome on the page. The call count tells them apart:
    // a reported failure has reached the server once, while a missing server object or the symbol
    // \"..\" must stop the download before any call.
    const struct {
        const char* name;
        CIndicatorWndsAnalysis::ServerFactory factory;
        int result;
        const char* symbol;
        int calls;
    } cases[] = {
        {"result 3", MakeCopyingFetchlink, UPDATE_FAILED, "SP500", 1},
        {"no retrieval object", [](CCOMContainer&) { return E_FAIL; }, UPDATE_DONE, "SP500", 0},
        {"a symbol that names no file", MakeCopyingFetchlink, UPDATE_DONE, "..", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case resets the statics and makes its own
        // window. That also keeps coefficients and button states from leaking between cases.
        CopyingFetchlink::result = c.result;
        CopyingFetchlink::calls = 0;
        CIndicatorWndsAnalysis::SetFetchlinkFactory(c.factory);
        ASSERT_TRUE(MakeWindow(1));
        m_pCtrl->SetSymbol(c.symbol);
        Page().OnDownload();
        EXPECT_EQ(CopyingFetchlink::calls, c.calls);
        EXPECT_EQ(Page().GetFileLineText(), "  Failed Download");
        EXPECT_TRUE(LastEnabled(Page().m_Download));
        EXPECT_TRUE(LastEnabled(Page().m_Locate));
        // With no data loaded there is nothing to select from, unlike after a successful locate.
        EXPECT_FALSE(LastEnabled(Page().m_AutoSelect));
        EXPECT_EQ(Coef()[12], 0.0);
        m_Host.m_pCtrl = nullptr;
        m_pCtrl.reset();
    }
}

TEST_F(AnalysisPage, ASymbolWithSeparatorsDownloadsToAFileInsideTheTempFolder)
{
    ZEVA_REQUIRE_PRICE_DATA(); // the stand-in download copies it
    CIndicatorWndsAnalysis::SetFetchlinkFactory(MakeCopyingFetchlink);
    ASSERT_TRUE(MakeWindow(1));
    // Used as it stands, the slash would make EUR a subfolder of Temp. The file name gets a dash
    // in its place, while the server still receives the symbol unchanged.
    m_pCtrl->SetSymbol("EUR/USD");
    Page().OnDownload();
    EXPECT_EQ(CopyingFetchlink::path, GetProgramDataFolder() + "Temp/EUR-USD.csv");
    EXPECT_EQ(CopyingFetchlink::symbol, "EUR/USD");
}

TEST_F(AnalysisPage, AutoSelectAsksTheTabWindow)
{
    ASSERT_TRUE(MakeWindow(1));
    double* coef = m_pCtrl->GetCoefs().Coef;
    // Filled in directly, so selection can be tested without loading prices or running an
    // analysis. Slot 6 is the strongest of the three.
    coef[6] = 0.4, coef[7] = 0.2, coef[8] = 0.3;
    QxSetModalHook([](HWND d) {
        // Answers only the library's own message box with OK; the cast yields null for other
        // windows, which are left alone.
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) box->EndWithResult(IDOK);
    });
    Page().OnAutoSelectClicked();
    // Pumped while the hook is still set, so a box opened by a posted message is answered as well.
    PumpUntilIdle();
    QxSetModalHook({});
    // The selection ends up in the record handed to the window by MakeWindow, not just in the
    // page.
    EXPECT_TRUE(m_Record.IsSelected(48));
}
