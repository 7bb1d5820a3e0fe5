// A request for one web link: which link, for which symbol, over which dates, and whether to
// open it. The link table fills in the URL and whether it is valid.
#pragma once

#include "platform/core/String.h"

// The order a broker's order-entry link carries.
struct TWebLinkOrder {
    CString m_strSymbol; // empty: the query's symbol
    CString m_strCollisionId;
    int m_nBroker = 0; // 1 or 2, set by the link
    int m_nAction = 0; // 1 sell, 2 sell short, 3 buy to cover, other buy
    int m_nPriceType = 0;
    int m_nTerm = 0;
    int m_nQuantity = 0;
    double m_dLimitPrice = 0.0;
    int m_bAllOrNone = 0;
};

struct TWebLinkQuery {
    TWebLinkQuery() = default;
    explicit TWebLinkQuery(int link) : m_nLink(link) {}
    TWebLinkQuery(const CString& symbol, int link, int flag, int option, int extra)
        : m_strSymbol(symbol), m_nLink(link), m_nFlag(flag), m_nOption(option), m_nOpenArgument(extra)
    {}

    CString m_strURL;
    CString m_strSymbol;
    int m_nLink = -1;
    int m_nFlag = 0;   // 1: the market's regional host
    int m_nOption = 0; // 1: open the finished URL
    int m_nOpenArgument = 1;
    int m_nMultiQuoteRegional = 0;
    int m_bValid = 0;
    int m_nHistorySource = 0; // 1: history from the second finance site
    long long m_tStart = 0;
    long long m_tEnd = 0;
    int m_nPeriod = 0; // 0 daily, 1 weekly, 2 monthly, 3 dividends
    int m_nOffset = 0;
    int m_nCount = 10;
    const CString* m_pSymbols = nullptr;
    int m_nSymbolCount = 0;
    TWebLinkOrder* m_pOrder = nullptr;
};
