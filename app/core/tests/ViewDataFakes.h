// Engine doubles for the main view's data and new-file tests: a security-data object, a trade
// system and a prediction system whose answers the test scripts and whose calls it counts. They
// live on the test's stack: their reference counts never delete them.
#pragma once

#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Bstr.h"

namespace datafakes {

// Turns a null BSTR into an empty text, as COM treats the two alike. The length comes from the
// BSTR itself and not from a search for the terminator.
inline CString Text(BSTR value)
{
    return value ? CString(value, static_cast<int>(SysStringLen(value))) : CString();
}

// Each call allocates a new BSTR that the caller must free, so a caller can't damage the fake's
// own text.
inline HRESULT Give(const CString& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocString(text.GetString());
    return S_OK;
}

// Setters store and getters return the same public fields, so a test can prepare a security
// directly or check what the code under test has written. Loading and deleting are counted but
// don't touch those fields.
class FakeBook : public enginestubs::StubTickerbook<> {
public:
    CString dataFile, symbol, name, notes;
    LONG intraday = 0;
    int interval = 0;
    int loadCode = 1;
    int loads = 0, deletes = 0, setTos = 0;
    int entries = 0, original = 0;
    double ratio = 0.0;
    int period = 0;
    LONG adjusted = 0, selected = 1;
    LONG loggedIn = 0;
    // Starts at one for the test's own hold. If the tested code balances its calls, the count is
    // back at one at the end.
    long refs = 1;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // The out pointer is checked, then cleared before the identifier is compared, so a caller
        // that asks for an unsupported interface gets null along with E_NOINTERFACE. A successful
        // query adds a reference that the caller must release.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_ITickerbook) return E_NOINTERFACE;
        *out = static_cast<ITickerbook*>(this);
        AddRef();
        return S_OK;
    }
    // A plain increment without interlocking, so the object belongs on a single thread. Release
    // may bring the count to zero or below without any effect, because the stack owns the object.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }

    STDMETHODIMP get_DataFileLoc(BSTR* out) override { return Give(dataFile, out); }
    STDMETHODIMP put_DataFileLoc(BSTR value) override
    {
        // Makes a copy, so the BSTR stays the caller's to free.
        dataFile = Text(value);
        return S_OK;
    }
    STDMETHODIMP get_StockSymbol(BSTR* out) override { return Give(symbol, out); }
    STDMETHODIMP put_StockSymbol(BSTR value) override
    {
        symbol = Text(value);
        return S_OK;
    }
    STDMETHODIMP get_SecuritysName(BSTR* out) override { return Give(name, out); }
    STDMETHODIMP put_SecuritysName(BSTR value) override
    {
        name = Text(value);
        return S_OK;
    }
    STDMETHODIMP get_Notes(BSTR* out) override { return Give(notes, out); }
    STDMETHODIMP put_Notes(BSTR value) override
    {
        notes = Text(value);
        return S_OK;
    }
    STDMETHODIMP get_IsIntradayData(LONG* out) override
    {
        *out = intraday;
        return S_OK;
    }
    STDMETHODIMP put_IsIntradayData(LONG value) override
    {
        intraday = value;
        return S_OK;
    }
    STDMETHODIMP get_IntradayInterval(INT* out) override
    {
        *out = interval;
        return S_OK;
    }
    STDMETHODIMP put_IntradayInterval(INT value) override
    {
        interval = value;
        return S_OK;
    }
    // The outcome travels in two ways: the HRESULT is always S_OK, while the scripted load result
    // goes out through code. A test of a failed load therefore changes loadCode, and the caller
    // has to look at both.
    STDMETHODIMP LoadData(int, CCOMContainer*, int* code) override
    {
        ++loads;
        *code = loadCode;
        return S_OK;
    }
    STDMETHODIMP DeleteData() override
    {
        // Entry counts and names stay as they were; a test that needs an empty book afterwards
        // sets them itself.
        ++deletes;
        return S_OK;
    }
    // Takes the other container's security over, as the server does.
    STDMETHODIMP SetTo(CCOMContainer* other) override
    {
        // Counted before the argument is checked, so a call that fails with E_POINTER is included.
        ++setTos;
        ITickerbook* from = other ? other->m_pTickerbook : nullptr;
        // A missing container and a container without a book end the same way, before any field
        // has changed.
        if (!from) return E_POINTER;
        // The strings are read through the interface, so the source can be any book, not just this
        // fake. Each CComBSTR frees its string on leaving, and a second one is used because taking
        // the address of one that is already filled would lose the first string.
        CComBSTR text;
        from->get_DataFileLoc(&text);
        dataFile = Text(text);
        CComBSTR sym;
        from->get_StockSymbol(&sym);
        symbol = Text(sym);
        // Data file, symbol and the two intraday settings are all that is taken over. Name, notes
        // and entry counts keep their own values.
        from->get_IsIntradayData(&intraday);
        from->get_IntradayInterval(&interval);
        return S_OK;
    }
    STDMETHODIMP get_Entries(int* out) override
    {
        *out = entries;
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* out) override
    {
        *out = original;
        return S_OK;
    }
    // Ignores the unnamed input and writes the four scripted answers without checking the
    // pointers, so each of them must be valid. By default it reports a selection with ratio 0 and
    // period 0.
    STDMETHODIMP AutoSelectTrainingPeriod(double* r, int* p, LONG* a, LONG, LONG* s) override
    {
        *r = ratio;
        *p = period;
        *a = adjusted;
        *s = selected;
        return S_OK;
    }
    // Ignores which provider is asked about: one flag answers for all of them.
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* out) override
    {
        *out = loggedIn;
        return S_OK;
    }
    STDMETHODIMP get_SecurityType(SHORT* out) override
    {
        *out = securityType;
        return S_OK;
    }
    STDMETHODIMP get_LastDate(LONGLONG* out) override
    {
        *out = lastDate;
        return S_OK;
    }
    SHORT securityType = 0;
    LONGLONG lastDate = 0;
    // This and the other setup calls below succeed without doing anything, so that attaching and
    // saving in the tested code can go through.
    STDMETHODIMP DestroyStreamingWnd() override { return S_OK; }
    // Its section in a saved file is empty.
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP put_DataProvider(int) override { return S_OK; }
    STDMETHODIMP LinkDataProvider(int, int, CCOMContainer*) override { return S_OK; }
};

// Follows the same pattern as the book: counters for the calls, public fields for the answers.
// canTrain and training never change by themselves, so a reset or a stop leaves them as the test
// has set them.
class FakeTrade : public enginestubs::StubTradeSystemBase<> {
public:
    int loadCode = 1;
    int loads = 0, resets = 0, initializations = 0;
    LONG canTrain = 0, training = 0;
    TTradeSysParams params;
    long refs = 1;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_ITradeSystemBase) return E_NOINTERFACE;
        *out = static_cast<ITradeSystemBase*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }

    STDMETHODIMP LoadDataFile(BSTR, INT* code) override
    {
        // The file name is ignored, and the result is given through code with an HRESULT of S_OK,
        // as in FakeBook::LoadData.
        ++loads;
        *code = loadCode;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        ++resets;
        return S_OK;
    }
    STDMETHODIMP Initialize(TTradeSysParams* p) override
    {
        // Counts every call, but takes the parameters only if there are some; a null pointer keeps
        // the earlier ones. The struct is copied, so the caller's may go away afterwards.
        ++initializations;
        if (p) params = *p;
        return S_OK;
    }
    STDMETHODIMP get_CanTrain(LONG* out) override
    {
        *out = canTrain;
        return S_OK;
    }
    STDMETHODIMP get_IsTraining(LONG* out) override
    {
        *out = training;
        return S_OK;
    }
    // Hands out the address of the fake's own member. Changes made through it are seen at once by
    // later reads; the caller must not free it, and it is valid only as long as the fake exists.
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** out) override
    {
        *out = &params;
        return S_OK;
    }
    STDMETHODIMP put_TradeSystemParams(TTradeSysParams* p) override
    {
        // Same copying as in Initialize, but without counting, so a test can tell a changed
        // parameter set from a new initialisation.
        if (p) params = *p;
        return S_OK;
    }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return S_OK; }
    STDMETHODIMP SetParentWnd(HWND*) override { return S_OK; }
    STDMETHODIMP Clear() override { return S_OK; }
    STDMETHODIMP StopTraining(LONG) override { return S_OK; }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
};

// The prediction system, with the optimiser's interface that takes another container's population.
class FakeGenetics : public enginestubs::StubGeneticNN<>, public IGenetics {
public:
    // Number of calls to SetTo, CheckDataSync and CalculateConfidenceLevel, in that order.
    int setTos = 0, syncChecks = 0, confidence = 0;
    std::vector<int> initializedWith;
    long refs = 1;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The object has two interface bases at different addresses, so the cast decides which
        // table of functions the caller gets. IUnknown and IDispatch always lead to the IGeneticNN
        // side: COM requires that each query for IUnknown gives the same pointer, whichever
        // interface it is made through.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IGeneticNN)
            *out = static_cast<IGeneticNN*>(this);
        else if (iid == IID_IGenetics)
            *out = static_cast<IGenetics*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // One override serves both interface bases, so references taken through either go into the
    // same count.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    // Calls by name are not supported on this object; a caller has to use the interface methods
    // directly.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // A fixed population of 20, with solution 0 as the current one, is enough for callers that
    // pass these numbers on.
    STDMETHODIMP get_Population(int* out) override
    {
        *out = 20;
        return S_OK;
    }
    STDMETHODIMP get_CurrentTrainingSolution(int* out) override
    {
        *out = 0;
        return S_OK;
    }
    STDMETHODIMP CheckDataSync() override
    {
        ++syncChecks;
        return S_OK;
    }
    STDMETHODIMP CalculateConfidenceLevel() override
    {
        ++confidence;
        return S_OK;
    }
    STDMETHODIMP InitializeSolutions(int population) override
    {
        // Keeps the argument of each call, so the list shows how often, in which order and with
        // which sizes the solutions were set up. Calls with 20 and then 50 leave {20, 50}.
        initializedWith.push_back(population);
        return S_OK;
    }
    STDMETHODIMP LinkPtrs(CCOMContainer*, CBaseProgMgr*) override { return S_OK; }

    // The optimiser's individual steps answer E_NOTIMPL, so code that relies on one of them sees a
    // failure and not a silent success.
    STDMETHODIMP CalculateFitness(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP PerformCrossover() override { return E_NOTIMPL; }
    STDMETHODIMP PerformMutation() override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    // Unlike FakeBook::SetTo this takes nothing from the other container and also accepts null; a
    // test learns only that the takeover was requested.
    STDMETHODIMP SetTo(CCOMContainer*) override
    {
        ++setTos;
        return S_OK;
    }
    // Neither getter writes its out parameter, so the caller must check the result before using
    // the value.
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
};

} // namespace datafakes
