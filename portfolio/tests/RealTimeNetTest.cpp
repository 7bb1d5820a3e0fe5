#include <gtest/gtest.h>

#include "foundation/tests/ArchiveBytes.h"
#include "portfolio/Investment.h"

namespace {

int g_Made = 0;
int g_Released = 0;

class FakeNet : public IRealTimeNet {
public:
    int IsReady() const override { return 1; }
    int IsFileNeeded() const override { return 0; }
    float GetOutput(const TFinancialQuote&) override { return 0.5f; }
    void Release() override { ++g_Released; }
};

IRealTimeNet* MakeFakeNet()
{
    ++g_Made;
    return new FakeNet;
}

class RealTimeNet : public ::testing::Test {
protected:
    void TearDown() override { SetRealTimeNetFactory(nullptr); }
};

} // namespace

TEST_F(RealTimeNet, WithoutAFactoryOnlyTheFlagIsStored)
{
    CInvestment inv;
    inv.SetUseRealTimeNet(1);
    EXPECT_EQ(inv.UseRealTimeNet, 1);
    EXPECT_EQ(inv.RealTimeNet, nullptr);
    EXPECT_EQ(inv.RealTimeNetReady, 0);
    inv.StartRealTimeNetDownload(nullptr);
    EXPECT_EQ(inv.RealTimeNetDownloading, 0);

    // A record stored with the flag loads the same way.
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { inv.Serialize(ar); });
    CInvestment back;
    LoadingArchive ar(bytes);
    back.Serialize(*ar);
    EXPECT_EQ(back.UseRealTimeNet, 1);
    EXPECT_EQ(back.RealTimeNet, nullptr);
}

TEST_F(RealTimeNet, TheInstalledFactoryMakesOneNetwork)
{
    SetRealTimeNetFactory(MakeFakeNet);
    g_Made = g_Released = 0;
    {
        CInvestment inv;
        inv.SetUseRealTimeNet(1);
        inv.SetUseRealTimeNet(1);
        EXPECT_EQ(g_Made, 1);
        EXPECT_EQ(inv.RealTimeNetReady, 1);
        inv.SetUseRealTimeNet(0);
        EXPECT_EQ(g_Released, 1);
        inv.StartRealTimeNetDownload(nullptr); // off: nothing
        EXPECT_EQ(inv.RealTimeNetDownloading, 0);
    }
}
