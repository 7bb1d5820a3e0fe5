/*
 * Checks a container of COM interface pointers against in-memory fakes that count their
 * references. Each fake starts with one reference, which the container takes over when a test
 * stores the fake's address in a slot. The tests then copy, release or query through the container
 * and look at the fake's counters or the returned values. The fakes are locals declared before the
 * container, so it is destroyed first and can still release them.
 */
#include "foundation/system/COMContainer.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/system/ServerCreation.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Bstr.h"

namespace {

// The IUnknown part of the fakes (their IDispatch part is the stubs'): counts references and releases.
template <class Base> class FakeObject : public Base {
public:
    // Stands for the reference a creating call would hand over. Release deletes nothing at zero,
    // so a test can read the counters after the last release.
    ULONG refs = 1;
    int releases = 0;
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ++releases;
        return --refs;
    }
};

// Allocates a new string on each call, which the receiver has to free. The text is set whatever hr
// says, so a caller can be given a string along with a result other than S_OK.
HRESULT Give(const char* text, BSTR* out, HRESULT hr = S_OK)
{
    *out = SysAllocString(text);
    return hr;
}

class FakeTickerbook : public FakeObject<enginestubs::StubTickerbook<>> {
public:
    LONG intraday = 0;
    INT interval = 5;
    HRESULT symbolResult = S_OK;
    STDMETHODIMP get_StockSymbol(BSTR* p) override { return Give("MSFT", p, symbolResult); }
    STDMETHODIMP get_SecuritysName(BSTR* p) override { return Give("Microsoft Corp", p); }
    STDMETHODIMP get_Notes(BSTR* p) override { return Give("watch", p); }
    STDMETHODIMP get_DataFileLoc(BSTR* p) override { return Give("/data/MSFT.csv", p); }
    STDMETHODIMP get_IsIntradayData(LONG* p) override
    {
        *p = intraday;
        return S_OK;
    }
    STDMETHODIMP get_IntradayInterval(INT* p) override
    {
        *p = interval;
        return S_OK;
    }
    std::vector<float> closes;
    STDMETHODIMP get_OriginalClosePtr(void** p) override
    {
        *p = closes.empty() ? nullptr : closes.data();
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* p) override
    {
        *p = static_cast<int>(closes.size());
        return S_OK;
    }
};

class FakeSynaptorData : public FakeObject<enginestubs::StubSynaptorData<>> {
public:
    std::vector<LONGLONG> times;
    STDMETHODIMP get_DataEntries(LONG* p) override
    {
        *p = static_cast<LONG>(times.size());
        return S_OK;
    }
    STDMETHODIMP get_DataFileLoc(BSTR* p) override { return Give("/data/IBM~5.csv", p); }
    STDMETHODIMP get_Symbol(BSTR* p) override { return Give("IBM", p); }
    STDMETHODIMP get_TimePtr(LONGLONG** p) override
    {
        *p = times.empty() ? nullptr : times.data();
        return S_OK;
    }
};

// Slot 0's interface has no members of its own yet, so its fake needs none.
using FakeBaseNN = FakeObject<enginestubs::StubBaseNN<>>;

// Times in seconds, step apart: Bars(300, 4) gives 1700000000, 1700000300, 1700000600 and
// 1700000900, so n times make n - 1 gaps.
std::vector<LONGLONG> Bars(LONGLONG step, int n)
{
    std::vector<LONGLONG> t;
    for (int i = 0; i < n; ++i)
        t.push_back(1700000000 + step * i);
    return t;
}

} // namespace

TEST(CCOMContainer, SlotsAreFifteenPointersInTheirFixedOrder)
{
    CCOMContainer c;
    // Slot 0 at offset 0 also shows that nothing, such as a virtual table pointer, comes before
    // it. The 8 is the size of a pointer in a 64-bit build.
    const auto base = reinterpret_cast<const char*>(&c);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.m_pBaseNN) - base, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.m_pData) - base, 2 * 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.m_pSynaptorData) - base, 8 * 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.m_pTickerbook) - base, 9 * 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.m_pTradeSignalMA) - base, 14 * 8);
}

TEST(CCOMContainer, AssignFromReplacesOnlyTheSlotsTheOtherHolds)
{
    FakeTickerbook oldBook, newBook;
    FakeBaseNN data;
    {
        // The inner scope destroys both containers before the last checks, which then show that
        // the destructors gave back the two references to newBook and the one to data.
        CCOMContainer mine, theirs;
        mine.m_pTickerbook = &oldBook; // the container owns the creation reference
        mine.m_pBaseNN = &data;
        theirs.m_pTickerbook = &newBook;
        mine.AssignFrom(theirs);
        EXPECT_EQ(mine.m_pTickerbook, &newBook);
        EXPECT_EQ(mine.m_pBaseNN, &data);
        EXPECT_EQ(oldBook.refs, 0u);
        EXPECT_EQ(newBook.refs, 2u); // one per container
        EXPECT_EQ(mine.GetTickerbookRefCount(), 2);
    }
    EXPECT_EQ(newBook.refs, 0u);
    EXPECT_EQ(data.refs, 0u);
}

TEST(CCOMContainer, ReleaseAllTwiceReleasesEachInterfaceOnce)
{
    FakeTickerbook book;
    FakeSynaptorData set;
    FakeBaseNN data;
    CCOMContainer c;
    c.m_pTickerbook = &book;
    c.m_pSynaptorData = &set;
    c.m_pBaseNN = &data;
    c.ReleaseAll();
    // The first call left the slots null, so this one finds nothing to release; a second release
    // would take the unsigned refs below 0.
    c.ReleaseAll();
    EXPECT_EQ(book.releases, 2); // the probe's and the slot's
    EXPECT_EQ(book.refs, 0u);
    EXPECT_EQ(set.refs, 0u);
    EXPECT_EQ(data.refs, 0u);
    EXPECT_EQ(c.m_pTickerbook, nullptr);
    EXPECT_EQ(c.GetTickerbookRefCount(), 0);
    EXPECT_TRUE(c.ReleaseTickerbook());
}

TEST(CCOMContainer, SymbolAndTextHelpers)
{
    FakeTickerbook book;
    FakeSynaptorData set;
    CCOMContainer c;
    CString text = "unchanged";
    EXPECT_EQ(c.GetSymbol().str(), "");
    EXPECT_FALSE(c.ReadSymbol(text));
    EXPECT_FALSE(c.GetDataFileLoc(text));
    EXPECT_FALSE(c.ReadNotes(text));
    EXPECT_EQ(text.str(), "unchanged");
    EXPECT_FALSE(c.IsIntradayData());
    EXPECT_EQ(c.GetIntradayInterval(), 0);

    c.m_pSynaptorData = &set;
    set.refs = 1;
    EXPECT_EQ(c.GetSymbol().str(), "IBM");
    EXPECT_TRUE(c.GetDataFileLoc(text));
    EXPECT_EQ(text.str(), "/data/IBM~5.csv");
    EXPECT_EQ(c.GetSecurityName().str(), ""); // only the security data object has a name

    c.m_pTickerbook = &book;
    book.refs = 1;
    // Both slots are filled now, and the tickerbook goes before the other object: MSFT, not IBM.
    EXPECT_EQ(c.GetSymbol().str(), "MSFT");
    EXPECT_EQ(c.GetSecurityName().str(), "Microsoft Corp");
    EXPECT_TRUE(c.ReadNotes(text));
    EXPECT_EQ(text.str(), "watch");
    EXPECT_TRUE(c.GetDataFileLoc(text));
    EXPECT_EQ(text.str(), "/data/MSFT.csv");
    // S_FALSE passes the SUCCEEDED test and the fake still delivers MSFT, yet the read must report
    // failure.
    book.symbolResult = S_FALSE;
    EXPECT_FALSE(c.ReadSymbol(text));
}

TEST(CCOMContainer, IntradayIntervalFromEitherObject)
{
    FakeTickerbook book;
    CCOMContainer withBook;
    withBook.m_pTickerbook = &book;
    EXPECT_FALSE(withBook.IsIntradayData());
    EXPECT_EQ(withBook.GetIntradayInterval(), 0);
    book.intraday = 1;
    book.interval = 15;
    EXPECT_TRUE(withBook.IsIntradayData());
    EXPECT_EQ(withBook.GetIntradayInterval(), 15);

    // Minutes come from the smallest gap once three more gaps follow it: 5 times 900 s apart have
    // 4 gaps, so the result is 900 / 60 = 15, while 4 times have only 3 gaps and give 0.
    struct Case {
        std::vector<LONGLONG> times;
        int minutes;
    } cases[] = {
        {Bars(300, 10), 5},  {Bars(86400, 10), 0},
        {Bars(3600, 10), 0}, // an hour is 0 minutes within the hour
        {Bars(300, 4), 0},   // only two gaps follow the smallest: not confirmed
        {Bars(900, 5), 15},  {{}, 0},
    };
    for (const Case& k : cases) {
        FakeSynaptorData set;
        set.times = k.times;
        CCOMContainer c;
        c.m_pSynaptorData = &set;
        // Having bar times at all makes this true, even for daily bars, whose interval is then 0.
        EXPECT_EQ(c.IsIntradayData(), !k.times.empty());
        EXPECT_EQ(c.GetIntradayInterval(), k.minutes) << k.times.size();
    }
}

TEST(GetRefCount, ProbesWithOneAddRefAndRelease)
{
    FakeBaseNN data;
    // The probe takes refs to 4 and back to 3, and the answer leaves out the probe's own
    // reference.
    data.refs = 3;
    EXPECT_EQ(GetRefCount(&data), 3u);
    EXPECT_EQ(data.refs, 3u);
    EXPECT_EQ(GetRefCount(nullptr), 0u);
}

TEST(CCOMContainer, TheLastOriginalCloseNeedsATickerbookWithEntries)
{
    FakeTickerbook book;
    CCOMContainer c;
    double close = -1;
    EXPECT_FALSE(c.GetLastOriginalClose(close));
    c.m_pTickerbook = &book;
    EXPECT_FALSE(c.GetLastOriginalClose(close));
    EXPECT_EQ(close, -1);
    // Three entries, so the last is at index 2. These values are exact in binary, so widening from
    // float to double loses nothing.
    book.closes = {10.5f, 11.25f, 12.75f};
    EXPECT_TRUE(c.GetLastOriginalClose(close));
    EXPECT_DOUBLE_EQ(close, 12.75);
    c.m_pTickerbook = nullptr;
}
