// Engines for the prediction file's tests, fuzz target and benchmark: each writes a section of its
// own (four tag bytes and an int) and reads back only its own tag; anything else is refused the
// way a real engine refuses a damaged section.
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Archive.h"
#include "platform/core/ComModule.h"

namespace predfilestubs {

// What every stub does with its section.
struct Section {
    const char* tag;   // four bytes
    int value = 0;     // written after the tag, and what the last read found
    int failStore = 0; // 1: storing answers E_FAIL after half the section is written
    int failLoad = 0;  // 1: reading answers E_FAIL
    // Counts complete reads: a refused tag or an exception in the middle of the value leaves it
    // unchanged.
    int reads = 0;

    // Stores eight bytes, the tag and then the value, and reads them back in that order. S_FALSE
    // for a foreign or short tag leaves value and reads alone, though the tag's bytes are already
    // consumed. Data that ends inside the value makes the archive throw instead, so callers meet
    // both kinds of failure.
    HRESULT Serialize(CArchive* ar)
    {
        if (!ar) return E_POINTER;
        if (ar->IsStoring()) {
            ar->Write(tag, 4);
            // The tag is out by now, so the failed store leaves four of its eight bytes in the
            // archive.
            if (failStore) return E_FAIL;
            *ar << value;
            return S_OK;
        }
        if (failLoad) return E_FAIL;
        char found[4] = {};
        if (ar->Read(found, 4) != 4 || std::memcmp(found, tag, 4) != 0) return S_FALSE;
        *ar >> value;
        ++reads;
        return S_OK;
    }
};

class Tickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP Serialize(CArchive* ar) override { return section.Serialize(ar); }
    STDMETHODIMP put_DataProvider(int v) override { return dataProvider = v, S_OK; }
    STDMETHODIMP get_DataProvider(int* v) override { return *v = dataProvider, S_OK; }
    STDMETHODIMP get_ScalingMethod(int* v) override { return *v = scaling, S_OK; }
    STDMETHODIMP put_FilePath(BSTR v) override { return filePath = CString(v), S_OK; }
    STDMETHODIMP get_DataFileLoc(BSTR* v) override { return *v = SysAllocString(dataFile), S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* v) override { return *v = SysAllocString(symbol), S_OK; }
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = 0, S_OK; }
    STDMETHODIMP put_UseAdjClose(LONG) override { return S_OK; }
    STDMETHODIMP CleanUp() override { return S_OK; }
    STDMETHODIMP Clear() override { return ++clears, S_OK; }

    Section section{"TKBK", 11};
    // Minus one is no number the tests hand in, so a call to put_DataProvider shows.
    int dataProvider = -1;
    // Differs from the optimiser's starting -1, so equality after a read shows the method was
    // copied across.
    int scaling = 3;
    CString filePath;
    CString dataFile = "prices.csv";
    CString symbol = "ABC";
    int clears = 0;
};

class FundamentalData : public enginestubs::StubDispatch<CComObjectBase<IFundamentalData>> {
public:
    STDMETHODIMP ClearValues() override { return S_OK; }
    STDMETHODIMP UpdateData(BSTR, CCOMContainer*, stConnectionParams*, LONG, int*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Serialize(CArchive* ar) override { return section.Serialize(ar); }
    STDMETHODIMP get_CurrentToBookRatio(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CurrentToBookRatio(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastUpdate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LastUpdate(LONGLONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_PERatio(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PERatio(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsAvailable(LONG* v) override { return *v = 0, S_OK; }
    STDMETHODIMP get_AnalysisResults(CStockAnalysis**) override { return E_NOTIMPL; }

    Section section{"FUND", 22};
};

// The genetic optimiser: its section goes through the generic optimiser's interface.
class Optimiser : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    STDMETHODIMP put_ScalingMethod(int v) override { return scaling = v, S_OK; }
    STDMETHODIMP get_ScalingMethod(int* v) override { return *v = scaling, S_OK; }

    Section section{"GENS", 33};
    int scaling = -1;

protected:
    // Lets QueryInterface on the optimiser answer IGenetics with the inner object. The cast comes
    // before the conversion to void*, since the caller takes the pointer for an IGenetics and the
    // address must be that of the interface.
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == IID_IGenetics ? static_cast<IGenetics*>(&m_genetics) : nullptr;
    }

private:
    // Forwards identity and reference count to the owner, so both interfaces act as one COM
    // object: a reference taken through IGenetics keeps the optimiser alive, and releasing the
    // last one through either ends it.
    class Genetics : public enginestubs::StubDispatch<IGenetics> {
    public:
        explicit Genetics(Optimiser* owner) : m_owner(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override
        {
            return m_owner->QueryInterface(iid, out);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
        STDMETHODIMP CalculateFitness(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP PerformCrossover() override { return E_NOTIMPL; }
        STDMETHODIMP PerformMutation() override { return E_NOTIMPL; }
        STDMETHODIMP Serialize(CArchive* ar) override { return m_owner->section.Serialize(ar); }
        STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
        STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
        STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }

    private:
        // Not counted: the owner contains this object, and a counted reference back would keep
        // both alive forever.
        Optimiser* m_owner;
    };
    Genetics m_genetics{this};
};

class Network : public enginestubs::StubSynaptor<CComObjectBase<ISynaptor>> {};

class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    // Type 0 writes TSMA with 44 and type 1 TSGN with 45, so a section read by the wrong type is
    // refused by its tag.
    explicit TradeSystem(int type) : type(type), section{type == 0 ? "TSMA" : "TSGN", 44 + type} {}

    STDMETHODIMP Serialize(CArchive* ar) override { return section.Serialize(ar); }
    // Hands out the engine's own record, not a copy, so what a caller changes through the pointer
    // changes the engine.
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** p) override { return *p = &params, S_OK; }
    // A null record still counts as an initialisation but keeps the parameters held.
    STDMETHODIMP Initialize(TTradeSysParams* p) override
    {
        ++initializations;
        if (p) params = *p;
        return S_OK;
    }
    STDMETHODIMP get_TradeSystemType(INT* v) override { return *v = type, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = 0, S_OK; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return S_OK; }
    STDMETHODIMP SetParentWnd(HWND*) override { return S_OK; }
    STDMETHODIMP LoadDataFile(BSTR, INT* code) override { return *code = 1, S_OK; }
    STDMETHODIMP Clear() override { return ++clears, S_OK; }

    int type;
    Section section;
    TTradeSysParams params;
    int initializations = 0;
    int clears = 0;
};

// Fills a container with one of each (the trade system of the type, none for -1).
inline void FillContainer(CCOMContainer& container, int tradeSystemType)
{
    // The slots are overwritten below without a release, so the references they hold have to go
    // first.
    container.ReleaseAll();
    // Takes the one reference that the slot then stands for, which the container's ReleaseAll
    // gives back.
    auto add = [](auto* object, auto*& slot) {
        object->AddRef();
        slot = object;
    };
    add(new Tickerbook, container.m_pTickerbook);
    add(new FundamentalData, container.m_pFundamentalData);
    add(new Optimiser, container.m_pGeneticNN);
    if (tradeSystemType >= 0) add(new TradeSystem(tradeSystemType), container.m_pTradeSystemBase);
}

// Gives the stub behind an interface pointer, or null for an empty slot or an object of another
// class. No reference is added, so the result is good as long as the container holds the object.
template <class T> T* As(IUnknown* object)
{
    return object ? dynamic_cast<T*>(object) : nullptr;
}

// The document's engine creator over the stubs: every class the document asks for.
inline HRESULT CreateStubEngine(REFCLSID clsid, REFIID iid, void** out)
{
    *out = nullptr;
    IUnknown* object = nullptr;
    if (clsid == CLSID_Tickerbook)
        object = static_cast<ITickerbook*>(new Tickerbook);
    else if (clsid == CLSID_Synaptor)
        object = static_cast<ISynaptor*>(new Network);
    else if (clsid == CLSID_GeneticNN)
        object = static_cast<IGeneticNN*>(new Optimiser);
    else if (clsid == CLSID_FundamentalData)
        object = static_cast<IFundamentalData*>(new FundamentalData);
    else if (clsid == CLSID_TradeSystemMA)
        object = static_cast<ITradeSystemBase*>(new TradeSystem(0));
    else if (clsid == CLSID_TradeSystemGN)
        object = static_cast<ITradeSystemBase*>(new TradeSystem(1));
    if (!object) return REGDB_E_CLASSNOTREG;
    // This reference keeps the new object alive through QueryInterface. Releasing it afterwards
    // leaves the caller's reference alone, or destroys the object when the interface was refused.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

} // namespace predfilestubs
