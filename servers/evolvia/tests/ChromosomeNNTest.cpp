/*
 * Checks how a chromosome draws, breeds, compares and stores its genes. Expected draws come from
 * twin generators started like the real ones and advanced in step, so the order of draws is part
 * of what is tested. Other tests pin whole outcomes of the fixed seed, or build archive records
 * byte by byte. The fixture's chromosome writes its indicator selection into the fixture's record,
 * which the tests read directly.
 */
#include "servers/evolvia/ChromosomeNN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/system/COMContainer.h"
#include "servers/evolvia/tests/ChromosomeTestSupport.h"

namespace {

// A state after which the generator's first value satisfies the predicate.
LONGLONG StateWhereFirstDraw(const std::function<bool(CRandomGenerator&)>& wanted)
{
    // Tries the states from 1 upwards, each on a new generator, so the predicate may draw freely.
    // The search has no end if no state satisfies it.
    for (LONGLONG s = 1;; ++s) {
        CRandomGenerator g(CRandomGenerator::kLargestModulus);
        g.SetState(s);
        if (wanted(g)) return s;
    }
}

bool SameMask(const TIndicatorMask& a, const TIndicatorMask& b)
{
    return std::memcmp(a.m_Words, b.m_Words, sizeof(a.m_Words)) == 0;
}

TIndicatorMask MaskIn(const TIndicatorSettings& record)
{
    TIndicatorMask mask;
    return record.GetSelection(mask);
}

// A container that holds a chromosome at slot 4.
struct TSlot {
    // The container gets a reference of its own, beside the one the test's ComPtr holds.
    explicit TSlot(CChromosomeNN& c)
    {
        container.m_pChromosomeNN = &c;
        c.AddRef();
    }
    CCOMContainer container;
};

class ChromosomeNN : public ::testing::Test, protected TChromosomeRig {
protected:
    CChromosomeNN& C() { return *chromosome; }
};

} // namespace

TEST_F(ChromosomeNN, NewChromosomeHoldsItsDefaultGenes)
{
    const CChromosomeNN fresh;
    EXPECT_EQ(fresh.Epochs, 3);
    EXPECT_EQ(fresh.Layers, 3);
    EXPECT_EQ(fresh.DaysPrediction, 1);
    EXPECT_EQ(fresh.MomentumFactor, 0.5f);
    EXPECT_EQ(fresh.InputNeurons, 0);
    EXPECT_EQ(fresh.OutputNeurons, 0);
    for (int n : fresh.NeuronsPerLayer)
        EXPECT_EQ(n, 0);
    EXPECT_EQ(fresh.OptimizeIndicators, FALSE);
}

TEST_F(ChromosomeNN, HiddenLayerSizeFollowsTheComplexityRange)
{
    // The last column is the level written back after rounding: 16 inputs at 0.15625 give 2.5, so
    // 3 neurons, and the level becomes 3/16. With 20 inputs and an upper bound of 0.4, the 10
    // neurons asked for become 8.
    const struct {
        int inputs;
        double level;
        double low, high;
        int hidden;
        double finalLevel;
    } cases[] = {
        {20, 0.5, 0.1, 1.0, 10, 0.5},
        {20, 0.5, 0.1, 0.4, 8, 0.4},
        // Inside the range the size is kept, even above 142; outside, 142 caps it.
        {150, 1.5, 0.1, 2.0, 225, 1.5},
        {150, 2.5, 0.1, 2.0, 142, 142.0 / 150},
        // A lower bound above 142 wins over the cap.
        {150, 0.1, 1.0, 2.0, 150, 1.0},
        // A fraction of one half rounds up, less than 0.4999 down.
        {16, 0.15625, 0.1, 1.0, 3, 3.0 / 16},
        {16, 0.15234375, 0.1, 1.0, 2, 2.0 / 16},
        // Never fewer than two hidden neurons.
        {4, 0.25, 0.1, 1.0, 2, 0.5},
    };
    for (const auto& c : cases) {
        // The range must be in place before the sizing, which reads it along with the inputs and
        // the level.
        complexity.SetRange(c.low, c.high);
        C().InputNeurons = c.inputs;
        C().ComplexityLevel = c.level;
        C().SizeHiddenLayer(0);
        EXPECT_EQ(C().HiddenNeurons[0], c.hidden) << c.inputs << " x " << c.level;
        // Hidden layer i is repeated at i + 1 of the layer sizes, as index 0 there is the input
        // layer.
        EXPECT_EQ(C().NeuronsPerLayer[1], c.hidden) << c.inputs << " x " << c.level;
        EXPECT_DOUBLE_EQ(C().ComplexityLevel, c.finalLevel) << c.inputs << " x " << c.level;
    }
}

TEST_F(ChromosomeNN, ExclusiveGroupsKeepTheDrawnMember)
{
    // Offers the predicate the first draw in both forms, the raw value and the value scaled to a
    // fraction, because groups of three are decided by the remainder and pairs by the fraction.
    const auto first = [](std::function<bool(LONGLONG, double)> f) {
        return StateWhereFirstDraw([f](CRandomGenerator& g) {
            const double scale = g.GetScale();
            const LONGLONG v = g.NextValue();
            return f(v, static_cast<double>(v) * scale);
        });
    };
    // With three members selected, the remainder by 3 is the position of the one that stays: 1
    // keeps 55 out of 1, 55, 76. The last row has only two of 44, 45 and 46, so both stay whatever
    // the state.
    const struct {
        std::initializer_list<int> selected;
        LONGLONG state;
        std::initializer_list<int> kept;
        std::initializer_list<int> dropped;
    } cases[] = {
        {{1, 55, 76}, first([](LONGLONG v, double) { return v % 3 == 0; }), {1}, {55, 76}},
        {{1, 55, 76}, first([](LONGLONG v, double) { return v % 3 == 1; }), {55}, {1, 76}},
        {{13, 81, 89}, first([](LONGLONG v, double) { return v % 3 == 2; }), {89}, {13, 81}},
        // Two of a group: below one half the later one goes, else the earlier.
        {{27, 49}, first([](LONGLONG, double u) { return u < 0.5; }), {27}, {49}},
        {{27, 49}, first([](LONGLONG, double u) { return u >= 0.5; }), {49}, {27}},
        {{11, 19}, first([](LONGLONG, double u) { return u < 0.5; }), {11}, {19}},
        // 44 and 45 go together; only all three of 44, 45, 46 are resolved.
        {{44, 45, 46}, first([](LONGLONG, double u) { return u >= 0.5; }), {46}, {44, 45}},
        {{44, 45, 46}, first([](LONGLONG, double u) { return u < 0.5; }), {44, 45}, {46}},
        {{44, 46}, 1, {44, 46}, {}},
    };
    for (const auto& c : cases) {
        // Set directly before the call, so that the draw which settles the group is the one the
        // state was searched for.
        GetChromosomeGenerators().ExclusiveGroup.SetState(c.state);
        TIndicatorMask mask = MaskOf(c.selected);
        C().ApplyIndicatorMask(mask);
        for (int n : c.kept)
            EXPECT_TRUE(record.IsSelected(n)) << n << " of case " << *c.selected.begin();
        for (int n : c.dropped)
            EXPECT_FALSE(record.IsSelected(n)) << n << " of case " << *c.selected.begin();
        // The resolved selection goes back into the caller's mask as well as into the record, and
        // the two must agree.
        EXPECT_TRUE(SameMask(mask, MaskIn(record)));
    }
}

TEST_F(ChromosomeNN, AppliedMaskHonoursTheAvailablePriceFields)
{
    // In the first row 2 and 90 belong to no group and fall away, while 113 is added. In the
    // third, 76 brings in the volume field 114 that it needs.
    const struct {
        WORD available;
        std::initializer_list<int> mask;
        std::initializer_list<int> result;
    } cases[] = {
        // Only indicators of the groups stay; the close is always selected; fields that were
        // not asked for stay clear.
        {kAllPriceFields, {2, 44, 90}, {44, 113}},
        {kAllPriceFields, {19, 110}, {19, 110, 111, 112, 113}},
        {kAllPriceFields, {76}, {76, 113, 114}},
        // Without a low series, 19 cannot be fed; without volume, neither can 76 or 1.
        {0x17, {19, 110}, {110, 111, 113}},
        {0x07, {76, 44, 114}, {44, 113}},
        // A field the series lacks is dropped even when asked for.
        {0x01, {44, 110, 111, 112, 113, 114}, {44, 113}},
    };
    for (const auto& c : cases) {
        // Must precede the mask, which is cut down to what these fields can feed.
        C().SetAvailableSet(c.available);
        TIndicatorMask mask = MaskOf(c.mask);
        C().ApplyIndicatorMask(mask);
        EXPECT_TRUE(SameMask(mask, MaskOf(c.result)))
            << "case " << *c.mask.begin() << " with " << c.available;
        EXPECT_TRUE(SameMask(MaskIn(record), MaskOf(c.result))) << "case " << *c.mask.begin();
    }
}

TEST_F(ChromosomeNN, RandomizeDrawsEachGeneFromItsOwnGenerator)
{
    Select({48, 113}); // with 115, three inputs per period
    // One twin per gene: if a gene drew from another gene's generator, the sequences would part.
    CRandomGenerator epochsDraw = StartGenerator(), inputsDraw = StartGenerator();
    CRandomGenerator levelDraw = StartGenerator(), momentumDraw = StartGenerator();
    CRandomGenerator predictionDraw = StartGenerator();
    // Three rounds also show that each call takes exactly as many values as its twin; an extra
    // draw would surface in the next round.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(C().Randomize(), S_OK);
        EXPECT_EQ(C().Epochs, epochsDraw.NextInRange(100, 900));
        EXPECT_EQ(C().Layers, 3);
        EXPECT_EQ(C().InputNeurons, inputsDraw.NextInRange(6, 30));
        EXPECT_EQ(C().NeuronsPerLayer[0], C().InputNeurons);
        // A second chromosome does the sizing for the expected level, so rounding, cap and
        // written-back level follow the same path.
        CChromosomeNN sized;
        Attach(sized);
        sized.InputNeurons = C().InputNeurons;
        // Maps a draw from 0 to 1 onto the range 0.1 to 2.0; a draw of 0.5 gives 1.05.
        sized.ComplexityLevel = 0.1 + 1.9 * UniformDraw(levelDraw);
        sized.SizeHiddenLayer(0);
        EXPECT_EQ(C().HiddenNeurons[0], sized.HiddenNeurons[0]);
        EXPECT_EQ(C().ComplexityLevel, sized.ComplexityLevel);
        EXPECT_EQ(C().OutputNeurons, 1);
        EXPECT_EQ(C().NeuronsPerLayer[2], 1);
        // The float bounds are widened before the arithmetic and the result is narrowed once at
        // the end. The test is for exact equality, and 0.1 as a double would be a different number
        // from 0.1f.
        EXPECT_EQ(C().MomentumFactor, static_cast<float>(double(0.1f) + (double(0.9f) - double(0.1f)) *
                                                                            UniformDraw(momentumDraw)));
        EXPECT_EQ(C().DaysPrediction, predictionDraw.NextInRange(1, 20));
    }
}

TEST_F(ChromosomeNN, RandomizedIndicatorsRepeatUnderTheFixedSeed)
{
    // With this on, Randomize chooses the indicators too instead of taking the record's selection
    // as given.
    C().put_OptimizeIndicators(TRUE);
    ASSERT_EQ(C().Randomize(), S_OK);
    const TIndicatorMask mask = MaskIn(record);
    const DWORD expectedWords[] = {mask.m_Words[0], mask.m_Words[1], mask.m_Words[2], mask.m_Words[3]};
    const int genes[] = {C().Epochs, C().InputNeurons, C().HiddenNeurons[0], C().OutputNeurons,
                         C().DaysPrediction};

    // A second process start: the same generators from the same seed, a fresh record.
    GetChromosomeGenerators().SetSeed(kServerRandomSeed);
    // Replaced in place, since the chromosome keeps the address of this record.
    record = TIndicatorSettings();
    ASSERT_EQ(C().Randomize(), S_OK);
    const TIndicatorMask again = MaskIn(record);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(again.m_Words[w], expectedWords[w]);
    const int genesAgain[] = {C().Epochs, C().InputNeurons, C().HiddenNeurons[0], C().OutputNeurons,
                              C().DaysPrediction};
    for (size_t i = 0; i < std::size(genes); ++i)
        EXPECT_EQ(genesAgain[i], genes[i]) << "gene " << i;

    // The pinned selection of the servers' seed.
    EXPECT_EQ(again.m_Words[0], 0x08080000u); // 19, 27
    // Bit b of word w stands for indicator 32 * w + b: here bit 23 of word 1 is 32 + 23 = 55.
    EXPECT_EQ(again.m_Words[1], 0x00800000u); // 55
    EXPECT_EQ(again.m_Words[2], 0x00020000u); // 81
    EXPECT_EQ(again.m_Words[3], 0x000F8000u); // 111 to 115
    // Only indicators of the groups, with the close and its second set.
    const std::initializer_list<int> grouped = {1, 11, 13, 19, 27, 44, 45, 46, 48, 49, 55, 76, 81, 85, 89};
    // Stops before the price fields, which are selected as well but are not in the list.
    for (int n = 0; n < IND_OPEN; ++n) {
        if (record.IsSelected(n)) {
            EXPECT_NE(std::find(grouped.begin(), grouped.end(), n), grouped.end()) << n;
        }
    }
    EXPECT_TRUE(record.IsSelected(IND_CLOSE));
    EXPECT_TRUE(record.IsSelected(IND_CLOSE_SECOND));
}

TEST_F(ChromosomeNN, BreedingWithIndicatorsRepeatsUnderTheFixedSeed)
{
    // Each parent needs a record of its own, because Randomize writes the chosen indicators into
    // it.
    TIndicatorSettings record1, record2;
    ComPtr<CChromosomeNN> parent1(new CChromosomeNN), parent2(new CChromosomeNN);
    for (auto [parent, parentRecord] :
         {std::pair{parent1.Get(), &record1}, std::pair{parent2.Get(), &record2}}) {
        // An unattached chromosome would refuse to randomize. Both parents draw from the same
        // generators in turn, so their order in the list is part of the pinned outcome.
        Attach(*parent);
        parent->put_TupleInfoPtr(parentRecord);
        parent->put_OptimizeIndicators(TRUE);
        ASSERT_EQ(parent->Randomize(), S_OK);
    }
    C().put_OptimizeIndicators(TRUE);
    TSlot slot1(*parent1), slot2(*parent2);
    // A rate of 1.0 makes the crossover certain, so the genes are mixed and not copied whole from
    // one parent.
    ASSERT_EQ(C().Crossover(&slot1.container, &slot2.container, 1.0), S_OK);
    const TIndicatorMask crossed = MaskIn(record);
    const int crossedGenes[] = {C().Epochs, C().InputNeurons, C().HiddenNeurons[0], C().OutputNeurons,
                                C().DaysPrediction};
    EXPECT_EQ(C().Mutate(0.5), S_OK);
    const TIndicatorMask mutated = MaskIn(record);
    const int mutatedGenes[] = {C().Epochs, C().InputNeurons, C().HiddenNeurons[0], C().OutputNeurons,
                                C().DaysPrediction};
    // The pinned outcome of the servers' seed: 13, 19, 49, 55 crossed; 19, 55, 89 after mutation.
    const DWORD crossedWords[] = {0x00082000u, 0x00820000u, 0x00000000u, 0x000F8000u};
    // Bit 25 of the third word is 64 + 25 = 89, the indicator that mutation brought in. The last
    // word is the same as before: 111 to 115.
    const DWORD mutatedWords[] = {0x00080000u, 0x00800000u, 0x02000000u, 0x000F8000u};
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(crossed.m_Words[w], crossedWords[w]) << "word " << w;
        EXPECT_EQ(mutated.m_Words[w], mutatedWords[w]) << "word " << w;
    }
    EXPECT_EQ(std::vector<int>(std::begin(crossedGenes), std::end(crossedGenes)),
              (std::vector<int>{587, 90, 87, 4, 20}));
    // At a rate of 0.5 only the epochs differ from the crossed genes, 727 for 587. The 4 outputs
    // are 111 to 114; 115 feeds inputs only.
    EXPECT_EQ(std::vector<int>(std::begin(mutatedGenes), std::end(mutatedGenes)),
              (std::vector<int>{727, 90, 87, 4, 20}));
}

TEST_F(ChromosomeNN, RandomizeNeedsItsRecordsAndInputs)
{
    // Has a record but was never attached, so Randomize must refuse before it changes a gene.
    CChromosomeNN bare;
    bare.put_TupleInfoPtr(&record);
    Select({48, 113});
    EXPECT_EQ(bare.Randomize(), S_FALSE);
    EXPECT_EQ(bare.Epochs, 3);

    // Nothing selected: the epochs are drawn and the layers set before the missing inputs stop it.
    Select({});
    // A value other than 3 shows that the layers are set before the call gives up.
    C().Layers = 4;
    EXPECT_EQ(C().Randomize(), S_FALSE);
    // Equal to the first value of a new twin, which also shows that the refused call above took
    // nothing from this generator.
    EXPECT_EQ(C().Epochs, StartGenerator().NextInRange(100, 900));
    EXPECT_EQ(C().Layers, 3);
    EXPECT_EQ(C().InputNeurons, 0);
}

TEST_F(ChromosomeNN, MutateAtFullRateRedrawsEveryGene)
{
    Select({48, 113});
    C().Randomize();
    const int outputs = C().OutputNeurons;
    // Randomize has advanced the generators; seeding them again makes the draws of the mutation
    // the first ones, as the twins below expect.
    GetChromosomeGenerators().SetSeed(kServerRandomSeed);
    // The 1 here and the 99 below lie outside the ranges drawn from, so a gene left alone could
    // not pass for a new draw.
    C().Epochs = 1;
    C().InputNeurons = 7;
    C().DaysPrediction = 99;
    ASSERT_EQ(C().Mutate(1.0), S_OK);
    // Each hit draws from the gene's own generator, as a first Randomize would.
    EXPECT_EQ(C().Epochs, StartGenerator().NextInRange(100, 900));
    EXPECT_EQ(C().InputNeurons, StartGenerator().NextInRange(6, 30));
    EXPECT_EQ(C().DaysPrediction, StartGenerator().NextInRange(1, 20));
    // The outputs follow from the selection, which this mutation leaves as it was.
    EXPECT_EQ(C().OutputNeurons, outputs);
    EXPECT_EQ(C().Layers, 3);
}

TEST_F(ChromosomeNN, MutateAtRateZeroOnlyRecountsTheOutputs)
{
    Select({48, 113, 114});
    C().Epochs = 250;
    C().InputNeurons = 12;
    C().HiddenNeurons[0] = C().NeuronsPerLayer[1] = 6;
    C().NeuronsPerLayer[0] = 12;
    C().ComplexityLevel = 0.5;
    C().MomentumFactor = 0.3f;
    C().DaysPrediction = 4;
    // Wrong on purpose: 113 and 114 make two outputs, and the count must be put right even though
    // no gene is hit.
    C().OutputNeurons = 9;
    C().NeuronsPerLayer[2] = 9;
    const CChromosomeNN& c = C();
    // Reads the chromosome anew on each call, so the same list serves before and after.
    const auto genes = [&c] {
        return std::vector<int>{c.Epochs,
                                c.InputNeurons,
                                c.Layers,
                                c.DaysPrediction,
                                c.HiddenNeurons[0],
                                c.NeuronsPerLayer[0],
                                c.NeuronsPerLayer[1]};
    };
    const std::vector<int> before = genes();
    // S_FALSE reports that no gene was mutated; the corrected output count does not turn it into
    // S_OK.
    EXPECT_EQ(C().Mutate(0.0), S_FALSE);
    EXPECT_EQ(genes(), before);
    EXPECT_EQ(c.ComplexityLevel, 0.5);
    EXPECT_EQ(c.MomentumFactor, 0.3f);
    EXPECT_EQ(c.OutputNeurons, 2);
    EXPECT_EQ(c.NeuronsPerLayer[2], 2);
}

TEST_F(ChromosomeNN, CrossoverTakesEachGeneFromTheDrawnParent)
{
    Select({48, 113});
    // Both parents carry the same selection, so the indicators cannot influence the genes compared
    // here.
    TIndicatorSettings record1 = record, record2 = record;
    ComPtr<CChromosomeNN> parent1(new CChromosomeNN), parent2(new CChromosomeNN);
    Attach(*parent1);
    Attach(*parent2);
    parent1->put_TupleInfoPtr(&record1);
    parent2->put_TupleInfoPtr(&record2);
    // The two bases make the genes differ, for instance 101 and 102 epochs. Layers is 3 in both,
    // as the output layer has to stay at its index.
    const auto fill = [](CChromosomeNN& p, int base) {
        p.Epochs = 100 + base;
        p.Layers = 3;
        p.InputNeurons = 10 + base;
        p.ComplexityLevel = 0.5 + base / 10.0;
        p.MomentumFactor = 0.2f + static_cast<float>(base) / 10;
        p.DaysPrediction = 1 + base;
    };
    fill(*parent1, 1);
    fill(*parent2, 2);
    TSlot slot1(*parent1), slot2(*parent2);

    ASSERT_EQ(C().Crossover(&slot1.container, &slot2.container, 1.0), S_OK);
    CRandomGenerator decision = StartGenerator();
    UniformDraw(decision); // the crossover draw itself
    // Each call uses up one draw, so the expectations below must stay in the order in which the
    // crossover takes its genes. Moving one, or dropping the one for the layers, would shift all
    // that follow.
    const auto pick = [&]() -> const CChromosomeNN& {
        return UniformDraw(decision) < 0.5 ? *parent1 : *parent2;
    };
    EXPECT_EQ(C().Epochs, pick().Epochs);
    EXPECT_EQ(C().Layers, pick().Layers);
    EXPECT_EQ(C().InputNeurons, pick().InputNeurons);
    const double level = pick().ComplexityLevel;
    // The drawn level is checked through the size it leads to, because sizing writes a rounded
    // level back. 11 inputs at 0.6 give 6.6, and with 0.5 added the cast leaves 7.
    EXPECT_EQ(C().HiddenNeurons[0], static_cast<int>(C().InputNeurons * level + 0.5));
    EXPECT_EQ(C().MomentumFactor, pick().MomentumFactor);
    EXPECT_EQ(C().DaysPrediction, pick().DaysPrediction);
    EXPECT_EQ(C().OutputNeurons, 1);
}

TEST_F(ChromosomeNN, CrossoverAtRateZeroCopiesOneParent)
{
    Select({48, 113});
    // The two selections differ, so that the child's record also tells which parent was copied.
    TIndicatorSettings records[2];
    records[0].SetSelection(MaskOf({13, 113, 115}));
    records[1].SetSelection(MaskOf({27, 111, 112, 113, 115}));
    ComPtr<CChromosomeNN> parents[] = {ComPtr<CChromosomeNN>(new CChromosomeNN),
                                       ComPtr<CChromosomeNN>(new CChromosomeNN)};
    for (int p = 0; p < 2; ++p) {
        Attach(*parents[p]);
        parents[p]->put_TupleInfoPtr(&records[p]);
        parents[p]->Epochs = 321 + p;
        parents[p]->InputNeurons = 14 + p;
        // 0.75 and 0.875 are exact in a float, so the comparison below needs no tolerance.
        parents[p]->MomentumFactor = 0.75f + static_cast<float>(p) / 8;
    }
    TSlot slot1(*parents[0]), slot2(*parents[1]);
    // Over several calls the second draw of each picks either parent, whole.
    CRandomGenerator decision = StartGenerator();
    for (int call = 0; call < 6; ++call) {
        ASSERT_EQ(C().Crossover(&slot1.container, &slot2.container, 0.0), S_OK);
        // The first draw of a call decides whether to cross over at all. At rate zero its value
        // does not matter, but it must be taken to keep the twin in step.
        UniformDraw(decision);
        const int p = UniformDraw(decision) < 0.5 ? 0 : 1;
        EXPECT_EQ(C().Epochs, 321 + p) << "call " << call;
        EXPECT_EQ(C().InputNeurons, 14 + p);
        EXPECT_EQ(C().MomentumFactor, 0.75f + static_cast<float>(p) / 8);
        // The contents of the parent's record are copied into the child's own; the pointer itself
        // must not move to the parent's record, as the next check shows.
        EXPECT_TRUE(SameMask(MaskIn(record), MaskIn(records[p])));
        EXPECT_EQ(C().TupleInfoPtr, &record);
    }
}

TEST_F(ChromosomeNN, SetToCopiesGenesButNotTheRecordPointerOrAvailableSet)
{
    TIndicatorSettings otherRecord;
    otherRecord.SetSelection(MaskOf({27, 111, 112, 113}));
    otherRecord.MA1Period = 77;
    ComPtr<CChromosomeNN> other(new CChromosomeNN);
    other->put_TupleInfoPtr(&otherRecord);
    other->Layers = 5;
    other->HiddenNeurons[2] = 9;
    other->NeuronsPerLayer[4] = 3;
    other->OptimizeIndicators = TRUE;
    other->ComplexityLevel = 1.25;
    // Differs from the fixture's set, so that a copied set would be noticed below.
    other->SetAvailableSet(0x01);
    TSlot slot(*other);
    ASSERT_EQ(C().SetTo(&slot.container), S_OK);
    EXPECT_EQ(C().Layers, 5);
    EXPECT_EQ(C().HiddenNeurons[2], 9);
    EXPECT_EQ(C().NeuronsPerLayer[4], 3);
    EXPECT_EQ(C().OptimizeIndicators, TRUE);
    EXPECT_EQ(C().ComplexityLevel, 1.25);
    // The source was never attached, so its range pointer is null, and that null arrives with the
    // genes.
    EXPECT_EQ(C().EpochsRange, nullptr);
    EXPECT_EQ(C().TupleInfoPtr, &record);
    EXPECT_EQ(C().AvailableSet, kAllPriceFields);
    // A setting outside the selection shows that the whole record is copied, not just the chosen
    // indicators.
    EXPECT_EQ(record.MA1Period, 77);
    EXPECT_TRUE(record.IsSelected(27));

    // No container at all is answered with S_FALSE, unlike the empty container below, which raises
    // an error.
    EXPECT_EQ(C().SetTo(nullptr), S_FALSE);
    // A container without a chromosome is the caller's fault, raised as E_POINTER.
    CCOMContainer empty;
    int same = 0;
    const std::function<void()> calls[] = {
        [&] { C().SetTo(&empty); },
        [&] { C().Crossover(&slot.container, &empty, 1.0); },
        [&] { C().IsSame(&empty, &same); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Without this a call that raises nothing would pass unnoticed, since the check sits
            // in the handler.
            ADD_FAILURE() << "no COM error";
        } catch (const com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    }
}

TEST_F(ChromosomeNN, IsSameIgnoresEpochsAndComplexity)
{
    Select({48, 113});
    TIndicatorSettings otherRecord = record;
    ComPtr<CChromosomeNN> other(new CChromosomeNN);
    other->put_TupleInfoPtr(&otherRecord);
    TSlot slot(*other);
    // Both values differ from the fixture's chromosome, and the verdict must still be that they
    // are the same.
    other->Epochs = 999;
    other->ComplexityLevel = 1.5;
    int same = 0;
    ASSERT_EQ(C().IsSame(&slot.container, &same), S_OK);
    EXPECT_EQ(same, 1);

    // Each entry changes one thing in an otherwise equal copy. The momentum differs from 0.5 by
    // about one ten-millionth, so the comparison has to be exact.
    const std::function<void(CChromosomeNN&)> differences[] = {
        [](CChromosomeNN& c) { c.MomentumFactor = 0.5000001f; },
        [](CChromosomeNN& c) { c.HiddenNeurons[0] = 4; },
        [](CChromosomeNN& c) { c.DaysPrediction = 2; },
        [](CChromosomeNN& c) { c.OutputNeurons = 1; },
        [](CChromosomeNN& c) { c.TupleInfoPtr->Select(13, TRUE); },
    };
    for (size_t i = 0; i < std::size(differences); ++i) {
        ComPtr<CChromosomeNN> changed(new CChromosomeNN);
        TIndicatorSettings changedRecord;
        // Needed before SetTo, which copies the other record's contents into this one.
        changed->put_TupleInfoPtr(&changedRecord);
        changed->SetTo(&slot.container);
        differences[i](*changed);
        TSlot changedSlot(*changed);
        // Must be cleared for each comparison: IsSame leaves a value that is already nonzero, as
        // the check at the end shows.
        same = 0;
        C().IsSame(&changedSlot.container, &same);
        EXPECT_EQ(same, 0) << "difference " << i;
    }
    // A caller's earlier verdict is kept.
    same = 7;
    C().IsSame(&slot.container, &same);
    EXPECT_EQ(same, 7);
}

TEST_F(ChromosomeNN, PropertiesAndTheirChecks)
{
    int value = 0;
    // Hidden layer 1 is layer 2 of the network, counting the input layer as 0.
    EXPECT_EQ(C().put_HiddenNeurons(1, 11), S_OK);
    EXPECT_EQ(C().NeuronsPerLayer[2], 11);
    EXPECT_EQ(C().get_HiddenNeurons(1, &value), S_OK);
    EXPECT_EQ(value, 11);
    // The nearest indices on either side of the valid 0 to 2.
    for (int bad : {-1, 3}) {
        EXPECT_EQ(C().get_HiddenNeurons(bad, &value), E_INVALIDARG);
        EXPECT_EQ(C().put_HiddenNeurons(bad, 1), E_INVALIDARG);
    }
    float momentum = 0.875f;
    C().put_MomentumFactor(&momentum);
    // Overwritten so that the check below can succeed only if the getter fills it.
    momentum = 0;
    C().get_MomentumFactor(&momentum);
    EXPECT_EQ(momentum, 0.875f);

    Select({48, 113});
    // 48, 113 and the second close set 115 make three inputs per period; 14 inputs hold four whole
    // periods, and the remaining two do not count.
    C().put_InputNeurons(14);
    EXPECT_EQ(C().get_NetsInputPeriod(&value), S_OK);
    EXPECT_EQ(value, 4); // 14 / 3
    // With no inputs per period there is nothing to divide by, and the period is 0 with S_OK.
    Select({});
    EXPECT_EQ(C().get_NetsInputPeriod(&value), S_OK);
    EXPECT_EQ(value, 0);

    void* base = nullptr;
    C().GetBaseClass(&base);
    EXPECT_EQ(base, &C());
    EXPECT_EQ(C().Reset(), S_OK);
}

// ---- the archive record --------------------------------------------------------------------------

namespace {

// The record's part is produced by its own Serialize, so these tests fix its place in the
// chromosome's data without fixing its layout.
std::vector<BYTE> RecordBytes(TIndicatorSettings& record)
{
    return StoredBytes([&](CArchive& ar) { record.Serialize(ar); });
}

// Appends the value as it lies in memory, so the argument's type decides the width: 0.5f adds 4
// bytes and 0.5 adds 8. The literals in the records below must keep their types.
template <class V> void Put(std::vector<BYTE>& bytes, V v)
{
    const auto* p = reinterpret_cast<const BYTE*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(V));
}

} // namespace

TEST_F(ChromosomeNN, RecordLayoutAndRoundTrip)
{
    Select({48, 113, 115});
    C().DaysPrediction = 3;
    C().Epochs = 250;
    C().Layers = 4;
    C().MomentumFactor = 0.25f;
    // Inputs, two hidden layers and outputs, matching the 4 layers set above.
    const int sizes[] = {12, 7, 5, 2};
    std::copy(std::begin(sizes), std::end(sizes), C().NeuronsPerLayer);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { C().Serialize(&ar); });

    std::vector<BYTE> expected;
    // Version, days of prediction, epochs and layers, in this order. Only as many layer sizes
    // follow as there are layers, not the whole array.
    for (int v : {2, 3, 250, 4})
        Put(expected, v);
    Put(expected, 0.25f);
    for (int v : sizes)
        Put(expected, v);
    const std::vector<BYTE> tail = RecordBytes(record);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(bytes, expected);

    TIndicatorSettings loadedRecord;
    CChromosomeNN loaded;
    // The record must be connected before loading, as the indicator part of the data is read into
    // it.
    loaded.put_TupleInfoPtr(&loadedRecord);
    LoadingArchive ar(bytes);
    ASSERT_EQ(loaded.Serialize(&*ar), S_OK);
    // Nothing left over means that the reader takes exactly what the writer stored.
    EXPECT_EQ(ar.Remaining(), 0u);
    // This count and those of the outputs and hidden layers were not set before storing; loading
    // derives them from the first, last and middle layer sizes.
    EXPECT_EQ(loaded.InputNeurons, 12);
    EXPECT_EQ(loaded.OutputNeurons, 2);
    EXPECT_EQ(loaded.HiddenNeurons[0], 7);
    EXPECT_EQ(loaded.HiddenNeurons[1], 5);
    EXPECT_EQ(loaded.DaysPrediction, 3);
    EXPECT_EQ(loaded.Epochs, 250);
    EXPECT_EQ(loaded.MomentumFactor, 0.25f);
    // The level is not in the data either; it is worked out from the first hidden layer and the
    // inputs.
    EXPECT_DOUBLE_EQ(loaded.ComplexityLevel, 7.0 / 12);
    EXPECT_TRUE(SameMask(MaskIn(loadedRecord), MaskOf({48, 113, 115})));
}

TEST_F(ChromosomeNN, VersionOneRecordLoadsWithItsSecondDoubleIgnored)
{
    Select({13, 113});
    std::vector<BYTE> bytes;
    // Version 1 has another order than version 2: the epochs come first, and the days of
    // prediction follow the layers.
    Put(bytes, 1);
    Put(bytes, 400);   // epochs
    Put(bytes, 0.375); // momentum as a double
    Put(bytes, 3);     // layers
    Put(bytes, 6);     // days of prediction
    // An odd value that no gene is expected to have, so reading it into one would show.
    Put(bytes, 12345.678);
    for (int v : {8, 4, 1})
        Put(bytes, v);
    const std::vector<BYTE> tail = RecordBytes(record);
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    CChromosomeNN loaded;
    TIndicatorSettings loadedRecord;
    loaded.put_TupleInfoPtr(&loadedRecord);
    // A leftover from earlier use: three layers fill indices 0 to 2, and loading must clear the
    // rest.
    loaded.NeuronsPerLayer[4] = 99;
    LoadingArchive ar(bytes);
    ASSERT_EQ(loaded.Serialize(&*ar), S_OK);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.Epochs, 400);
    // 0.375 is exact in both widths, so narrowing the stored double loses nothing.
    EXPECT_EQ(loaded.MomentumFactor, 0.375f);
    EXPECT_EQ(loaded.Layers, 3);
    EXPECT_EQ(loaded.DaysPrediction, 6);
    EXPECT_EQ(loaded.InputNeurons, 8);
    EXPECT_EQ(loaded.HiddenNeurons[0], 4);
    EXPECT_EQ(loaded.OutputNeurons, 1);
    EXPECT_EQ(loaded.NeuronsPerLayer[4], 0);
    EXPECT_DOUBLE_EQ(loaded.ComplexityLevel, 0.5);
    EXPECT_TRUE(loadedRecord.IsSelected(13));
}

TEST_F(ChromosomeNN, UnsupportedRecordsAreRefused)
{
    // neurons: the layer sizes that follow (the rest of the record is zeros).
    const struct {
        int version;
        int layers;
        // The text expected in the exception's file name; a record of unknown version is reported
        // without a version suffix.
        const char* text;
        std::vector<int> neurons;
    } cases[] = {
        {3, 3, "CChromosomeNN", {}},
        {0, 3, "CChromosomeNN", {}},
        {2, 6, "CChromosomeNN v2", {}},
        {1, 6, "CChromosomeNN v1", {}},
        {2, 0, "CChromosomeNN v2", {}},
        {2, 3, "CChromosomeNN v2", {0x7FFFFFF0, 4, 1}},
        {2, 3, "CChromosomeNN v2", {8, 4, 1001}},
        {2, 4, "CChromosomeNN v2", {8, -1, 4, 1}},
        {1, 3, "CChromosomeNN v1", {8, 400000000, 1}},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bytes;
        Put(bytes, c.version);
        // The fields have to follow the order of their version, or the layer count would be read
        // from the wrong place and another check would refuse the record.
        if (c.version == 1) {
            Put(bytes, 5);
            Put(bytes, 0.5);
            Put(bytes, c.layers);
            Put(bytes, 1);
            Put(bytes, 0.0);
        } else {
            for (int v : {1, 5, c.layers})
                Put(bytes, v);
            Put(bytes, 0.5f);
        }
        for (int n : c.neurons)
            Put(bytes, n);
        // The padding keeps the archive from simply running out, so the refusal must come from the
        // check of the values, with badSchema as its cause.
        bytes.resize(bytes.size() + 64, 0);
        LoadingArchive ar(bytes);
        const CArchiveException e = CatchArchive([&] { C().Serialize(&*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << c.version << "/" << c.layers;
        EXPECT_NE(CString(e.m_strFileName).Find(c.text), -1) << e.m_strFileName.GetString();
        // For a layer count of 6 the name must be exactly this text; the other cases may carry
        // more detail around it.
        if (c.layers == 6) {
            EXPECT_EQ(CString(e.m_strFileName), CString(c.text));
        }
    }
}
