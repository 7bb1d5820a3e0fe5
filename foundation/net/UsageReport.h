// The usage report: one GET to the maker's feedback page whose query carries short keys for an
// event, the product and, on the first report, a few machine figures. Sent only while the caller
// allows feedback and the maker's host is configured.
#pragma once

#include <functional>

#include "foundation/net/WebFetchlink.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/String.h"

#define QX_FEEDBACK_PAGE_PATH "/Feedback/Info.aspx"

struct TFeedbackInfo {
    TFeedbackInfo();

    int m_bInline = 0;
    int m_nUnused = -1;
    double m_dProductVersion = 3.71;
    CString m_strVersion;
    CString m_strPage; // the maker's feedback page; empty when its host is not set
    TProxySettings* m_pProxy = nullptr;
    // The proxy as it was when the report was handed over: the sender reads this copy, never the
    // caller's record, which may be gone by the time the sender runs.
    TProxySettings m_HandedProxy;
    int m_bFirstReport = 0;
    int m_bWithDataProvider = 1;
    int m_bWithQs = 0;
    int m_bWithOr = 0;
    int m_bWithProductCode = 1;
    int m_bWithProductVersion = 1;
    int m_bWithTp = 0;
    int m_bWithTs = 0;
    int m_bWithUserId = 1;
    CString m_strEvent;
    int m_bIi = 0;
    int m_nIi = 0;
    int m_bQs = 0;
    int m_nQs1 = -2;
    int m_nDataProvider = 0;
    double m_dOr = 0.5;
    int m_nQs2 = -1;
    int m_nLevel = -1;
    int m_nQs3 = -1;
    int m_nTs = -1;
    int m_nTp = -1;
};

// A version text for the report: its trailing ".0" groups go one after the other ("2.50.0.0"
// gives "2.50", "4.0.0.0" gives "4").
CString TrimVersionGroups(CString version);

// Takes the record (deleted in every case); sends inline or on a worker thread.
void SendFeedbackInfo(TFeedbackInfo* info);
void BuildFeedbackQuery(TFeedbackInfo* info, CString& query, CWebRequest* item);
void AppendFeedbackItem(CString& query, CWebRequest& item, int dataProvider);
BOOL SendFeedbackQuery(CWebRequest& request, const CString& page, const CString& query);

// The screen size the report's "sz" item reads (0 x 0 until the window layer sets it).
using ScreenSizeFunction = std::function<void(int& width, int& height)>;
void SetScreenSizeFunction(ScreenSizeFunction function);
