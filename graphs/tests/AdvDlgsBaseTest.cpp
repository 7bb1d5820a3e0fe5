#include "graphs/AdvDlgsBase.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "graphs/tests/RealTimeTestKit.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// A list dialog that logs what its workers hand it: "q<last>" per quote, "d" per batch, "r" per
// level II record. A quote whose last price is negative holds the worker until it is let go once; one
// of 99 sets the window text from the worker (a send to this thread).
class CLoggingListDlg : public CAdvDlgsBase {
public:
    CLoggingListDlg(CZEVAPortfolioInvestment* investment, CWnd* parent, int level1, int level2)
        : CAdvDlgsBase(4, "CLoggingListDlg", "ACME", IDD_LASTSALE_DLG, UM_LASTSALECLOSED, nullptr, investment,
                       parent, 0, 0, 175, -1, level1, level2)
    {
        if (!Create(IDD_LASTSALE_DLG, parent)) {
            CreationFailed();
            return;
        }
        m_bCreated = TRUE;
    }
    ~CLoggingListDlg() override
    {
        Release();
        StopWorkers(TRUE);
    }

    std::string Log()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }
    void BeginClosing() { StopWorkers(FALSE); }
    std::atomic<bool> held{false};
    std::atomic<bool> sending{false};

protected:
    void OnLevel1Quote(const TFinancialQuote* quote) override
    {
        Append("q" + std::to_string(static_cast<int>(quote->Last)));
        if (quote->Last == 99.0f) {
            sending = true;
            SetWindowText("sent from the worker");
        }
        if (quote->Last < 0) {
            std::unique_lock lock(m_mutex);
            held = true;
            m_wake.wait(lock, [this] { return m_released; });
            m_released = false;
            held = false;
        }
    }
    void OnLevel1QuotesDone() override { Append("d"); }
    void OnLevel2Update(const TLevelIIQuote*) override { Append("r"); }

private:
    void Append(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_log += entry + " ";
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::string m_log;
};

class AdvDlgsBase : public rttest::TRealTimeTest<CLoggingListDlg> {
protected:
    CLoggingListDlg& Make(int level1, int level2)
    {
        m_dialog = std::make_unique<CLoggingListDlg>(&m_investment, &m_parent, level1, level2);
        return *m_dialog;
    }
    void Queue(CLoggingListDlg& d, float last)
    {
        const TFinancialQuote q = rttest::Quote("ACME", last);
        d.QueueLevel1Quote(&q);
    }
};

TEST_F(AdvDlgsBase, OnlyTheEnabledQueueHasAWorkerAndTheOtherIgnoresItsItems)
{
    CLoggingListDlg& d = Make(1, 0);
    EXPECT_TRUE(d.IsLevel1WorkerStarted());
    EXPECT_FALSE(d.IsLevel2WorkerStarted());
    EXPECT_FALSE(d.IsLevel2QueueActive());
    TLevelIIQuote record;
    d.QueueLevel2Data(&record);
    Queue(d, 5);
    ASSERT_TRUE(rttest::WaitServing([&] { return d.Log() == "q5 d "; }));
    EXPECT_EQ(d.GetRefusedCount(2), 0);
}

TEST_F(AdvDlgsBase, ABatchOfThreeQuotesGivesThreeCallsAndOneDoneCall)
{
    CLoggingListDlg& d = Make(1, 1);
    Queue(d, -1);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return d.held.load(); }));
    // Queued while the worker is busy, the three are one batch.
    Queue(d, 1);
    Queue(d, 2);
    Queue(d, 3);
    d.Release();
    ASSERT_TRUE(rttest::WaitServing([&] { return d.Log() == "q-1 d q1 q2 q3 d "; })) << d.Log();
    TLevelIIQuote record;
    d.QueueLevel2Data(&record);
    ASSERT_TRUE(rttest::WaitServing([&] { return d.Log().find('r') != std::string::npos; }));
}

TEST_F(AdvDlgsBase, ClosingMidBatchStopsAfterTheCurrentItemAndSkipsTheDoneCall)
{
    CLoggingListDlg& d = Make(1, 0);
    Queue(d, -1);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return d.held.load(); }));
    Queue(d, 1);
    Queue(d, -2);
    Queue(d, 3);
    d.Release();
    // The batch of three is held at its second item.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return d.held.load() && d.Log() == "q-1 d q1 q-2 "; })) << d.Log();
    d.BeginClosing();
    d.Release();
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !d.held.load(); }));
    m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(d.Log(), "q-1 d q1 q-2 ");
}

TEST_F(AdvDlgsBase, ClosingWhileTheWorkerWaitsOnASendToTheWindowEndsCleanly)
{
    CLoggingListDlg& d = Make(1, 1);
    Queue(d, 99);
    // The worker now waits for this thread to serve its send; closing serves it and joins.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return d.sending.load(); }));
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(d.GetSafeHwnd()));
    EXPECT_FALSE(d.IsLevel1QueueActive());
    PumpUntilIdle();
    EXPECT_EQ(m_parent.Of(UM_LASTSALECLOSED).size(), 1u);
}

} // namespace
