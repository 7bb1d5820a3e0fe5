/*
 * Exercises moving-average trade signals through their COM interfaces, then looks behind the
 * interface at the implementing object to confirm what a call stored. Most tests create a signal,
 * bind it to synthetic price data with Initialize, and read back states, records or copied
 * settings. Two signals are compared and copied through a CCOMContainer, whose slots say which
 * kind of signal it carries. Return codes matter throughout: S_FALSE marks a refused request,
 * while an index outside its range still answers S_OK.
 */
#include "servers/cuewright/TradeSignal.h"

#include <gtest/gtest.h>

#include "interfaces/ITradeSignalGN.h"
#include "platform/core/ComPtr.h"
#include "servers/cuewright/tests/SignalTestSupport.h"

namespace {

class TradeSignals : public signaltest::SignalModules {
protected:
    static ComPtr<ITradeSignalMA> NewMA()
    {
        ComPtr<ITradeSignalMA> s;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void and this one returns the pointer.
        EXPECT_EQ(s.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
        return s;
    }
    // Reaches the object's own fields, which the interface does not expose. The result is a plain
    // pointer, so the ComPtr it came from has to stay alive while it is used.
    static CTradeSignalMAImp* Imp(ITradeSignalBase* s) { return GetSignalImp<CTradeSignalMAImp>(s); }
};

} // namespace

TEST_F(TradeSignals, RecordsAndRanksOutsideTheirRangesGiveNothing)
{
    ComPtr<ITradeSignalMA> s = NewMA();
    for (int type : {4, -1}) {
        // The outputs start as a non-null dummy, so finding nullptr afterwards proves that the
        // call cleared them for the bad index.
        TProfitAndLoss* pnl = reinterpret_cast<TProfitAndLoss*>(1);
        TTransactionsGroup* group = reinterpret_cast<TTransactionsGroup*>(1);
        EXPECT_EQ(s->get_ProfitAndLoss(type, &pnl), S_OK);
        EXPECT_EQ(s->get_Transactions(type, &group), S_OK);
        EXPECT_EQ(pnl, nullptr) << type;
        EXPECT_EQ(group, nullptr) << type;
    }
    TProfitAndLoss* pnl = nullptr;
    TTransactionsGroup* group = nullptr;
    s->get_ProfitAndLoss(3, &pnl);
    s->get_Transactions(3, &group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ProfitAndLoss, pnl);
    // The group only borrows the record that get_ProfitAndLoss hands out; a group that owned it as
    // well would add a second owner.
    EXPECT_EQ(group->OwnsProfitAndLoss, 0);

    // Ranks run from 0 to 10, so 10 is the last valid index and 11 the first invalid one.
    EXPECT_EQ(s->put_Rank(10, 42), S_OK);
    for (int type : {11, -1}) {
        EXPECT_EQ(s->put_Rank(type, 7), S_OK);
        // Unlike the record getters above, get_Rank leaves its output alone for a bad index: the
        // 99 must survive.
        int value = 99;
        EXPECT_EQ(s->get_Rank(type, &value), S_OK);
        EXPECT_EQ(value, 99) << type;
    }
    int value = 0;
    s->get_Rank(10, &value);
    EXPECT_EQ(value, 42);
    // Rank 0 was never set, and -1 is what an unset rank reads as. It also shows that the refused
    // put at -1 did not land here.
    s->get_Rank(0, &value);
    EXPECT_EQ(value, -1);
}

TEST_F(TradeSignals, SimpleMembers)
{
    ComPtr<ITradeSignalMA> s = NewMA();
    // A null output still counts a generation, which is why the next call reports 2 and not 1.
    EXPECT_EQ(s->IncrementGenerationsSurvived(nullptr), S_OK);
    int gens = 0;
    EXPECT_EQ(s->IncrementGenerationsSurvived(&gens), S_OK);
    EXPECT_EQ(gens, 2);
    float* loss = nullptr;
    // The getter hands out the address of the signal's own field, not a copy. The later put shows
    // through the pointer, and writing 0.15 to it changes the signal without a put.
    s->get_LossThreshold(&loss);
    int zero = 0;
    EXPECT_EQ(s->put_LossThreshold(&zero), S_OK);
    EXPECT_EQ(*loss, 0.0f);
    *loss = 0.15f;
    EXPECT_EQ(Imp(s.Get())->m_LossThreshold, 0.15f);
    EXPECT_EQ(s->GetDetails(nullptr), S_FALSE);
    TTradeSignalMADetails details{};
    s->put_GenerationsSurvived(5);
    EXPECT_EQ(s->GetDetails(&details), S_OK);
    EXPECT_EQ(details.GenerationsSurvived, 5);
    EXPECT_EQ(details.FastPeriod, Imp(s.Get())->m_FastPeriod);
    EXPECT_FLOAT_EQ(details.LossThreshold, 0.15f);
    int state = 0;
    s->get_InitState(&state);
    // 3 is the state of a signal that has not been initialized. The next test sees 5 after binding
    // zero bars and 1 after binding usable data.
    EXPECT_EQ(state, 3);
    ComPtr<ITradeSignalBase> base;
    EXPECT_EQ(s->QueryInterface(IID_ITradeSignalBase, reinterpret_cast<void**>(base.GetAddressOf())), S_OK);
}

TEST_F(TradeSignals, InitializeBindsTheDataAndChecksTheOpens)
{
    ComPtr<ITradeSignalMA> s = NewMA();
    signaltest::SyntheticData empty(0);
    EXPECT_EQ(s->Initialize(&empty.m_Data), S_OK);
    int state = 0;
    s->get_InitState(&state);
    EXPECT_EQ(state, 5);
    // The parameters are bound by address, so the signal sees the caller's block itself.
    EXPECT_EQ(Imp(s.Get())->m_Params, &empty.m_Params);
    EXPECT_EQ(Imp(s.Get())->m_ArrayCapacity, 0);

    // Opens equal to the closes on the sampled bars only: every other bar with 25 bars, every
    // bar with 19.
    for (int bars : {25, 19}) {
        signaltest::SyntheticData data(bars, "TEST", 10);
        // Even bars open at their close and odd bars one higher. With 25 bars the check samples
        // even bars alone, finds no difference and drops the opens; with 19 it meets bar 1, which
        // differs, and keeps them.
        for (int i = 0; i < bars; ++i)
            data.m_Open[i] = i % 2 == 0 ? data.m_Close[i] : data.m_Close[i] + 1;
        data.m_Data.CheckOpen = 1;
        s->Initialize(&data.m_Data);
        EXPECT_EQ(data.m_Data.OpenPrices == nullptr, bars == 25) << bars;
        s->get_InitState(&state);
        EXPECT_EQ(state, 1);
    }
}

TEST_F(TradeSignals, BarsDatedAfterTomorrowAreLeftOut)
{
    ComPtr<ITradeSignalMA> s = NewMA();
    signaltest::SyntheticData data(30, "TEST", 10);
    const __time64_t now = CTime::GetCurrentTime().GetTime();
    data.m_Dates[27] = now;
    // Three days ahead is past tomorrow at whatever hour the test runs. Bars 28 and 29 fall away,
    // leaving bars 0 to 27, so the count is 28 and the last date is now.
    data.m_Dates[28] = now + 3 * 86400;
    data.m_Dates[29] = now + 4 * 86400;
    s->Initialize(&data.m_Data);
    for (int type = 0; type < 4; ++type) {
        TProfitAndLoss* pnl = nullptr;
        s->get_ProfitAndLoss(type, &pnl);
        EXPECT_EQ(pnl->PriceCount, 28) << type;
        EXPECT_EQ(pnl->TestEnd.GetTime(), now);
    }
}

TEST_F(TradeSignals, OtherSignalsAreReachedByTheirKind)
{
    ComPtr<ITradeSignalMA> s = NewMA();
    ComPtr<ITradeSignalMA> other = NewMA();
    CTradeSignalMAImp* mine = Imp(s.Get());
    CTradeSignalMAImp* theirs = Imp(other.Get());
    // Picks a period that differs from the first signal's whatever that one starts with, so IsSame
    // has a real difference to find.
    theirs->m_FastPeriod = mine->m_FastPeriod == 3 ? 4 : 3;
    theirs->m_BuyLongThreshold = 0.123f;

    // Through slot 12 alone: the kind's slot is filled from it.
    CCOMContainer byBase;
    other->QueryInterface(IID_ITradeSignalBase, reinterpret_cast<void**>(&byBase.m_pTradeSignalBase));
    // Starts at 1 so that the 0 below must have been written by the call.
    int same = 1;
    EXPECT_EQ(s->IsSame(&byBase, &same), S_OK);
    EXPECT_EQ(same, 0);
    EXPECT_NE(byBase.m_pTradeSignalMA, nullptr);
    EXPECT_EQ(s->SetTo(&byBase), S_OK);
    EXPECT_EQ(mine->m_FastPeriod, theirs->m_FastPeriod);
    EXPECT_FLOAT_EQ(mine->m_BuyLongThreshold, 0.123f);
    EXPECT_EQ(s->IsSame(&byBase, &same), S_OK);
    EXPECT_EQ(same, 1);

    // A signal of another kind is refused, never read as this kind.
    CCOMContainer foreign;
    ASSERT_EQ(CoCreateInstance(CLSID_TradeSignalBase, nullptr, CLSCTX_INPROC_SERVER, IID_ITradeSignalBase,
                               reinterpret_cast<void**>(&foreign.m_pTradeSignalBase)),
              S_OK);
    EXPECT_EQ(s->SetTo(&foreign), S_FALSE);
    // The flag still holds 1 from the last comparison, so the 0 checked next shows that a refusal
    // also writes "not the same".
    EXPECT_EQ(s->IsSame(&foreign, &same), S_FALSE);
    EXPECT_EQ(same, 0);
    // One parent of the wrong kind is enough to refuse the crossover, even when the other is
    // valid.
    EXPECT_EQ(s->Crossover(&foreign, &byBase, 1.0), S_FALSE);
    EXPECT_EQ(s->SetTo(nullptr), S_FALSE);
    EXPECT_EQ(s->IsSame(nullptr, &same), S_FALSE);
}

TEST_F(TradeSignals, AssignmentCopiesNoMoreThanBothHoldAndTheBarCount)
{
    signaltest::SyntheticData big(300);
    signaltest::SyntheticData small(100, "TEST", 50);
    ComPtr<ITradeSignalMA> source = NewMA();
    ComPtr<ITradeSignalMA> target = NewMA();
    source->Initialize(&big.m_Data);
    target->Initialize(&small.m_Data);
    CTradeSignalMAImp* from = Imp(source.Get());
    // Each value is its index plus one, so index 99 holds 100 and a shifted copy would show.
    for (int i = 0; i < from->m_ArrayCapacity; ++i)
        from->m_Values[i] = static_cast<float>(i + 1);
    CCOMContainer c;
    source->QueryInterface(IID_ITradeSignalMA, reinterpret_cast<void**>(&c.m_pTradeSignalMA));
    ASSERT_EQ(target->SetTo(&c), S_OK);
    const CTradeSignalMAImp* to = Imp(target.Get());
    // The target keeps its own data of 100 bars; 100 values are copied, the rest cleared.
    EXPECT_EQ(to->m_Data, &small.m_Data);
    EXPECT_EQ(to->m_BaseData, &small.m_Data);
    // The capacity may exceed the bar count, so index 100 is looked at only when the array has it.
    ASSERT_GE(to->m_ArrayCapacity, 100);
    EXPECT_EQ(to->m_Values[99], 100.0f);
    if (to->m_ArrayCapacity > 100) {
        EXPECT_EQ(to->m_Values[100], 0.0f);
    }
}

TEST_F(TradeSignals, ComputeProfitAnswersSOkOnlyWhenComputed)
{
    signaltest::SyntheticData data(300);
    ComPtr<ITradeSignalMA> s = NewMA();
    s->Initialize(&data.m_Data);
    TComputeProfitParams request;
    data.Fill(request, 200, 99);
    CTradeSignalMAImp* imp = Imp(s.Get());
    imp->m_FastPeriod = 10;
    imp->m_SlowPeriod = 50;
    EXPECT_EQ(s->ComputeProfit(&request), S_OK);
    EXPECT_EQ(request.ResultCode, -1);
    // Without dates the same request that just succeeded is refused, and the reason goes into
    // ResultCode: 5 here, against -1 after a computed run.
    request.Dates = nullptr;
    EXPECT_EQ(s->ComputeProfit(&request), S_FALSE);
    EXPECT_EQ(request.ResultCode, 5);
    EXPECT_EQ(s->ComputeProfit(nullptr), S_FALSE);
}

TEST_F(TradeSignals, TheBaseObjectDoesNothing)
{
    ComPtr<ITradeSignalBase> s;
    ASSERT_EQ(s.CoCreateInstance(CLSID_TradeSignalBase), S_OK);
    // The dummy value must come back unchanged: the base object answers S_OK without writing the
    // output.
    void* base = reinterpret_cast<void*>(1);
    EXPECT_EQ(s->GetBaseClass(&base), S_OK);
    EXPECT_EQ(base, reinterpret_cast<void*>(1));
    // The moving-average signal answers S_FALSE to the same null request.
    EXPECT_EQ(s->ComputeProfit(nullptr), S_OK);
    ComPtr<ITradeSignalMA> ma;
    EXPECT_EQ(s->QueryInterface(IID_ITradeSignalMA, reinterpret_cast<void**>(ma.GetAddressOf())),
              E_NOINTERFACE);
    // Aggregation is not offered.
    IUnknown* outer = reinterpret_cast<IUnknown*>(s.Get());
    void* out = nullptr;
    // IID_IUnknown is the one interface COM lets an aggregating caller ask for, so the refusal is
    // due to the outer object and not to the requested interface.
    EXPECT_EQ(CoCreateInstance(CLSID_TradeSignalMA, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
              CLASS_E_NOAGGREGATION);
}
