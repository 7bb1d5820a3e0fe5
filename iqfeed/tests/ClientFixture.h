// Test helper: an IQFeed client whose window lives on the test's thread, with every line it would
// send recorded per connection and every notification it posts recorded by a window.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "iqfeed/IQFeedData.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/TempRegistry.h"

struct TNotice {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CString symbol;   // the posted symbol text, or the record's symbol
    CString headline; // news
};

class CNoticeWindow : public CWnd {
public:
    std::vector<TNotice> notices;
    // Runs inside the handler of each record notice, while the record is lent.
    std::function<void(const TNotice&)> onRecord;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool notice = message == UM_LEVEL1QUOTE || message == UM_IQSYMBOLNOTFOUND ||
                            message == UM_QUEUEVIEWREQUEST || message == UM_IQERROR ||
                            message == UM_IQSHUTDOWN;
        if (!notice) return CWnd::WindowProc(message, wParam, lParam);
        TNotice n{message, wParam, lParam, {}, {}};
        const bool symbolText = message == UM_IQSYMBOLNOTFOUND || message == UM_QUEUEVIEWREQUEST ||
                                (message == UM_LEVEL1QUOTE && lParam == 9);
        if (symbolText) n.symbol = reinterpret_cast<const CString*>(wParam)[0];
        if (message == UM_LEVEL1QUOTE && (lParam == 10 || lParam == 12))
            n.symbol = reinterpret_cast<const TFinancialQuote*>(wParam)->Symbol.GetString();
        if (message == UM_LEVEL1QUOTE && lParam == 11)
            n.symbol = reinterpret_cast<const TLevelIIQuote*>(wParam)->Symbol.GetString();
        if (message == UM_LEVEL1QUOTE && lParam == 13)
            n.headline = reinterpret_cast<const CNewsArticle*>(wParam)->m_Headline;
        if (onRecord && message == UM_LEVEL1QUOTE && lParam >= 10) onRecord(n);
        notices.push_back(n);
        return 0;
    }
};

class ClientFixture : public ::testing::Test {
protected:
    TempRegistry m_registry;
    CIQFeedData* m_client = new CIQFeedData;
    CNoticeWindow m_notify;
    std::mutex m_sentLock;
    std::vector<std::string> m_sent[4];
    BOOL m_sendResult[4] = {TRUE, TRUE, TRUE, TRUE};

    void SetUp() override
    {
        ASSERT_TRUE(m_notify.CreateMessageWindow()) << GetLastError();
        ASSERT_TRUE(m_client->CreateMessageWindow("CIQFeedData")) << GetLastError();
        m_client->SetNotifyWindow(m_notify);
        CIQFeedConnection* connections[] = {&m_client->Admin(), &m_client->Level1(), &m_client->Level2(),
                                            &m_client->Lookup()};
        for (int i = 0; i < 4; ++i) {
            connections[i]->SetSender([this, i](std::string_view text) {
                std::lock_guard<std::mutex> hold(m_sentLock);
                m_sent[i].emplace_back(text);
                return m_sendResult[i];
            });
        }
        m_client->StartWorkers();
    }
    void TearDown() override
    {
        m_client->StopWorkers();
        PumpUntilIdle();
        m_client->Release();
    }

    std::vector<std::string> Sent(int source)
    {
        std::lock_guard<std::mutex> hold(m_sentLock);
        return m_sent[source];
    }
    void ClearSent()
    {
        std::lock_guard<std::mutex> hold(m_sentLock);
        for (auto& s : m_sent)
            s.clear();
    }
    // Messages the client posted to its own window, taken out of the queue and handled.
    int TakeOwn(UINT message)
    {
        int n = 0;
        MSG msg;
        while (PeekMessage(&msg, m_client->GetSafeHwnd(), message, message, PM_REMOVE)) {
            ++n;
            DispatchMessage(&msg);
        }
        return n;
    }
    std::vector<TNotice> Notices()
    {
        PumpUntilIdle();
        auto n = m_notify.notices;
        m_notify.notices.clear();
        return n;
    }
    // Level 1 up and its field selection confirmed, as after a normal start.
    void MakeLevel1Ready()
    {
        m_client->OnLevel1Line("S,CURRENT PROTOCOL,5.0");
        m_client->OnSystemMessage("S,KEYOK", kIQFeedAdmin);
        m_client->OnLevel1Line("S,CURRENT UPDATE FIELDNAMES,Symbol,Last");
        ClearSent();
    }
};
