/*
 * Copies and drops the references held in a container's slots, and answers questions about the
 * loaded security from them. Copying and releasing both walk the slots through one template, so
 * they cover the same set. The queries ask the tickerbook first; some fall back to the synaptor
 * data when that slot is null. They take no references, and their answers last only as long as the
 * slots stay filled.
 */
#include "foundation/system/COMContainer.h"

#include "foundation/system/ServerCreation.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Bstr.h"

namespace {

// Applies f to each slot of a and the same slot of b, in slot order.
template <class A, class B, class F> void ForEachSlotPair(A& a, B& b, F f)
{
    // A slot missing from this list would be neither copied by AssignFrom nor released by
    // ReleaseAll, so its reference would leak.
    f(a.m_pBaseNN, b.m_pBaseNN);
    f(a.m_pIngestor, b.m_pIngestor);
    f(a.m_pData, b.m_pData);
    f(a.m_pFetchlink, b.m_pFetchlink);
    f(a.m_pChromosomeNN, b.m_pChromosomeNN);
    f(a.m_pGenomeNN, b.m_pGenomeNN);
    f(a.m_pGeneticNN, b.m_pGeneticNN);
    f(a.m_pSynaptor, b.m_pSynaptor);
    f(a.m_pSynaptorData, b.m_pSynaptorData);
    f(a.m_pTickerbook, b.m_pTickerbook);
    f(a.m_pFundamentalData, b.m_pFundamentalData);
    f(a.m_pTradeSystemBase, b.m_pTradeSystemBase);
    f(a.m_pTradeSignalBase, b.m_pTradeSignalBase);
    f(a.m_pTradeSignalGN, b.m_pTradeSignalGN);
    f(a.m_pTradeSignalMA, b.m_pTradeSignalMA);
}

// Reads one text property; the BSTR is freed whatever the call answered.
template <class I> HRESULT ReadText(I* object, HRESULT (I::*get)(BSTR*), CString& out)
{
    BSTR text = nullptr;
    const HRESULT hr = (object->*get)(&text);
    if (text) {
        // The explicit length keeps any embedded null characters. With a null BSTR, out stays as
        // the caller left it, even on success.
        out = CString(text, static_cast<int>(SysStringLen(text)));
        SysFreeString(text);
    }
    return hr;
}

} // namespace

CCOMContainer::~CCOMContainer()
{
    ReleaseAll();
}

void CCOMContainer::AssignFrom(const CCOMContainer& other)
{
    ForEachSlotPair(*this, other, [](auto*& mine, auto* theirs) {
        if (!theirs) return;
        // The old reference goes first, since overwriting the pointer would lose it.
        ReleaseSlot(mine);
        theirs->AddRef();
        mine = theirs;
    });
}

void CCOMContainer::ReleaseAll()
{
    // The container is paired with itself only to fit the template; the second argument is
    // ignored.
    ForEachSlotPair(*this, *this, [](auto*& slot, auto*) { ReleaseSlot(slot); });
}

CString CCOMContainer::GetSymbol() const
{
    CString symbol;
    // The result is dropped, so a failed read and a blank symbol both give an empty string;
    // ReadSymbol tells them apart.
    ReadSymbol(symbol);
    return symbol;
}

CString CCOMContainer::GetSecurityName() const
{
    CString name;
    ReadSecurityName(name);
    return name;
}

BOOL CCOMContainer::ReadSymbol(CString& symbol) const
{
    // A tickerbook's answer is final: if its read fails, the synaptor data is not tried.
    if (m_pTickerbook) return ReadText(m_pTickerbook, &ITickerbook::get_StockSymbol, symbol) == S_OK;
    if (m_pSynaptorData) return ReadText(m_pSynaptorData, &ISynaptorData::get_Symbol, symbol) == S_OK;
    return FALSE;
}

BOOL CCOMContainer::ReadSecurityName(CString& name) const
{
    return m_pTickerbook && ReadText(m_pTickerbook, &ITickerbook::get_SecuritysName, name) == S_OK;
}

BOOL CCOMContainer::ReadNotes(CString& notes) const
{
    return m_pTickerbook && ReadText(m_pTickerbook, &ITickerbook::get_Notes, notes) == S_OK;
}

BOOL CCOMContainer::GetDataFileLoc(CString& path) const
{
    if (m_pTickerbook) return ReadText(m_pTickerbook, &ITickerbook::get_DataFileLoc, path) == S_OK;
    if (m_pSynaptorData) return ReadText(m_pSynaptorData, &ISynaptorData::get_DataFileLoc, path) == S_OK;
    return FALSE;
}

BOOL CCOMContainer::GetLastOriginalClose(double& close) const
{
    if (!m_pTickerbook) return FALSE;
    void* closes = nullptr;
    int entries = 0;
    // FAILED lets S_FALSE through, so the pointer and count are checked as well.
    if (FAILED(m_pTickerbook->get_OriginalClosePtr(&closes)) ||
        FAILED(m_pTickerbook->get_OriginalEntries(&entries)) || !closes || entries <= 0)
        return FALSE;
    // The series is stored as floats, oldest index 0: with 250 entries the value read is at index
    // 249, widened to double.
    close = static_cast<const float*>(closes)[entries - 1];
    return TRUE;
}

BOOL CCOMContainer::IsIntradayData() const
{
    if (m_pTickerbook) {
        LONG intraday = 0;
        m_pTickerbook->get_IsIntradayData(&intraday);
        return intraday;
    }
    if (m_pSynaptorData) {
        LONGLONG* times = nullptr;
        m_pSynaptorData->get_TimePtr(&times);
        // Here the presence of a time array alone marks the data as intraday.
        return times != nullptr;
    }
    return FALSE;
}

int CCOMContainer::GetIntradayInterval() const
{
    if (m_pTickerbook) {
        LONG intraday = 0;
        m_pTickerbook->get_IsIntradayData(&intraday);
        if (intraday != 1) return 0;
        INT minutes = 0;
        m_pTickerbook->get_IntradayInterval(&minutes);
        return minutes;
    }
    if (m_pSynaptorData) {
        LONGLONG* times = nullptr;
        LONG count = 0;
        m_pSynaptorData->get_TimePtr(&times);
        m_pSynaptorData->get_DataEntries(&count);
        if (!times) return 0;
        BOOL confirmed = FALSE;
        const CTimeSpan bar = EstimateBarInterval(times, static_cast<int>(count), &confirmed);
        // An unconfirmed estimate is reported as 0, the same answer as for data that isn't
        // intraday.
        return confirmed ? static_cast<int>(bar.GetTotalMinutes() % 60) : 0;
    }
    return 0;
}

int CCOMContainer::GetTickerbookRefCount() const
{
    return static_cast<int>(GetRefCount(m_pTickerbook));
}
