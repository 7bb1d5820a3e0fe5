/*
 * Exercises the COM object CSynaptor from outside and checks that its calls arrive at the network
 * it holds. CreateNet picks a float or a double network, GetBaseClass hands that network out as an
 * untyped pointer, and the tests cast it back to compare its fields with what the interface
 * reported. Later tests link a data set: first a fake one built on S&P 500 prices, then the class
 * registered by the Synaptor module. The order the linked tests follow is create, set the
 * sequences, initialise, link, and only then train or ask for results.
 */
#include "servers/synaptor/Synaptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/system/COMContainer.h"
#include "platform/core/Archive.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MemFile.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/synaptor/SynaptorRandom.h"
#include "servers/synaptor/tests/FakeDataSet.h"

namespace {

// One hidden layer of 4 neurons. The calls that use it pass 3 as their last argument, the layer
// count with input and output included.
const int kHidden[] = {4};

TEST(SynaptorObject, EveryMethodFailsUntilANetworkOfTheChosenFormExists)
{
    CSynaptor s;
    // The object lives on the stack, so the test keeps one reference of its own. A balanced AddRef
    // and Release inside a call then cannot bring the count to zero.
    s.AddRef();
    int value = -7;
    double d = -7;
    EXPECT_EQ(s.get_Layers(&value), S_FALSE);
    EXPECT_EQ(value, -7) << "nothing is written before the guard passes";
    EXPECT_EQ(s.Train(), S_FALSE);
    EXPECT_EQ(s.get_TestError(&d), S_FALSE);
    EXPECT_EQ(d, -7);
    // GetBaseClass differs from the plain getters: without a network it still overwrites the
    // caller's pointer, here a non-null one, with null. SetCascadeNeuron does the same with its
    // success value, which goes from 5 to 0.
    void* base = &value;
    EXPECT_EQ(s.GetBaseClass(&base), S_FALSE);
    EXPECT_EQ(base, nullptr);
    int success = 5;
    EXPECT_EQ(s.SetCascadeNeuron(1, &success), S_FALSE);
    EXPECT_EQ(success, 0);
    // The version and the file path need no network.
    EXPECT_EQ(s.get_Version(&d), S_OK);
    EXPECT_EQ(d, 3.42);
    // A code other than 10 or 11 stores the code and builds nothing.
    EXPECT_EQ(s.CreateNet(12, 3, kHidden, 1, 3), S_OK);
    EXPECT_EQ(s.GetDataType(), 12);
    EXPECT_EQ(s.get_Layers(&value), S_FALSE);
}

TEST(SynaptorObject, DataTypeChoosesTheFloatOrTheDoubleNetwork)
{
    const struct {
        int code;
        std::size_t bytes;
    } cases[] = {{kSynaptorFloat, sizeof(float)}, {kSynaptorDouble, sizeof(double)}};
    for (const auto& c : cases) {
        CSynaptor s;
        s.AddRef();
        ASSERT_EQ(s.CreateNet(c.code, 3, kHidden, 2, 3), S_OK);
        void* base = nullptr;
        ASSERT_EQ(s.GetBaseClass(&base), S_OK);
        ASSERT_NE(base, nullptr);
        int connections = 0;
        EXPECT_EQ(s.get_TotConnections(&connections), S_OK);
        // Only the weights between neighbouring layers count: 3 x 4 + 4 x 2 = 20, with nothing
        // added for a bias.
        EXPECT_EQ(connections, 3 * 4 + 4 * 2);
        // An error getter writes exactly the element's bytes.
        unsigned char buffer[16];
        // The fill marks untouched bytes. A float network may change bytes 0 to 3 and must leave
        // byte 4 at 0xAB; a double network may change bytes 0 to 7 and must leave byte 8.
        std::memset(buffer, 0xAB, sizeof buffer);
        ASSERT_EQ(s.get_TestError(buffer), S_OK);
        EXPECT_EQ(buffer[c.bytes], 0xAB) << c.code;
        double expected = 0;
        // The base pointer carries no type, so the cast has to follow the data type code given to
        // CreateNet.
        if (c.code == kSynaptorFloat) {
            EXPECT_EQ(static_cast<TSynaptorImp<float>*>(base)->Layers, 3);
            float v;
            std::memcpy(&v, buffer, sizeof v);
            expected = v;
        } else {
            EXPECT_EQ(static_cast<TSynaptorImp<double>*>(base)->Layers, 3);
            std::memcpy(&expected, buffer, sizeof expected);
        }
        EXPECT_EQ(expected, 100.0) << "the test error as constructed";
    }
}

TEST(SynaptorObject, ChangingTheDataTypeReplacesTheNetwork)
{
    CSynaptor s;
    s.AddRef();
    ASSERT_EQ(s.CreateNet(kSynaptorFloat, 3, kHidden, 1, 3), S_OK);
    // The ID serves as a marker for the network's identity. It survives a change from 3 to 5
    // inputs in the float form and is 0 after the switch to double. It is still 0 back in float,
    // so the first float network was not kept aside.
    ASSERT_EQ(s.put_ID(42), S_OK);
    ASSERT_EQ(s.CreateNet(kSynaptorFloat, 5, kHidden, 1, 3), S_OK);
    int id = 0;
    s.get_ID(&id);
    EXPECT_EQ(id, 42) << "the same form keeps its network";
    ASSERT_EQ(s.CreateNet(kSynaptorDouble, 3, kHidden, 1, 3), S_OK);
    s.get_ID(&id);
    EXPECT_EQ(id, 0) << "a new form starts a new network";
    ASSERT_EQ(s.CreateNet(kSynaptorFloat, 3, kHidden, 1, 3), S_OK);
    s.get_ID(&id);
    EXPECT_EQ(id, 0);
}

TEST(SynaptorObject, PropertiesReachTheNetwork)
{
    CSynaptor s;
    s.AddRef();
    // Two hidden layers make 4 layers in all, so layer index 3 is the output layer and index 4 is
    // the first one out of range.
    const int hidden2[] = {4, 3};
    ASSERT_EQ(s.CreateNet(kSynaptorDouble, 3, hidden2, 1, 4), S_OK);
    void* base = nullptr;
    s.GetBaseClass(&base);
    auto& net = *static_cast<TSynaptorImp<double>*>(base);
    // A negative count is refused with S_FALSE, while 9 is taken and shows up in the network's own
    // field.
    EXPECT_EQ(s.put_TrainCount(-1), S_FALSE);
    EXPECT_EQ(s.put_TrainCount(9), S_OK);
    EXPECT_EQ(net.TrainCount, 9);
    // Element values travel by pointer because their size depends on the network's form. For this
    // double network the pointer has to lead to a double.
    const double momentum = 0.25;
    EXPECT_EQ(s.put_MomentumFactor(&momentum), S_OK);
    EXPECT_EQ(net.MomentumFactor, 0.25);
    // One call on the object sets the method in every layer, the input layer at index 0 included.
    EXPECT_EQ(s.put_ScalingMethod(2), S_OK);
    for (int i = 0; i < net.Layers; ++i)
        EXPECT_EQ(net.GetLayerPtr(i)->m_nScalingMethod, 2);
    const LONGLONG date = 1600000000;
    EXPECT_EQ(s.put_LastTrainedDate(&date), S_OK);
    LONGLONG read = 0;
    EXPECT_EQ(s.get_LastTrainedDate(&read), S_OK);
    EXPECT_EQ(read, date);
    // The address returned is that of the network's own array, not of a copy, so the caller must
    // not free it.
    int* hidden = nullptr;
    EXPECT_EQ(s.get_HiddenNeurons(&hidden), S_OK);
    EXPECT_EQ(hidden, net.HiddenNeurons);
    // The return value does not reveal a bad index here: the call gives S_OK and writes nothing,
    // so a caller has to preset the value to notice. GetLayerPtr also gives S_OK for a bad index
    // but writes null.
    int size = -1;
    EXPECT_EQ(s.GetHiddenNeurons(3, &size), S_OK);
    EXPECT_EQ(size, -1) << "an index beyond the hidden layers leaves the value";
    void* layer = nullptr;
    EXPECT_EQ(s.GetLayerPtr(3, &layer), S_OK);
    EXPECT_EQ(layer, net.GetLayerPtr(3));
    EXPECT_EQ(s.GetLayerPtr(4, &layer), S_OK);
    EXPECT_EQ(layer, nullptr);
}

TEST(SynaptorObject, SerializeAndSetToCopyTheNetwork)
{
    CSynaptor a, b;
    a.AddRef();
    b.AddRef();
    ASSERT_EQ(a.CreateNet(kSynaptorFloat, 3, kHidden, 1, 3), S_OK);
    a.put_TrainCount(3);
    CMemFile file;
    {
        // The block ends the archive before the file is rewound, so whatever it still buffers is
        // in the file when loading starts.
        CArchive ar(&file, CArchive::store);
        ASSERT_EQ(a.Serialize(&ar), S_OK);
    }
    file.SeekToBegin();
    // The receiving network has 1 input on purpose. The 3 found after loading can then only have
    // come from the stored one.
    ASSERT_EQ(b.CreateNet(kSynaptorFloat, 1, kHidden, 1, 3), S_OK);
    {
        CArchive ar(&file, CArchive::load);
        ASSERT_EQ(b.Serialize(&ar), S_OK);
    }
    void* pa = nullptr;
    void* pb = nullptr;
    a.GetBaseClass(&pa);
    b.GetBaseClass(&pb);
    auto& na = *static_cast<TSynaptorImp<float>*>(pa);
    auto& nb = *static_cast<TSynaptorImp<float>*>(pb);
    EXPECT_EQ(nb.InputNeurons, 3);
    EXPECT_EQ(nb.GetLayerPtr(1)->m_pWeights[0], na.GetLayerPtr(1)->m_pWeights[0]);

    CSynaptor c;
    c.AddRef();
    ASSERT_EQ(c.CreateNet(kSynaptorFloat, 1, kHidden, 1, 3), S_OK);
    CCOMContainer container;
    container.m_pSynaptor = &a;
    // This reference is counted by hand for the pointer the container now holds.
    a.AddRef();
    ASSERT_EQ(c.SetTo(&container), S_OK);
    void* pc = nullptr;
    c.GetBaseClass(&pc);
    EXPECT_EQ(static_cast<TSynaptorImp<float>*>(pc)->GetLayerPtr(2)->m_pWeights[1],
              na.GetLayerPtr(2)->m_pWeights[1]);
    // Networks of different forms are not copied.
    CSynaptor d;
    d.AddRef();
    ASSERT_EQ(d.CreateNet(kSynaptorDouble, 1, kHidden, 1, 3), S_OK);
    EXPECT_EQ(d.SetTo(&container), S_FALSE);
}

// ---- the data set and the results through the object ---------------------------------------------

// A double-form 10-8-1 close network whose data set is linked through the object.
struct TLinkedObject {
    TLinkedObject() : prices(ReadSP500Prices()), dataSet(prices), container(&dataSet)
    {
        // The seed is set before the network is created and initialised, so whatever those steps
        // draw from this generator is the same on each run.
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        s.AddRef();
        const int hidden[] = {8};
        EXPECT_EQ(s.CreateNet(kSynaptorDouble, 10, hidden, 1, 3), S_OK);
        // Ten times the same code asks for ten successive closes, the last one at the current
        // position, and not for ten copies of one value.
        const std::vector<int> codes(10, IND_CLOSE);
        const int target[] = {IND_CLOSE};
        EXPECT_EQ(s.SetInputSequence(10, codes.data(), &prices.inputSet), S_OK);
        EXPECT_EQ(s.SetOutputSequence(1, target, &prices.outputSet), S_OK);
        EXPECT_EQ(s.InitializeNN(), S_OK);
    }
    // The order of these members matters. The data set is built from prices and the container from
    // the data set's address, and because destruction runs backwards, the network goes away before
    // the data it is linked to.
    TPriceWindowData<double> prices;
    TFakeDataSet<double> dataSet;
    TDataSetContainer container;
    CSynaptor s;
};

TEST(SynaptorObject, ResultsEvaluationAndAnalysisRunOnTheLinkedDataSet)
{
    TLinkedObject o;
    const int n = o.prices.data.EvalEntries;
    // The actual values are the last n closes of the price file, n being the size of the
    // evaluation window.
    std::vector<double> actual(o.prices.file.close.end() - n, o.prices.file.close.end());
    // The 30 extra slots are for predictions past the last known close. The fill of -1 marks slots
    // that were never written.
    std::vector<double> predicted(n + 30, -1);
    EXPECT_EQ(o.s.EvaluateNet(actual.data(), predicted.data(), 0, 0), S_FALSE) << "no data set yet";
    EXPECT_EQ(o.s.LinkSynaptorData(nullptr), S_FALSE);
    ASSERT_EQ(o.s.LinkSynaptorData(&o.container.c), S_OK);
    EXPECT_EQ(o.s.Train(), S_OK);

    ASSERT_EQ(o.s.EvaluateNet(actual.data(), predicted.data(), 0, 0), S_OK);
    // The bounds are wide because the test only asks that a real deviation was computed, not how
    // well the network predicts.
    double deviation = 0;
    o.s.get_ValueDeviationAvg(&deviation);
    EXPECT_GT(deviation, 0.0);
    EXPECT_LT(deviation, 1000.0);

    std::vector<double> values(n + 30, -1);
    std::vector<LONGLONG> dates(n + 30, 0);
    int flags = 0;
    // Zeroing the request leaves the other value arrays null, so only the close is asked for, and
    // the flags must come back as kOutputClose alone. The capacity has to hold history and future
    // together, n + 30.
    TPredSysNNResults request = {};
    request.pValues[0] = values.data();
    request.pDates = dates.data();
    request.pFlagsOut = &flags;
    request.nHistory = n;
    request.nFuture = 30;
    request.nCapacity = n + 30;
    ASSERT_EQ(o.s.GetResults(&request), S_OK);
    // Exact equality is meant: evaluation and results have to take the same path through an
    // unchanged network.
    EXPECT_EQ(values, predicted);
    EXPECT_EQ(flags, kOutputClose);
    EXPECT_EQ(o.s.GetResults(nullptr), S_FALSE);

    std::vector<double> analysis(2, -1); // the close and its second input
    ASSERT_EQ(o.s.AdvInputAnalysis(0, analysis.data(), 0x100), S_OK);
    EXPECT_NE(analysis[0], -1.0);
    EXPECT_EQ(o.s.AdvInputAnalysis(0, nullptr, 0x100), S_FALSE);
}

TEST(SynaptorObject, CreateDataMemoryKeepsALinkedDataSet)
{
    TLinkedObject o;
    ASSERT_EQ(o.s.LinkSynaptorData(&o.container.c), S_OK);
    EXPECT_EQ(o.s.CreateDataMemory(), S_OK);
    int created = -1;
    o.s.get_ICreatedNNDataPtr(&created);
    EXPECT_EQ(created, 0) << "nothing was created";
    // The count is pinned at 3 so that a reference taken or dropped by CreateDataMemory would
    // show.
    EXPECT_EQ(o.dataSet.refs, 3u);
}

// The server's own data set class, created by class id from the registered module: the network's
// gather reads the same input and target vectors as the interface's GetInputData/GetTargetData,
// and a network creates and links it by itself.
class SynaptorWithDataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        const comtest::RunResult r = comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/Synaptor.so"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const HRESULT hr = m_DataSet.CoCreateInstance(CLSID_SynaptorData, nullptr, CLSCTX_INPROC_SERVER);
        // Only these two codes, which say that the class is not there, skip the test. Any other
        // failure reaches the assertion below and fails it.
        if (hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE)
            GTEST_SKIP() << "the server registers no data set class";
        ASSERT_EQ(hr, S_OK);
    }
    // Members are built before SetUp runs, so the temporary registry is in place when the
    // registrar writes to it. They are destroyed in reverse, so the data set is released while the
    // other two still stand.
    comtest::TempRegistry m_Registry;
    comtest::ComScope m_Com;
    ComPtr<ISynaptorData> m_DataSet;
};

TEST_F(SynaptorWithDataSet, TheGatherReadsWhatTheInterfaceReads)
{
    TPriceWindowData<float> prices(ReadSP500Prices());
    // The type chosen here is what makes the cast to TSynaptorDataImp<float> below valid.
    ASSERT_EQ(m_DataSet->SetDataType(kSynaptorFloat), S_OK);
    ASSERT_EQ(m_DataSet->put_IndicatorSet(0, &prices.inputSet), S_OK);
    ASSERT_EQ(m_DataSet->put_IndicatorSet(1, &prices.outputSet), S_OK);
    ASSERT_EQ(m_DataSet->InitializeData(&prices.container), S_OK);
    void* base = nullptr;
    ASSERT_EQ(m_DataSet->GetBaseClass(&base), S_OK);
    const TTrainingData<float>& data = *static_cast<TSynaptorDataImp<float>*>(base);
    // The sequences cover one code with two lags, nine different codes, and a repeated code next
    // to a single one.
    const std::vector<int> sequences[] = {
        {113, 113, 113}, {1, 13, 44, 45, 113, 115, 81, 110, 114}, {85, 85, 112}};
    const int targets[] = {110, 111, 112, 113, 114};
    for (const std::vector<int>& sequence : sequences) {
        const int count = static_cast<int>(sequence.size());
        // The positions take in the first training entry, where lags reach back the furthest, one
        // inside, the first test entry and the last evaluation entry. EvalUPB is treated as an
        // exclusive end, hence the minus 1.
        for (int position : {data.TrainLWB, data.TrainLWB + 333, data.TestLWB, data.EvalUPB - 1}) {
            // The two fills differ, so a slot that neither call writes makes the comparison fail
            // instead of passing unnoticed. The target arrays below start from 0 and -1 for the
            // same reason.
            std::vector<float> gathered(count, -1), read(count, -2);
            ASSERT_TRUE(data.GatherInputs(position, count, sequence.data(), gathered.data()));
            ASSERT_EQ(
                m_DataSet->GetInputData(position, count, sequence.data(), read.data(), &prices.inputSet),
                S_OK);
            EXPECT_EQ(gathered, read) << position;
            float t1[5] = {}, t2[5] = {-1, -1, -1, -1, -1};
            ASSERT_TRUE(data.GatherTargets(position, 5, targets, t1));
            ASSERT_EQ(m_DataSet->GetTargetData(position, 5, targets, t2), S_OK);
            EXPECT_TRUE(std::equal(t1, t1 + 5, t2)) << position;
        }
    }
}

TEST_F(SynaptorWithDataSet, ANetworkCreatesItsOwnDataSet)
{
    CSynaptor s;
    s.AddRef();
    const int hidden[] = {4};
    ASSERT_EQ(s.CreateNet(kSynaptorFloat, 3, hidden, 1, 3), S_OK);
    // Nothing is linked at this point, so the call has to create a data set, and the flag read
    // next must be 1 where the linked case gave 0.
    ASSERT_EQ(s.CreateDataMemory(), S_OK);
    int created = 0;
    s.get_ICreatedNNDataPtr(&created);
    EXPECT_EQ(created, 1);
    CCOMContainer other;
    other.m_pSynaptorData = m_DataSet;
    m_DataSet->AddRef();
    EXPECT_EQ(s.LinkSynaptorData(&other), S_FALSE) << "its own data set stays";
}

TEST_F(SynaptorWithDataSet, AWalkForwardRunLeavesTheDataSetAsItFoundIt)
{
    TPriceWindowData<double> prices(ReadSP500Prices());
    ASSERT_EQ(m_DataSet->SetDataType(kSynaptorDouble), S_OK);
    ASSERT_EQ(m_DataSet->put_IndicatorSet(0, &prices.inputSet), S_OK);
    ASSERT_EQ(m_DataSet->put_IndicatorSet(1, &prices.outputSet), S_OK);
    for (int k = 0; k < kTrainingTargetCount; ++k)
        ASSERT_EQ(m_DataSet->put_OutputScaler(k, &prices.scalers[k]), S_OK);
    ASSERT_EQ(m_DataSet->InitializeData(&prices.container), S_OK);
    void* base = nullptr;
    ASSERT_EQ(m_DataSet->GetBaseClass(&base), S_OK);
    const TTrainingData<double>& data = *static_cast<TSynaptorDataImp<double>*>(base);
    const double* close = data.m_pInputs[TrainingInputIndex(IND_CLOSE)];
    ASSERT_NE(close, nullptr);
    // This has to be a copy: close points into the data set's live array, and comparing that array
    // with itself after the run would prove nothing.
    const std::vector<double> before(close + data.EvalLWB, close + data.EvalUPB);

    GetSynaptorRandom().SetSeed(kServerRandomSeed);
    TSynaptorImp<double> net;
    TStandInSet unused;
    LinkCloseNetwork(net, prices, 10, 8, unused);
    // The network is detached from its earlier data set first, so that LinkSynaptorData starts
    // with none.
    net.SetTrainingData(nullptr);
    CCOMContainer container;
    container.m_pSynaptorData = m_DataSet;
    m_DataSet->AddRef();
    ASSERT_TRUE(net.LinkSynaptorData(&container));
    net.InitializeNN();
    net.Evaluating = 1;
    // 45 past and 10 future values fill the capacity of 55 exactly. A slot left at -1 fails the
    // check for positive values at the end.
    std::vector<double> values(45 + 10, -1);
    TPredSysNNResults request = {};
    request.pValues[0] = values.data();
    request.nHistory = 45;
    request.nFuture = 10;
    request.nCapacity = 55;
    ASSERT_TRUE(net.GetResults(request));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), close + data.EvalLWB));
    for (double v : values) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(v, 0.0);
    }
}

} // namespace
