// A trade signal's record in a prediction file's trade-system section, moving-average or network
// rule (the first byte picks), the network rule over real base networks: a malformed record is
// refused with an exception; one that loads stores and reads back as it stored.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "servers/cognitor/BaseNN.h"
#include "servers/cuewright/TradeSignalGNImp.h"
#include "servers/cuewright/TradeSignalMAImp.h"

void zevafuzz::InitializeTarget()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* factory = new CComClassFactoryT<CBaseNN>;
    factory->AddRef();
    RegisterInprocFactory(CLSID_BaseNN, factory);
}

namespace {

// A network that refuses its record on the first read says so as the server's error: that read is
// refused like a malformed one. On the reads of what was stored it is a fault.
template <class Signal> void Stable(std::string_view record)
{
    int loads = 0;
    zevafuzz::ExpectStableRoundTrip<Signal>(record, [&loads](Signal& s, CArchive& ar) {
        if (!ar.IsLoading() || loads++ > 0) return s.Serialize(ar);
        try {
            s.Serialize(ar);
        } catch (const com_error&) {
            AfxThrowArchiveException(CArchiveException::genericException);
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        Stable<CTradeSignalGNImp>(record);
    else
        Stable<CTradeSignalMAImp>(record);
    return 0;
}
