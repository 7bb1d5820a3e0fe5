// CIQFeedData: the IQFeed client object that a program running the client hands to the loader
// and to the retrieval server by raw pointer. Only its fields are declared here; the client
// itself comes with the data retrieval program.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/wintypes.h"

class CIQFeedData {
public:
    static constexpr int kRequestSlots = 150;

    // Nonzero once the client object has shut down; users then stop using the object.
    int m_bStopped = 0;
    // Both must be set before a request slot is handed out.
    int m_bConnected = 0;
    int m_bLookupAvailable = 0;
    // The lookup connection's request slots, guarded by the lookup lock.
    void* m_pRequests[kRequestSlots] = {};
    CCriticalSection m_LookupLock;
    int m_nDatapointsPerSend = 0;
    // Guarded by the lookup lock.
    int m_nPendingQuotes = 0;
    // The level-1 connection's symbols watched for other reasons.
    CStringArray m_OtherWatchedSymbols;
};
