#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

namespace {

std::vector<std::string> GroupSymbols(CPortfolio& portfolio)
{
    std::vector<std::string> out;
    if (CPortfolioGroup* group = portfolio.GetGroup(0))
        for (int i = 0; i < group->GetInvestmentCount(); ++i)
            out.push_back(group->GetInvestment(i)->GetSymbol().str());
    return out;
}

class PortfolioFiles : public pvtest::ViewFixture {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    comtest::TempDir m_dir;
};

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
        m_modified = 0;
        MakeView();
        ScopedMessageBoxRecorder boxes;
        const int added = m_view->ImportSymbolList(Write(c.name, c.text).c_str());
        EXPECT_EQ(added, static_cast<int>(c.symbols.size()));
        EXPECT_EQ(GroupSymbols(m_portfolio), c.symbols);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text.str(), c.message);
        if (c.symbols.empty()) {
            EXPECT_EQ(m_modified, 0) << "nothing imported leaves the document as it was";
        } else {
            EXPECT_GT(m_modified, 0);
        }
    }
}

TEST_F(PortfolioFiles, AnUnreadableListEndsSilently)
{
    MakeView();
    ScopedMessageBoxRecorder boxes;
    EXPECT_EQ(m_view->ImportSymbolList(m_dir.File("missing.csv").c_str()), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(m_modified, 0);
    EXPECT_EQ(m_portfolio.GroupCount, 0) << "no group is made for nothing";
}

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
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments& n) {
        ++opened;
        if (n.Symbols.GetSize() > 0) seenSymbol = n.Symbols[0];
        seenLocation = n.Template.GetDataLocation();
        return FALSE;
    });
    auto request = std::make_unique<TAddSymbolsRequest>();
    request->Symbol = "QQQ";
    request->SecondText = "/data/QQQ.csv";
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
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments&) { return ++opened, FALSE; });
    ScopedMessageBoxRecorder boxes;
    auto request = std::make_unique<TAddSymbolsRequest>();
    request->dwFlags = 1;
    request->Pairs = {{"aaa", "Alpha"}, {" AAA ", "again"}, {"BBB", ""}};
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, reinterpret_cast<LPARAM>(request.release())), 2);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(GroupSymbols(m_portfolio), (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_EQ(m_portfolio.GetGroup(0)->GetInvestment(0)->GetName().str(), "Alpha");

    // A list without the flag, or an empty record, adds nothing.
    auto unflagged = std::make_unique<TAddSymbolsRequest>();
    unflagged->Pairs = {{"CCC", ""}};
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, reinterpret_cast<LPARAM>(unflagged.release())), 0);
    EXPECT_EQ(m_view->SendMessage(UM_ADDTOPORTFOLIO, 0, 0), 0);
    EXPECT_EQ(m_portfolio.GetGroup(0)->GetInvestmentCount(), 2);
}

} // namespace
