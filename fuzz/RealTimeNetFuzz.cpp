// The real-time network's file ZEVARTNet.nnt: the tag and version, then both base networks' own
// sections, read through the COM object as the program reads it; a network that loads is used.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "portfolio/RealTimeNet.h"
#include "servers/cognitor/BaseNN.h"

namespace zevafuzz {
void InitializeTarget()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static auto* factory = new CComClassFactoryT<CBaseNN>;
    factory->AddRef();
    RegisterInprocFactory(CLSID_BaseNN, factory);
}
} // namespace zevafuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = zevafuzz::ScratchFolder() + "/ZEVARTNet.nnt";
    zevafuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    CRealTimeNet net(path.c_str());
    const int status = net.GetLoadStatus();
    if (status != CRealTimeNet::kLoaded && (net.IsReady() || net.HasNetworks())) __builtin_trap();
    if (net.IsReady()) {
        TFinancialQuote quote{};
        quote.QuoteStatusA = 1;
        quote.Bid = 10.0f;
        quote.Ask = 10.5f;
        quote.Last = 10.25f;
        for (int i = 0; i < 3; ++i) {
            quote.QuoteStatusC = i & 1;
            const float signal = net.Evaluate(quote);
            if (!(signal >= -1.0f && signal <= 1.0f)) __builtin_trap();
        }
    }
    return 0;
}
