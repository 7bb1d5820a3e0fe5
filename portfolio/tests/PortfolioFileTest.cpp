/*
 * Checks the portfolio file format from both ends and then the saving and loading of whole files.
 * Records built by hand with ByteWriter are compared with what Serialize writes, or are loaded to
 * see how older versions and bad input are taken. The file tests work in a scratch folder and hold
 * two rules: a load that fails leaves the portfolio untouched, and a save that fails leaves the
 * previous file untouched. Group records carry the time of saving, so tests that compare bytes fix
 * the clock first.
 */
#include "portfolio/PortfolioFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"
#include "platform/core/FileException.h"
#include "portfolio/Portfolio.h"
#include "portfolio/tests/FakeTradeSignal.h"
#include "portfolio/tests/PortfolioFixtures.h"
#include "portfolio/tests/TestFiles.h"
#include "platform/core/tests/FileSizeLimit.h"

namespace {

// The time placed in hand-built group records. Where such a record is compared with a stored one,
// the clock is fixed to this same moment.
constexpr __time64_t kSavedAt = 1765000000;

std::vector<BYTE> Store(CPortfolio& p)
{
    return StoredBytes([&](CArchive& ar) { p.Serialize(ar); });
}

// The archive must be used up exactly. A hand-built record with a field too many, or a reader that
// stops early, fails here even when the loaded values look right.
void Load(CPortfolio& p, const std::vector<BYTE>& bytes)
{
    LoadingArchive ar(bytes);
    p.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
}

// Opening the stream empties an existing file, so a shorter image leaves no tail of a longer one
// behind.
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> ReadFile(const std::string& path)
{
    const std::string text = ReadAll(path);
    return std::vector<BYTE>(text.begin(), text.end());
}

// The start shared by all file versions here: the 13 characters of the tag without a length or
// terminator, the version as a double, then the current group and current investment. The group
// count comes next, except in version 2.0, which has a string in between.
ByteWriter Header(double version, int currentGroup, int currentInvestment)
{
    ByteWriter w;
    w.Raw("ZEVAPortfolio", 13).D(version).I(currentGroup).I(currentInvestment);
    return w;
}

// The settings of a group log as the old group records hold them: folder, overwrite, errors,
// five-day output, tomorrow's output, prediction performance, CSV.
ByteWriter& OldLog(ByteWriter& w)
{
    return w.S("/logs/").I(0).I(1).I(1).I(0).I(1).I(1);
}

// The first number is the log record's own version; ARecordsOwnMessageIsTheErrorText puts 9 there
// and is refused. The output format stands where the old form kept its CSV flag. The values are
// those of a log with nothing but its folder set, as GroupRecordBytes stores one.
ByteWriter& CurrentLog(ByteWriter& w)
{
    return w.I(2).S("/logs/").I(0).I(1).I(1).I(0).I(1).I(kLogHtml).I(0).I(0).I(1).I(0);
}

// One early-form investment: prediction file, active, equity, annual return, fraction mode,
// holding limit, results time.
ByteWriter& EarlyInvestment(ByteWriter& w, const char* path)
{
    return w.S(path).I(1).D(100.0).F(0.2f).I(3).I(10).T(55);
}

// The bytes come from the investment's own Serialize, so the tests that embed them check the group
// record around an investment, not the layout of the investment itself.
std::vector<BYTE> CurrentInvestmentBytes(const char* symbol)
{
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol(symbol);
    inv.DataLocation = "/data/";
    return StoredBytes([&](CArchive& ar) { inv.Serialize(ar); });
}

struct SupportDesk : IInvestmentProgramManager {
    int GetMaxQuotes() const override { return 1000; }
    stConnectionParams* GetRetrievalSettings() override { return &proxy; }
    // This address is expected back inside the text of the group version error.
    CString GetSupportAddress() const override { return "support@example.com"; }
    stConnectionParams proxy;
};

TEST(PortfolioFile, EmptyPortfolioBytes)
{
    CPortfolio p;
    // These bytes are written out here and do not come from Header, so they also pin down the
    // layout that Header has to match.
    EXPECT_EQ(Store(p), FromHex("5A 45 56 41 50 6F 72 74 66 6F 6C 69 6F  00 00 00 00 00 00 08 40"
                                "00 00 00 00  00 00 00 00  00 00 00 00"));
}

TEST(PortfolioFile, GroupRecordBytes)
{
    QxFixedNowScope now(kSavedAt);
    CPortfolio p;
    CPortfolioGroup* g = MakeGroup("Tech", 1, {});
    g->LogEnabled = 1;
    g->UpdatePeriod = CTimeSpan(900);
    g->GroupFlag = 0;
    g->Log.Folder = "/logs/";
    p.AddGroup(g);
    ByteWriter w = Header(3.0, 0, 0);
    // One group with record version 3, its name and an investment count of 0. The 900 is the
    // update period in seconds and kSavedAt is what the fixed clock gives. The log record closes
    // the group.
    w.I(1).I(3).S("Tech").I(0).I(1).I(1).T(900).T(kSavedAt).I(0).I(0);
    CurrentLog(w);
    EXPECT_EQ(Store(p), w.Bytes());
}

// A portfolio with two groups and investments that hold transactions, alerts, remembered quotes
// and prediction results.
void FillFull(CPortfolio& p)
{
    CPortfolioGroup* held = MakeGroup("Held", 1, {});
    held->LogEnabled = 1;
    held->UpdatePeriod = CTimeSpan(120);
    held->Log.Folder = "/logs/held/";
    CZEVAPortfolioInvestment* aaa = MakeAAA();
    aaa->DataLocation = "/data/";
    aaa->AppendAlert(TPriceAlert(18, 1, 4, 12.5f));
    aaa->AppendAlert(TPriceAlert(18, 2, 1, 9.0f));
    aaa->RememberQuotes = 1;
    TFinancialQuote q;
    q.Symbol = CString("AAA");
    q.Last = 11;
    q.QuoteTime.Set(CTimeEx(CTime(kMondayMorning)));
    aaa->AddQuoteToHistory(q);
    // Only the third section is given room, for three entries, so the loop fills Sections[2] with
    // 11, 12 and 13, one kFixtureDay apart.
    aaa->PredSysResults.Allocate(0, 0, 3);
    for (int i = 0; i < 3; ++i) {
        aaa->PredSysResults.Sections[2].Values[i] = 11.0f + static_cast<float>(i);
        aaa->PredSysResults.Sections[2].Times[i] = CTime(kMondayMorning + i * kFixtureDay);
    }
    aaa->PredSysResults.StatInt = 77;
    held->AddInvestment(aaa);
    held->AddInvestment(MakeBBB());
    p.AddGroup(held);
    CPortfolioGroup* watch = MakeGroup("Watch list", 0, {"*IBM", "GE"});
    watch->GetInvestment(1)->Kind = 1;
    p.AddGroup(watch);
    // Both current positions are set away from 0, so a load that dropped them would show.
    p.SetCurrentGroup(1);
    p.SetCurrentInvestmentIndex(1);
}

TEST(PortfolioFile, FullPortfolioRoundTripsByteForByte)
{
    NewYorkMarketScope market;
    QxFixedNowScope now(kMondayMorning);
    CPortfolio p;
    FillFull(p);
    // Loading settles the investment records' defaults (trade points, the rank weights'
    // normalisation), so the file a loaded portfolio writes is the fixed point: it loads and saves
    // to the same bytes.
    const std::vector<BYTE> created = Store(p);
    CPortfolio loaded;
    Load(loaded, created);
    const std::vector<BYTE> first = Store(loaded);
    CPortfolio reloaded;
    Load(reloaded, first);
    EXPECT_EQ(Store(reloaded), first);
    // The first save and the save after loading may differ in values, but not in length.
    EXPECT_EQ(first.size(), created.size());

    ASSERT_EQ(loaded.GroupCount, 2);
    EXPECT_EQ(loaded.GetCurrentGroupIndex(), 1);
    EXPECT_EQ(loaded.GetCurrentInvestmentIndex(), 1);
    const CPortfolioGroup* held = loaded.GetGroup(0);
    // The bytes may change on the first load, yet the groups must still compare equal to the ones
    // they were stored from.
    EXPECT_TRUE(*held == *p.GetGroup(0));
    EXPECT_TRUE(*loaded.GetGroup(1) == *p.GetGroup(1));
    EXPECT_EQ(loaded.GetGroup(1)->Index, 1);
    EXPECT_FLOAT_EQ(held->GetGain(2), 132);
    EXPECT_FLOAT_EQ(held->GetCostBasis(2), 2001);
    EXPECT_FLOAT_EQ(held->GetTotalCommissions(2), 18);
    EXPECT_FLOAT_EQ(held->GetMarketValue(1), 440);
    EXPECT_FLOAT_EQ(held->GetDayGain(1), 20);
    CZEVAPortfolioInvestment* aaa = held->GetInvestment(0);
    EXPECT_EQ(aaa->AlertCount, 2);
    EXPECT_EQ(aaa->QuoteCount, 1);
    EXPECT_EQ(aaa->PredSysResults.StatInt, 77);
    // An investment's place in the portfolio, its group index and its position in the group, has
    // to be right again after loading.
    EXPECT_EQ(aaa->GroupIndex, 0);
    EXPECT_EQ(loaded.GetInvestment(1, 1)->GroupIndex, 1);
    EXPECT_EQ(loaded.GetInvestment(1, 1)->Position, 1);
    EXPECT_EQ(loaded.GetInvestment(1, 1)->Kind, 1);
    // The saved-at time is the clock's: a later save differs only there.
    QxFixedNowScope later(kMondayMorning + 60);
    EXPECT_NE(Store(reloaded), first);
}

TEST(PortfolioFile, OlderFileVersions)
{
    const std::vector<BYTE> investment = CurrentInvestmentBytes("LATE");
    struct Case {
        const char* name;
        double version;
        // The forms differ in where things stand. Early and late files put the log settings before
        // the group's name, and the late form has a record version between the two. In the current
        // form the version comes first and the log follows the investments.
        int form; // 0 early, 1 late, 2 current with record version 2
    } const cases[] = {
        {"2.0", 2.0, 0}, {"2.01", 2.01, 0}, {"2.02", 2.02, 1}, {"2.5", 2.5, 1}, {"3.0 record 2", 3.0, 2},
    };
    for (const Case& c : cases) {
        ByteWriter w = Header(c.version, 0, 1);
        // Only version 2.0 has this string. The loader has to read past it, or the group count
        // would be taken from its bytes.
        if (c.version == 2.0) w.S("dropped");
        w.I(1);
        if (c.form == 0) {
            OldLog(w).S("Old").I(1).I(1).I(7).I(7).I(1).T(30).T(kSavedAt);
            EarlyInvestment(w, "/files/early.zvn");
        } else if (c.form == 1) {
            OldLog(w).I(1).S("Old").I(1).I(1).I(7).I(7).I(1).T(30).T(kSavedAt).Raw(investment);
        } else {
            w.I(2).S("Old").I(1).I(1).I(1).T(30).T(kSavedAt).I(0).I(0).Raw(investment);
            CurrentLog(w);
        }
        CPortfolio p;
        Load(p, w);
        ASSERT_EQ(p.GroupCount, 1) << c.name;
        const CPortfolioGroup* g = p.GetGroup(0);
        EXPECT_EQ(g->Name, CString("Old")) << c.name;
        EXPECT_TRUE(g->IsExpanded()) << c.name;
        EXPECT_EQ(g->LogEnabled, 1) << c.name;
        // The record holds 30 seconds; loading raises it to the minimum of one minute.
        EXPECT_EQ(g->UpdatePeriod.GetTotalSeconds(), 60) << c.name;
        // The flag comes out as 1 for all the older records. Record version 2 has the same two
        // zeros after the saved time as the version 3 record in the next test, where the flag
        // loads as 0.
        EXPECT_EQ(g->GroupFlag, 1) << c.name;
        EXPECT_EQ(g->Log.Folder, CString("/logs/")) << c.name;
        // The stored index 1 comes back as it is; loading does not fit it to the single investment
        // in the group.
        EXPECT_EQ(p.GetCurrentInvestmentIndex(), 1) << c.name;
        ASSERT_EQ(g->GetInvestmentCount(), 1) << c.name;
        const CZEVAPortfolioInvestment* inv = g->GetInvestment(0);
        // The early form names an investment by its prediction file and the later forms by its
        // symbol, so the form decides which field is compared.
        EXPECT_EQ(c.form == 0 ? inv->PredictionFile : inv->GetSymbol(), CString(c.form == 0 ? "/files/early.zvn" : "LATE"))
            << c.name;
    }
}

TEST(PortfolioFile, UpdatePeriodsBelowAMinuteAreRaised)
{
    // Pairs of stored and loaded seconds. Anything under 60 becomes 60, zero and negative values
    // included, while 60 and 61 are kept.
    for (const auto& [stored, loaded] : {std::pair{30, 60}, {0, 60}, {-5, 60}, {60, 60}, {61, 61}}) {
        ByteWriter w = Header(3.0, 0, 0);
        w.I(1).I(3).S("G").I(0).I(0).I(0).T(stored).T(kSavedAt).I(0).I(0);
        CurrentLog(w);
        CPortfolio p;
        Load(p, w);
        EXPECT_EQ(p.GetGroup(0)->UpdatePeriod.GetTotalSeconds(), loaded) << stored;
        EXPECT_EQ(p.GetGroup(0)->GroupFlag, 0) << stored;
    }
}

TEST(PortfolioFile, BadVersionsAndTags)
{
    SupportDesk desk;
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
        const char* text;
    };
    // The late form takes record version 1, as in OlderFileVersions. Here the number after the log
    // settings is 2, which must be refused.
    ByteWriter lateV2 = Header(2.5, 0, 0);
    lateV2.I(1);
    OldLog(lateV2).I(2).S("Old").I(0).I(0).I(0).I(0).I(0).T(60).T(kSavedAt);
    ByteWriter record4 = Header(3.0, 0, 0);
    // The data ends after the name. A bad schema rather than an end of file is expected, so the
    // version has to be refused before the reader runs out of bytes.
    record4.I(1).I(4).S("G");
    ByteWriter tooMany = Header(3.0, 0, 0);
    // The count is the largest 32-bit signed value and nothing follows it. It must be turned down
    // as a count; trying to read the first group would give an end of file instead. The investment
    // count below is tested the same way.
    tooMany.I(0x7FFFFFFF);
    ByteWriter investments = Header(3.0, 0, 0);
    investments.I(1).I(3).S("G").I(0x7FFFFFFF).I(0).I(0).T(60).T(kSavedAt).I(0).I(0);
    ByteWriter wrongTag;
    wrongTag.Raw("ZEVAPortfolie", 13).D(3.0);
    const std::vector<Case> cases = {
        {"late record 2", lateV2, CArchiveException::badSchema,
         "Incorrect Portfolio Group Version\nPlease Contact Quarvex Technologies at\nsupport@example.com\nfor further "
         "assistance."},
        {"version 3.01", Header(3.01, 0, 0), CArchiveException::badSchema, nullptr},
        {"version 1.99", Header(1.99, 0, 0), CArchiveException::badSchema, nullptr},
        {"group record 4", record4, CArchiveException::badSchema, nullptr},
        {"2^31-1 groups", tooMany, CArchiveException::badSchema, nullptr},
        {"2^31-1 investments", investments, CArchiveException::badSchema, nullptr},
        {"wrong tag", wrongTag, CArchiveException::badClass, nullptr},
        {"short signature", FromHex("5A 45 56"), CArchiveException::endOfFile, nullptr},
    };
    for (const Case& c : cases) {
        CPortfolio p;
        p.ProgramManager = &desk;
        LoadingArchive ar(c.bytes);
        const CArchiveException e = CatchArchive([&] { p.Serialize(*ar); });
        // The cause tells the kinds of refusal apart: badSchema for versions and counts, badClass
        // for a wrong tag and endOfFile for a tag cut short. Where a record has a message of its
        // own, the exception carries it in m_strFileName.
        EXPECT_EQ(e.m_cause, c.cause) << c.name;
        if (c.text) {
            EXPECT_EQ(e.m_strFileName, CString(c.text)) << c.name;
        }
    }
    // The older group readers only read.
    CPortfolioGroup g;
    CMemFile file;
    CArchive store(&file, CArchive::store);
    EXPECT_EQ(CatchArchive([&] { g.LoadLate(store); }).m_strFileName, CString("CPortfolioGroup Late v2.xx"));
    EXPECT_EQ(CatchArchive([&] { g.LoadEarly(store); }).m_strFileName, CString("CPortfolioGroup Early v2.xx"));
}

class PortfolioFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }
    std::string PathOf(const char* name) const { return scratch.Path() + "/" + name; }
    ScratchFolder scratch{"portfile"};
    QxFixedNowScope now{kMondayMorning};
};

TEST_F(PortfolioFiles, ARecordsOwnMessageIsTheErrorText)
{
    SupportDesk desk;
    ByteWriter logVersion = Header(3.0, 0, 0);
    // The group itself is valid and holds no investments; the 9 at the end is the version of its
    // log record.
    logVersion.I(1).I(3).S("G").I(0).I(0).I(0).T(60).T(kSavedAt).I(0).I(0).I(9);
    ByteWriter groupVersion = Header(2.5, 0, 0);
    groupVersion.I(1);
    OldLog(groupVersion).I(2).S("Old").I(0).I(0).I(0).I(0).I(0).T(60).T(kSavedAt);
    const struct {
        ByteWriter bytes;
        const char* error;
    } cases[] = {
        {logVersion, "CLogFile v9"},
        {groupVersion, "Incorrect Portfolio Group Version\nPlease Contact Quarvex Technologies at\n"
                       "support@example.com\nfor further assistance."},
    };
    const std::string path = PathOf("message.nnp");
    for (const auto& c : cases) {
        std::vector<BYTE> bytes = c.bytes;
        bytes.resize(bytes.size() + 64); // room for the records the counts promise
        WriteFile(path, bytes);
        CPortfolio p;
        p.ProgramManager = &desk;
        // The record's message reaches the caller as it is, in place of the general text about an
        // incorrect schema that other refused files get.
        EXPECT_EQ(LoadPortfolioFile(path.c_str(), p), CString(c.error));
    }
}

TEST_F(PortfolioFiles, EveryCutIsRefusedAndChangesNothing)
{
    CPortfolio source;
    source.AddGroup(MakeGroup("G", 1, {"*ABC"}));
    source.GetInvestment(0, 0)->DataLocation = "/data/";
    const std::string path = PathOf("cut.nnp");
    ASSERT_EQ(SavePortfolioFile(path.c_str(), source), CString());
    const std::vector<BYTE> bytes = ReadFile(path);
    CPortfolio kept;
    kept.AddGroup(MakeGroup("Kept", 1, {"*KEEP", "X"}));
    kept.SetCurrentInvestmentIndex(1);
    CZEVAPortfolioInvestment* keep = kept.GetInvestment(0, 0);
    // Each length from an empty file to one byte short is tried against the same portfolio, so
    // damage done by one failed load would show in the checks after it.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        WriteFile(path, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        const std::string error = LoadPortfolioFile(path.c_str(), kept).GetString();
        // A cut can end the data in the middle of a value or leave too few bytes for a count, so
        // either error text will do.
        const bool archiveError = error == "An unexpected end of file was encountered while reading " + path + "." ||
                                  error == path + " contains an incorrect schema.";
        EXPECT_TRUE(archiveError) << "cut at " << cut << ": " << error;
        ASSERT_EQ(kept.GroupCount, 1) << "cut at " << cut;
        // The pointer is compared, not the symbol: the portfolio must still hold the very same
        // object, not an equal one built anew.
        ASSERT_EQ(kept.GetInvestment(0, 0), keep) << "cut at " << cut;
        EXPECT_EQ(kept.GetCurrentInvestmentIndex(), 1);
    }
    EXPECT_EQ(LoadPortfolioFile(PathOf("missing.nnp").c_str(), kept).IsEmpty(), false);
    WriteFile(path, bytes);
    // The whole file loads into the same portfolio and replaces what it held: KEEP gives way to
    // ABC, and the current investment goes from 1 to the file's 0.
    EXPECT_EQ(LoadPortfolioFile(path.c_str(), kept), CString());
    ASSERT_EQ(kept.GroupCount, 1);
    EXPECT_EQ(kept.GetInvestment(0, 0)->GetSymbol(), CString("ABC"));
    EXPECT_EQ(kept.GetCurrentInvestmentIndex(), 0);
}

// A signal whose record cannot be written: the disk fills up in the middle of the save.
class FailingSignalClasses : public ITradeSignalClasses, public FakeSignal {
public:
    // The signal's own members stay callable beside the class table's of the same names.
    using FakeSignal::Initialize;
    using FakeSignal::Reset;
    using FakeSignal::Serialize;
    using FakeSignal::SetTo;
    HRESULT Create(int, CCOMContainer& c) override
    {
        // The object hands itself out as the signal, so one instance plays both the class table
        // and the signal it makes.
        c.m_pTradeSignalBase = this;
        return S_OK;
    }
    void Initialize(ITradeSignalBase*, TTradeSysData<float>*) override {}
    void Reset(ITradeSignalBase*) override {}
    void Serialize(ITradeSignalBase*, CArchive& ar) override
    {
        // Throws only when storing, and so from inside the save, once part of the portfolio has
        // been written.
        if (ar.IsStoring()) AfxThrowFileException(CFileException::diskFull, 28, "portfolio");
    }
    void SetTo(ITradeSignalBase*, CCOMContainer*) override {}
};

TEST_F(PortfolioFiles, AFailedSaveLeavesThePreviousFile)
{
    CPortfolio p;
    FillFull(p);
    const std::string path = PathOf("kept.nnp");
    ASSERT_EQ(SavePortfolioFile(path.c_str(), p), CString());
    const std::vector<BYTE> before = ReadFile(path);
    FailingSignalClasses classes;
    SetTradeSignalClasses(&classes);
    // An investment of the second group, so the first group has already been stored when the
    // failure comes.
    CZEVAPortfolioInvestment* inv = p.GetInvestment(1, 0);
    inv->TradeSignalType = 0;
    inv->TradeSignalObjects.m_pTradeSignalBase = &classes;
    const CString error = SavePortfolioFile(path.c_str(), p);
    // The signal is a local declared after the portfolio and is destroyed before it. The pointer
    // has to be taken out first, or the portfolio's container would be left holding a dead object.
    // The class table hook is cleared for the same reason.
    inv->TradeSignalObjects.m_pTradeSignalBase = nullptr;
    inv->TradeSignalType = -1;
    SetTradeSignalClasses(nullptr);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(ReadFile(path), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) files += entry.is_regular_file();
    // The old file must be the only one left: anything the failed save began under another name
    // would be counted here.
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(SavePortfolioFile(PathOf("no/such/folder.nnp").c_str(), p).IsEmpty());
}

// Saves under a file-size limit below the file's size, in a child process (the limit would hold
// for every file the test program writes); the error text goes to stderr.
void SaveOverTheSizeLimit(const std::string& path, CPortfolio& p)
{
    // 64 bytes is well below what FillFull's portfolio needs, so the save runs into the limit
    // partway through.
    QxFileSizeLimit limit(64);
    // Exit code 2 keeps a limit that could not be set apart from the 0 the test waits for.
    if (!limit.IsSet()) std::_Exit(2);
    const CString error = SavePortfolioFile(path.c_str(), p);
    // The report goes to a file too.
    limit.Lift();
    fprintf(stderr, "[%s]", error.GetString());
    // _Exit does not flush the C streams, so the text is pushed out first. It also skips
    // destructors and exit handlers, so the child ends without the rest of the test program's
    // cleanup.
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST_F(PortfolioFiles, ASaveRefusedForSizeSaysSo)
{
    // In this style the child starts the test program again and runs this test up to the
    // EXPECT_EXIT, instead of going on from a bare fork, which is risky once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CPortfolio p;
    FillFull(p);
    const std::string path = PathOf("limited.nnp");
    // The message must name the file the caller asked for. The pattern leaves the folder open and
    // fixes only the end of the path.
    EXPECT_EXIT(SaveOverTheSizeLimit(path, p), ::testing::ExitedWithCode(0),
                "\\[The file size exceeds the limit allowed and cannot be saved: [^]]*limited\\.nnp\\.\\]");
    // No file was there before, and the refused save must not leave a partial one under that name.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The data-retrieval program opens a portfolio file and lists each investment's symbol and data
// location, in file order.
TEST_F(PortfolioFiles, ListingAsTheRetrievalProgramDoes)
{
    CPortfolio saved;
    saved.AddGroup(MakeGroup("A", 1, {"*IBM", "MSFT"}));
    saved.AddGroup(MakeGroup("B", 0, {"GE"}));
    saved.GetInvestment(0, 0)->DataLocation = "/data/ibm/";
    saved.GetInvestment(0, 1)->DataLocation = "/data/msft/";
    saved.GetInvestment(1, 0)->DataLocation = "/data/ge/";
    const std::string path = PathOf("list.nnp");
    ASSERT_EQ(SavePortfolioFile(path.c_str(), saved), CString());
    CPortfolio local;
    ASSERT_EQ(LoadPortfolioFile(path.c_str(), local), CString());
    std::string listing;
    // GetInvestmentAt numbers investments straight through the groups, so 2 is GE, the first of
    // group B. It gives null for 3, one past the last, and that ends the loop.
    for (int n = 0; CZEVAPortfolioInvestment* inv = local.GetInvestmentAt(n); ++n)
        listing += std::string(inv->GetSymbol().GetString()) + " " + inv->GetDataLocation().GetString() + "\n";
    // The star passed to MakeGroup is not part of the symbol, which reads IBM.
    EXPECT_EQ(listing, "IBM /data/ibm/\nMSFT /data/msft/\nGE /data/ge/\n");
}

} // namespace
