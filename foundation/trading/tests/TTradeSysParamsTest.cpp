/*
 * Pins down how TTradeSysParams is stored, loaded, normalised, compared and filled from wizard
 * settings. Records are written to bytes in memory and read back through a loading archive, where
 * Remaining shows whether the reader consumed exactly what was stored. The old forms are assembled
 * by hand, since Serialize writes only the current one. The rank weights run through most of the
 * tests: loading an old form or copying weights from another object rescales them to a sum of one,
 * while an even set has to stay untouched.
 */
#include "foundation/trading/TTradeSysParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"

namespace {

TEST(TTradeSysParams, DefaultRecordGoldenBytes)
{
    TTradeSysParams p;
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    const auto bytes = StoredBytes([&](CArchive& ar) { EXPECT_EQ(p.Serialize(ar), 1); });
    // A byte-for-byte comparison catches a moved, resized or re-typed field, which a round trip
    // misses when writer and reader change together. A change here means that existing records no
    // longer match what the class writes.
    EXPECT_BYTES_EQ(bytes, "0400000000000000000000000100000000000000000000000000000000000000"
                           "0000000000009a9999999999b93f9a9999999999b93f9a9999999999b93f9a99"
                           "99999999b93f000000000000e03f9a9999999999b93f9a9999999999b93f9a99"
                           "99999999b93f9a9999999999b93f9a9999999999b93f9a9999999999b93f0000"
                           "00000000c03fc3f5285c8fc2b53f0100000052030000050000000ad71f410040"
                           "1c4600401c460000000000000000000000000000000000000000");
}

TEST(TTradeSysParams, RoundTripKeepsTheReadersSecurityType)
{
    TTradeSysParams p;
    p.DataFileLoc = "/data/IBM.csv";
    p.Symbol = "IBM";
    p.SecurityType = 3;
    p.MaxTradeValue = 5000;
    p.PosAllowed = 2;
    p.CoverPoint = 13;
    // The numerators 1 to 10 add up to 55, so these weights already sum to one and normalising
    // them can shift them by rounding at most. That is why the check after loading allows 1e-15.
    for (int i = 0; i < kRankWeightCount; ++i)
        p.RankWeights[i] = (i + 1) / 55.0;
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar); });
    LoadingArchive ar(bytes);
    TTradeSysParams loaded;
    // The reader starts with a type other than the stored object's 3. It must still be 1 after
    // loading, so the caller has to set SecurityType itself.
    loaded.SecurityType = 1;
    EXPECT_EQ(loaded.Serialize(*ar), 1);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.SecurityType, 1);
    EXPECT_EQ(loaded.Symbol, CString("IBM"));
    EXPECT_EQ(loaded.MaxTradeValue, 5000.0f);
    EXPECT_EQ(loaded.PosAllowed, 2);
    EXPECT_EQ(loaded.CoverPoint, 13);
    for (int i = 0; i < kRankWeightCount; ++i)
        EXPECT_NEAR(loaded.RankWeights[i], (i + 1) / 55.0, 1e-15) << i;
}

// Weights of the old forms in their stored order W0, W2 .. W9, W1.
void OldWeights(ByteWriter& w)
{
    // Each stored value is its slot number plus one, so the stream holds 1, 3, 4 and so on up to
    // 10, then 2. A reader that took them in plain order would put 3 into slot 1, where 2 belongs,
    // and the check against (i + 1) / 55 would fail.
    for (int slot : {0, 2, 3, 4, 5, 6, 7, 8, 9, 1})
        w.D(slot + 1);
}

TEST(TTradeSysParams, OldFormsLoad)
{
    // Versions 1 and 2 share one layout apart from the symbol, which version 1 lacks.
    auto v1v2 = [](int version) {
        ByteWriter w;
        w.I(version).S("/old/IBM.csv");
        if (version == 2) w.S("IBM");
        w.I(1).I(450).I(6).D(20000).D(7.5).D(1).D(2).D(0.4);
        OldWeights(w);
        return w.D(0).D(0).I(0).I(0).I(0).I(0).Bytes();
    };
    ByteWriter v3;
    v3.I(3)
        .S("/old/IBM.csv")
        .S("IBM")
        .I(1)
        .I(450)
        .I(6)
        .D(20000)
        .D(7.5)
        .D(1)
        .D(2)
        .D(0.4)
        .I(1)
        .I(2)
        .I(3)
        .I(4)
        .I(1)
        .I(3)
        .D(0.2)
        .D(0.1)
        .I(9)
        .I(1)
        .I(0)
        .D(15000);
    OldWeights(v3);
    // Expected values that differ between the forms. Versions 1 and 2 end with MaxTradeValue equal
    // to the starting value of 20000, while version 3 brings its own 15000.
    struct Case {
        std::vector<BYTE> bytes;
        const char* symbol;
        float maxTradeValue;
        int posAllowed, buyPoint, maxOpen;
        double longThresh;
    } const cases[] = {
        {v1v2(1), "KEEP", 20000, 1, 0, 1, 0.125},
        {v1v2(2), "IBM", 20000, 1, 0, 1, 0.125},
        {v3.Bytes(), "IBM", 15000, 1, 1, 3, 0.2},
    };
    for (const Case& c : cases) {
        // The version is the first number of the record and small enough to fit its lowest byte,
        // so the first byte identifies the case in failure messages.
        const int version = c.bytes[0];
        TTradeSysParams p;
        // Both presets tell a field left alone from one that is overwritten. Version 1 has no
        // symbol, so KEEP survives; BuyPoint must lose its 7 in all three forms, ending as 0, 0
        // and 1.
        p.Symbol = "KEEP";
        p.BuyPoint = 7;
        LoadingArchive ar(c.bytes);
        EXPECT_EQ(p.Serialize(*ar), 1) << version;
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        EXPECT_EQ(p.DataFileLoc, CString("/old/IBM.csv")) << version;
        EXPECT_EQ(p.Symbol, CString(c.symbol)) << version;
        EXPECT_EQ(p.StartingValue, 20000.0f) << version;
        EXPECT_EQ(p.CostPerTrade, 7.5f) << version;
        EXPECT_EQ(p.MaxTradeValue, c.maxTradeValue) << version;
        EXPECT_EQ(p.PosAllowed, c.posAllowed) << version;
        EXPECT_EQ(p.BuyPoint, c.buyPoint) << version;
        EXPECT_EQ(p.MaxOpenPos, c.maxOpen) << version;
        EXPECT_EQ(p.LongVolThresh, c.longThresh) << version;
        EXPECT_EQ(p.TrainingEntries, 450) << version;
        // Stored weights 1..10 normalised by their sum, 55.
        for (int i = 0; i < kRankWeightCount; ++i)
            EXPECT_NEAR(p.RankWeights[i], (i + 1) / 55.0, 1e-15) << version << " " << i;
    }
    // The 200 zero bytes give the reader enough data to go on with, so the failure comes from the
    // unknown version and not from the end of the stream. The message travels in the exception's
    // file name member, and Find returns -1 when the text is absent.
    LoadingArchive bad(ByteWriter().I(5).Zeros(200));
    const auto e = CatchArchive([&] { TTradeSysParams().Serialize(*bad); });
    EXPECT_NE(
        e.m_strFileName.Find("Expecting TTradeSysParams v1 thru v4 during file loading\nFound v5 instead"),
        -1);
}

TEST(TTradeSysParams, WeightsWithoutASumBecomeEven)
{
    TTradeSysParams p;
    // A sum of zero cannot be divided by: 0 / 0 would turn each weight into NaN. The fallback is
    // ten equal weights.
    for (double& w : p.RankWeights)
        w = 0;
    p.NormalizeWeights();
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    // One NaN makes the whole sum NaN, so dividing would spread it to all ten slots. The even
    // fallback also discards the nine good weights.
    p.RankWeights[3] = std::nan("");
    p.NormalizeWeights();
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    TTradeSysParams other;
    // The source is not normalised: 9 plus nine times 0.1 is 9.9. SetRankWeightsFrom has to
    // rescale what it takes over, which gives about 0.909 in slot 0.
    other.RankWeights[0] = 9;
    p.SetRankWeightsFrom(other);
    EXPECT_DOUBLE_EQ(p.RankWeights[0], 9.0 / 9.9);
}

TEST(TTradeSysParams, NormalisedWeightsStayBitForBit)
{
    // Ten even weights sum to one but for rounding; normalising them again must not move them.
    TTradeSysParams p;
    // The comparison below is exact on purpose. Ten times 0.1 adds up to slightly less than 1 in
    // double arithmetic, so an unconditional division could change the last bits on each pass, and
    // equal parameters would stop comparing equal.
    double before[kRankWeightCount];
    std::copy(std::begin(p.RankWeights), std::end(p.RankWeights), before);
    for (int round = 0; round < 3; ++round) {
        p.NormalizeWeights();
        for (int i = 0; i < kRankWeightCount; ++i)
            EXPECT_EQ(p.RankWeights[i], before[i]) << round << " " << i;
    }
    // The sum is now 0.2 + 0.9 = 1.1, far beyond rounding, so slot 0 becomes about 0.182.
    p.RankWeights[0] = 0.2; // a real change still rescales
    p.NormalizeWeights();
    EXPECT_DOUBLE_EQ(p.RankWeights[0], 0.2 / 1.1);
}

TEST(TTradeSysParams, EqualityFieldByField)
{
    // Each row changes one field and says whether the objects still compare equal. The new value
    // must differ from the one in base, or the row tests nothing. SecurityType is the one field
    // that does not count, in line with loading, which leaves it to the reader. A field added to
    // the comparison needs a row here.
    struct Case {
        const char* field;
        std::function<void(TTradeSysParams&)> change;
        bool equal;
    } const cases[] = {
        {"SecurityType", [](TTradeSysParams& p) { p.SecurityType = 3; }, true},
        {"Symbol case", [](TTradeSysParams& p) { p.Symbol = "msft"; }, false},
        {"DataFileLoc", [](TTradeSysParams& p) { p.DataFileLoc = "/data/MSFT.CSV"; }, false},
        {"PosAllowed", [](TTradeSysParams& p) { p.PosAllowed = 2; }, false},
        {"OptimizeIndicators", [](TTradeSysParams& p) { p.OptimizeIndicators = 1; }, false},
        {"TrainingEntries", [](TTradeSysParams& p) { p.TrainingEntries = 851; }, false},
        {"StartingValue", [](TTradeSysParams& p) { p.StartingValue = 10000.5f; }, false},
        {"CostPerTrade", [](TTradeSysParams& p) { p.CostPerTrade = 10; }, false},
        {"ReservedValue1", [](TTradeSysParams& p) { p.ReservedValue1 = 1; }, false},
        {"ReservedValue2", [](TTradeSysParams& p) { p.ReservedValue2 = 1; }, false},
        {"OptimizationRatio", [](TTradeSysParams& p) { p.OptimizationRatio = 0.6; }, false},
        {"ReservedInt", [](TTradeSysParams& p) { p.ReservedInt = 1; }, false},
        {"BuyPoint", [](TTradeSysParams& p) { p.BuyPoint = 1; }, false},
        {"SellPoint", [](TTradeSysParams& p) { p.SellPoint = 1; }, false},
        {"ShortPoint", [](TTradeSysParams& p) { p.ShortPoint = 1; }, false},
        {"CoverPoint", [](TTradeSysParams& p) { p.CoverPoint = 1; }, false},
        {"MaxOpenPos", [](TTradeSysParams& p) { p.MaxOpenPos = 2; }, false},
        {"LongVolThresh", [](TTradeSysParams& p) { p.LongVolThresh = 0.2; }, false},
        {"ShortVolThresh", [](TTradeSysParams& p) { p.ShortVolThresh = 0.2; }, false},
        {"AvgVolInterval", [](TTradeSysParams& p) { p.AvgVolInterval = 6; }, false},
        {"UnlimitedVol", [](TTradeSysParams& p) { p.UnlimitedVol = 1; }, false},
        {"UseMaxTradeValue", [](TTradeSysParams& p) { p.UseMaxTradeValue = 0; }, false},
        {"MaxTradeValue", [](TTradeSysParams& p) { p.MaxTradeValue = 5000; }, false},
        {"RankWeights[9]", [](TTradeSysParams& p) { p.RankWeights[9] = 0.2; }, false},
    };
    TTradeSysParams base;
    base.Symbol = "MSFT";
    for (const Case& c : cases) {
        // A fresh copy for each row keeps earlier changes from hiding a field that the comparison
        // ignores.
        TTradeSysParams other = base;
        EXPECT_TRUE(base == other) << c.field;
        c.change(other);
        EXPECT_EQ(base == other, c.equal) << c.field;
    }
}

TEST(TTradeSysParams, WizardSettingsCopyIntoTheParameters)
{
    // A local type unrelated to any wizard class: CopyWizardTradeSettings is a template that finds
    // the settings by member name, so a renamed member stops this from compiling. The four points
    // are 1, 2, 3 and 13, so that swapped assignments show up.
    struct WizardSettings {
        float StartingValue = 2500, CostPerTrade = 4.5f;
        double OptimizationRatio = 0.7;
        int OptimizeIndicators = 1, BuyPoint = 1, SellPoint = 2, ShortPoint = 3, CoverPoint = 13,
            PosAllowed = 2, MaxOpenPos = 3;
        double LongVolThresh = 0.2, ShortVolThresh = 0.1;
        int AvgVolInterval = 9, UnlimitedVol = 1, UseMaxTradeValue = 0;
        float MaxTradeValue = 800;
    } const wizard;
    TTradeSysParams p;
    p.Symbol = "IBM";
    p.SecurityType = 2;
    // This leaves a sum of 1.4. If the copy normalised the weights, slot 0 would drop to about
    // 0.357 and the last check would fail.
    p.RankWeights[0] = 0.5;
    // The number of training entries is passed separately, as the settings have no such member.
    CopyWizardTradeSettings(p, wizard, 850);
    EXPECT_EQ(p.TrainingEntries, 850);
    EXPECT_EQ(p.StartingValue, 2500.0f);
    EXPECT_EQ(p.CostPerTrade, 4.5f);
    EXPECT_EQ(p.OptimizationRatio, 0.7);
    EXPECT_EQ(p.OptimizeIndicators, 1);
    EXPECT_EQ(p.BuyPoint, 1);
    EXPECT_EQ(p.SellPoint, 2);
    EXPECT_EQ(p.ShortPoint, 3);
    EXPECT_EQ(p.CoverPoint, 13);
    EXPECT_EQ(p.PosAllowed, 2);
    EXPECT_EQ(p.MaxOpenPos, 3);
    EXPECT_EQ(p.LongVolThresh, 0.2);
    EXPECT_EQ(p.ShortVolThresh, 0.1);
    EXPECT_EQ(p.AvgVolInterval, 9);
    EXPECT_EQ(p.UnlimitedVol, 1);
    EXPECT_EQ(p.UseMaxTradeValue, 0);
    EXPECT_EQ(p.MaxTradeValue, 800.0f);
    EXPECT_EQ(p.Symbol, CString("IBM"));
    EXPECT_EQ(p.SecurityType, 2);
    EXPECT_EQ(p.RankWeights[0], 0.5);
}

} // namespace
