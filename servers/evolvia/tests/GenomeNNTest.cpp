/*
 * Tests how CGenomeNN turns an indicator selection and its chromosome's genes into input and
 * output sequences and a configured network, and how it stores, compares and copies itself. The
 * network server is registered once for the suite, while each test registers the chromosome
 * factory, reseeds the generators and builds a genome on the rig's ranges. A typical test calls
 * Select, sets genes on the chromosome, then runs SyncNetValues, Reset or Randomize and reads the
 * sequences or the network back. Selection and genes have to be in place before those calls,
 * because the sequences are built from both.
 */
#include "servers/evolvia/GenomeNN.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/tests/ChromosomeTestSupport.h"

namespace {

// Genomes make their chromosomes from this core and their networks through the registered
// network server, as in the program.
class GenomeNN : public ::testing::Test {
protected:
    // Registration runs a separate program, so it is done once and the temporary registry is kept
    // until the last test of the suite has ended.
    static void SetUpTestSuite()
    {
        s_registry = std::make_unique<comtest::TempRegistry>();
        const comtest::RunResult r = comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/Synaptor.so"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    static void TearDownTestSuite() { s_registry.reset(); }

    void SetUp() override
    {
        // The factory has to be registered before NewGenome, since a genome creates its chromosome
        // by class id as soon as it is made.
        ComPtr<IClassFactory> factory(new CComClassFactoryT<CChromosomeNN>);
        ASSERT_EQ(RegisterInprocFactory(CLSID_ChromosomeNN, factory.Get()), S_OK);
        GetChromosomeGenerators().SetSeed(kServerRandomSeed);
        genome = NewGenome();
    }
    void TearDown() override
    {
        // The genome is dropped while the factory, the COM scope and the rig are still there. The
        // later members go first at destruction, so the COM scope outlasts whatever the rig holds.
        genome = nullptr;
        RevokeInprocFactory(CLSID_ChromosomeNN);
    }

    // Genomes made here share the rig's ranges by address but not its record: each one has a
    // TupleInfo of its own, which Select fills.
    ComPtr<CGenomeNN> NewGenome()
    {
        ComPtr<CGenomeNN> g(new CGenomeNN);
        g->put_EpochsRange(&rig.epochs);
        g->put_InputPeriodRange(&rig.inputPeriod);
        g->put_LayersRange(&rig.layers);
        g->put_PredictionRange(&rig.prediction);
        g->put_ComplexityLevelRange(&rig.complexity);
        g->put_MomentumFactorRange(&rig.momentum);
        g->SetAvailableSet(kAllPriceFields);
        return g;
    }
    // The cast from void* holds only because SetUp registered a factory that makes CChromosomeNN
    // objects in this program. The returned reference counts no hold, so the genome must stay
    // alive while it is used.
    static CChromosomeNN& ChromosomeOf(CGenomeNN& g)
    {
        void* base = nullptr;
        g.COMContainer.m_pChromosomeNN->GetBaseClass(&base);
        return *static_cast<CChromosomeNN*>(base);
    }
    static ISynaptor& NetOf(CGenomeNN& g) { return *g.COMContainer.m_pSynaptor; }
    // The selection record is a local that ends with this call; later checks read the genome's own
    // TupleInfo instead. A failed assertion here leaves only this helper, and the calling test
    // goes on.
    void Select(CGenomeNN& g, std::initializer_list<int> bits)
    {
        TIndicatorSettings selection;
        selection.SetSelection(MaskOf(bits));
        ASSERT_EQ(g.put_TupleInfo(&selection), S_OK);
    }
    // Only the first Count entries belong to the sequence, so whatever lies behind them in the
    // storage is left out.
    static std::vector<int> Items(const TNNSequence& s)
    {
        return {s.Items.begin(), s.Items.begin() + s.Count};
    }

    static std::unique_ptr<comtest::TempRegistry> s_registry;
    comtest::ComScope com;
    TChromosomeRig rig;
    ComPtr<CGenomeNN> genome;
};

std::unique_ptr<comtest::TempRegistry> GenomeNN::s_registry;

// A container holding a genome at slot 5.
struct TGenomeSlot {
    // Assigning the raw pointer counts no reference, so AddRef gives the container a hold of its
    // own beside the caller's ComPtr.
    explicit TGenomeSlot(CGenomeNN& g)
    {
        container.m_pGenomeNN = &g;
        g.AddRef();
    }
    CCOMContainer container;
};

} // namespace

TEST_F(GenomeNN, NewGenomeIsUnranked)
{
    int value = 0;
    for (auto get :
         {&CGenomeNN::get_ConnectionsFitness, &CGenomeNN::get_DiversityFitness,
          &CGenomeNN::get_EvalCorrelationCoefFitness, &CGenomeNN::get_EvalErrorFitness,
          &CGenomeNN::get_MinimizedInputsFitness, &CGenomeNN::get_PredCorrelationCoefFitness,
          &CGenomeNN::get_PredValueDeviationFitness, &CGenomeNN::get_StdDevFitness,
          &CGenomeNN::get_TestErrorFitness, &CGenomeNN::get_ValueDeviationFitness, &CGenomeNN::get_Rank}) {
        // Cleared on each pass, or the -1 left by the previous getter could hide one that writes
        // nothing.
        value = 0;
        EXPECT_EQ(((*genome).*get)(&value), S_OK);
        EXPECT_EQ(value, -1);
    }
    genome->get_GenerationsSurvived(&value);
    EXPECT_EQ(value, 0);
    genome->get_ScalingMethod(&value);
    EXPECT_EQ(value, 5);
    // The chromosome works on the genome's own selection.
    EXPECT_EQ(ChromosomeOf(*genome).TupleInfoPtr, &genome->TupleInfo);
    EXPECT_EQ(ChromosomeOf(*genome).AvailableSet, kAllPriceFields);
}

TEST_F(GenomeNN, InputSequenceComesInBlocksOldestFirst)
{
    Select(*genome, {48, 113}); // 115 follows the close: three sources
    CChromosomeNN& chromosome = ChromosomeOf(*genome);
    // Six neurons over the three sources 48, 115 and 113 make two full blocks.
    chromosome.put_InputNeurons(6);
    chromosome.put_OutputNeurons(1);
    ASSERT_EQ(genome->SyncNetValues(), S_OK);
    EXPECT_EQ(Items(genome->InputSequence), (std::vector<int>{48, 115, 113, 48, 115, 113}));
    EXPECT_EQ(Items(genome->OutputSequence), (std::vector<int>{113}));
    int codes[6] = {};
    ASSERT_EQ(NetOf(*genome).GetInputSequence(6, codes), S_OK);
    // The network answers each code with its indicator's parameters above the low 16 bits.
    for (int& code : codes)
        code &= 0xFFFF;
    EXPECT_EQ(std::vector<int>(codes, codes + 6), Items(genome->InputSequence));

    // A shorter sequence is filled again, cut at the start of its oldest block.
    chromosome.put_InputNeurons(5);
    // Five neurons are one short of two blocks. The missing place is taken from the front, so the
    // oldest block loses its 48 and the newest block stays whole.
    ASSERT_EQ(genome->SyncNetValues(), S_OK);
    EXPECT_EQ(Items(genome->InputSequence), (std::vector<int>{115, 113, 48, 115, 113}));

    // A genome that never held the longer sequence must arrive at the same five entries, which
    // shows that refilling leaves nothing behind from the earlier length.
    ComPtr<CGenomeNN> fresh = NewGenome();
    Select(*fresh, {48, 113});
    ChromosomeOf(*fresh).put_InputNeurons(5);
    fresh->SyncNetValues();
    EXPECT_EQ(Items(fresh->InputSequence), (std::vector<int>{115, 113, 48, 115, 113}));
}

TEST_F(GenomeNN, SequencesListTheirSourcesInTheFixedOrder)
{
    Select(*genome, {1, 11, 13, 19, 26, 27, 44, 45, 48, 49, 55, 76, 81, 85, 89, 110, 111, 112, 113, 114});
    CChromosomeNN& chromosome = ChromosomeOf(*genome);
    // The 20 selected indicators plus 115, which comes along with 113, are 21 sources, so 21
    // neurons hold exactly one block. The order is not plain numeric: 45 precedes 44, and 112, 111
    // and 110 run downwards.
    chromosome.put_InputNeurons(21);
    chromosome.put_OutputNeurons(7);
    ASSERT_EQ(genome->SyncNetValues(), S_OK);
    EXPECT_EQ(Items(genome->InputSequence), (std::vector<int>{1,  11, 13, 19, 26,  27,  45,  44,  48,  49, 55,
                                                              76, 81, 85, 89, 112, 111, 110, 114, 115, 113}));
    // The outputs have five sources, 112, 111, 110, 114 and 113, without 115. Seven neurons
    // therefore hold one full block preceded by the last two entries of an older one, 114 and 113.
    EXPECT_EQ(Items(genome->OutputSequence), (std::vector<int>{114, 113, 112, 111, 110, 114, 113}));

    // With 46 selected, it stands for 44 and 45.
    Select(*genome, {44, 45, 46, 113});
    chromosome.put_InputNeurons(3);
    genome->SyncNetValues();
    EXPECT_EQ(Items(genome->InputSequence), (std::vector<int>{46, 115, 113}));
}

TEST_F(GenomeNN, SelectionWithoutListedSourcesLeavesTheNetworkAlone)
{
    Select(*genome, {2}); // counted as an input, but no source of the sequence
    ChromosomeOf(*genome).put_InputNeurons(3);
    EXPECT_EQ(genome->SyncNetValues(), S_FALSE);
    // The sequence still takes the length asked for, but its places hold -1. S_FALSE is the
    // caller's sign that the network was not given a sequence.
    EXPECT_EQ(Items(genome->InputSequence), (std::vector<int>{-1, -1, -1}));
}

TEST_F(GenomeNN, ResetBuildsTheNetworkFromTheGenes)
{
    Select(*genome, {48, 113});
    CChromosomeNN& chromosome = ChromosomeOf(*genome);
    // Four layers are the input, two hidden layers and the output, which is why hidden sizes are
    // set for indexes 0 and 1.
    chromosome.put_Layers(4);
    chromosome.put_InputNeurons(6);
    chromosome.put_HiddenNeurons(0, 5);
    chromosome.put_HiddenNeurons(1, 3);
    chromosome.put_OutputNeurons(1);
    chromosome.put_Epochs(50);
    chromosome.put_DaysPrediction(2);
    for (auto put : {&CGenomeNN::put_ConnectionsFitness, &CGenomeNN::put_EvalCorrelationCoefFitness,
                     &CGenomeNN::put_ValueDeviationFitness, &CGenomeNN::put_PredCorrelationCoefFitness,
                     &CGenomeNN::put_PredValueDeviationFitness, &CGenomeNN::put_EvalErrorFitness,
                     &CGenomeNN::put_StdDevFitness, &CGenomeNN::put_TestErrorFitness, &CGenomeNN::put_Rank})
        ((*genome).*put)(3);
    // These two ranks get values of their own because Reset is expected to leave them alone,
    // unlike the ranks set to 3 above.
    genome->put_MinimizedInputsFitness(4);
    genome->put_DiversityFitness(6);
    genome->put_GenerationsSurvived(9);

    ASSERT_EQ(genome->Reset(), S_OK);
    ISynaptor& net = NetOf(*genome);
    int value = 0;
    const struct {
        HRESULT (ISynaptor::*get)(int*);
        int expected;
    } sizes[] = {{&ISynaptor::get_Layers, 4},
                 {&ISynaptor::get_InputNeurons, 6},
                 {&ISynaptor::get_OutputNeurons, 1},
                 {&ISynaptor::get_Epoch, 50},
                 {&ISynaptor::get_PredictionSpread, 2}};
    for (const auto& s : sizes) {
        EXPECT_EQ((net.*s.get)(&value), S_OK);
        EXPECT_EQ(value, s.expected);
    }
    net.GetHiddenNeurons(0, &value);
    EXPECT_EQ(value, 5);
    net.GetHiddenNeurons(1, &value);
    EXPECT_EQ(value, 3);
    double level = 0;
    genome->get_NetsComplexityLevel(&level);
    // The expected level matches the first hidden layer's 5 neurons over the 6 input neurons.
    EXPECT_DOUBLE_EQ(level, 5.0 / 6);

    EXPECT_EQ(genome->ConnectionsFitness, -1);
    EXPECT_EQ(genome->TestErrorFitness, -1);
    EXPECT_EQ(genome->Rank, -1);
    // The survival count goes back to 0 and not to -1, since it is a count and not a rank.
    EXPECT_EQ(genome->GenerationsSurvived, 0);
    EXPECT_EQ(genome->MinimizedInputsFitness, 4);
    EXPECT_EQ(genome->DiversityFitness, 6);
}

TEST_F(GenomeNN, SelectionIsKeptWhileIndicatorsAreOptimised)
{
    Select(*genome, {48, 113});
    // The order matters: the first selection has to be made before optimisation is switched on.
    // Afterwards put_TupleInfo still returns S_OK, as Select asserts, but the old selection stays.
    genome->put_OptimizeIndicators(TRUE);
    Select(*genome, {13, 113});
    EXPECT_TRUE(genome->TupleInfo.IsSelected(48));
    EXPECT_FALSE(genome->TupleInfo.IsSelected(13));
}

TEST_F(GenomeNN, RandomizeBuildsTheSequencesOnlyOnSuccess)
{
    // With nothing selected, Randomize gives S_FALSE and the sequence keeps its unbuilt mode. The
    // same genome can be randomised once it has a selection.
    Select(*genome, {});
    EXPECT_EQ(genome->Randomize(), S_FALSE);
    EXPECT_EQ(genome->InputSequence.Mode, NNSEQUENCE_NONE);
    Select(*genome, {48, 113});
    ASSERT_EQ(genome->Randomize(), S_OK);
    EXPECT_EQ(genome->InputSequence.Count, ChromosomeOf(*genome).InputNeurons);
    // The number of input neurons is drawn at random, but blocks are cut only at the oldest end,
    // so the last entry is 113 whatever the length.
    EXPECT_EQ(genome->InputSequence.Items[static_cast<size_t>(genome->InputSequence.Count - 1)], 113);
}

TEST_F(GenomeNN, RecordRoundTripsWithItsChromosomeAndNetwork)
{
    Select(*genome, {48, 113});
    ASSERT_EQ(genome->Randomize(), S_OK);
    genome->Reset();
    // Set after Reset, which would have put the count back to 0 and the rank back to -1.
    genome->put_GenerationsSurvived(4);
    genome->put_Rank(2);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { genome->Serialize(&ar); });
    std::vector<BYTE> header;
    // The record opens with three four-byte integers: version 1, the survival count 4 and the rank
    // 2.
    for (int v : {1, 4, 2})
        header.insert(header.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4);
    // Two doubles and two integers follow, all zero for this genome. With the usual sizes that
    // makes 12 + 16 + 8 = 36 bytes.
    header.resize(header.size() + 2 * sizeof(double) + 2 * sizeof(int), 0);
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);

    ComPtr<CGenomeNN> loaded = NewGenome();
    LoadingArchive ar(bytes);
    ASSERT_EQ(loaded->Serialize(&*ar), S_OK);
    // Loading has to consume exactly what was stored; leftover bytes would shift whatever is read
    // next from the same archive.
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded->GenerationsSurvived, 4);
    EXPECT_EQ(loaded->Rank, 2);
    const CChromosomeNN& a = ChromosomeOf(*genome);
    const CChromosomeNN& b = ChromosomeOf(*loaded);
    EXPECT_EQ(b.InputNeurons, a.InputNeurons);
    EXPECT_EQ(b.HiddenNeurons[0], a.HiddenNeurons[0]);
    EXPECT_EQ(b.Epochs, a.Epochs);
    EXPECT_EQ(b.MomentumFactor, a.MomentumFactor);
    EXPECT_TRUE(loaded->TupleInfo.IsSelected(48));
    EXPECT_EQ(Items(loaded->InputSequence), Items(genome->InputSequence));
    // Storing the loaded genome again must give identical bytes, which also covers stored fields
    // that are not compared one by one above.
    EXPECT_EQ(StoredBytes([&](CArchive& out) { loaded->Serialize(&out); }), bytes);
}

TEST_F(GenomeNN, OtherRecordVersionsAreRefused)
{
    std::vector<BYTE> bytes(64, 0);
    // The low byte of the leading version integer makes it 2, where the genome writes 1.
    bytes[0] = 2;
    LoadingArchive ar(bytes);
    const CArchiveException e = CatchArchive([&] { genome->Serialize(&*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_NE(CString(e.m_strFileName).Find("CGenomeNN"), -1);
}

TEST_F(GenomeNN, IsSameComparesTheChromosomes)
{
    ComPtr<CGenomeNN> other = NewGenome();
    TGenomeSlot slot(*other);
    int same = 0;
    ASSERT_EQ(genome->IsSame(&slot.container, &same), S_OK);
    EXPECT_EQ(same, 1);
    // The other genome put its chromosome into the container for the comparison.
    EXPECT_EQ(slot.container.m_pChromosomeNN, other->COMContainer.m_pChromosomeNN);

    // A different number of epochs still counts as the same genome, whereas a different number of
    // input neurons does not.
    ChromosomeOf(*other).put_Epochs(77);
    same = 0;
    genome->IsSame(&slot.container, &same);
    EXPECT_EQ(same, 1);
    ChromosomeOf(*other).put_InputNeurons(9);
    same = 0;
    genome->IsSame(&slot.container, &same);
    EXPECT_EQ(same, 0);

    CCOMContainer empty;
    EXPECT_EQ(genome->IsSame(&empty, &same), S_FALSE);
    EXPECT_EQ(genome->IsSame(nullptr, &same), S_FALSE);
}

TEST_F(GenomeNN, SetToCopiesRanksSequencesAndGenes)
{
    ComPtr<CGenomeNN> source = NewGenome();
    Select(*source, {48, 113});
    ASSERT_EQ(source->Randomize(), S_OK);
    source->put_Rank(3);
    source->put_StdDevFitness(5);
    source->put_MinimizedInputsFitness(8);
    source->put_ScalingMethod(2);
    source->put_ID(41);
    TGenomeSlot slot(*source);

    ASSERT_EQ(genome->SetTo(&slot.container), S_OK);
    EXPECT_EQ(genome->Rank, 3);
    EXPECT_EQ(genome->StdDevFitness, 5);
    EXPECT_EQ(genome->ScalingMethod, 2);
    // The minimised-inputs rank and the ID were set on the source but are not copied, so the
    // target keeps its own starting values.
    EXPECT_EQ(genome->MinimizedInputsFitness, -1);
    EXPECT_EQ(genome->ID, 0);
    EXPECT_EQ(Items(genome->InputSequence), Items(source->InputSequence));
    EXPECT_EQ(ChromosomeOf(*genome).InputNeurons, ChromosomeOf(*source).InputNeurons);
    EXPECT_TRUE(genome->TupleInfo.IsSelected(48));
    // After the copy the chromosome must still point at its own genome's selection. A pointer into
    // the source would be left dangling once the source is released.
    EXPECT_EQ(ChromosomeOf(*genome).TupleInfoPtr, &genome->TupleInfo);

    EXPECT_EQ(genome->SetTo(nullptr), S_FALSE);
    CCOMContainer empty;
    EXPECT_EQ(genome->SetTo(&empty), S_FALSE);
}

TEST_F(GenomeNN, ContainersReceiveTheChromosomeNetworkAndDataSet)
{
    CCOMContainer container;
    EXPECT_EQ(genome->get_ChromosomesInterface(&container), S_OK);
    EXPECT_EQ(genome->get_NetsInterface(&container), S_OK);
    EXPECT_EQ(container.m_pChromosomeNN, genome->COMContainer.m_pChromosomeNN);
    EXPECT_EQ(container.m_pSynaptor, genome->COMContainer.m_pSynaptor);
    // One reference is the genome's and the other the container's, so the getter adds a hold for
    // the container it fills.
    EXPECT_EQ(GetRefCount(container.m_pSynaptor), 2u);
    EXPECT_EQ(genome->get_ChromosomesInterface(nullptr), S_FALSE);
    EXPECT_EQ(genome->get_NetsInterface(nullptr), S_FALSE);
    EXPECT_EQ(genome->LinkNetsData(nullptr), S_FALSE);

    CCOMContainer data;
    // A container without a data set is accepted and leaves the slot null; only a null container
    // gives S_FALSE.
    EXPECT_EQ(genome->LinkNetsData(&data), S_OK);
    EXPECT_EQ(genome->COMContainer.m_pSynaptorData, nullptr);
}

TEST_F(GenomeNN, IndicatorSetsTakeTheGenomesSelection)
{
    Select(*genome, {13, 113});
    TNNSet<float> set;
    // The set arrives with a selection unlike the genome's, so the checks can tell the two apart:
    // its periods and values are taken over, but its selection gives way to 13 and 113.
    set.SetSelection(MaskOf({1, 2, 3}));
    set.MA1Period = 12;
    set.Value1 = 0.5f;
    ASSERT_EQ(genome->SetNNInputSet(&set), S_OK);
    EXPECT_EQ(genome->InputSet.MA1Period, 12);
    EXPECT_EQ(genome->InputSet.Value1, 0.5f);
    EXPECT_TRUE(genome->InputSet.IsSelected(13));
    EXPECT_FALSE(genome->InputSet.IsSelected(2));
    ASSERT_EQ(genome->SetNNOutputSet(&set), S_OK);
    EXPECT_TRUE(genome->OutputSet.IsSelected(113));
    EXPECT_FALSE(genome->OutputSet.IsSelected(1));
}
