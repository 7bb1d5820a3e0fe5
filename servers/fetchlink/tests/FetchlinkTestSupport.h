// A retrieval engine in a test: the portal's hosts point to a loopback server, the Ingestor's real
// objects are in the in-process factory table, data files live in a temporary folder, the clock
// is fixed and the market-time offset is 0 unless a test sets it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/market/SpecialSymbols.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/time/MarketCalendar.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace fltest {

// Local time of a date and time of day.
inline LONGLONG Local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return CTime(year, month, day, hour, minute, 0).GetTime();
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// "Date,Open,High,Low,Close,Volume,Adj Close" then one line a weekday, newest first, ending on last.
inline std::string PortalCsv(int days, CTime last, const char* lineEnd = "\n")
{
    std::string text = "Date,Open,High,Low,Close,Volume,Adj Close";
    text += lineEnd;
    CTime day = last;
    for (int written = 0; written < days; day -= CTimeSpan(1, 0, 0, 0)) {
        if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7) continue;
        const double close = 100.0 + written % 17;
        char line[160];
        std::snprintf(line, sizeof line, "%s,%.2f,%.2f,%.2f,%.2f,%d,%.2f%s",
                      day.Format("%Y-%m-%d").GetString(), close - 0.5, close + 1, close - 1, close,
                      1000 + written, close, lineEnd);
        text += line;
        ++written;
    }
    return text;
}

class FetchlinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        setenv("QX_DATA_DIR", m_dataDir.Path().c_str(), 1);
        WebOfflineMode() = 0;
        m_previousSleep = SetWebSleepFunction([](DWORD) {});
        m_previousOffset = GetMarketTimeOffset();
        SetMarketTimeOffset(0);
        ResetSpecialSymbolsForTesting();
        Register(CLSID_Data, new CComClassFactoryT<CData>());
        Register(CLSID_Ingestor, new CComClassFactoryT<CIngestor>());
        SetHost(HOST_PORTAL, m_server.Origin());
        SetHost(HOST_PORTAL_CHART, m_server.Origin());
        // Wednesday 15 January 2025, 20:00 local: after the session's close.
        QxSetFixedNow(Local(2025, 1, 15, 20));
    }
    void TearDown() override
    {
        m_engine.reset();
        PumpUntilIdle();
        RevokeInprocFactory(CLSID_Data);
        RevokeInprocFactory(CLSID_Ingestor);
        ResetSpecialSymbolsForTesting();
        SetMarketTimeOffset(static_cast<int>(m_previousOffset.GetTotalSeconds()));
        SetWebSleepFunction(m_previousSleep);
        QxClearFixedNow();
        unsetenv("QX_DATA_DIR");
    }

    static void Register(REFCLSID clsid, IClassFactory* factory)
    {
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(clsid, factory), S_OK);
        factory->Release();
    }
    static void SetHost(eServiceHost host, const std::string& origin)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), REG_SZ,
                                 origin.c_str(), static_cast<DWORD>(origin.size() + 1)),
                  ERROR_SUCCESS);
    }

    // The engine, made once the hosts are set (its link table reads them when it is built).
    CFetchlinkImp& Engine()
    {
        if (!m_engine) m_engine = std::make_shared<CFetchlinkImp>(0);
        return *m_engine;
    }
    std::string DataFile(const std::string& name) const { return m_dataDir.File(name); }
    // Initializes a daily request for the symbol into the file.
    void InitDaily(const std::string& symbol, const std::string& file, int entries, CWnd* window = nullptr)
    {
        m_params.m_strSymbol = symbol.c_str();
        m_params.m_bIntraday = 0;
        ASSERT_TRUE(Engine().Initialize(window, entries, PROVIDER_PORTAL_HISTORY, file.c_str(), &m_params));
    }
    // The number of downloads written into the data folder that were left behind.
    int LeftoverDownloads() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_dataDir.Path()))
            if (e.path().filename().string().rfind(".fetch-", 0) == 0) ++n;
        return n;
    }

    comtest::TempDir m_dataDir;
    qxtest::LoopbackHttpServer m_server;
    stFetchlinkUpdateParams m_params;
    std::shared_ptr<CFetchlinkImp> m_engine;
    WebSleepFunction m_previousSleep;
    CTimeSpan m_previousOffset;
};

} // namespace fltest
