/*
 * Pins the archive format of TTradeSysParams: the exact bytes a default record is stored as, a
 * store and load through memory, loading of the three older layouts, and refusal of a version
 * above 4. StoredBytes runs a storing archive over a callback and LoadingArchive reads such bytes
 * back, so one Serialize method is exercised in both directions. The last test leaves archives
 * aside and covers how rank weights are scaled to a sum of 1.
 */
#include "foundation/TTradeSysParams.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/tests/ArchiveBytes.h"
#include "foundation/tests/ByteWriter.h"

namespace {

TEST(TTradeSysParams, DefaultRecordGoldenBytes)
{
    TTradeSysParams p;
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    // The expected hex is the stored format itself: a change in field order, width or a default
    // value shows up here, and records already on disk would be read differently after it.
    const auto bytes = StoredBytes([&](CArchive& ar) { EXPECT_EQ(p.Serialize(ar), 1); });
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
    // The weights 1/55 to 10/55 already add up to 1, so scaling them again on load could change
    // them by rounding at most, hence the 1e-15 tolerance below.
    for (int i = 0; i < kRankWeightCount; ++i)
        p.RankWeights[i] = (i + 1) / 55.0;
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar); });
    LoadingArchive ar(bytes);
    TTradeSysParams loaded;
    // Differs from the stored 3 on purpose: after loading, the reader's own 1 must still be there,
    // while the other fields checked take the stored values.
    loaded.SecurityType = 1;
    EXPECT_EQ(loaded.Serialize(*ar), 1);
    // Nothing may be left over: a field that is written but not consumed would shift whatever
    // follows the record in a larger archive.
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
    // Each slot gets its own index plus 1, so a loader that took the weights in plain order would
    // put 3 instead of 2 into slot 1 and fail the check.
    for (int slot : {0, 2, 3, 4, 5, 6, 7, 8, 9, 1})
        w.D(slot + 1);
}

TEST(TTradeSysParams, OldFormsLoad)
{
    // Versions 1 and 2 differ by one string: only version 2 carries the symbol after the file
    // path.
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
    // What differs between the versions after loading. Version 1 has no symbol, so the preset
    // "KEEP" survives; versions 1 and 2 end with MaxTradeValue equal to the starting value 20000,
    // while version 3 brings its own 15000.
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
        // The version is the first integer stored, low byte first, so for small versions the first
        // byte is enough to label failures.
        const int version = c.bytes[0];
        TTradeSysParams p;
        p.Symbol = "KEEP";
        // A leftover value that no case expects: loading must overwrite it, with 0 for versions 1
        // and 2 and with 1 for version 3.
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
    // The 200 zero bytes give the loader plenty to read, so the error comes from the version
    // number and not from the end of the data.
    LoadingArchive bad(ByteWriter().I(5).Zeros(200));
    const auto e = CatchArchive([&] { TTradeSysParams().Serialize(*bad); });
    EXPECT_NE(
        e.m_strFileName.Find("Expecting TTradeSysParams v1 thru v4 during file loading\nFound v5 instead"),
        -1);
}

TEST(TTradeSysParams, WeightsWithoutASumBecomeEven)
{
    TTradeSysParams p;
    for (double& w : p.RankWeights)
        w = 0;
    // A sum of 0 can't be divided by, so each of the ten slots falls back to 0.1.
    p.NormalizeWeights();
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    // One NaN makes the whole sum NaN, and dividing by it would spread NaN to every slot.
    p.RankWeights[3] = std::nan("");
    p.NormalizeWeights();
    for (double w : p.RankWeights)
        EXPECT_DOUBLE_EQ(w, 0.1);
    TTradeSysParams other;
    other.RankWeights[0] = 9;
    p.SetRankWeightsFrom(other);
    // The source holds 9 and nine times 0.1, a sum of 9.9, so the copy is scaled as it is taken
    // over and slot 0 becomes about 0.909.
    EXPECT_DOUBLE_EQ(p.RankWeights[0], 9.0 / 9.9);
}

} // namespace
