// The prediction file over engines that write tagged sections of their own: the whole file and
// the template byte for byte, the old forms still read, the refused headers, the repair from the
// backup, what a failed read leaves, portfolio files handed on and a save that fails half way.
#include "app/core/PredictionFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/PredictionFileStubs.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/ChartCtrl.h"
#include "interfaces/IData.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileSizeLimit.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace fs = std::filesystem;
using namespace predfilestubs;

namespace {

// Written by the layout, field by field: the header, the three engine sections, the trade-system
// section with the parameter record, the network system's section and the genetic-info chart.
const char kGoldenFile[] =
    "5a45564146696c6500295c8fc2f528084000000000544b424b0b00000046554e441600000047454e5321000000020000"
    "0001000000040000000100000007000000000000000100000008443a5c702e63737603414243000000000000d03f0000"
    "00000000e03f000000000000bc3f000000000000c03f000000000000c43f000000000000a83f000000000000e83f0000"
    "00000000c23f000000000000b83f000000000000b03f000000000000a03f000000000000903f000000000000b43f0000"
    "00000000c03f000000000000b03f0300000084030000060000000000184100409c4500409c4601000000020000000300"
    "000004000000020000005453474e2d000000020000000100000003000000010000000100000000ff00004b0000000000"
    "000000004940000000000000000000000000000059400100000001000000ff0000004b00000000000000000004400000"
    "000000000000000000000000394001000000000000000000ff004b00000000000000000000000000000000005940";
// The template of a moving-average system: flag 1, template version 1, no genetic-info rows.
const char kGoldenTemplate[] =
    "5a45564146696c6500295c8fc2f52808400100000001000000544b424b0b00000046554e441600000047454e53210000"
    "000200000000000000040000000100000007000000000000000100000008443a5c702e63737603414243000000000000"
    "d03f000000000000e03f000000000000bc3f000000000000c03f000000000000c43f000000000000a83f000000000000"
    "e83f000000000000c23f000000000000b83f000000000000b03f000000000000a03f000000000000903f000000000000"
    "b43f000000000000c03f000000000000b03f0300000084030000060000000000184100409c4500409c46010000000200"
    "000003000000040000000200000054534d412c000000";

// Offsets into the golden file.
constexpr size_t kVersionAt = 9;
// The signature takes nine bytes and the version, a double, eight: 9 + 8 = 17.
constexpr size_t kTemplateFlagAt = 17;
// The flag ends at 21 and three stub sections of eight bytes at 45; one more int stands before the
// type. A template carries its own version after the flag, so from there on these offsets do not
// fit it.
constexpr size_t kTradeTypeAt = 49;
// Two texts of varying length come earlier in the record, so this holds for the golden texts
// alone.
constexpr size_t kEntriesAt = 210;
constexpr size_t kGeneticVersionAt = 258;

// Takes the digits in pairs and stops at the end of the text; a single digit left over is dropped,
// and a pair that is not hexadecimal at all makes stoi throw.
std::string FromHex(const char* hex)
{
    std::string bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Bytes go through unsigned char because a negative char from 0x80 up would shift to a
    // negative index. For example 0xc5 gives digits[12] and digits[5], that is c5.
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Overwrites as many bytes as the argument's type has, in the machine's own byte order, so the
// type of the literal matters: 3.01 replaces the eight bytes of a double, 1 the four of an int.
// The whole value must lie inside the string, or replace would lengthen it.
template <class T> void Poke(std::string& bytes, size_t at, T value)
{
    bytes.replace(at, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // caller goes on. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The parameter record of the golden file.
TTradeSysParams GoldenParams()
{
    TTradeSysParams p;
    p.DataFileLoc = "D:\\p.csv";
    p.Symbol = "ABC";
    p.OptimizeIndicators = 1;
    p.ReservedInt = 7;
    p.UseMaxTradeValue = 0;
    p.UnlimitedVol = 1;
    p.ReservedValue1 = 0.25;
    p.ReservedValue2 = 0.5;
    p.OptimizationRatio = 0.75;
    // Sixty-fourths are exact in binary, so the record can be compared without tolerance. They add
    // up to 55/64, and normalising turns the first into (1/64) / (55/64) = 1/55.
    for (int i = 0; i < kRankWeightCount; ++i)
        p.RankWeights[i] = (i + 1) / 64.0;
    p.LongVolThresh = 0.125;
    p.ShortVolThresh = 0.0625;
    p.MaxOpenPos = 3;
    p.TrainingEntries = 900;
    p.AvgVolInterval = 6;
    p.CostPerTrade = 9.5f;
    p.MaxTradeValue = 5000.0f;
    p.StartingValue = 20000.0f;
    p.BuyPoint = 1;
    p.CoverPoint = 2;
    p.SellPoint = 3;
    p.ShortPoint = 4;
    p.PosAllowed = 2;
    return p;
}

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the window procedure has no way to the fixture; SetUp empties it for each test.
std::vector<Seen> g_sent;
// A non-zero answer to UM_OPENINGFILE tells the document that training could not be stopped.
LRESULT g_openingAnswer = 0;
int g_trainingAnswer = 0;

// Notes the four file messages and answers two questions, leaving the rest to the default
// procedure. The wParam of UM_OPENINGFILE is noted as 0 whatever came, so tests cannot match on
// it.
LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == UM_OPENINGFILE || m == UM_FILEOPENED || m == UM_FILEINITIALIZED || m == UM_ENGINESLINKED)
        g_sent.push_back({m, m == UM_OPENINGFILE ? 0 : w, l});
    if (m == UM_OPENINGFILE) return g_openingAnswer;
    // State query 1 brings the address of an int in lParam; the answer goes there and the result 1
    // says it was filled in.
    if (m == UM_QUERYSTATE && w == 1 && l) {
        *reinterpret_cast<int*>(l) = g_trainingAnswer;
        return 1;
    }
    return DefWindowProc(h, m, w, l);
}

// Gives each test an application, a document and a message window over stub engines. The document
// reaches the container, the manager and the engine creator through the application and static
// state, so SetUp connects all of these before it makes the document and TearDown takes the
// document down first.
class PredictionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        g_openingAnswer = 0;
        g_trainingAnswer = 0;
        m_app = std::make_unique<CZEVAApp>();
        m_app->m_pProgMngr = &m_manager;
        m_app->m_pCOMContainer = &m_container;
        // The creator is static and outlives the test, so the former one is kept and put back in
        // TearDown.
        m_previousCreator = CZEVADoc::SetEngineCreator(
            [](REFCLSID clsid, REFIID iid, void** out, const CString&, const CString&, CCoInitializer*) {
                return CreateStubEngine(clsid, iid, out);
            });
        WNDCLASS wc{};
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = "PredictionFileTestView";
        // The result is not looked at: name and procedure are the same for each test, so a class
        // left registered by an earlier one serves as well.
        RegisterClass(&wc);
        // A message-only window: it has a queue and a procedure but no place on the screen.
        m_view.Attach(CreateWindowEx(0, "PredictionFileTestView", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr));
        m_manager.SetMainView(&m_view);
        m_manager.m_nDataProvider = 4;
        m_portfolio = std::make_unique<CPortfolioDocument>(nullptr);
        // Reports of a failed open come through the portfolio document's shower and land in
        // m_reports; other boxes go to the recorder in m_boxes. Tests tell the two apart by where
        // a text turns up.
        m_portfolio->MessageShower = [this](const MessageBoxCall& call, int, const CString&) {
            m_reports.push_back(call.text.str());
            return IDOK;
        };
        m_doc = std::make_unique<CZEVADoc>();
        // Type 1 matches the type in the golden file, so opening that file keeps this engine
        // unless a test makes another first.
        ASSERT_TRUE(m_doc->CreateTradeSystem(1, 1, 0));
        m_doc->ResetGeneticInfoChart();
    }

    void TearDown() override
    {
        m_doc.reset();
        m_portfolio.reset();
        m_manager.ClearMainView();
        CZEVADoc::SetEngineCreator(m_previousCreator);
        // The manager and the container belong to the fixture, so the application must let go of
        // them before it is destroyed.
        m_app->m_pProgMngr = nullptr;
        m_app->m_pCOMContainer = nullptr;
        m_app.reset();
        m_container.ReleaseAll();
        // Detach leaves the CWnd without a handle, so its destructor has nothing left to destroy.
        if (HWND h = m_view.Detach()) DestroyWindow(h);
    }

    Tickerbook* Book() { return As<Tickerbook>(m_container.m_pTickerbook); }
    FundamentalData* Fundamentals() { return As<FundamentalData>(m_container.m_pFundamentalData); }
    Optimiser* Genetics() { return As<Optimiser>(m_container.m_pGeneticNN); }
    // An open may replace the trade system, so tests ask again after it instead of keeping the
    // pointer.
    TradeSystem* Trade() { return As<TradeSystem>(m_container.m_pTradeSystemBase); }

    // The engines and the chart as the golden file holds them.
    void MakeGoldenContent()
    {
        // The record goes into the engine and not into the document, since a save takes it from
        // there.
        Trade()->params = GoldenParams();
        m_doc->GetGeneticInfoChart()->AddValue(0, 50.0);
        m_doc->GetGeneticInfoChart()->AddValue(1, 2.5);
    }

    // Every engine forgets what it holds, so that a read shows what it gave them.
    void ForgetSections()
    {
        // The stubs start out holding the same values as the golden file, 11, 22, 33 and 45, so
        // without this a read that did nothing would pass.
        Book()->section.value = Fundamentals()->section.value = Genetics()->section.value = 0;
        Book()->section.reads = Fundamentals()->section.reads = Genetics()->section.reads = 0;
        if (Trade()) Trade()->section.value = Trade()->section.reads = 0;
    }

    // Takes what was posted so far, and forgets what the view heard.
    void Drain()
    {
        Posted();
        g_sent.clear();
    }

    // Pumps the view's queue through the procedure, so that posted messages join the sent ones in
    // g_sent, and returns all since the last clearing. Sent messages are noted at once and posted
    // ones at this point, so the order of the list is not the order of events.
    std::vector<Seen> Posted()
    {
        MSG msg;
        while (PeekMessage(&msg, m_view.GetSafeHwnd(), 0, 0, PM_REMOVE))
            ViewProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return g_sent;
    }

    bool Received(UINT message, WPARAM w, LPARAM l)
    {
        for (const Seen& s : Posted())
            if (s.message == message && s.wParam == w && s.lParam == l) return true;
        return false;
    }

    // The recorder keeps counting through a test, so loops compare with the count they started
    // from.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxCall& c : m_boxes.Calls())
            texts.push_back(c.text.str());
        return texts;
    }

    CString PathOf(const char* name) const { return CString((m_dir / name).c_str()); }

    CZEVAProgMngr m_manager{5, 5, 5, 30, 3};
    CCOMContainer m_container;
    std::unique_ptr<CZEVAApp> m_app;
    std::unique_ptr<CPortfolioDocument> m_portfolio;
    std::unique_ptr<CZEVADoc> m_doc;
    TEngineCreator m_previousCreator;
    ScopedMessageBoxRecorder m_boxes;
    std::vector<std::string> m_reports;
    CWnd m_view;
    qxtest::TempDir m_dir;
};

TEST_F(PredictionFileTest, SavesTheWholeFileByteForByte)
{
    MakeGoldenContent();
    const CString path = PathOf("golden.zvn");
    ASSERT_TRUE(m_doc->OnSaveDocument(path));
    EXPECT_EQ(ToHex(ReadBytes(path.str())), kGoldenFile);
    EXPECT_EQ(m_doc->GetFileVersion(), 3.02);
    EXPECT_EQ(m_doc->GetPathName(), path);
    EXPECT_FALSE(m_doc->IsModified());
    // What was written is the engine's record.
    EXPECT_EQ(m_doc->GetTradeSysParams(), GoldenParams());
    // The stub holds -1 until told otherwise; 4 is the manager's m_nDataProvider set in SetUp.
    EXPECT_EQ(Book()->dataProvider, 4);
}

TEST_F(PredictionFileTest, ReadsTheWholeFileIntoEveryEngine)
{
    const CString path = PathOf("golden.zvn");
    WriteBytes(path.str(), FromHex(kGoldenFile));
    ForgetSections();
    Drain();

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(Book()->section.value, 11);
    EXPECT_EQ(Fundamentals()->section.value, 22);
    EXPECT_EQ(Genetics()->section.value, 33);
    ASSERT_NE(Trade(), nullptr);
    EXPECT_EQ(Trade()->type, 1);
    EXPECT_EQ(Trade()->section.value, 45);
    EXPECT_EQ(m_doc->GetTradeSystemType(), 1);
    EXPECT_EQ(Book()->filePath, path);
    EXPECT_EQ(Book()->dataProvider, 4);
    EXPECT_EQ(Genetics()->scaling, Book()->scaling);

    // The record read, its weights normalised by way of the engine, the texts from the security;
    // handed to the engine.
    TTradeSysParams expected = GoldenParams();
    // The engine was of type 1 already, so the file's weights survive, scaled to a sum of 1. Both
    // texts come from the stub security object: its prices.csv replaces the path in the record.
    expected.NormalizeWeights();
    expected.DataFileLoc = "prices.csv";
    expected.Symbol = "ABC";
    EXPECT_EQ(m_doc->GetTradeSysParams(), expected);
    EXPECT_EQ(Trade()->params, expected);
    EXPECT_NEAR(m_doc->GetTradeSysParams().RankWeights[0], 1.0 / 55, 1e-15);

    CChartCtrl* chart = m_doc->GetGeneticInfoChart();
    ASSERT_EQ(chart->m_Lines.size(), 3u);
    ASSERT_EQ(chart->m_Lines[0].m_nCount, 1);
    EXPECT_EQ(chart->m_Lines[0].m_Values[0], 50.0);
    EXPECT_EQ(chart->m_Lines[1].m_Values[0], 2.5);

    EXPECT_EQ(m_doc->GetPathName(), path);
    EXPECT_EQ(m_doc->GetFileVersion(), 3.02);
    EXPECT_EQ(m_doc->TakeTemplateFlag(0), 0);
    EXPECT_FALSE(m_doc->IsModified());
    // The main view heard the type the document held before, then the file to initialise.
    EXPECT_TRUE(Received(UM_ENGINESLINKED, 1, 0));
    EXPECT_TRUE(Received(UM_FILEINITIALIZED, 0, 0));
    EXPECT_FALSE(Received(UM_FILEOPENED, 1, 0));
    // A good read refreshes the backup.
    EXPECT_EQ(ReadBytes(path.str() + ".bak"), FromHex(kGoldenFile));
    EXPECT_TRUE(Boxes().empty());

    // What is read is saved as read: saved, read and saved again, the same bytes.
    const CString first = PathOf("first.zvn"), second = PathOf("second.zvn");
    // The golden bytes are no measure here: the weights were normalised and the data file's name
    // replaced on reading, so this first save already differs from them. From then on nothing may
    // change.
    ASSERT_TRUE(m_doc->OnSaveDocument(first));
    ASSERT_TRUE(m_doc->OnOpenDocument(first));
    ASSERT_TRUE(m_doc->OnSaveDocument(second));
    EXPECT_EQ(ToHex(ReadBytes(second.str())), ToHex(ReadBytes(first.str())));
}

TEST_F(PredictionFileTest, ANewTradeSystemGivesTheDocumentItsRankWeights)
{
    const CString path = PathOf("golden.zvn");
    WriteBytes(path.str(), FromHex(kGoldenFile));
    // Type 0 in the document against type 1 in the file forces a new engine during the open,
    // unlike in the test before.
    ASSERT_TRUE(m_doc->CreateTradeSystem(0, 1, 0));
    Drain();

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    ASSERT_EQ(Trade()->type, 1);
    // The engine made for the file has its own weights; the rest is the file's record.
    TTradeSysParams expected = GoldenParams();
    // A default record stands for the new engine's weights, because the stub starts with one.
    expected.SetRankWeightsFrom(TTradeSysParams());
    expected.DataFileLoc = "prices.csv";
    EXPECT_EQ(m_doc->GetTradeSysParams(), expected);
    // The 0 is the type held before the open, not the 1 that was read.
    EXPECT_TRUE(Received(UM_ENGINESLINKED, 0, 0));
}

TEST_F(PredictionFileTest, TheLastFileIsRecordedAndTheBackupRefreshedAsSet)
{
    const CString path = PathOf("recorded.zvn"), refused = PathOf("refused.zvn");
    WriteBytes(path.str(), FromHex(kGoldenFile));
    WriteBytes(refused.str(), "not a prediction file");
    // Switches the refresh of the backup off; the open below must then leave no .bak file.
    m_manager.m_bAutoBackupZEVAFiles = FALSE;
    // The profile of the program's own key, given back at the end.
    const AFX_MODULE_STATE savedState = *AfxGetStaticModuleState();
    SetRegistryKey("Quarvex Tech");

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_FALSE(fs::exists(path.str() + ".bak"));
    EXPECT_EQ(GetProfileString("Open", "FileName", ""), path);
    // A file that is no prediction file is not the one to open next time.
    EXPECT_FALSE(m_doc->OnOpenDocument(refused));
    EXPECT_EQ(GetProfileString("Open", "FileName", ""), path);
    EXPECT_FALSE(fs::exists(refused.str() + ".bak"));

    const CString saved = PathOf("saved.zvn");
    ASSERT_TRUE(m_doc->OnSaveDocument(saved));
    EXPECT_EQ(GetProfileString("Open", "FileName", ""), saved);
    *AfxGetStaticModuleState() = savedState;
}

TEST_F(PredictionFileTest, TemplateIsWrittenWithoutGeneticInfoAndRecognised)
{
    CCOMContainer engines;
    FillContainer(engines, 0);
    As<TradeSystem>(engines.m_pTradeSystemBase)->params = GoldenParams();
    // Goes in with defaults and comes back as the engine's record, which shows that saving a
    // template fills the caller's parameters.
    TTradeSysParams params;
    const CString path = PathOf("golden.nnt");
    ASSERT_EQ(SaveTemplateFile(path, 0, 0, &engines, params), 1);
    EXPECT_EQ(ToHex(ReadBytes(path.str())), kGoldenTemplate);
    EXPECT_EQ(params, GoldenParams());
    // The provider number passed in goes to the security object, here 0 over the stub's -1.
    EXPECT_EQ(As<Tickerbook>(engines.m_pTickerbook)->dataProvider, 0);

    int templateVersion = 0;
    EXPECT_EQ(IsTemplateFile(path, &templateVersion), 1);
    EXPECT_EQ(templateVersion, 1);
    engines.ReleaseAll();

    // A prediction file, a 3.01 file and what is no prediction file are no templates.
    const CString whole = PathOf("whole.zvn");
    WriteBytes(whole.str(), FromHex(kGoldenFile));
    // A sentinel: a refusal must leave the caller's variable alone.
    templateVersion = -1;
    EXPECT_EQ(IsTemplateFile(whole, &templateVersion), 0);
    EXPECT_EQ(templateVersion, -1);
    std::string old = FromHex(kGoldenTemplate);
    // The version lies before the template's extra int, so the golden file's offset fits here too.
    // With 3.01 the flag of 1 no longer counts.
    Poke(old, kVersionAt, 3.01);
    WriteBytes(whole.str(), old);
    EXPECT_EQ(IsTemplateFile(whole, nullptr), 0);
    WriteBytes(whole.str(), "ZEVA");
    EXPECT_EQ(IsTemplateFile(whole, nullptr), 0);
    EXPECT_EQ(IsTemplateFile(PathOf("missing.nnt"), nullptr), 0);

    // Read by the document, the template has no genetic-info rows to read.
    m_doc->GetGeneticInfoChart()->AddValue(2, 7.0);
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_doc->TakeTemplateFlag(1), 1);
    EXPECT_EQ(m_doc->TakeTemplateFlag(0), 0);
    EXPECT_EQ(m_doc->GetTradeSystemType(), 0);
    EXPECT_EQ(Trade()->section.value, 44);
    EXPECT_EQ(m_doc->GetGeneticInfoChart()->m_Lines[2].m_Values.at(0), 7.0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PredictionFileTest, ReadsAVersion301FileIgnoringItsTemplateInt)
{
    std::string bytes = FromHex(kGoldenFile);
    Poke(bytes, kVersionAt, 3.01);
    // Version 3.01 has the int but gives it no meaning. Had the 1 been believed, the reader would
    // look for a template version next, and each following section would be read four bytes late.
    Poke(bytes, kTemplateFlagAt, 1);
    const CString path = PathOf("old.zvn");
    WriteBytes(path.str(), bytes);
    ForgetSections();

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_doc->GetFileVersion(), 3.01);
    EXPECT_EQ(m_doc->TakeTemplateFlag(0), 0);
    EXPECT_EQ(Trade()->section.value, 45);
    EXPECT_EQ(m_doc->GetGeneticInfoChart()->m_Lines[0].m_Values.at(0), 50.0);
    EXPECT_TRUE(Received(UM_FILEINITIALIZED, 0, 0));
}

TEST_F(PredictionFileTest, TheAssociatedDataFileIsReadOnlyFromAWholeFileThatIsNoTemplate)
{
    std::string old = FromHex(kGoldenFile);
    Poke(old, kVersionAt, 3.01);
    Poke(old, kTemplateFlagAt, 1);
    const std::string whole = FromHex(kGoldenFile);
    // The cuts fall at chosen places: 12 bytes end inside the version, which spans 9 to 16, and 26
    // leave the 21 bytes of header, the four of the tag and one of the value.
    const struct {
        const char* name;
        std::string bytes; // empty: no file
        BOOL makes;
        const char* expected;
    } cases[] = {
        {"3.02 file", whole, TRUE, "/data/ABC.csv"},
        {"3.01 file flagged 1", old, TRUE, "/data/ABC.csv"},
        {"3.02 template", FromHex(kGoldenTemplate), TRUE, ""},
        {"cut in the security data", whole.substr(0, 26), TRUE, ""},
        {"cut in the header", whole.substr(0, 12), TRUE, ""},
        {"no prediction file", "ZEVA", TRUE, ""},
        {"no security data object", whole, FALSE, ""},
        {"missing", "", TRUE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = PathOf("associated.zvn");
        // The name is reused, so the file of the case before must go or the missing case would
        // find it.
        fs::remove(path.str());
        if (!c.bytes.empty()) WriteBytes(path.str(), c.bytes);
        // Plays the maker of the security object and hands over one reference, or null to stand
        // for an object that could not be made. The stub names its file whatever it has read, so
        // an empty answer is the reader's own decision.
        const auto make = [&]() -> ITickerbook* {
            if (!c.makes) return nullptr;
            auto* book = new Tickerbook;
            book->dataFile = "/data/ABC.csv";
            book->AddRef();
            return book;
        };
        EXPECT_STREQ(ReadAssociatedDataFile(path, make), c.expected);
    }
}

TEST_F(PredictionFileTest, ReadsTheFirstTradeSystemAndGeneticInfoForms)
{
    // Trade-system section 1: type 0, 300 entries, cost 4.5, start 15000, ratio 0.25, positions 1
    // and five values read over; genetic info 1 with its extra int.
    const char kOldSections[] =
        "5a45564146696c6500295c8fc2f528084000000000544b424b0b00000046554e441600000047454e53210000000100"
        "0000000000002c010000000000000000124000000000004ccd40000000000000d03f0100000009000000090000000000"
        "00000000224000000000000022400900000054534d412c000000010000004d0000000100000003000000010000000100"
        "000000ff00004b0000000000000000004940000000000000000000000000000059400100000001000000ff0000004b00"
        "000000000000000004400000000000000000000000000000394001000000000000000000ff004b000000000000000000"
        "00000000000000005940";
    const CString path = PathOf("old-sections.zvn");
    WriteBytes(path.str(), FromHex(kOldSections));

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_doc->GetTradeSystemType(), 0);
    EXPECT_EQ(Trade()->section.value, 44);
    // The short old section lacks many fields, which keep the defaults of a new record.
    TTradeSysParams expected;
    // The file says 300, but 450 is the least for type 0.
    expected.TrainingEntries = 450;
    expected.CostPerTrade = 4.5f;
    expected.StartingValue = 15000.0f;
    expected.OptimizationRatio = 0.25;
    expected.PosAllowed = 1;
    expected.DataFileLoc = "prices.csv";
    expected.Symbol = "ABC";
    EXPECT_EQ(m_doc->GetTradeSysParams(), expected);
    EXPECT_EQ(m_doc->GetGeneticInfoChart()->m_Lines[0].m_Values.at(0), 50.0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PredictionFileTest, RefusedHeadersAreShownAndTouchNothing)
{
    const std::string notAFile =
        "This is not an ZEVA File\nYou can only open .zvn, .nnp or .nnb files directly.\nIf you are trying "
        "to open a data file, you must first\ncreate an ZEVA file then point it to the data file.\n\nFor "
        "further assistance, please contact\n" +
        GetSupportContact().str();
    const std::string older =
        "This is an older file then is currently\nsupported.  Please recreate this file.";
    const std::string newer =
        "This is a newer file then the current\nZEVA version.  Please update ZEVA in\norder to open it";
    std::string unterminated = FromHex(kGoldenFile);
    // Index 8 is the ninth and last byte of the signature, its closing zero.
    unterminated[8] = 'X';
    std::string v300 = FromHex(kGoldenFile), v303 = FromHex(kGoldenFile);
    Poke(v300, kVersionAt, 3.00);
    Poke(v303, kVersionAt, 3.03);
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"eight bytes", "ZEVAFile", notAFile},
        {"signature without its zero", unterminated, notAFile},
        {"version 3.00", v300, older},
        {"version 3.03", v303, newer},
    };
    const std::string backupBytes = "the previous backup";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = PathOf("refused.zvn");
        WriteBytes(path.str(), c.bytes);
        // A backup with bytes of its own shows both wrongs: being read in place of the file, or
        // being overwritten by it.
        WriteBytes(path.str() + ".bak", backupBytes);
        const size_t boxesBefore = m_boxes.Count();
        m_reports.clear();
        Drain();
        ForgetSections();

        // Read to its end: no failed-open report, the backup neither read nor refreshed; but not open.
        EXPECT_FALSE(m_doc->OnOpenDocument(path));
        ASSERT_EQ(m_boxes.Count(), boxesBefore + 1);
        EXPECT_EQ(Boxes().back(), c.message);
        EXPECT_EQ(ReadBytes(path.str() + ".bak"), backupBytes);
        EXPECT_EQ(ReadBytes(path.str()), c.bytes);
        EXPECT_EQ(Book()->section.reads + Trade()->section.reads, 0);
        EXPECT_TRUE(m_doc->GetPathName().IsEmpty());
        EXPECT_TRUE(m_reports.empty());
        // A refused header counts as a file dealt with, so wParam is 0; a read that breaks off
        // sends 1.
        EXPECT_TRUE(Received(UM_FILEOPENED, 0, 0));
        EXPECT_FALSE(Received(UM_FILEINITIALIZED, 0, 0));
    }
}

// An engine's section may end the read with an archive exception; the reference the reader took
// on the optimiser goes with it.
TEST_F(PredictionFileTest, ASectionCutShortLeavesNoReferenceBehind)
{
    const std::string good = FromHex(kGoldenFile);
    // Six bytes on from the tag's start leave the tag and two of the value's four bytes: the stub
    // accepts its tag and then runs out of data inside the value, which throws.
    std::string cut = good.substr(0, good.find("GENS") + 6);
    Optimiser* optimiser = Genetics();
    ASSERT_NE(optimiser, nullptr);
    // COM has no call that asks for the count, so it is taken from the result of a Release that
    // undoes this AddRef.
    optimiser->AddRef();
    const ULONG before = optimiser->Release();

    // The memory file works on the string's own buffer, so the string must outlive it and keep its
    // size.
    CMemFile file(reinterpret_cast<BYTE*>(cut.data()), static_cast<UINT>(cut.size()));
    CArchive ar(&file, CArchive::load);
    double version = 0;
    int templateFlag = 0;
    // Called directly, because OnOpenDocument turns the exception into a report and FALSE.
    EXPECT_THROW(SerializePredictionFile(ar, version, templateFlag, 0, m_doc->GetTradeSystemType(),
                                         &m_container, m_doc->GetTradeSysParams(), m_doc.get()),
                 CArchiveException);
    optimiser->AddRef();
    EXPECT_EQ(optimiser->Release(), before);
}

TEST_F(PredictionFileTest, UnknownGeneticInfoVersionLeavesTheChartAndReadsTheFile)
{
    std::string bytes = FromHex(kGoldenFile);
    // The genetic info is the last section, so its unknown version costs the chart alone and the
    // rest of the file is already read.
    Poke(bytes, kGeneticVersionAt, 3);
    const CString path = PathOf("genetic.zvn");
    WriteBytes(path.str(), bytes);
    m_doc->GetGeneticInfoChart()->AddValue(1, 9.0);

    EXPECT_TRUE(m_doc->OnOpenDocument(path));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Wrong Genetic Info Version\nPlease Contact Quarvex Technologies for\nSupport at " +
                              GetSupportContact().str());
    EXPECT_EQ(m_doc->GetGeneticInfoChart()->m_Lines[1].m_Values.at(0), 9.0);
    EXPECT_EQ(m_doc->GetPathName(), path);
    EXPECT_TRUE(Received(UM_FILEINITIALIZED, 0, 0));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(PredictionFileTest, TradeSystemTypeIsClampedAndEntriesRaised)
{
    // A type above 1 becomes 1 and one below 0 becomes 0; the least number of entries follows from
    // the corrected type, 450 for type 0 and 200 for type 1. So 300 entries stay with type 5 in
    // the file but rise to 450 with type -3.
    const struct {
        int typeInFile;
        int entriesInFile;
        int type;
        int entries;
    } cases[] = {
        {5, 300, 1, 300}, {-3, 300, 0, 450}, {0, 449, 0, 450},
        {1, 199, 1, 200}, {1, 449, 1, 449},  {0, 451, 0, 451},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.typeInFile << ", entries " << c.entriesInFile);
        std::string bytes = FromHex(kGoldenFile);
        Poke(bytes, kTradeTypeAt, c.typeInFile);
        Poke(bytes, kEntriesAt, c.entriesInFile);
        // The trade system's own section says which engine wrote it.
        const size_t tagAt = bytes.find("TSGN");
        // The two stubs refuse each other's tag, and a refused section would fail the read.
        bytes.replace(tagAt, 4, c.type == 0 ? "TSMA" : "TSGN");
        const CString path = PathOf("types.zvn");
        WriteBytes(path.str(), bytes);

        ASSERT_TRUE(m_doc->OnOpenDocument(path));
        ASSERT_NE(Trade(), nullptr);
        EXPECT_EQ(Trade()->type, c.type);
        EXPECT_EQ(m_doc->GetTradeSystemType(), c.type);
        EXPECT_EQ(m_doc->GetTradeSysParams().TrainingEntries, c.entries);
        EXPECT_EQ(Trade()->params.TrainingEntries, c.entries);
        EXPECT_TRUE(m_reports.empty());
    }
}

TEST_F(PredictionFileTest, WithoutADocumentTheEngineItselfGetsTheLeastEntries)
{
    // Read for a container alone: no document hands the raised count to the engine afterwards.
    const struct {
        int entriesInFile;
        int engineBefore;
        int entries;
    } cases[] = {{199, 150, 200}, {100, 0, 200}, {300, 150, 300}, {300, 250, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entries " << c.entriesInFile << ", engine " << c.engineBefore);
        std::string bytes = FromHex(kGoldenFile);
        Poke(bytes, kEntriesAt, c.entriesInFile);
        const CString path = PathOf("engines.zvn");
        WriteBytes(path.str(), bytes);
        ASSERT_NE(Trade(), nullptr);
        // The engine keeps its own count here and is lifted to 200 at least, while the caller's
        // record gets the file's: file 300 and engine 150 end as 300 and 200, file 300 and engine
        // 250 as 300 and 250.
        Trade()->params.TrainingEntries = c.engineBefore;

        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        double version = 3.02;
        int templateFlag = 0;
        TTradeSysParams params;
        ASSERT_EQ(SerializePredictionFile(ar, version, templateFlag, 4, 1, &m_container, params, nullptr), 1);
        EXPECT_EQ(params.TrainingEntries, c.entries);
        EXPECT_EQ(Trade()->params.TrainingEntries, std::max(c.engineBefore, 200));
    }
}

TEST_F(PredictionFileTest, AGeneticInfoChartOfOtherLinesIsResetToItsThree)
{
    // Four, two and no lines, against the three the document expects.
    for (const int extraLines : {1, -1, -3}) {
        SCOPED_TRACE(extraLines);
        m_doc->ResetGeneticInfoChart();
        CChartCtrl* chart = m_doc->GetGeneticInfoChart();
        if (extraLines > 0)
            chart->AddLine(0x123456, 0, 1, 10);
        else
            chart->m_Lines.erase(chart->m_Lines.begin() + (3 + extraLines), chart->m_Lines.end());
        const CString path = PathOf("lines.zvn");
        ASSERT_TRUE(m_doc->OnSaveDocument(path));

        ASSERT_TRUE(m_doc->OnOpenDocument(path));
        chart = m_doc->GetGeneticInfoChart();
        ASSERT_EQ(chart->m_Lines.size(), 3u);
        EXPECT_EQ(chart->m_Lines[0].m_crColor, 0x00FF00u);
        EXPECT_EQ(chart->m_Lines[2].m_crColor, 0xFF0000u);
        EXPECT_EQ(chart->m_Lines[1].m_Range.m_Max, 25);
    }
}

TEST_F(PredictionFileTest, MissingFileIsReadFromItsBackupUnderItsOwnPath)
{
    const CString path = PathOf("only-backup.zvn");
    WriteBytes(path.str() + ".bak", FromHex(kGoldenFile));
    ForgetSections();

    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_doc->GetPathName(), path);
    EXPECT_EQ(Trade()->section.value, 45);
    // The security object learns the path that was really read, while the document keeps the one
    // it was asked for, so a later save to the current path does not go to the backup.
    EXPECT_EQ(Book()->filePath, path + ".bak");
    EXPECT_EQ(ReadBytes(path.str() + ".bak"), FromHex(kGoldenFile));
    // Unlike a damaged file, a missing one is not written back from the backup by the open.
    EXPECT_FALSE(fs::exists(path.str()));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(PredictionFileTest, DamagedFileIsRepairedFromItsBackupAndKept)
{
    const std::string good = FromHex(kGoldenFile);
    std::string wrongSection = good;
    // Same length, so the sections after it stay in place and this tag alone is refused.
    wrongSection.replace(wrongSection.find("GENS"), 4, "XXXX");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the parameters", good.substr(0, kEntriesAt)},
        {"a section its engine refuses", wrongSection},
        {"no chart", good.substr(0, kGeneticVersionAt + 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = PathOf("damaged.zvn");
        WriteBytes(path.str(), c.bytes);
        WriteBytes(path.str() + ".bak", good);
        // Left over from the case before, it would hide that this case wrote none.
        fs::remove(path.str() + ".damaged");
        m_reports.clear();
        ForgetSections();

        ASSERT_TRUE(m_doc->OnOpenDocument(path));
        EXPECT_EQ(Trade()->section.value, 45);
        EXPECT_EQ(m_doc->GetPathName(), path);
        EXPECT_EQ(ReadBytes(path.str()), good);
        EXPECT_EQ(ReadBytes(path.str() + ".bak"), good);
        // The bytes that could not be read are kept beside the repaired file, exactly as they were
        // found.
        EXPECT_EQ(ReadBytes(path.str() + ".damaged"), c.bytes);
        EXPECT_TRUE(m_reports.empty());
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(PredictionFileTest, FailedReadOfFileAndBackupClearsTheEnginesAndThePath)
{
    const CString previous = PathOf("previous.zvn");
    WriteBytes(previous.str(), FromHex(kGoldenFile));
    ASSERT_TRUE(m_doc->OnOpenDocument(previous));
    Drain();
    // At 210 bytes the first three engines have already taken in their sections, so the engines
    // hold a mixture of two files when the read breaks off. That is why they must be cleared,
    // unlike after a cut in the header.
    const std::string cut = FromHex(kGoldenFile).substr(0, kEntriesAt);
    const CString path = PathOf("broken.zvn");
    WriteBytes(path.str(), cut);
    WriteBytes(path.str() + ".bak", cut);
    g_trainingAnswer = 1;

    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    // Nothing half read can be saved anywhere: no path, the engines cleared.
    EXPECT_TRUE(m_doc->GetPathName().IsEmpty());
    EXPECT_TRUE(m_doc->GetOpenPath().IsEmpty());
    EXPECT_FALSE(m_doc->SaveToCurrentPath());
    EXPECT_EQ(Book()->clears, 1);
    EXPECT_EQ(Trade()->clears, 1);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(ReadBytes(path.str()), cut);
    EXPECT_EQ(ReadBytes(path.str() + ".bak"), cut);
    EXPECT_EQ(ReadBytes(previous.str()), FromHex(kGoldenFile));
    EXPECT_FALSE(fs::exists(path.str() + ".damaged"));
    // The report says which file and why; while training it is only logged.
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].rfind("Failed to Open ZEVA File:\n" + path.str() + "\nCaused by Error: ", 0), 0u)
        << m_reports[0];
    EXPECT_GT(m_reports[0].size(),
              ("Failed to Open ZEVA File:\n" + path.str() + "\nCaused by Error: ").size());
    EXPECT_TRUE(Received(UM_FILEOPENED, 1, 0));
    EXPECT_FALSE(Received(UM_FILEINITIALIZED, 0, 0));
}

TEST_F(PredictionFileTest, AFileCutInItsVersionNeverBecomesThePathToSaveTo)
{
    const std::string good = FromHex(kGoldenFile);
    const CString previous = PathOf("previous.zvn");
    WriteBytes(previous.str(), good);
    ASSERT_TRUE(m_doc->OnOpenDocument(previous));
    // The signature whole, the version's eight bytes cut anywhere.
    for (size_t length = kVersionAt; length < kTemplateFlagAt; ++length) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const CString path = PathOf("cut.zvn");
        const std::string cut = good.substr(0, length);
        // Nine to sixteen bytes are written, and no backup exists to step in. The read breaks off
        // before the first engine is reached.
        WriteBytes(path.str(), cut);
        m_reports.clear();
        Drain();

        EXPECT_FALSE(m_doc->OnOpenDocument(path));
        ASSERT_EQ(m_reports.size(), 1u);
        EXPECT_EQ(m_reports[0].rfind("Failed to Open ZEVA File:\n" + path.str(), 0), 0u) << m_reports[0];
        // The engines still hold the previous file, and so does the document's path.
        EXPECT_EQ(Trade()->section.value, 45);
        EXPECT_EQ(m_doc->GetPathName(), previous);
        EXPECT_EQ(m_doc->GetOpenPath(), previous);
        EXPECT_TRUE(m_doc->DoFileSave());
        EXPECT_TRUE(m_doc->SaveToCurrentPath());
        EXPECT_EQ(ReadBytes(path.str()), cut);
        // The saves above may write the record as it was normalised on reading, so just the nine
        // signature bytes, zero included, are compared.
        EXPECT_EQ(ReadBytes(previous.str()).rfind(std::string(kPredictionFileSignature, 9), 0), 0u);
    }
}

// The start goes on after a start file that cannot be read, and the framework then names that file
// as the document's: it must stay nameless, so that nothing saves over it, deletes it or lists it.
TEST_F(PredictionFileTest, AStartFileThatCannotBeReadNeverBecomesTheDocumentsFile)
{
    const std::string good = FromHex(kGoldenFile);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a text file", "Date,Open,High,Low,Close\n"},
        {"cut in half", good.substr(0, good.size() / 2)},
    };
    // Without a list there would be nothing for SetPathName to enter the file in, and the check of
    // its first entry would prove nothing.
    m_app->m_pRecentFileList = std::make_unique<CRecentFileList>(0xE110, "Recent File List", "File%d", 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = PathOf("start.zvn");
        WriteBytes(path.str(), c.bytes);
        // Marks the open as that of the program's start file, for which a failed read still
        // answers TRUE.
        m_app->m_AutoRun.m_bStartFileGiven = 1;

        EXPECT_TRUE(m_doc->OnOpenDocument(path)); // the program's start goes on
        m_doc->SetPathName(path);                 // as the framework does after it
        EXPECT_TRUE(m_doc->GetPathName().IsEmpty());
        EXPECT_TRUE(m_doc->GetOpenPath().IsEmpty());
        EXPECT_TRUE((*m_app->m_pRecentFileList)[0].IsEmpty());
        EXPECT_FALSE(m_doc->SaveToCurrentPath());
        EXPECT_EQ(m_doc->DeleteOpenFile(), 0);
        EXPECT_EQ(ReadBytes(path.str()), c.bytes);
    }
    // A file the user saves under that name is the document's again.
    const CString saved = PathOf("start.zvn");
    // Saving fills the file with the document's own contents, which lifts the ban on the name; the
    // SetPathName below must take effect again.
    ASSERT_TRUE(m_doc->OnSaveDocument(saved));
    m_doc->SetPathName(saved, FALSE);
    EXPECT_EQ(m_doc->GetPathName(), saved);
}

TEST_F(PredictionFileTest, ABackupThatIsNoPredictionFileRepairsNothing)
{
    const CString previous = PathOf("previous.zvn");
    WriteBytes(previous.str(), FromHex(kGoldenFile));
    ASSERT_TRUE(m_doc->OnOpenDocument(previous));
    Drain();
    const std::string cut = FromHex(kGoldenFile).substr(0, kEntriesAt);
    const CString path = PathOf("broken.zvn");
    WriteBytes(path.str(), cut);
    // Too short for a signature, so the backup is refused by its header and may not replace the
    // file, damaged as that is.
    WriteBytes(path.str() + ".bak", "ZEVA");

    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    EXPECT_TRUE(m_doc->GetOpenPath().IsEmpty());
    EXPECT_EQ(Book()->clears, 1);
    EXPECT_EQ(ReadBytes(path.str()), cut);
    EXPECT_EQ(ReadBytes(path.str() + ".bak"), "ZEVA");
    EXPECT_FALSE(fs::exists(path.str() + ".damaged"));
    EXPECT_EQ(ReadBytes(previous.str()), FromHex(kGoldenFile));
    // The report gives the file's own failure, the end of its data.
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0],
              "Failed to Open ZEVA File:\n" + path.str() +
                  "\nCaused by Error: An unexpected end of file was encountered while reading " + path.str() +
                  ".");
    EXPECT_TRUE(Received(UM_FILEOPENED, 1, 0));
}

TEST_F(PredictionFileTest, MissingFileAndBackupKeepThePreviousFile)
{
    const CString previous = PathOf("previous.zvn");
    WriteBytes(previous.str(), FromHex(kGoldenFile));
    ASSERT_TRUE(m_doc->OnOpenDocument(previous));
    Drain();
    const CString path = PathOf("nowhere.zvn");

    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_doc->GetPathName(), previous);
    // No byte was read, so the engines keep the previous file's contents and the document its
    // path.
    EXPECT_EQ(Book()->clears, 0);
    EXPECT_EQ(Trade()->section.value, 45);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0],
              "Failed to Open ZEVA File:\n" + path.str() + "\nCaused by Error: File Doesn't Exist");
    EXPECT_TRUE(Received(UM_FILEOPENED, 1, 0));
    EXPECT_FALSE(fs::exists(path.str()));
}

TEST_F(PredictionFileTest, TrainingThatCannotStopFailsTheOpenCleanly)
{
    const CString path = PathOf("while-training.zvn");
    WriteBytes(path.str(), FromHex(kGoldenFile));
    WriteBytes(path.str() + ".bak", FromHex(kGoldenFile));
    // A training engine refuses its section.
    Trade()->section.failLoad = 1;
    // This stands for a view that could not stop the training. The good backup must not be used
    // then, since the refusal comes from a busy engine and not from the file.
    g_openingAnswer = 1;

    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], "Failed to Stop Training before opening file");
    EXPECT_TRUE(m_doc->GetPathName().IsEmpty());
    EXPECT_EQ(ReadBytes(path.str()), FromHex(kGoldenFile));
    EXPECT_EQ(ReadBytes(path.str() + ".bak"), FromHex(kGoldenFile));
    EXPECT_FALSE(fs::exists(path.str() + ".damaged"));
    EXPECT_EQ(m_reports.size(), 1u);
    // Nothing is saved over the good file; the view clears the engines once it stopped them.
    EXPECT_TRUE(m_doc->GetOpenPath().IsEmpty());
    EXPECT_EQ(Book()->clears + Trade()->clears, 0);
    EXPECT_TRUE(Received(UM_FILEOPENED, 1, 0));
}

TEST_F(PredictionFileTest, PortfolioFilesGoToThePortfolioDocument)
{
    const CString previous = PathOf("previous.zvn");
    WriteBytes(previous.str(), FromHex(kGoldenFile));
    ASSERT_TRUE(m_doc->OnOpenDocument(previous));
    ForgetSections();
    Drain();
    // The capitals show that the extension is compared without regard to case.
    for (const char* name : {"book.nnp", "book.NNB"}) {
        SCOPED_TRACE(name);
        const CString path = PathOf(name);
        const size_t boxesBefore = m_boxes.Count();
        EXPECT_FALSE(m_doc->OnOpenDocument(path));
        // The portfolio document tried it (and said it is missing); the prediction file stays.
        ASSERT_EQ(m_boxes.Count(), boxesBefore + 1);
        EXPECT_NE(Boxes().back().find("Failed to Open Portfolio File"), std::string::npos);
        EXPECT_EQ(m_doc->GetPathName(), previous);
        EXPECT_EQ(Book()->section.reads, 0);
        // An lParam of 1 marks a portfolio file; the prediction files in these tests bring 0.
        EXPECT_TRUE(Received(UM_FILEOPENED, 0, 1));
    }
}

TEST_F(PredictionFileTest, FailedSaveLeavesThePreviousFileByteForByte)
{
    const CString path = PathOf("kept.zvn");
    const std::string previous = FromHex(kGoldenFile);
    WriteBytes(path.str(), previous);
    // The stub fails after writing its tag, so part of the file is already out when the save gives
    // up.
    Trade()->section.failStore = 1;

    EXPECT_FALSE(m_doc->OnSaveDocument(path));
    EXPECT_EQ(ReadBytes(path.str()), previous);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(Boxes()[0].find("CTradeSystem Base"), std::string::npos) << Boxes()[0];
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // The failed save must also give up its busy state, or later saves would be refused.
    EXPECT_FALSE(m_doc->IsBusy());

    // A template that fails the same way leaves its previous file too.
    const CString templ = PathOf("kept.nnt");
    WriteBytes(templ.str(), "old template");
    EXPECT_EQ(SaveTemplateFile(templ, 0, 1, &m_container, m_doc->GetTradeSysParams()), 0);
    EXPECT_EQ(ReadBytes(templ.str()), "old template");
}

namespace {

// Saves the document under a file-size limit below the file's size, in a child process (the
// limit would hold for every file the test program writes); the box's text goes to stderr.
void SaveOverTheSizeLimit(CZEVADoc& doc, const CString& path, const ScopedMessageBoxRecorder& boxes)
{
    // Sixty-four bytes are fewer than the file needs, so the write runs into the limit partway.
    QxFileSizeLimit limit(64);
    // The exit codes tell the outcomes apart: 2 for a limit that could not be set, 3 for a save
    // that went through or did not show exactly one box, 0 for the expected refusal.
    if (!limit.IsSet()) std::_Exit(2);
    if (doc.OnSaveDocument(path) || boxes.Count() != 1) std::_Exit(3);
    // The report goes to a file too.
    limit.Lift();
    fprintf(stderr, "[%s]", boxes.Calls().back().text.GetString());
    // _Exit neither flushes streams nor runs destructors, so the text has to be pushed out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

TEST_F(PredictionFileTest, ASaveRefusedForSizeSaysSoAndLeavesThePreviousFile)
{
    // In this style the child runs the program anew up to the statement under test, SetUp
    // included. Its temporary directory can therefore differ, and the pattern leaves the folder
    // part of the path open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CString path = PathOf("limited.zvn");
    WriteBytes(path.str(), "previous");
    EXPECT_EXIT(SaveOverTheSizeLimit(*m_doc, path, m_boxes), ::testing::ExitedWithCode(0),
                "\\[The file size exceeds the limit allowed and cannot be saved: [^]]*limited\\.zvn\\.\\]");
    EXPECT_EQ(ReadBytes(path.str()), "previous");
}

TEST_F(PredictionFileTest, SaveIsRefusedWithoutPathAndWhileBusy)
{
    EXPECT_FALSE(m_doc->OnSaveDocument(CString()));
    // A save that comes in while a file is read (a message pumped by a box) is refused.
    std::string bytes = FromHex(kGoldenFile);
    // Version 3 is unknown and brings up a box in the middle of the read, which is the moment the
    // nested save is tried.
    Poke(bytes, kGeneticVersionAt, 3);
    const CString path = PathOf("reentered.zvn");
    WriteBytes(path.str(), bytes);
    const CString other = PathOf("other.zvn");
    // Starts as TRUE so that a hook that was not called fails the test too.
    BOOL nested = TRUE;
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxCall&) {
        nested = m_doc->OnSaveDocument(other);
        return IDOK;
    });
    EXPECT_TRUE(m_doc->OnOpenDocument(path));
    // The hook refers to locals of this test and took the recorder's place, so the former one is
    // put back before they go.
    SetMessageBoxHook(previous);
    EXPECT_FALSE(nested);
    EXPECT_FALSE(fs::exists(other.str()));
    EXPECT_FALSE(m_doc->IsBusy());
}

// ---- the built engine servers ----------------------------------------------------------------------

class PredictionFileServersTest : public comtest::RegisteredModulesTest {
protected:
    // Names the modules whose servers make the engines, so the document is created here with the
    // real classes and no stub creator.
    PredictionFileServersTest()
        : RegisteredModulesTest(
              {"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so", "Cognitor.so"})
    {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // A fatal failure in the base returns from its SetUp alone, so it has to be asked for
        // here. TearDown still runs after this return, which is why it checks the application for
        // null.
        if (HasFatalFailure()) return;
        m_app = std::make_unique<CZEVAApp>();
        m_app->m_pProgMngr = &m_manager;
        m_app->m_pCOMContainer = &m_container;
        m_doc = std::make_unique<CZEVADoc>();
        ASSERT_EQ(m_doc->IsEngineMissing(), 0);
        m_doc->ResetGeneticInfoChart();
    }
    void TearDown() override
    {
        m_doc.reset();
        if (m_app) {
            m_app->m_pProgMngr = nullptr;
            m_app->m_pCOMContainer = nullptr;
        }
        m_app.reset();
        m_container.ReleaseAll();
    }

    CZEVAProgMngr m_manager{5, 5, 5, 30, 3};
    CCOMContainer m_container;
    std::unique_ptr<CZEVAApp> m_app;
    std::unique_ptr<CZEVADoc> m_doc;
    ScopedMessageBoxRecorder m_boxes;
    qxtest::TempDir m_dir;
};

TEST_F(PredictionFileServersTest, AFileOfTheRealEnginesReopensAndSavesTheSameBytes)
{
    const std::string prices = m_dir / "SP500.csv";
    // Works on a copy in the temporary directory, so nothing can be written beside the shared test
    // data.
    fs::copy_file(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", prices);
    ITickerbook* book = m_container.m_pTickerbook;
    book->put_StockSymbol(CComBSTR("SP500"));
    book->put_DataFileLoc(CComBSTR(prices.c_str()));
    book->put_RequestedEntries(1000);
    int code = -1;
    book->LoadData(DATA_TYPE_FLOAT, &m_container, &code);
    ASSERT_EQ(code, TICKERBOOK_LOADED);
    m_container.m_pGeneticNN->LinkPtrs(&m_container, &m_manager);
    ASSERT_EQ(m_container.m_pGeneticNN->InitializeSolutions(10), S_OK);
    ASSERT_TRUE(m_doc->CreateTradeSystem(0, 0, 0));

    const CString first(m_dir / "first.zvn"), second(m_dir / "second.zvn"), third(m_dir / "third.zvn");
    ASSERT_TRUE(m_doc->OnSaveDocument(first));
    ASSERT_TRUE(m_doc->OnOpenDocument(first));
    EXPECT_EQ(m_doc->GetTradeSystemType(), 0);
    EXPECT_GE(m_doc->GetTradeSysParams().TrainingEntries, 450);
    ASSERT_TRUE(m_doc->OnSaveDocument(second));
    ASSERT_TRUE(m_doc->OnOpenDocument(second));
    ASSERT_TRUE(m_doc->OnSaveDocument(third));
    // (The first save differs: the moving-average engine takes its own ranking weights as it
    // writes its section, and the file's record carries them from then on.)
    EXPECT_EQ(ReadBytes(third.str()), ReadBytes(second.str()));
    // Two unreadable files would compare as equal empty strings; the size rules that out.
    EXPECT_GT(ReadBytes(third.str()).size(), 1000u);
    EXPECT_EQ(m_boxes.Count(), 0u);
}

} // namespace
