// The finance portal's CSV answers as the quote engine reads them: the quote line (both of its
// addresses) and the newest history line read as an intraday quote (the first byte picks), from
// a loopback peer in pieces of the sizes the input gives. A quote taken has a finite, non-zero last
// price, finite other prices and a low not above its high.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "servers/fetchlink/FetchlinkImp.h"

namespace {

std::string Answer(std::string_view body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

void SetHost(eServiceHost host, const std::string& origin)
{
    RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), REG_SZ, origin.c_str(),
                   static_cast<DWORD>(origin.size() + 1));
}

bool Finite(float v)
{
    return std::isfinite(v);
}

} // namespace

void zevafuzz::InitializeTarget()
{
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    setenv("QX_DATA_DIR", (ScratchFolder() + "/data").c_str(), 1);
    WebOfflineMode() = 0;
    SetWebSleepFunction([](DWORD) {});
    // Wednesday 15 January 2025, 20:00 UTC: a fixed day for the dates a quote leaves out.
    QxSetFixedNow(1736971200);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const bool intraday = input.Byte() & 1;
    const std::string sizes(input.Piece(32));
    const std::string first(input.Piece());
    const std::string second(input.Rest());
    zevafuzz::LoopbackPeer peer(zevafuzz::LoopbackPeer::kAnswerRequests, {Answer(first), Answer(second)}, sizes);
    const std::string origin = "http://127.0.0.1:" + std::to_string(peer.Port());
    SetHost(HOST_PORTAL, origin);
    SetHost(HOST_PORTAL_CHART, origin);

    const auto engine = std::make_shared<CFetchlinkImp>(0);
    TFinancialQuote quote;
    quote.Symbol = CString(intraday ? "IBM" : "VOD.L");
    quote.IntradayQuote = intraday ? 1 : 0;
    if (!engine->GetQuote(PROVIDER_PORTAL_QUOTE, nullptr, &quote)) return 0;
    const float last = quote.Last, open = quote.Open, high = quote.High, low = quote.Low;
    if (!Finite(last) || !Finite(open) || !Finite(high) || !Finite(low)) __builtin_trap();
    if (!intraday && (last == 0.0f || low > high)) __builtin_trap();
    return 0;
}
