// Portfolio files taken into the symbol list, and the save of a list that came from one.
#include <gtest/gtest.h>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/tests/FetchdeskTestSupport.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/ServerTradeSignalClasses.h"
#include "portfolio/tests/PortfolioFixtures.h"

namespace {

using Holdings = fdtest::Listed;

// A group of investments, each a symbol with its data-file location.
CPortfolioGroup* GroupHolding(const char* name, const Holdings& holdings)
{
    // The group starts without symbols, so its investments are just the holdings, in their order.
    // The result is a raw pointer that the tests hand to AddGroup and never delete.
    CPortfolioGroup* group = MakeGroup(name, 1, {});
    for (const auto& [symbol, location] : holdings) {
        CZEVAPortfolioInvestment* investment = MakeInvestment(symbol.c_str());
        investment->SetDataLocation(location.c_str());
        group->AddInvestment(investment);
    }
    return group;
}

using fdtest::ListedOf;

// A fresh store with the trade-signal server registered, COM on the thread, a folder for the files
// and a document whose view is a recording window.
class FetchdeskPortfolioImport : public comtest::RegisteredModulesTest {
protected:
    FetchdeskPortfolioImport() : RegisteredModulesTest({"Cuewright.so"}) {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // Connected before a test touches the document, so the message checks cover everything
        // posted during the test.
        m_doc.SetViewWindow(m_view.Handle());
    }
    // The class set is shared by the process and an import installs one, so it is cleared to keep
    // it from reaching the next test.
    void TearDown() override { SetTradeSignalClasses(nullptr); }

    std::string Save(const std::string& name, CPortfolio& portfolio)
    {
        const std::string path = m_dir / name;
        // An empty text means the save succeeded. A failed save is recorded but the path is still
        // returned, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(SavePortfolioFile(path.c_str(), portfolio), CString());
        return path;
    }
    // The import as the open command of the list view makes it, on the file itself.
    void Import(const std::string& path)
    {
        // The archive is declared after the file, so it is destroyed first, while the file is
        // still open. An exception from the import passes through to the caller, which the
        // truncated file test relies on.
        CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load);
        m_doc.ImportPortfolio(ar);
    }

    qxtest::TempFolder m_dir;
    // Declared before the document, so the window outlives the document that holds its handle.
    fdtest::RecordingView m_view;
    CFetchdeskDoc m_doc;
};

TEST_F(FetchdeskPortfolioImport, OpeningAPortfolioListsEachLocationOnceAndASecondImportAddsNothing)
{
    CPortfolio written;
    // Two symbols share one location: only the first, IBM, may be listed. Three investments in two
    // groups thus give two new entries.
    written.AddGroup(GroupHolding("First", {{"IBM", "/data/IBM.csv"}, {"IBM.X", "/data/IBM.csv"}}));
    written.AddGroup(GroupHolding("Second", {{"MSFT", "/data/MSFT.csv"}}));
    // The upper-case extension checks that a portfolio is recognised whatever the case of its
    // name.
    const std::string path = Save("Mine.NNP", written);
    const std::string before = qxtest::ReadBytes(path);

    // Already listed before the open: a portfolio is added to the list, where a list file replaces
    // it.
    m_doc.AddEntry({"AAPL", CTime(5), "/data/AAPL.csv"});
    ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
    const Holdings expected{{"AAPL", "/data/AAPL.csv"}, {"IBM", "/data/IBM.csv"}, {"MSFT", "/data/MSFT.csv"}};
    EXPECT_EQ(ListedOf(m_doc), expected);
    EXPECT_EQ(m_doc.GetEntry(1)->LastUpdated.GetTime(), 0);
    // One message for the whole import, although two entries were added.
    EXPECT_EQ(m_view.Messages(), std::vector<UINT>{0x8028u});

    Import(path);
    EXPECT_EQ(ListedOf(m_doc), expected);
    EXPECT_EQ(m_view.Messages(), std::vector<UINT>{0x8028u}) << "nothing more posted";
    EXPECT_EQ(qxtest::ReadBytes(path), before) << "reading never writes the portfolio";
}

TEST_F(FetchdeskPortfolioImport, InvestmentsWithBothKindsOfTradeSignalAreReadWithTheServersClasses)
{
    // Needed while the signals are created and saved. It is cleared again before the import, which
    // could otherwise succeed on this set and hide that it installs its own.
    SetTradeSignalClasses(&CServerTradeSignalClasses::Instance());
    CPortfolio written;
    written.AddGroup(GroupHolding("Signals", {{"AAA", "/data/AAA.csv"}, {"BBB", "/data/BBB.csv"}}));
    for (int kind : {0, 1})
        ASSERT_TRUE(written.GetInvestment(0, kind)->CreateTradeSignal(kind, 0)) << kind;
    const std::string path = Save("signals.nnp", written);
    // The program installs nothing at start: the import brings its own.
    SetTradeSignalClasses(nullptr);

    Import(path);
    EXPECT_EQ(ListedOf(m_doc), (Holdings{{"AAA", "/data/AAA.csv"}, {"BBB", "/data/BBB.csv"}}));
    EXPECT_EQ(GetTradeSignalClasses(), &CServerTradeSignalClasses::Instance());
}

TEST_F(FetchdeskPortfolioImport, APortfolioWithoutInvestmentsAddsNothingAndPostsNothing)
{
    // Two ways to have no investments: no group at all, and groups that are empty.
    CPortfolio none;
    CPortfolio empty;
    empty.AddGroup(MakeGroup("Empty 1", 1, {}));
    empty.AddGroup(MakeGroup("Empty 2", 0, {}));
    for (const std::string& path : {Save("none.nnp", none), Save("empty.nnp", empty)}) {
        Import(path);
        EXPECT_EQ(m_doc.GetEntryCount(), 0) << path;
    }
    EXPECT_TRUE(m_view.Messages().empty());
}

TEST_F(FetchdeskPortfolioImport, ATruncatedPortfolioGivesItsErrorAndAddsNothing)
{
    CPortfolio written;
    written.AddGroup(GroupHolding("Group", {{"IBM", "/data/IBM.csv"}, {"MSFT", "/data/MSFT.csv"}}));
    const std::string whole = qxtest::ReadBytes(Save("whole.nnp", written));
    const std::string path = m_dir / "cut.nnp";
    // Cuts the tail off a valid file, so the start still reads well and the error comes late. The
    // file must be longer than 40 bytes, or the unsigned subtraction would wrap and nothing would
    // be cut.
    qxtest::WriteBytes(path, whole.substr(0, whole.size() - 40));

    m_doc.AddEntry({"AAPL", CTime(5), "/data/AAPL.csv"});
    // Called directly, the import lets the archive error out. Through OnOpenDocument the same
    // error becomes a FALSE result and one message box, so the recorder has to be in place before
    // that call.
    EXPECT_THROW(Import(path), CArchiveException);
    ScopedMessageBoxRecorder boxes;
    EXPECT_FALSE(m_doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(boxes.Count(), 1u) << "the framework reports the archive error";
    // IBM comes before the cut, yet it is not listed either: an import adds everything or nothing.
    EXPECT_EQ(ListedOf(m_doc), (Holdings{{"AAPL", "/data/AAPL.csv"}}));
    EXPECT_TRUE(m_view.Messages().empty());
}

TEST_F(FetchdeskPortfolioImport, AGroupsPendingEntriesBeyondItsInvestmentsAreNotListed)
{
    CPortfolio portfolio;
    CPortfolioGroup* group = GroupHolding("Group", {{"IBM", "/data/IBM.csv"}});
    portfolio.AddGroup(group);
    CStringArray pending;
    pending.Add("PEND");
    int added = 0;
    ASSERT_TRUE(group->AddSymbols(pending, 1, &added));
    ASSERT_NE(group->GetInvestment(1), nullptr) << "the accessor reaches the pending entry";
    // With a location of its own, the pending entry can only be left out for being pending, not
    // for lacking a file.
    group->GetInvestment(1)->SetDataLocation("/data/PEND.csv");

    EXPECT_EQ(m_doc.AddPortfolioEntries(portfolio), 1);
    EXPECT_EQ(ListedOf(m_doc), (Holdings{{"IBM", "/data/IBM.csv"}}));
}

TEST_F(FetchdeskPortfolioImport, SavingAListFromAPortfolioAsksForAListFileAndNeverWritesThePortfolio)
{
    CPortfolio written;
    written.AddGroup(GroupHolding("Group", {{"IBM", "/data/IBM.csv"}}));
    const std::string portfolioPath = Save("mine.nnp", written);
    const std::string before = qxtest::ReadBytes(portfolioPath);
    ASSERT_TRUE(m_doc.OnOpenDocument(portfolioPath.c_str()));
    // OnOpenDocument does not set the path; in MFC the document template does so afterwards. The
    // test does it here, so that the save starts from the portfolio's name. FALSE keeps the path
    // out of the recent file list.
    m_doc.SetPathName(portfolioPath.c_str(), FALSE);
    m_doc.SetModifiedFlag();
    const std::string listPath = m_dir / "mine.fdk";

    {
        // Cancelled; then a portfolio name typed is asked again as a list name, and cancelled.
        fdtest::ScriptedFileDialogs dialogs({std::nullopt, m_dir / "other.nnp", std::nullopt});
        EXPECT_FALSE(m_doc.DoFileSave());
        EXPECT_FALSE(m_doc.DoFileSave());
        // The first save proposes mine.fdk and is cancelled. The second proposes mine.fdk again,
        // is given other.nnp, proposes other.fdk in its place and is cancelled too.
        EXPECT_EQ(dialogs.Proposed(), (std::vector<std::string>{listPath, listPath, m_dir / "other.fdk"}));
    }
    EXPECT_EQ(qxtest::ReadBytes(portfolioPath), before);
    EXPECT_FALSE(qxtest::Exists(listPath));
    EXPECT_FALSE(qxtest::Exists(m_dir / "other.fdk"));
    // A cancelled save must leave the changes marked as unsaved.
    EXPECT_TRUE(m_doc.IsModified());

    {
        fdtest::ScriptedFileDialogs dialogs({std::string()});
        EXPECT_TRUE(m_doc.DoFileSave());
    }
    EXPECT_EQ(qxtest::ReadBytes(portfolioPath), before);
    // Only a completed save moves the document to the list file and clears the flag.
    EXPECT_EQ(m_doc.GetPathName(), listPath.c_str());
    EXPECT_FALSE(m_doc.IsModified());
    CFetchdeskDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(listPath.c_str()));
    EXPECT_EQ(ListedOf(reread), (Holdings{{"IBM", "/data/IBM.csv"}}));
}

} // namespace
