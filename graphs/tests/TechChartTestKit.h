// What the tech chart's tests share: a fresh settings store, the Ingestor's own Data and loader
// objects served in-process (or a loader that always fails), price files written bar by bar, and
// a chart window over one of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "graphs/AdvGraphTechChartWnd.h"
#include "platform/core/ComModule.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "portfolio/Investment.h"
#include "portfolio/tests/FailingIngestor.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace techtest {

// Root of the per-symbol keys: OwnKey adds the symbol and a closing backslash.
constexpr char kOwnKeyRoot[] = "Software\\Quarvex Tech\\ZEVA\\AdvGraphTechChart\\";
constexpr char kToolsKey[] = "Software\\Quarvex Tech\\ZEVATools\\TechAnalysisGraph\\";

// One line of a price file. FromCloses fills it by position, so the field order must stay open,
// high, low, close, volume.
struct TBar {
    double open, high, low, close, volume;
};

// One loader for the whole test process, built on first use; any state it gathers carries over
// from test to test.
inline CFailingIngestor& FailingIngestor()
{
    static CFailingIngestor loader;
    return loader;
}

inline HRESULT CreateFailingIngestor(CComServerModule*, IUnknown*, REFIID, void** out)
{
    *out = static_cast<IIngestor*>(&FailingIngestor());
    // The caller receives a reference of its own, which it will release like that of any created
    // object.
    FailingIngestor().AddRef();
    return S_OK;
}

// Each test gets its own registry, temporary directory, class factories, parent window and
// investment; Open then builds the chart on top of them.
class TechChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = new CComClassFactoryT<CData>();
        // This reference belongs to the fixture and is given back at the end of TearDown.
        m_data->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Data, m_data), S_OK);
        UseLoader(false);
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr));
        // The same symbol as OwnKey's default, so values stored with Own land under this
        // investment's key.
        m_investment.Symbol = "TEST";
    }
    void TearDown() override
    {
        // The window goes before its C++ object, and the child before its parent; the factories
        // are revoked only once no chart is left to use them.
        if (m_chart && m_chart->GetSafeHwnd()) m_chart->DestroyWindow();
        m_chart.reset();
        m_parent.DestroyWindow();
        RevokeInprocFactory(CLSID_Ingestor);
        RevokeInprocFactory(CLSID_Data);
        if (m_loader) m_loader->Release();
        m_data->Release();
        CDC::DeleteTempMap();
    }
    // Changes what CLSID_Ingestor creates: the shared failing loader or a real CIngestor. SetUp
    // chooses the real one.
    void UseLoader(bool failing)
    {
        if (m_loader) m_loader->Release();
        // The cast gives both branches one pointer type, which the conditional operator needs.
        m_loader = failing ? static_cast<CComClassFactory*>(new CComClassFactory(&CreateFailingIngestor))
                           : new CComClassFactoryT<CIngestor>();
        m_loader->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Ingestor, m_loader), S_OK);
    }
    // Daily bars from 2020-01-02 on, one a day.
    std::string WriteBars(const std::vector<TBar>& bars, const char* name = "prices.csv")
    {
        const std::string path = m_dir.File(name);
        std::ofstream out(path);
        out << "date,open,high,low,close,volume\n";
        for (size_t i = 0; i < bars.size(); ++i) {
            // Starting at noon keeps the date right if a clock change moves the time by an hour.
            // Bar 0 is 2020-01-02 and bar 1 is 2020-01-03; weekends are not skipped.
            const CTime day = CTime(2020, 1, 2, 12, 0, 0) + CTimeSpan(static_cast<LONGLONG>(i) * 86400);
            char line[200];
            std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.6f,%.6f,%.6f,%.6f,%.0f\n", day.GetYear(),
                          day.GetMonth(), day.GetDay(), bars[i].open, bars[i].high, bars[i].low,
                          bars[i].close, bars[i].volume);
            out << line;
        }
        // The stream's destructor flushes and closes the file before the caller can use the path.
        return path;
    }
    // Bars whose open, high and low follow the close.
    static std::vector<TBar> FromCloses(const std::vector<double>& closes, double volume = 1000)
    {
        std::vector<TBar> bars;
        // A close of 100 gives open 100, high 101, low 99 and close 100.
        for (double c : closes)
            bars.push_back({c, c * 1.01, c * 0.99, c, volume});
        return bars;
    }
    static CString OwnKey(const char* symbol = "TEST") { return CString(kOwnKeyRoot) + symbol + "\\"; }
    static void Write(const CString& key, const char* name, DWORD value)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.WriteDWORD(key, name, value, TRUE));
    }
    // The unusual default lets a test tell a missing value from a stored 0.
    static DWORD Read(const CString& key, const char* name, DWORD fallback = 0xDEADBEEF)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        return reg.ReadDWORD(key, name, fallback);
    }
    // Writes the window's own key so that it loads as initialised with these values.
    static void Own(std::initializer_list<std::pair<const char*, DWORD>> values)
    {
        Write(OwnKey(), "Initialized", 1);
        for (const auto& v : values)
            Write(OwnKey(), v.first, v.second);
    }
    // Stores the location before the chart is built on the investment, then creates the window and
    // runs Setup. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    CAdvGraphTechChartWnd& Open(const std::string& location, int width = 600, int height = 400)
    {
        m_investment.DataLocation = location.c_str();
        m_chart = std::make_unique<CAdvGraphTechChartWnd>(nullptr, &m_investment);
        EXPECT_TRUE(m_chart->CreateEx(0, "CAdvGraphTechChartWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                      height, m_parent.m_hWnd, nullptr));
        EXPECT_TRUE(m_chart->Setup(&m_parent, 0));
        return *m_chart;
    }
    // Reads the chart's memory bitmap, not the screen.
    COLORREF At(int x, int y) const { return m_chart->m_MemDC.GetPixel(x, y); }
    // The price pane of the last paint.
    RECT PricePane()
    {
        RECT plot{};
        m_chart->GetPlotRect(&plot);
        // Narrows the rectangle in place, from the whole plot to the price part.
        m_chart->SplitVolumePane(&plot, 0);
        return plot;
    }
    // The drawn texts of one redraw.
    std::vector<QxTextOutRecord> RedrawTexts()
    {
        // Must exist before the redraw to catch its texts.
        qxtest::TextRecorder recorder;
        m_chart->UpdateChart();
        return recorder.records;
    }

    // Members are destroyed in reverse order, so the registry and COM scopes outlast everything
    // declared after them.
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
    comtest::TempDir m_dir;
    CComClassFactory* m_data = nullptr;
    CComClassFactory* m_loader = nullptr;
    CWnd m_parent;
    CInvestment m_investment;
    std::unique_ptr<CAdvGraphTechChartWnd> m_chart;
};

} // namespace techtest
