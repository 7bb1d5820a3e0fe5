// The block of fifteen engine interfaces that describes one prediction file's engines (or any
// subset a caller needs). Its slot order is shared by every deliverable.
#pragma once

#include "foundation/system/ServerCreation.h"
#include "interfaces/IBaseNN.h"
#include "interfaces/IChromosomeNN.h"
#include "interfaces/IData.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenomeNN.h"
#include "interfaces/IIngestor.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ISynaptorData.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSignalBase.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/String.h"

constexpr int kCOMContainerSlots = 15;

// Each slot owns one reference; an empty slot is null. No virtual functions: servers receive a
// raw pointer to it.
class CCOMContainer {
public:
    CCOMContainer() = default;
    ~CCOMContainer();
    CCOMContainer(const CCOMContainer&) = delete;
    CCOMContainer& operator=(const CCOMContainer&) = delete;

    // Takes every slot the other holds (with a reference of its own); keeps the rest.
    void AssignFrom(const CCOMContainer& other);
    void ReleaseAll();

    BOOL ReleaseBaseNN() { return ReleaseSlot(m_pBaseNN); }
    BOOL ReleaseIngestor() { return ReleaseSlot(m_pIngestor); }
    BOOL ReleaseData() { return ReleaseSlot(m_pData); }
    BOOL ReleaseFetchlink() { return ReleaseSlot(m_pFetchlink); }
    BOOL ReleaseChromosomeNN() { return ReleaseSlot(m_pChromosomeNN); }
    BOOL ReleaseGenomeNN() { return ReleaseSlot(m_pGenomeNN); }
    BOOL ReleaseGeneticNN() { return ReleaseSlot(m_pGeneticNN); }
    BOOL ReleaseSynaptor() { return ReleaseSlot(m_pSynaptor); }
    BOOL ReleaseSynaptorData() { return ReleaseSlot(m_pSynaptorData); }
    BOOL ReleaseTickerbook() { return ReleaseSlot(m_pTickerbook); }
    BOOL ReleaseFundamentalData() { return ReleaseSlot(m_pFundamentalData); }
    BOOL ReleaseTradeSystemBase() { return ReleaseSlot(m_pTradeSystemBase); }
    BOOL ReleaseTradeSignalBase() { return ReleaseSlot(m_pTradeSignalBase); }
    BOOL ReleaseTradeSignalGN() { return ReleaseSlot(m_pTradeSignalGN); }
    BOOL ReleaseTradeSignalMA() { return ReleaseSlot(m_pTradeSignalMA); }

    // ---- the security loaded in the container ----------------------------------------------------
    CString GetSymbol() const;
    CString GetSecurityName() const;
    BOOL ReadSymbol(CString& symbol) const;
    BOOL ReadSecurityName(CString& name) const;
    BOOL ReadNotes(CString& notes) const;
    BOOL GetDataFileLoc(CString& path) const;
    // The last close of the security's original (unscaled) series; FALSE, leaving close, without a
    // tickerbook or its entries.
    BOOL GetLastOriginalClose(double& close) const;
    BOOL IsIntradayData() const;
    int GetIntradayInterval() const;
    int GetTickerbookRefCount() const;

    // The slots, in their fixed order.
    IBaseNN* m_pBaseNN = nullptr;                   // 0
    IIngestor* m_pIngestor = nullptr;               // 1
    IData* m_pData = nullptr;                       // 2
    IFetchlink* m_pFetchlink = nullptr;             // 3
    IChromosomeNN* m_pChromosomeNN = nullptr;       // 4
    IGenomeNN* m_pGenomeNN = nullptr;               // 5
    IGeneticNN* m_pGeneticNN = nullptr;             // 6
    ISynaptor* m_pSynaptor = nullptr;               // 7
    ISynaptorData* m_pSynaptorData = nullptr;       // 8
    ITickerbook* m_pTickerbook = nullptr;           // 9
    IFundamentalData* m_pFundamentalData = nullptr; // 10
    ITradeSystemBase* m_pTradeSystemBase = nullptr; // 11
    ITradeSignalBase* m_pTradeSignalBase = nullptr; // 12
    ITradeSignalGN* m_pTradeSignalGN = nullptr;     // 13
    ITradeSignalMA* m_pTradeSignalMA = nullptr;     // 14

private:
    template <class T> static BOOL ReleaseSlot(T*& slot);
    IUnknown** Slot(int index);
    IUnknown* const* Slot(int index) const;
};

template <class T> inline BOOL CCOMContainer::ReleaseSlot(T*& slot)
{
    if (!slot) return TRUE;
    T* object = slot;
    try {
        GetRefCount(object);
        slot = nullptr;
        object->Release();
    } catch (...) {
        // An object that has gone away must not leave the slot holding it.
        if (slot == object) {
            slot = nullptr;
            try {
                object->Release();
            } catch (...) {
            }
        }
    }
    return TRUE;
}

static_assert(sizeof(CCOMContainer) == kCOMContainerSlots * sizeof(void*));
