// The trade-system section of a prediction file, moving-average or network engine (the first
// byte picks), with the signals made through their classes as the engines make them: a section
// that is refused (an exception or the engine's failed mark) is refused; one that loads stores,
// reads back without failing and stores the same bytes again.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "servers/cognitor/BaseNN.h"
#include "servers/cuewright/CuewrightModule.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGN.h"
#include "servers/cuewright/TradeSystemGNImp.h"
#include "servers/cuewright/TradeSystemMAImp.h"

namespace {

void Register(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

// 1 loaded, 0 refused.
template <class Engine> int Load(Engine& engine, std::string_view bytes)
{
    try {
        zevafuzz::LoadingArchive archive(bytes);
        engine.Serialize(archive.Archive());
    } catch (const CException&) {
        return 0;
    } catch (const com_error&) {
        return 0;
    }
    return engine.m_bSerializeFailed ? 0 : 1;
}

template <class Engine> std::string Stored(Engine& engine)
{
    std::string bytes = zevafuzz::StoredBytes([&](CArchive& ar) { engine.Serialize(ar); });
    if (engine.m_bSerializeFailed) __builtin_trap();
    return bytes;
}

template <class Engine> void Stable(std::string_view section)
{
    auto first = std::make_unique<Engine>();
    if (!Load(*first, section)) return;
    const std::string bytes = Stored(*first);
    auto second = std::make_unique<Engine>();
    if (!Load(*second, bytes) || Stored(*second) != bytes) __builtin_trap();
}

} // namespace

void zevafuzz::InitializeTarget()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    Register(CLSID_BaseNN, new CComClassFactoryT<CBaseNN>);
    Register(CLSID_TradeSignalMA,
             new CComClassFactory(&CreateComObject<CTradeSignalMA>, &GetCuewrightModule()));
    Register(CLSID_TradeSignalGN, new CComClassFactory(&CTradeSignalGN::Create, &GetCuewrightModule()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view section(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        Stable<CTradeSystemGNImp>(section);
    else
        Stable<CTradeSystemMAImp>(section);
    return 0;
}
