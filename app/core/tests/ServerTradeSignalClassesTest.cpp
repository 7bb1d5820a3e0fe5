// The investments' trade signals made by the registered trade-signal server: a portfolio whose
// investments hold a moving-average and a network signal is read back and written byte for byte
// as it was.
#include "portfolio/ServerTradeSignalClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Clock.h"
#include "platform/core/tests/ComTestSupport.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/tests/PortfolioFixtures.h"

namespace {

// Binary mode keeps the bytes as they are. A file that does not open gives an empty vector, so
// callers first assert that the save succeeded.
std::vector<char> ReadAllBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServerTradeSignalClassesTest : public comtest::RegisteredModulesTest {
protected:
    // The signals are made by this server module, which must be registered before a test creates
    // or loads one.
    ServerTradeSignalClassesTest() : RegisteredModulesTest({"Cuewright.so"}) {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // This setting is shared by the process, so TearDown takes it away again.
        SetTradeSignalClasses(&CServerTradeSignalClasses::Instance());
        char pattern[] = "/tmp/signals-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // array and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        SetTradeSignalClasses(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};

TEST_F(ServerTradeSignalClassesTest, APortfolioWithBothKindsOfSignalReadsBackAndSavesUnchanged)
{
    // The file records when it was saved: both saves happen at the same moment.
    QxFixedNowScope now(1737151200);
    const std::string first = m_dir + "/first.nnp", second = m_dir + "/second.nnp";
    {
        CPortfolio written;
        written.AddGroup(MakeGroup("Signals", 1, {"*AAA", "*BBB"}));
        // The number serves as both the position and the kind: investment 0 gets signal kind 0 and
        // investment 1 gets kind 1.
        for (int kind : {0, 1}) {
            CZEVAPortfolioInvestment* item = written.GetInvestment(0, kind);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->CreateTradeSignal(kind, 0)) << kind;
            EXPECT_NE(item->TradeSignalObjects.m_pTradeSignalBase, nullptr);
        }
        // Saving and loading answer an empty string on success and an error text otherwise.
        ASSERT_EQ(SavePortfolioFile(first.c_str(), written), CString());
    }
    // The written portfolio is already destroyed here, so what is read can come only from the
    // file.
    CPortfolio read;
    ASSERT_EQ(LoadPortfolioFile(first.c_str(), read), CString());
    for (int kind : {0, 1}) {
        CZEVAPortfolioInvestment* item = read.GetInvestment(0, kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->TradeSignalType, kind);
        EXPECT_NE(item->TradeSignalObjects.m_pTradeSignalBase, nullptr);
    }
    ASSERT_EQ(SavePortfolioFile(second.c_str(), read), CString());
    const std::vector<char> a = ReadAllBytes(first), b = ReadAllBytes(second);
    // Equal sizes must be established first, because std::mismatch below walks the second vector
    // for the length of the first.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "first difference at "
                        << std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
}

TEST_F(ServerTradeSignalClassesTest, WithoutTheClassesSuchAPortfolioCannotBeRead)
{
    const std::string path = m_dir + "/signal.nnp";
    {
        CPortfolio written;
        written.AddGroup(MakeGroup("Signals", 1, {"*AAA"}));
        ASSERT_TRUE(written.GetInvestment(0, 0)->CreateTradeSignal(0, 0));
        ASSERT_EQ(SavePortfolioFile(path.c_str(), written), CString());
    }
    // The classes are removed after the save, so just the load lacks them. It must then report an
    // error instead of dropping the signal silently.
    SetTradeSignalClasses(nullptr);
    CPortfolio read;
    EXPECT_FALSE(LoadPortfolioFile(path.c_str(), read).IsEmpty());
}

TEST_F(ServerTradeSignalClassesTest, AnUnknownKindMakesNothing)
{
    CCOMContainer container;
    // Kinds 0 and 1 are the ones used above; 2 is refused, and the container stays empty.
    EXPECT_EQ(CServerTradeSignalClasses::Instance().Create(2, container), E_INVALIDARG);
    EXPECT_EQ(container.m_pTradeSignalBase, nullptr);
}

} // namespace
