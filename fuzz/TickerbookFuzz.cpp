// The Tickerbook's section of a prediction file, read through the object's interface over real
// Data and Ingestor objects: a malformed section is refused with an archive exception; one that
// loads stores and reads back as it stored.
#include <cstdint>
#include <string>

#include "foundation/system/tests/EngineStubs.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "servers/tickerbook/Tickerbook.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

class CNullSynaptorData : public enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>> {};

void Register(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

// One book for the process, as the document keeps one for every file it opens.
ITickerbook* Book()
{
    static ITickerbook* book = [] {
        ITickerbook* made = nullptr;
        if (CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                             reinterpret_cast<void**>(&made)) != S_OK)
            std::abort();
        return made;
    }();
    return book;
}

std::string Stored()
{
    return zevafuzz::StoredBytes([](CArchive& ar) {
        if (Book()->Serialize(&ar) != S_OK) __builtin_trap();
    });
}

} // namespace

void zevafuzz::InitializeTarget()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    setenv("QX_DATA_DIR", (ScratchFolder() + "/data").c_str(), 1);
    Register(CLSID_Data, new CComClassFactoryT<CData>());
    Register(CLSID_Ingestor, new CComClassFactoryT<CIngestor>());
    Register(CLSID_SynaptorData, new CComClassFactoryT<CNullSynaptorData>());
    Register(CLSID_Tickerbook, new CComClassFactory(&CreateTickerbook, &GetTickerbookModule()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        zevafuzz::LoadingArchive archive(std::string_view(reinterpret_cast<const char*>(data), size));
        if (Book()->Serialize(&archive.Archive()) != S_OK) return 0;
    } catch (const CException&) {
        return 0;
    }
    const std::string bytes = Stored();
    try {
        zevafuzz::LoadingArchive archive(bytes);
        if (Book()->Serialize(&archive.Archive()) != S_OK) __builtin_trap();
    } catch (const CException&) {
        __builtin_trap();
    }
    if (Stored() != bytes) __builtin_trap();
    return 0;
}
