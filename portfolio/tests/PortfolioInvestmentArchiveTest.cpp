/*
 * Pins the stored record of a portfolio investment byte by byte and checks that the older layouts
 * still load. Expected records are assembled with ByteWriter for the plain fields and with the
 * embedded classes' own Serialize for the nested ones, so a mismatch points at the investment's
 * own layout. Older records are written out by hand for versions 13 down to 3 and for the early
 * form without a version number, then read into an investment whose members often hold stale
 * values. Load also demands that no bytes are left over. The fixture installs a fake signal class
 * table around each test, which lets the tests see whether a signal's record was read at the right
 * place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "platform/core/ArchiveException.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/FakeTradeSignal.h"

namespace {

// Takes the storing as a callback, so one helper serves every class that has a Serialize.
std::vector<BYTE> Bytes(const std::function<void(CArchive&)>& f)
{
    return StoredBytes(f);
}

// The embedded records, each from its own writer.
std::vector<BYTE> PsoBytes(const TPredSysResults& r)
{
    // Storing and loading share one non-const Serialize, so a copy is stored in place of the const
    // argument.
    TPredSysResults copy(r);
    return Bytes([&](CArchive& ar) { copy.Serialize(ar); });
}

// Results as an investment holds them: linked to default trade-system parameters.
std::vector<BYTE> TsoBytes(int holdingLimit = 0)
{
    // Static because the results are linked to these parameters by address; all calls share the
    // one default object.
    static TTradeSysParams params;
    TTradeSysResults r;
    r.HoldingLimit = holdingLimit;
    r.ProfitAndLoss.AttachParams(&params);
    return Bytes([&](CArchive& ar) { r.Serialize(ar); });
}

std::vector<BYTE> NewsBytes(const CNewsArticle& n)
{
    CNewsArticle copy(n);
    return Bytes([&](CArchive& ar) { copy.Serialize(ar); });
}

std::vector<BYTE> BaseBytes(const char* symbol, const char* predictionFile = "")
{
    // Uses the base class itself, so the bytes are only the part that ends an investment's record.
    CInvestment inv;
    inv.SetSymbol(symbol);
    inv.PredictionFile = predictionFile;
    return Bytes([&](CArchive& ar) { inv.Serialize(ar); });
}

std::vector<BYTE> QuoteBytes(const char* symbol, __time64_t t, float last)
{
    TFinancialQuote q;
    q.Symbol = CFinancialSymbol(symbol);
    q.QuoteTime.Set(CTimeEx(t));
    q.Last = last;
    return Bytes([&](CArchive& ar) { q.Serialize(ar); });
}

std::vector<BYTE> ParamsBytes()
{
    // Default parameters, which match a stored investment only as long as the test leaves its
    // TradeSysParams alone.
    TTradeSysParams p;
    return Bytes([&](CArchive& ar) { p.Serialize(ar); });
}

CNewsArticle Headline()
{
    CNewsArticle n;
    n.m_Headline = "XYZ wins";
    n.m_Time = CTime(1700000000);
    return n;
}

// The first offset where two byte strings differ, -1 when they are equal.
long FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    // When one string is the start of the other, the difference lies at the shorter length: 4
    // bytes against 6 give 4.
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

void Load(CZEVAPortfolioInvestment& inv, const std::vector<BYTE>& bytes)
{
    LoadingArchive ar(bytes);
    inv.Serialize(*ar);
    // A reader that stops early would otherwise pass unnoticed, since its fields could still look
    // right.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// A signal whose own record is one int: 0x5349474E when stored, checked when loaded.
class RecordingSignalClasses : public ITradeSignalClasses, public FakeSignal {
public:
    // The signal's own members stay callable beside the class table's of the same names.
    using FakeSignal::Initialize;
    using FakeSignal::Reset;
    using FakeSignal::Serialize;
    using FakeSignal::SetTo;
    // Any nonzero value makes every Create fail until it is set back to 0; it is not counted down.
    int createFailures = 0;
    // The int found by the last load of a signal record. A wrong value means the reader stood at
    // the wrong offset.
    int readRecord = 0;
    HRESULT Create(int, CCOMContainer& c) override
    {
        if (createFailures) return E_FAIL;
        // One object is both the class table and the signal, so the signal lives as long as the
        // fixture and every investment in a test shares it.
        c.m_pTradeSignalBase = this;
        return S_OK;
    }
    void Initialize(ITradeSignalBase*, TTradeSysData<float>*) override {}
    void Reset(ITradeSignalBase*) override {}
    // The investment stores and loads its signal through this call, so the mark lands in its
    // record exactly where the signal belongs.
    void Serialize(ITradeSignalBase*, CArchive& ar) override
    {
        int mark = 0x5349474E;
        if (ar.IsStoring())
            ar << mark;
        else
            ar >> readRecord;
    }
    void SetTo(ITradeSignalBase*, CCOMContainer*) override {}
};

class PortfolioRecord : public ::testing::Test {
protected:
    void SetUp() override { SetTradeSignalClasses(&classes); }
    // The table is a member of the fixture and is destroyed with it, so it must not stay installed
    // after the test.
    void TearDown() override { SetTradeSignalClasses(nullptr); }
    RecordingSignalClasses classes;
};

// Fields 1 to 15 of version 14 for the investment the golden tests build.
ByteWriter Head14(int hasSignal, int remember, int kind)
{
    ByteWriter w;
    // The arguments are fields 2, 6 and 14. The fixed values mirror FillGoldenInvestment, such as
    // the 2 in field 3 for RecordFlag, so the two must change together.
    w.I(14).I(hasSignal).I(2).I(1).I(1).I(remember).I(1).I(0).I(1).I(0).I(1).I(0).I(1).I(kind).I(1);
    return w;
}

void FillGoldenInvestment(CZEVAPortfolioInvestment& inv)
{
    inv.SetSymbol("XYZ");
    inv.RecordFlag = 2;
    inv.NewsEnabled = 0; // always written as 1
    inv.BidAskTradeWasOpen = 1;
    inv.LastSaleWasOpen = 1;
    inv.LevelIIWasOpen = 1;
    inv.TrainPredictionSystem = 0;
    inv.TechChartWasOpen = 1;
    inv.LatestNews = Headline();
}

} // namespace

TEST_F(PortfolioRecord, GoldenV14WithoutRememberedQuotes)
{
    CZEVAPortfolioInvestment inv;
    FillGoldenInvestment(inv);
    inv.AddQuoteToHistory(TFinancialQuote()); // not written: no count at all
    ByteWriter w = Head14(0, 0, -1);
    // With no signal and no remembered quotes, the news record follows the trade-system results
    // directly; the base record is last.
    w.Raw(PsoBytes(inv.PredSysResults)).Raw(TsoBytes()).Raw(NewsBytes(Headline())).Raw(BaseBytes("XYZ"));
    const std::vector<BYTE> stored = Bytes([&](CArchive& ar) { inv.Serialize(ar); });
    EXPECT_EQ(FirstDifference(stored, w.Bytes()), -1);
    // Storing does not just write a 1, it also sets the member, which was 0 before.
    EXPECT_EQ(inv.NewsEnabled, 1);
}

TEST_F(PortfolioRecord, GoldenV14WithQuotesAndSignalRoundTrips)
{
    CZEVAPortfolioInvestment inv;
    FillGoldenInvestment(inv);
    inv.RememberQuotes = 1;
    TFinancialQuote older, newer;
    older.Symbol = newer.Symbol = CFinancialSymbol("XYZ");
    older.QuoteTime.Set(CTimeEx(__time64_t(1700000000)));
    older.Last = 10;
    newer.QuoteTime.Set(CTimeEx(__time64_t(1700000060)));
    newer.Last = 11;
    // Added oldest first, because each new quote goes to the front of the history.
    inv.AddQuoteToHistory(older);
    inv.AddQuoteToHistory(newer);
    ASSERT_TRUE(inv.CreateTradeSignal(0, 0));
    inv.PredictionFile = "xyz.zvn"; // with a prediction file the results are kept on loading
    inv.TradeSysResults.HoldingLimit = 12;

    ByteWriter w = Head14(1, 1, 0);
    // With a signal, its parameters and then its own record come between the trade-system results
    // and the quotes.
    w.Raw(PsoBytes(inv.PredSysResults)).Raw(TsoBytes(12)).Raw(ParamsBytes()).I(0x5349474E);
    // The quotes are stored with a count and newest first, the order in which the history holds
    // them.
    w.I(2).Raw(QuoteBytes("XYZ", 1700000060, 11)).Raw(QuoteBytes("XYZ", 1700000000, 10));
    w.Raw(NewsBytes(Headline())).Raw(BaseBytes("XYZ", "xyz.zvn"));
    const std::vector<BYTE> stored = Bytes([&](CArchive& ar) { inv.Serialize(ar); });
    EXPECT_EQ(FirstDifference(stored, w.Bytes()), -1);

    CZEVAPortfolioInvestment back;
    Load(back, stored);
    // Reading the mark back shows that the parameters before it were consumed to the byte.
    EXPECT_EQ(classes.readRecord, 0x5349474E);
    EXPECT_EQ(back.TradeSignalType, 0);
    EXPECT_EQ(back.RecordFlag, 2);
    EXPECT_EQ(back.TrainPredictionSystem, 0);
    EXPECT_EQ(back.TechChartWasOpen, 1);
    EXPECT_EQ(back.LevelIIWasOpen, 1);
    ASSERT_EQ(back.QuoteCount, 2);
    EXPECT_EQ(+back.QuoteHistory[0].Last, 11.0f);
    // The current quote is set from the newest entry of the history, at index 0.
    EXPECT_EQ(+back.CurrentQuote.Last, 11.0f);
    EXPECT_EQ(back.LatestNews.m_Headline, CString("XYZ wins"));
    EXPECT_EQ(back.Symbol, CString("XYZ"));
    EXPECT_EQ(back.TradeSysResults.HoldingLimit, 12);
    // Loading settles derived values of the embedded records (the trade-system parameters
    // normalise their weights), so the second and third stores are compared.
    const std::vector<BYTE> second = Bytes([&](CArchive& ar) { back.Serialize(ar); });
    CZEVAPortfolioInvestment again;
    Load(again, second);
    EXPECT_EQ(FirstDifference(Bytes([&](CArchive& ar) { again.Serialize(ar); }), second), -1);
}

TEST_F(PortfolioRecord, SignalOfAnotherKindDoesNotSurviveAStore)
{
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    ASSERT_TRUE(inv.CreateTradeSignal(1, 0));
    inv.TradeSignalObjects.ReleaseAll(); // kind held, object gone: field 2 is 0
    // The bytes are thrown away; the call matters for its effect on the investment, whose kind is
    // reset to -1 because there is no object to store.
    Bytes([&](CArchive& ar) { inv.Serialize(ar); });
    EXPECT_EQ(inv.TradeSignalType, -1);
}

TEST_F(PortfolioRecord, V13AndV12AndV9)
{
    struct Case {
        int version;
        // Layout by version: the Level II pair is there from 10, the signal kind from 11 and the
        // parameters from 12. Version 11 thus stores a signal's record without parameters before
        // it.
        bool levelII, kindField, params;
    } cases[] = {{13, true, true, true}, {12, true, true, true}, {11, true, true, false}, {10, true, false, false},
                 {9, false, false, false}};
    for (const Case& c : cases) {
        ByteWriter w;
        w.I(c.version);
        if (c.version == 13) {
            // Version 13 has a field ahead of RecordFlag, here 3, as version 14 does; in 12 and
            // older RecordFlag comes straight after the version.
            w.I(1).I(3).I(0).I(1).I(0).I(1).I(1).I(1).I(1).I(1).I(1).I(0).I(0);
        } else {
            // After the version, 9 has 6 + 3 = 9 ints, 10 has two more for Level II, and 11 and 12
            // two more again, 13 in all.
            w.I(3).I(0).I(0).I(1).I(1).I(1);
            if (c.levelII) w.I(1).I(1);
            w.I(1).I(0).I(0);
            if (c.kindField) w.I(0).I(1);
        }
        TPredSysResults empty;
        w.Raw(PsoBytes(empty)).Raw(TsoBytes());
        if (c.kindField) {
            if (c.params) w.Raw(ParamsBytes());
            w.I(0x5349474E);
        }
        w.Raw(NewsBytes(Headline())).Raw(BaseBytes("ABC"));
        CZEVAPortfolioInvestment inv;
        // Stale values: a layout without these fields must reset them and not leave what the
        // investment had before.
        inv.TechChartWasOpen = 1;
        inv.LevelIIWasOpen = inv.LevelIIFeedWasOpen = 1;
        if (!c.kindField) {
            ASSERT_TRUE(inv.CreateTradeSignal(1, 0)); // released by the load
        }
        // The fake is shared by all passes of the loop, so a mark read for one version must not
        // count for the next.
        classes.readRecord = 0;
        Load(inv, w);
        EXPECT_EQ(inv.RecordFlag, 3) << c.version;
        EXPECT_EQ(inv.TechChartWasOpen, 0) << c.version;
        // Version 9 has no Level II fields, so the 1 set above has to fall back to 0.
        EXPECT_EQ(inv.LevelIIWasOpen, c.levelII ? 1 : 0) << c.version;
        // Without a kind field the load ends with no signal, although one was created just before.
        EXPECT_EQ(inv.TradeSignalType, c.kindField ? 0 : -1) << c.version;
        EXPECT_EQ(classes.readRecord, c.kindField ? 0x5349474E : 0) << c.version;
        EXPECT_EQ(inv.TrainTradeSystem, 0) << c.version;
        EXPECT_EQ(inv.LatestNews.m_Headline, CString("XYZ wins")) << c.version;
        EXPECT_EQ(inv.Symbol, CString("ABC"));
        // The stored results carry no such name; it comes from the symbol, which is known only
        // after the base record at the end has been read.
        EXPECT_EQ(inv.TradeSysResults.Name, CString("ABC"));
    }
}

TEST_F(PortfolioRecord, V7V8AndV6)
{
    for (int version : {7, 8}) {
        ByteWriter w;
        // The two doubles are not checked afterwards, but they must be consumed for the records
        // behind them to line up.
        w.I(version).I(4).I(0).I(0).I(1).I(1).I(1).I(0).D(1.5).D(2.5);
        TPredSysResults empty;
        // These versions have no news record, so the base record follows the results.
        w.Raw(PsoBytes(empty)).Raw(TsoBytes()).Raw(BaseBytes("ABC"));
        CZEVAPortfolioInvestment inv;
        // Set to the opposite of what the load must leave, so the checks below cannot pass on old
        // values.
        inv.TrainPredictionSystem = 0;
        inv.LevelIIWasOpen = 1;
        inv.NewsEnabled = 0;
        Load(inv, w);
        EXPECT_EQ(inv.RecordFlag, 4);
        EXPECT_EQ(inv.Active, 0);
        EXPECT_EQ(inv.BidAskTradeWasOpen, 1);
        EXPECT_EQ(inv.TrainPredictionSystem, 1) << version;
        EXPECT_EQ(inv.LevelIIWasOpen, 0) << version;
        EXPECT_EQ(inv.NewsEnabled, version < 8 ? 1 : 0) << version; // the early forms kept no news flag
    }

    // Version 6: the 15-entry section 3 and a dropped trade; equity = capital + d.
    ByteWriter w;
    // Fields traced by the checks below: RecordFlag 5, base price 42.5, profit 500, section 3
    // count 3, holding limit 20, results time 1234 and fraction mode 7.
    w.I(6).I(5).I(1).I(0).D(0.25).D(42.5).D(500.0).F(0.12f).I(9).I(3).I(20).T(1600000000).T(1234).T(300).I(7);
    for (int i = 0; i < 7; ++i) w.I(0);
    w.D(0).D(0).D(0);
    // All 15 value and time pairs are in the file whatever the count says, so the reader must take
    // them all even though only three are in use.
    for (int i = 0; i < 15; ++i) w.F(static_cast<float>(i)).T(1600000000 + i);
    TTrade trade;
    w.Raw(Bytes([&](CArchive& ar) { trade.Serialize(ar); }));
    w.Raw(BaseBytes("ABC", "abc.zvn"));
    CZEVAPortfolioInvestment inv;
    Load(inv, w);
    EXPECT_EQ(inv.RecordFlag, 5);
    EXPECT_EQ(inv.PredSysResults.Sections[2].Count, 3);
    ASSERT_NE(inv.PredSysResults.Sections[2].Values, nullptr);
    // Entry i was written with the value i, so a wrong stride or a swapped value and time would
    // show here.
    EXPECT_EQ(inv.PredSysResults.Sections[2].Values[2], 2.0f);
    EXPECT_EQ(inv.PredSysResults.BasePrice, 42.5f);
    EXPECT_EQ(inv.TradeSysResults.HoldingLimit, 20);
    EXPECT_EQ(inv.TradeSysResults.GetResultsTime(), 1234);
    EXPECT_EQ(inv.TradeSysResults.ProfitAndLoss.PriceFormat.FractionMode, 7);
    // The old record stores a profit, not an equity; the load adds it to the starting value of the
    // parameters.
    EXPECT_FLOAT_EQ(inv.TradeSysResults.ProfitAndLoss.EndingEquity, inv.TradeSysParams.StartingValue + 500.0f);
    EXPECT_EQ(inv.TradeSignalType, -1);

    // A section-3 count above its room is refused.
    ByteWriter bad;
    // The count is 16, one more than the 15 entries the section has room for.
    bad.I(6).I(5).I(1).I(0).D(0).D(0).D(0).F(0).I(0).I(16).I(0).T(0);
    CZEVAPortfolioInvestment damaged;
    LoadingArchive ar(bad);
    EXPECT_THROW(damaged.Serialize(*ar), CArchiveException);
}

TEST_F(PortfolioRecord, V3ToV5TakeThePathFromTheBody)
{
    for (int version : {3, 4, 5}) {
        ByteWriter w;
        // In order: path, active flag 0, profit 250, a float, an int, holding limit 15 and a time.
        w.I(version).S("body.zvn").I(0).D(250.0).F(0.1f).I(6).I(15).T(777);
        // The base price exists from version 4 on; a version 3 record leaves it at 0.
        if (version >= 4) w.D(12.5);
        w.I(4).D(0.75);
        // Version 3 alone has an int and three doubles at this point.
        if (version == 3) w.I(0).D(0).D(0).D(0);
        w.T(1600000000).I(0);
        // Version 3 has one more int before RecordFlag, here 9, and one fewer after it, so a
        // miscount would load the wrong int as the flag.
        if (version == 3) w.I(0);
        w.I(9);
        for (int i = 0; i < (version == 3 ? 5 : 6); ++i) w.I(0);
        w.D(0).D(0).D(0);
        // Three pairs of a double and a time, only from version 4 on; the version test in the loop
        // condition skips them for 3.
        for (int i = 0; version >= 4 && i < 3; ++i) w.D(0).T(0);
        // The base record has an empty prediction file, so the path from the body must still stand
        // after it has been read.
        w.Raw(BaseBytes("ABC"));
        CZEVAPortfolioInvestment inv;
        Load(inv, w);
        EXPECT_EQ(inv.PredictionFile, CString("body.zvn")) << version;
        EXPECT_EQ(inv.Active, 0);
        EXPECT_EQ(inv.RecordFlag, 9) << version;
        EXPECT_EQ(inv.TradeSysResults.HoldingLimit, 15);
        EXPECT_EQ(inv.PredSysResults.StatInt, 4);
        EXPECT_EQ(inv.PredSysResults.BasePrice, version >= 4 ? 12.5f : 0.0f);
        EXPECT_FLOAT_EQ(inv.TradeSysResults.ProfitAndLoss.EndingEquity, inv.TradeSysParams.StartingValue + 250.0f);
        EXPECT_EQ(inv.QuoteCount, 0);
    }
}

TEST_F(PortfolioRecord, EarlyForm)
{
    ByteWriter w;
    // There is no version number: the record opens with the path string, which is why it is read
    // through LoadEarly and not Serialize.
    w.S("early.zvn").I(1).D(100.0).F(0.2f).I(3).I(10).T(55);
    CZEVAPortfolioInvestment inv;
    // The form holds no symbol and no such flags, so these old values must be cleared by the load.
    inv.SetSymbol("OLD");
    inv.RememberQuotes = inv.RecordFlag = 1;
    LoadingArchive ar(w);
    inv.LoadEarly(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(inv.PredictionFile, CString("early.zvn"));
    EXPECT_EQ(inv.Symbol, CString(""));
    EXPECT_EQ(inv.RememberQuotes, 0);
    EXPECT_EQ(inv.RecordFlag, 0);
    EXPECT_FLOAT_EQ(inv.TradeSysResults.ProfitAndLoss.EndingEquity, inv.TradeSysParams.StartingValue + 100.0f);
    // A reader refuses a storing archive.
    CMemFile file;
    // Both readers must check the direction of the archive first, since extracting from a storing
    // one cannot work.
    CArchive store(&file, CArchive::store);
    EXPECT_THROW(inv.LoadEarly(store), CArchiveException);
    EXPECT_THROW(inv.LoadVersion(9, store), CArchiveException);
}

TEST_F(PortfolioRecord, QuoteFixupsAndRefusals)
{
    // A zero-time quote forgets the history; quotes of another symbol take the investment's.
    for (bool zero : {true, false}) {
        ByteWriter w = Head14(0, 1, -1);
        TPredSysResults empty;
        w.Raw(PsoBytes(empty)).Raw(TsoBytes());
        // The newest quote comes first; in the zero case it is the older one, at index 1, that has
        // no time, and the valid one is forgotten with it.
        w.I(2).Raw(QuoteBytes("OLD", 1700000060, 11)).Raw(QuoteBytes("OLD", zero ? 0 : 1700000000, 10));
        w.Raw(NewsBytes(Headline())).Raw(BaseBytes("NEW"));
        CZEVAPortfolioInvestment inv;
        Load(inv, w);
        if (zero) {
            EXPECT_EQ(inv.QuoteCount, 0);
        } else {
            ASSERT_EQ(inv.QuoteCount, 2);
            // The quotes were stored under OLD and are read before the base record, so they can
            // take the symbol NEW only once that has been loaded.
            EXPECT_EQ(inv.QuoteHistory[1].Symbol.GetString(), CString("NEW"));
        }
    }
    // A count above the history's room, and a signal that cannot be created (its record cannot
    // be skipped): clear errors.
    auto expectError = [](const std::vector<BYTE>& bytes, const char* text) {
        CZEVAPortfolioInvestment inv;
        LoadingArchive ar(bytes);
        try {
            inv.Serialize(*ar);
            // Reached only when Serialize returned without throwing.
            ADD_FAILURE() << "no error for " << text;
        } catch (const CArchiveException& e) {
            // The message is carried in m_strFileName. Matching its text tells the intended
            // refusal from another archive error, such as running out of bytes.
            EXPECT_NE(e.m_strFileName.Find(text), -1) << e.m_strFileName.GetString();
        }
    };
    TPredSysResults none;
    // The record ends right after the count, so the refusal has to come before any quote is read.
    expectError(Head14(0, 1, -1).Raw(PsoBytes(none)).Raw(TsoBytes()).I(1001), "quote count 1001");
    classes.createFailures = 1;
    expectError(Head14(1, 0, 1).Raw(PsoBytes(none)).Raw(TsoBytes()).Raw(ParamsBytes()).I(0x5349474E), "trade signal");
    // A kind that names no signal: the parameters are read and no signal record.
    {
        // The fake still fails from the step before; with it working again, the missing signal can
        // only be due to the kind.
        classes.createFailures = 0;
        ByteWriter w = Head14(1, 0, 7);
        TPredSysResults empty;
        // News follows the parameters directly: a reader that expected a signal record here would
        // take its int from the news and lose its place.
        w.Raw(PsoBytes(empty)).Raw(TsoBytes()).Raw(ParamsBytes()).Raw(NewsBytes(Headline())).Raw(BaseBytes("ABC"));
        CZEVAPortfolioInvestment inv;
        Load(inv, w);
        EXPECT_EQ(inv.TradeSignalType, -1);
    }
}
