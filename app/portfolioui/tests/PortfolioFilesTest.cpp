/*
 * Drives a portfolio view through its window messages and commands and checks what ends up in the
 * portfolio: imported symbols, prediction files, engine results and the data of the open file. The
 * fixture's view, portfolio, engine slots and modified counter are shared by the steps of a test,
 * so many steps reset that counter or the groups first. An import runs on its own thread but takes
 * effect only when its notice is handled on the view's thread; hence a test starts it, calls
 * WaitForImport and then reads the portfolio. Dialogs are replaced by callbacks set on the view
 * after MakeView, and a recorder catches the message boxes. Engines are small stubs that a test
 * puts into the slots before it sends the message that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/PortfolioDocument.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioWebUploader.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

namespace {

// Looks at the first group alone and keeps the stored order, repeats included, so a duplicate that
// slipped through an import shows up in the comparison. Without a group the result is empty, which
// is what the header-only list expects.
std::vector<std::string> GroupSymbols(CPortfolio& portfolio)
{
    std::vector<std::string> out;
    if (CPortfolioGroup* group = portfolio.GetGroup(0))
        for (int i = 0; i < group->GetInvestmentCount(); ++i)
            out.push_back(group->GetInvestment(i)->GetSymbol().str());
    return out;
}

// An engine that answers only its identity.
template <class Stub> class CIdentifiedEngine : public Stub {
public:
    // The identity is fixed for the object's life, so a test can set up an engine whose results
    // count as the open file's and send others under a different identity.
    explicit CIdentifiedEngine(ULONGLONG id) : m_id(id) {}
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        // COM wants the out pointer cleared when an interface is refused, so that the caller is
        // not left with a stale value.
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant and Release destroys nothing: the stubs are locals or statics of a
    // test, and their lifetime is the test's business, not that of whoever holds a reference.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP get_ID(ULONGLONG* id) override
    {
        *id = m_id;
        return S_OK;
    }

private:
    ULONGLONG m_id;
};

// The open file's security data, which names only its symbol.
class CSymbolBook : public FakeTickerbook {
public:
    CString symbol = "OPEN";
    // Each call allocates a new string, which by the COM rules for out parameters belongs to the
    // caller.
    STDMETHOD(get_StockSymbol)(BSTR* out) override
    {
        *out = SysAllocString(symbol);
        return S_OK;
    }
};

// Adds to the view fixture a temporary directory, a view that believes itself offline and a
// bounded wait for the import thread. A test may call MakeView several times, once per case, while
// m_portfolio and m_modified carry on from one case to the next unless they are reset.
class PortfolioFiles : public pvtest::ViewFixture {
protected:
    // Offline: the investment update an import starts reaches for no server.
    CPortfoliosView& MakeView(BOOL create = TRUE)
    {
        CPortfoliosView& view = pvtest::ViewFixture::MakeView(create);
        view.SetOnlineCheck([] { return FALSE; });
        return view;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir.File(name);
        // Binary mode writes the line ends exactly as the literal has them. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Serves the view's messages until the symbol job's notice was handled (the limit only guards
    // against a hang).
    bool WaitForImport()
    {
        return WaitServingSentMessages(
            [this] {
                // The running flag falls when the notice is handled on this thread, so the
                // condition has to pump before it reads the flag; reading alone would wait for a
                // change that cannot come. Pumping also runs whatever else was posted, queued list
                // actions included.
                PumpUntilIdle();
                return !m_view->IsImportRunning();
            },
            5, qxtest::kHangGuardMs);
    }
    void TearDown() override
    {
        // A test's local stubs are already destroyed when TearDown runs. The slots are emptied
        // before the base teardown so that nothing done there reaches an engine through them.
        m_engines.m_pGeneticNN = nullptr;
        m_engines.m_pTradeSystemBase = nullptr;
        m_engines.m_pTickerbook = nullptr;
        pvtest::ViewFixture::TearDown();
    }
    // As a fixture member it is new for each test and still exists during TearDown.
    comtest::TempDir m_dir;
};

// Symbols are trimmed, put in upper case and taken once, in the order of their first appearance.
// In four.csv the heading is skipped and abc repeats ABC, so three data rows give ABC and XYZ and
// the box says 2. In plain.txt there is no heading, the first line is already a symbol, and the
// blank line adds nothing. A list with nothing but a heading gets a different message and must
// leave the modified count at 0.
TEST_F(PortfolioFiles, SymbolListsAddTheirDistinctSymbols)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> symbols;
        const char* message; // the box shown, "" for none
    } cases[] = {
        {"four.csv",
         "Symbol,Name\nABC,One\nabc,Again\nXYZ,Two\n",
         {"ABC", "XYZ"},
         "Completed importing 2 symbols"},
        {"plain.txt", " msft \nIBM\n\n", {"MSFT", "IBM"}, "Completed importing 2 symbols"},
        {"header.csv", "Symbol\n", {}, "No Symbols to Import"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_portfolio.RemoveAllGroups();
        // Reset after the groups are cleared, so that a count left by the preceding case cannot
        // pass for a change made by this import.
        m_modified = 0;
        MakeView();
        ScopedMessageBoxRecorder boxes;
        const int rows = m_view->GetList().GetItemCount();
        ASSERT_TRUE(m_view->StartSymbolImport(Write(c.name, c.text).c_str()));
        // The list and the boxes follow the thread's notice, on this thread.
        EXPECT_TRUE(m_view->IsImportRunning());
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(m_view->GetList().GetItemCount(), rows);
        ASSERT_TRUE(WaitForImport());
        EXPECT_EQ(GroupSymbols(m_portfolio), c.symbols);
        // The portfolio's row count includes more than investments: one group with one investment
        // makes three rows, the group, the investment and the totals. The control must show just
        // as many once the notice was handled.
        EXPECT_EQ(m_view->GetList().GetItemCount(), m_portfolio.GetListRowCount());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text.str(), c.message);
        if (c.symbols.empty()) {
            EXPECT_EQ(m_modified, 0) << "nothing imported leaves the document as it was";
        } else {
            EXPECT_GT(m_modified, 0);
        }
    }
}

// The start succeeds although the file does not exist; that it cannot be read comes out only in
// the job. It then ends without a box, unlike a readable list without symbols, which reports "No
// Symbols to Import".
TEST_F(PortfolioFiles, AnUnreadableListEndsSilently)
{
    MakeView();
    ScopedMessageBoxRecorder boxes;
    ASSERT_TRUE(m_view->StartSymbolImport(m_dir.File("missing.csv").c_str()));
    ASSERT_TRUE(WaitForImport());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(m_modified, 0);
    EXPECT_EQ(m_portfolio.GroupCount, 0) << "no group is made for nothing";
}

// The closing request is refused until the import's notice reached the view, also after its
// thread ended.
TEST_F(PortfolioFiles, ClosingIsVetoedUntilTheImportHasFinishedOnTheViewsThread)
{
    MakeView();
    ScopedMessageBoxRecorder boxes;
    ASSERT_TRUE(m_view->StartSymbolImport(Write("list.csv", "ABC\n").c_str()));
    // Sent straight after the start with no pumping in between. Even if the thread has ended by
    // now, its notice is still unhandled, so the answer does not depend on how fast the thread is.
    EXPECT_EQ(m_view->SendMessage(UM_APPCLOSING, 0, 0), CPortfoliosView::kNotReadyToClose);
    ASSERT_TRUE(WaitForImport());
    // An accepted closing request answers 0 and also stops the view for good, which is why the
    // start that follows is refused. Before the wait the same request left the import running.
    EXPECT_EQ(m_view->SendMessage(UM_APPCLOSING, 0, 0), 0);
    EXPECT_FALSE(m_view->StartSymbolImport(Write("more.csv", "XYZ\n").c_str()))
        << "a stopped view starts none";
}

// The extension decides, in any letter case: B.NNB and c.Nnt count as portfolio files. The name nn
// has no extension at all and must be turned down without trouble.
TEST_F(PortfolioFiles, PortfolioFilesAreNeverInvestments)
{
    for (const char* path : {"a.nnp", "B.NNB", "c.Nnt"})
        EXPECT_TRUE(CPortfoliosView::IsPortfolioFileName(path)) << path;
    for (const char* path : {"a.zvn", "nn", "a.csv"})
        EXPECT_FALSE(CPortfoliosView::IsPortfolioFileName(path)) << path;
}

TEST_F(PortfolioFiles, AddToPortfolioWithOneSymbolOpensTheEditorWithIt)
{
    MakeView();
    CString seenSymbol;
    CString seenLocation;
    int opened = 0;
    // Takes the place of the investment editor. Answering FALSE cancels it, so the test sees what
    // the editor was offered without adding an investment.
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments& n) {
        ++opened;
        // The symbol list can be empty, as when the editor opens without a preset. seenSymbol then
        // keeps its earlier value, while the location is overwritten at each opening; the final
        // check relies on this difference.
        if (n.Symbols.GetSize() > 0) seenSymbol = n.Symbols[0];
        seenLocation = n.Template.GetDataLocation();
        return FALSE;
    });
    auto request = std::make_unique<TAddSymbolsRequest>();
    request->Symbol = "QQQ";
    request->SecondText = "/data/QQQ.csv";
    // release() gives the record up along with the message: nothing here frees it afterwards, and
    // the test must not touch it again.
    m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, reinterpret_cast<LPARAM>(request.release()));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seenSymbol.str(), "QQQ");
    EXPECT_EQ(seenLocation.str(), "/data/QQQ.csv");

    // The preset is used once: the next editor opens empty.
    m_view->AddInvestments();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(seenSymbol == "QQQ" && seenLocation.IsEmpty());
}

TEST_F(PortfolioFiles, AddToPortfolioWithAListAddsTheDistinctSymbolsWithoutADialog)
{
    MakeView();
    int opened = 0;
    // The comma expression counts the call and then answers FALSE, so an editor opened by mistake
    // shows in the count and adds nothing.
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments&) { return ++opened, FALSE; });
    ScopedMessageBoxRecorder boxes;
    auto request = std::make_unique<TAddSymbolsRequest>();
    // The flag is what makes the view take Pairs as a list to add; the same kind of record without
    // it is turned down further below.
    request->dwFlags = 1;
    // Trimmed and in upper case, the first two pairs are both AAA. The first one wins together
    // with its name, so the investment is called Alpha and not again. BBB comes with an empty name
    // and is added all the same.
    request->Pairs = {{"aaa", "Alpha"}, {" AAA ", "again"}, {"BBB", ""}};
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, reinterpret_cast<LPARAM>(request.release())), 1);
    ASSERT_TRUE(WaitForImport());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(GroupSymbols(m_portfolio), (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_EQ(m_portfolio.GetGroup(0)->GetInvestment(0)->GetName().str(), "Alpha");

    // A list without the flag, or an empty record, adds nothing.
    auto unflagged = std::make_unique<TAddSymbolsRequest>();
    unflagged->Pairs = {{"CCC", ""}};
    // The record is given up even though the view turns it down; the answer 0 does not hand it
    // back to the sender.
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, reinterpret_cast<LPARAM>(unflagged.release())), 0);
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, 0), 0);
    EXPECT_EQ(m_portfolio.GetGroup(0)->GetInvestmentCount(), 2);
}

TEST_F(PortfolioFiles, ResultsAreTakenOnlyFromTheOpenFilesEngines)
{
    // The identities differ only in their high half: the whole value must count.
    constexpr ULONGLONG kOpen = 0x100000007ULL;
    // Cut to 32 bits, kOpen would be 7 as well, and a handler comparing just the low half would
    // accept results meant for another file.
    constexpr ULONGLONG kOther = 0x7ULL;
    // The investment keeps the trade system's objects: they outlive the portfolio.
    static CIdentifiedEngine<enginestubs::StubGeneticNN<>> optimiser(kOpen);
    static CIdentifiedEngine<enginestubs::StubTradeSystemBase<>> system(kOpen);
    m_engines.m_pGeneticNN = &optimiser;
    m_engines.m_pTradeSystemBase = &system;
    pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CZEVAPortfolioInvestment* investment = pvtest::AddInvestment(m_portfolio, 0, "XYZ");
    MakeView();
    // Shows every column in identity order, so that the prediction and trade-system columns are
    // there to be repainted. With those columns hidden, the repaint checks below would have no
    // cell to find.
    ASSERT_TRUE(m_view->InstallColumnSet(FormatShownColumns([](int) { return true; }),
                                         FormatIdentityColumnOrder(), "All"));
    m_view->RebuildColumns();

    TPredSysResults prediction;
    // Written in lower case on purpose: the record must find the investment XYZ regardless of
    // case, and the stored copy then carries the investment's spelling.
    prediction.Name = "xyz";
    prediction.Stat1 = 0.75;
    // The identity travels in WPARAM, which holds all of it only where WPARAM is 64 bits wide.
    // Results under a foreign identity must leave no trace, so the stored record, the modified
    // count and the repainted cells are checked as well as the answer.
    EXPECT_EQ(m_view->SendMessage(UM_PREDSYSRESULTS, static_cast<WPARAM>(kOther),
                                  reinterpret_cast<LPARAM>(&prediction)),
              0);
    EXPECT_EQ(investment->PredSysResults.Stat1, 0);
    EXPECT_EQ(m_modified, 0);
    EXPECT_TRUE(Repainted().empty());

    EXPECT_EQ(m_view->SendMessage(UM_PREDSYSRESULTS, static_cast<WPARAM>(kOpen),
                                  reinterpret_cast<LPARAM>(&prediction)),
              1);
    EXPECT_EQ(investment->PredSysResults.Stat1, 0.75);
    EXPECT_EQ(investment->PredSysResults.Name.str(), "XYZ")
        << "the record is filed under the investment's symbol";
    EXPECT_GT(m_modified, 0);
    const int row = m_portfolio.GetInvestmentRow(investment);
    ASSERT_GE(row, 0);
    const auto repainted = Repainted();
    // Looks for one cell, given as row and column, among those repainted instead of comparing the
    // whole list, as other cells may be repainted along with it.
    EXPECT_TRUE(
        std::count(repainted.begin(), repainted.end(), std::make_pair(row, int(kColFirstPrediction))) > 0);

    TPredSysResults stranger;
    stranger.Name = "NOPE";
    EXPECT_EQ(m_view->SendMessage(UM_PREDSYSRESULTS, static_cast<WPARAM>(kOpen),
                                  reinterpret_cast<LPARAM>(&stranger)),
              0)
        << "no investment holds the symbol";

    TTradeSysResults trades;
    trades.Name = "XYZ";
    // Forgets the cells repainted for the prediction, so that the next checks see those of the
    // trade results alone.
    ClearRepainted();
    EXPECT_EQ(m_view->SendMessage(UM_TRADESYSRESULTS, static_cast<WPARAM>(kOther),
                                  reinterpret_cast<LPARAM>(&trades)),
              0);
    EXPECT_TRUE(Repainted().empty());
    EXPECT_EQ(m_view->SendMessage(UM_TRADESYSRESULTS, static_cast<WPARAM>(kOpen),
                                  reinterpret_cast<LPARAM>(&trades)),
              1);
    const auto tradeCells = Repainted();
    EXPECT_TRUE(
        std::count(tradeCells.begin(), tradeCells.end(), std::make_pair(row, int(kColFirstTradeSystem))) > 0);
}

TEST_F(PortfolioFiles, ANewPortfolioIsHandedOverOnlyWithAGroup)
{
    pvtest::AddInvestment(m_portfolio, 0, "OLD");
    MakeView();
    ScopedMessageBoxRecorder boxes;
    BOOL create = FALSE;
    CPortfolio* edited = nullptr;
    // Called by the wizard while the view temporarily shows the portfolio being made. It captures
    // create by reference, so the same callback first cancels and later accepts. When it accepts,
    // the new group is handed to the portfolio and not freed here.
    m_view->SetGroupAdder([&](CPortfolio& portfolio) {
        edited = &portfolio;
        EXPECT_EQ(m_view->GetPortfolio(), &portfolio) << "the group is made in the new portfolio";
        EXPECT_TRUE(m_view->IsNewPortfolioMode());
        if (create) portfolio.AddGroup(new CPortfolioGroup);
        return create;
    });
    EXPECT_EQ(m_view->RunNewPortfolioWizard(), nullptr);
    // Proves that the callback ran. Only the address is compared: after a cancelled wizard the
    // portfolio behind it must not be read.
    EXPECT_NE(edited, nullptr);
    EXPECT_EQ(m_view->GetPortfolio(), &m_portfolio) << "cancelling keeps the previous portfolio";
    EXPECT_FALSE(m_view->IsNewPortfolioMode());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(), "Create Portfolio Group");

    create = TRUE;
    std::unique_ptr<CPortfolio> made = m_view->RunNewPortfolioWizard();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GroupCount, 1);
    EXPECT_EQ(m_view->GetPortfolio(), &m_portfolio)
        << "until the caller adopts it, the view keeps the old one";
    m_view->SetViewPortfolio(made.get());
    EXPECT_EQ(m_view->GetPortfolio(), made.get());
    // The wizard's portfolio belongs to made and is destroyed when the test returns, before
    // TearDown. The view is pointed back at the fixture's portfolio first, so that it does not
    // keep an address that is no longer valid.
    m_view->SetViewPortfolio(&m_portfolio);
}

// A new portfolio's first group asks for its files; what is chosen goes into the portfolio the
// caller adopts, never into the one the view shows until then.
TEST_F(PortfolioFiles, ANewPortfoliosFilesGoIntoThePortfolioItsCallerAdopts)
{
    pvtest::AddInvestment(m_portfolio, 0, "OLD");
    MakeView();
    m_view->SetGroupEditorRunner([](CPortfolioGroupEditor& editor) {
        editor.m_GroupCopy.Name = "Fresh";
        return static_cast<INT_PTR>(IDOK);
    });
    // Reports no file as processed yet answers IDOK. That count limits what is kept only after a
    // cancel, so both prediction files stay.
    m_view->SetMassImportRunner([](const TMassImportParams&, int* processed) {
        *processed = 0;
        return static_cast<int>(IDOK);
    });
    const std::string a = Write("a.csv", "A\n"), b = Write("b.csv", "B\n"), list = Write("list.csv", "ABC\nXYZ\n");
    const struct {
        std::vector<std::string> chosen;
        bool listImport;
        std::vector<std::string> symbols;
    } cases[] = {
        // Two files are added as prediction files, one list is imported.
        {{a, b}, false, {}},
        {{list}, true, {"ABC", "XYZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        m_view->SetFilesChooser([&](const CString&, CStringArray& paths) {
            for (const std::string& p : c.chosen)
                paths.Add(p.c_str());
            return TRUE;
        });
        std::unique_ptr<CPortfolio> made;
        {
            // The wizard's boxes get a recorder of their own, whose block ends before the second
            // recorder is made; otherwise the import's boxes would mix with the two expected here.
            // made is declared outside the block because it is needed after it.
            ScopedMessageBoxRecorder boxes;
            made = m_view->RunNewPortfolioWizard();
            ASSERT_NE(made, nullptr);
            std::vector<std::string> shown;
            for (const auto& call : boxes.Calls())
                shown.push_back(call.text.str());
            EXPECT_EQ(shown, (std::vector<std::string>{"Create Portfolio Group", "Add ZEVA Files"}));
        }
        ASSERT_EQ(made->GroupCount, 1);
        EXPECT_EQ(made->GetGroup(0)->Name, CString("Fresh"));
        // Until the caller adopts it, nothing runs: a pumped message would reach the old portfolio.
        EXPECT_EQ(m_view->GetQueuedListActionCount(), 0);
        EXPECT_FALSE(m_view->IsImportRunning());
        EXPECT_EQ(made->GetInvestmentCount(), 0);

        ScopedMessageBoxRecorder boxes;
        // Adoption sets the held-back files going: a single list starts its import at once,
        // several files are queued as one action. Before this line neither has happened, and made
        // has a group without investments.
        m_view->SetViewPortfolio(made.get());
        if (c.listImport) {
            ASSERT_TRUE(m_view->IsImportRunning());
            ASSERT_TRUE(WaitForImport());
            EXPECT_EQ(GroupSymbols(*made), c.symbols);
        } else {
            EXPECT_EQ(m_view->GetQueuedListActionCount(), 1);
            // Calls the handler directly instead of pumping, so that just the queued actions run.
            // Two files make one action, which adds both.
            while (m_view->GetQueuedListActionCount() > 0)
                m_view->OnProcessListActions(0, 0);
            EXPECT_EQ(made->GetInvestmentCount(), 2);
        }
        EXPECT_EQ(m_portfolio.GetInvestmentCount(), 1) << "the old portfolio is left as it was";
        // Must come before made is destroyed at the end of the pass. It is a change of portfolio
        // too, and it must not set the same files going a second time.
        m_view->SetViewPortfolio(&m_portfolio);
        EXPECT_EQ(m_view->GetQueuedListActionCount(), 0) << "the files were added once";
    }
}

// Two messages follow one rule: the open file's symbol goes to the current investment, and only if
// that has none. The investment with a symbol is tried first, while m_modified is still 0, since
// nothing resets the counter in between.
TEST_F(PortfolioFiles, LoadedDataNamesOnlyACurrentInvestmentWithoutASymbol)
{
    CSymbolBook book;
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* unnamed = pvtest::AddInvestment(m_portfolio, 0, "");
    CZEVAPortfolioInvestment* named = pvtest::AddInvestment(m_portfolio, 0, "KEEP");
    MakeView();
    m_portfolio.SetCurrentInvestment(named);
    m_view->SendMessage(UM_DATALOADED, 0, 0);
    EXPECT_EQ(named->GetSymbol().str(), "KEEP");
    EXPECT_EQ(m_modified, 0);

    m_portfolio.SetCurrentInvestment(unnamed);
    m_view->SendMessage(UM_TRADESYSDATALOADED, 0, 0);
    EXPECT_EQ(unnamed->GetSymbol().str(), "OPEN");
    EXPECT_GT(m_modified, 0);
}

TEST_F(PortfolioFiles, TheOpenFileBecomesAnInvestmentUnlessItIsAPortfolioFile)
{
    CSymbolBook book;
    m_engines.m_pTickerbook = &book;
    MakeView();
    // The three portfolio extensions, one of them in upper case, and an empty path are each
    // answered with 0 and add no investment.
    for (const char* path : {"/files/a.nnp", "/files/a.NNB", "/files/a.nnt", ""})
        EXPECT_EQ(m_view->AddOpenFile(path), 0) << path;
    EXPECT_EQ(m_portfolio.GetInvestmentCount(), 0);

    EXPECT_EQ(m_view->AddOpenFile("/files/OPEN.zvn"), 1);
    ASSERT_EQ(m_portfolio.GroupCount, 1) << "the first group is made for it";
    CZEVAPortfolioInvestment* investment = m_portfolio.GetInvestment(0, 0);
    ASSERT_NE(investment, nullptr);
    EXPECT_EQ(investment->PredictionFile.str(), "/files/OPEN.zvn");
    EXPECT_EQ(investment->GetSymbol().str(), "OPEN");
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), investment);
    EXPECT_GT(m_modified, 0);
}

TEST_F(PortfolioFiles, AnOpenedFileSelectsItsInvestmentOrBecomesTheFirst)
{
    CSymbolBook book;
    m_engines.m_pTickerbook = &book;
    MakeView();
    m_view->SelectFileInvestment("/files/OPEN.zvn");
    ASSERT_EQ(m_portfolio.GetInvestmentCount(), 1) << "without a group the file is added";

    int index = -1;
    // Added to the portfolio directly, not through the view, so the investment is not made current
    // on the way and the next calls have something to change.
    CZEVAPortfolioInvestment* other =
        m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/files/Other.zvn", 0);
    ASSERT_NE(other, nullptr);
    // Differs from the stored path by one letter's case, so it matches nothing. As a group exists
    // by now, the unknown file is not added either: the count at the end is still 2.
    m_view->SelectFileInvestment("/files/other.zvn");
    EXPECT_NE(m_portfolio.GetCurrentInvestment(), other) << "paths compare exactly";
    m_view->SelectFileInvestment("/files/Other.zvn");
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), other);
    EXPECT_EQ(m_portfolio.GetInvestmentCount(), 2) << "a known file adds nothing";
}

} // namespace

// The list's first investment (three rows: group, investment, totals) publishes the portfolio at
// once when the web export is on; later ones wait for the export timer.
TEST_F(PortfolioFiles, TheImportsFirstInvestmentStartsTheWebExport)
{
    const struct {
        int exportOn;
        const char* list;
        bool exported;
    } cases[] = {{1, "ABC\n", true}, {1, "ABC\nXYZ\n", false}, {0, "ABC\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        m_portfolio.RemoveAllGroups();
        // Stored before the view is made, so the view finds the setting however early it reads its
        // profile.
        WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", c.exportOn);
        MakeView();
        m_view->SetOnlineCheck([] { return FALSE; });
        // The view and its export have separate online checks. The view stays offline, so the
        // import fetches nothing, while the export takes itself to be online and writes its page.
        m_view->GetViewExport().SetOnlineCheck([] { return TRUE; });
        const std::string page = m_view->GetWebUploader().GetBufferFile().str();
        std::filesystem::create_directories(std::filesystem::path(page).parent_path());
        // A page left by the case before would pass for one written now. Removing a file that is
        // not there is no error, so the first pass needs no special treatment.
        std::filesystem::remove(page);
        ScopedMessageBoxRecorder boxes;
        ASSERT_TRUE(m_view->StartSymbolImport(Write("list.txt", c.list).c_str()));
        ASSERT_TRUE(WaitForImport());
        ASSERT_GT(m_portfolio.GetInvestmentCount(), 0);
        // The page may be looked for only when no export is running any more; an earlier look
        // could miss one still being written. Where none was started, the count is 0 already.
        ASSERT_TRUE(
            WaitServingSentMessages([this] { return m_view->GetRunningExports() == 0; }, 5, INFINITE));
        EXPECT_EQ(std::filesystem::exists(page), c.exported);
    }
}

namespace {

// The open file's security data: symbol, name, data file, bar interval and codes.
class COpenFileBook : public FakeTickerbook {
public:
    STDMETHOD(get_StockSymbol)(BSTR* out) override { return Text(out, "ABC"); }
    STDMETHOD(get_SecuritysName)(BSTR* out) override { return Text(out, "Abc Corp"); }
    STDMETHOD(get_DataFileLoc)(BSTR* out) override { return Text(out, "/data/ABC~5.csv"); }
    // The comma operator stores the value first and then yields S_OK as the result; the getters
    // below work the same way.
    STDMETHOD(get_IsIntradayData)(LONG* out) override { return *out = 1, S_OK; }
    STDMETHOD(get_IntradayInterval)(INT* out) override { return *out = 5, S_OK; }
    STDMETHOD(get_SecurityType)(SHORT* out) override { return *out = 2, S_OK; }
    STDMETHOD(get_Sector)(int* out) override { return *out = 7, S_OK; }
    STDMETHOD(get_Industry)(int* out) override { return *out = 31, S_OK; }

private:
    // Allocates a new string for each call, since the caller of such a getter frees what it
    // receives.
    static HRESULT Text(BSTR* out, const char* text)
    {
        *out = SysAllocString(CString(text));
        return S_OK;
    }
};

// The open file's optimiser: its correlation and progress.
class CReportingOptimiser : public CIdentifiedEngine<enginestubs::StubGeneticNN<>> {
public:
    CReportingOptimiser() : CIdentifiedEngine(1) {}
    // Ends up in the investment as PredSysResults.Stat1, and the progress below as
    // PredSysResults.StatInt.
    STDMETHODIMP get_AvgEvalCorrelationCoef(double* out) override { return *out = 0.85, S_OK; }
    STDMETHODIMP get_Progress(int* out) override { return *out = 42, S_OK; }
};

// The prediction-file document: its path and trade-system parameters.
class COpenDocument : public IPredictionDocument {
public:
    CString path = "/files/ABC.zvn";
    TTradeSysParams params;
    BOOL IsModified() override { return FALSE; }
    void SetModifiedFlag(BOOL) override {}
    // Both path getters read the same field, so a test opens another file simply by assigning
    // path.
    CString GetOpenPath() override { return path; }
    CString GetPathName() override { return path; }
    void SetPathName(const CString&, BOOL) override {}
    BOOL DoFileSave() override { return FALSE; }
    BOOL OnSaveDocument(const CString&) override { return FALSE; }
    BOOL OnOpenDocument(const CString&) override { return FALSE; }
    // Hands out the address of a member: the parameters can be changed through params at any time
    // and stay valid as long as the document object does.
    const TTradeSysParams* GetOpenTradeSysParams() override { return &params; }
};

} // namespace

// The investment is found by its file path and becomes current in every case; its symbol then
// decides what else is taken. A symbol equal to ABC in any letter case, or an empty one, takes the
// data, while XYZ takes nothing. The trade-system parameters are stricter and need an exact match,
// so abc gets the correlation 0.85 but keeps the default cost per trade.
TEST_F(PortfolioFiles, AnOpenedFileBringsItsInvestmentInStepBySymbolIgnoringCase)
{
    // Text fields follow rules of their own. An empty name is filled with Abc Corp, while Mine
    // stays. The location /old/ABC.csv is replaced, but /DATA/abc~5.CSV differs from the file's
    // own path in letter case alone and keeps its spelling. An empty symbol becomes ABC, yet that
    // row takes no trade parameters, because the symbol was not equal beforehand.
    const struct {
        const char* symbol;
        const char* name;
        const char* location;
        const char* wantSymbol;
        const char* wantName;
        const char* wantLocation;
        int wantInterval;
        bool inStep;      // correlation, progress and the three codes taken
        bool tradeParams; // the symbols are equal exactly
    } cases[] = {
        {"abc", "", "/old/ABC.csv", "abc", "Abc Corp", "/data/ABC~5.csv", 5, true, false},
        {"", "Mine", "/DATA/abc~5.CSV", "ABC", "Mine", "/DATA/abc~5.CSV", 5, true, false},
        {"ABC", "Named", "/data/ABC~5.csv", "ABC", "Named", "/data/ABC~5.csv", 5, true, true},
        {"XYZ", "", "/old/XYZ.csv", "XYZ", "", "/old/XYZ.csv", 0, false, false},
    };
    COpenFileBook book;
    CReportingOptimiser optimiser;
    COpenDocument document;
    document.params.CostPerTrade = 4.5f;
    m_engines.m_pTickerbook = &book;
    m_engines.m_pGeneticNN = &optimiser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        m_portfolio.RemoveAllGroups();
        MakeView();
        m_view->SetPredictionDocumentSource([&document]() -> IPredictionDocument* { return &document; });
        // Makes group 0 again after RemoveAllGroups, which the next call needs. It also puts
        // another investment first, so the right one cannot be current or selected merely by its
        // position.
        pvtest::AddInvestment(m_portfolio, 0, "OTHER");
        int index = -1;
        CZEVAPortfolioInvestment* inv =
            m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/files/ABC.zvn", 0);
        ASSERT_NE(inv, nullptr);
        inv->SetSymbol(c.symbol);
        inv->SetName(c.name);
        inv->SetDataLocation(c.location);
        // The investment was changed behind the view's back. The list must have its rows before
        // the message arrives, as the selected row is compared below.
        m_view->RefreshList();
        m_modified = 0;
        m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
        EXPECT_EQ(m_portfolio.GetCurrentInvestment(), inv);
        EXPECT_EQ(inv->GetSymbol().str(), c.wantSymbol);
        EXPECT_EQ(inv->GetName().str(), c.wantName);
        EXPECT_EQ(inv->GetDataLocation().str(), c.wantLocation);
        EXPECT_EQ(inv->BarMinutes, c.wantInterval);
        EXPECT_EQ(inv->PredSysResults.Stat1, c.inStep ? 0.85 : 0.0);
        EXPECT_EQ(inv->PredSysResults.StatInt, c.inStep ? 42 : 0);
        EXPECT_EQ(inv->SecurityType, c.inStep ? 2 : 0);
        EXPECT_EQ(inv->SectorCode, c.inStep ? 7 : 0);
        EXPECT_EQ(inv->Industry.str(), c.inStep ? "31" : "");
        EXPECT_EQ(m_modified > 0, c.inStep);
        EXPECT_EQ(inv->TradeSysParams.CostPerTrade, c.tradeParams ? 4.5f : TTradeSysParams().CostPerTrade);
        // Whatever the symbols, the file is the one last opened and its investment the open file's.
        EXPECT_EQ(m_view->GetLastOpenedFile().str(), "/files/ABC.zvn");
        EXPECT_EQ(m_view->GetOpenFileInvestment(), inv->GetHandle());
        EXPECT_EQ(m_view->GetList().GetNextItem(-1, LVNI_SELECTED), m_portfolio.GetInvestmentRow(inv));

        // A file of no investment changes nothing.
        document.path = "/files/none.zvn";
        m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
        EXPECT_EQ(m_view->GetOpenFileInvestment(), inv->GetHandle());
        // The document is shared by all cases, so the next one must find the original path again.
        document.path = "/files/ABC.zvn";
    }
    // Empties the slots while the local stubs still exist; TearDown comes only after they are
    // gone.
    m_engines.m_pTickerbook = nullptr;
    m_engines.m_pGeneticNN = nullptr;
}

TEST_F(PortfolioFiles, TheOpenFilesInvestmentIsRememberedWithTheOneBefore)
{
    COpenFileBook book;
    m_engines.m_pTickerbook = &book;
    MakeView();
    int index = -1;
    CZEVAPortfolioInvestment* first = nullptr;
    CZEVAPortfolioInvestment* second = nullptr;
    pvtest::AddInvestment(m_portfolio, 0, "ABC");
    first = m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/files/one.zvn", 0);
    second = m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/files/two.zvn", 0);
    ASSERT_TRUE(first && second);
    CString path = "/files/one.zvn";
    // The callback holds path by reference, so assigning the variable is enough to make another
    // file the open one.
    m_view->SetOpenFilePathSource([&path] { return path; });
    m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
    // Sent twice for the same file. If the second message moved the current handle into the
    // previous slot, first would appear there; the slot must stay 0, meaning none, until a
    // different file is opened.
    m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_EQ(m_view->GetOpenFileInvestment(), first->GetHandle());
    EXPECT_EQ(m_view->GetPreviousOpenFileInvestment(), 0u) << "the same file again keeps the one before";
    path = "/files/two.zvn";
    m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_EQ(m_view->GetOpenFileInvestment(), second->GetHandle());
    EXPECT_EQ(m_view->GetPreviousOpenFileInvestment(), first->GetHandle());
    EXPECT_NE(m_view->GetOpenFileSyncTime().GetTime(), 0);
    m_engines.m_pTickerbook = nullptr;
}

TEST_F(PortfolioFiles, AddZevaFileImportsOneListAndQueuesTheRestForListActionZero)
{
    MakeView();
    const std::string one = Write("one.csv", "ABC\nXYZ\n");
    const std::string two = Write("two.csv", "DEF\n");
    const std::string missing = m_dir.File("gone.zvn");
    // Unusable paths are dropped before the number of files decides what happens. One list starts
    // an import at once; two files become one queued action with two pending files. In the last
    // case the file that does not exist gets a box, the wildcard path is dropped without one, and
    // two.csv remains alone: it is imported as a list and yields 1 symbol.
    const struct {
        std::vector<std::string> chosen;
        std::vector<std::string> boxes;
        int queued;
    } cases[] = {
        {{one}, {"Completed importing 2 symbols"}, 0},
        // The group offers both to its header reader, as prediction files.
        {{one, two}, {}, 1},
        {{missing, m_dir.File("*.*"), two},
         {missing + "\nfile contains an invalid path\nplease verify the path and try again",
          "Completed importing 1 symbols"},
         0},
    };
    int imports = 0;
    m_view->SetMassImportRunner([&](const TMassImportParams&, int* processed) {
        ++imports;
        *processed = 0;
        return IDOK;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        m_view->SetFilesChooser([&](const CString&, CStringArray& paths) {
            for (const std::string& p : c.chosen)
                paths.Add(p.c_str());
            return TRUE;
        });
        ScopedMessageBoxRecorder boxes;
        m_view->AddFiles();
        // Only a list import has a notice to wait for; pumping would run the queued action too.
        EXPECT_EQ(m_view->IsImportRunning(), c.queued == 0);
        if (m_view->IsImportRunning()) {
            ASSERT_TRUE(WaitForImport());
        }
        std::vector<std::string> shown;
        for (const auto& call : boxes.Calls())
            shown.push_back(call.text.str());
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(m_view->GetQueuedListActionCount(), c.queued);
        EXPECT_EQ(m_view->GetPendingFiles().GetSize(), c.queued ? 2 : 0);
        // The portfolio is not emptied between the cases, so the checks compare differences. The
        // count is taken after any list import and before the queued action, which leaves the
        // action's own additions: two files or none.
        const int investments = m_portfolio.GetInvestmentCount();
        const int importsBefore = imports;
        // One data load serves both files of the action, so imports rises by 1 and not by 2.
        while (m_view->GetQueuedListActionCount() > 0)
            m_view->OnProcessListActions(0, 0);
        EXPECT_EQ(m_portfolio.GetInvestmentCount(), investments + (c.queued ? 2 : 0));
        EXPECT_EQ(imports - importsBefore, c.queued) << "the added files load their data";
        EXPECT_EQ(m_view->GetPendingFiles().GetSize(), 0);
    }

    m_view->SetFilesChooser([](const CString&, CStringArray&) { return FALSE; });
    ScopedMessageBoxRecorder boxes;
    m_view->AddFiles();
    EXPECT_EQ(boxes.Count(), 0u) << "Cancel ends the command";
}

// The files are in the portfolio while their data loads, and a cancel removes those not reached.
// Kept are the processed ones plus the one under way, at most the three chosen: 0 processed keeps
// 1, 1 keeps 2, and 7 is held to 3. With IDOK all three stay even if 0 were reported.
TEST_F(PortfolioFiles, CancellingTheDataLoadKeepsTheFilesProcessedAndTheOneUnderWay)
{
    MakeView();
    const std::string a = Write("a.csv", "A\n"), b = Write("b.csv", "B\n"), c = Write("c.csv", "C\n");
    const struct {
        int result;
        int processed;
        int kept;
    } cases[] = {{IDCANCEL, 0, 1}, {IDCANCEL, 1, 2}, {IDCANCEL, 7, 3}, {IDOK, 0, 3}};
    for (const auto& k : cases) {
        m_portfolio.RemoveAllGroups();
        m_view->SetFilesChooser([&](const CString&, CStringArray& paths) {
            for (const std::string* p : {&a, &b, &c})
                paths.Add(p->c_str());
            return TRUE;
        });
        m_view->SetMassImportRunner([&](const TMassImportParams&, int* processed) {
            *processed = k.processed;
            return k.result;
        });
        m_view->AddFiles();
        // AddFiles just queues the choice; the files are added and the load is run here.
        m_view->OnProcessListActions(0, 0);
        EXPECT_EQ(m_portfolio.GetInvestmentCount(), k.kept) << k.result << " " << k.processed;
    }
}

TEST_F(PortfolioFiles, AChangedDataLocationMovesToTheCurrentInvestment)
{
    COpenFileBook book;
    m_engines.m_pTickerbook = &book;
    MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    pvtest::AddInvestment(m_portfolio, 0, "XYZ")->SetDataLocation("/old/XYZ.csv");
    inv->SetDataLocation("/old/ABC.csv");
    m_portfolio.SetCurrentInvestment(inv);
    m_modified = 0;
    // The open file's data location goes to the current investment alone. ABC moves from
    // /old/ABC.csv to /data/ABC~5.csv, while XYZ in the same group keeps its path.
    m_view->SendMessage(UM_SETTINGCHANGED, 2, 0);
    EXPECT_EQ(inv->GetDataLocation().str(), "/data/ABC~5.csv");
    EXPECT_EQ(m_portfolio.GetInvestment(0, 1)->GetDataLocation().str(), "/old/XYZ.csv");
    EXPECT_GT(m_modified, 0);
    m_engines.m_pTickerbook = nullptr;
}
