#include "servers/synaptor/Synaptor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/COMContainer.h"
#include "platform/core/Archive.h"
#include "platform/core/MemFile.h"

namespace {

const int kHidden[] = {4};

TEST(SynaptorObject, EveryMethodFailsUntilANetworkOfTheChosenFormExists)
{
    CSynaptor s;
    s.AddRef();
    int value = -7;
    double d = -7;
    EXPECT_EQ(s.get_Layers(&value), S_FALSE);
    EXPECT_EQ(value, -7) << "nothing is written before the guard passes";
    EXPECT_EQ(s.Train(), S_FALSE);
    EXPECT_EQ(s.get_TestError(&d), S_FALSE);
    EXPECT_EQ(d, -7);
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
        EXPECT_EQ(connections, 3 * 4 + 4 * 2);
        // An error getter writes exactly the element's bytes.
        unsigned char buffer[16];
        std::memset(buffer, 0xAB, sizeof buffer);
        ASSERT_EQ(s.get_TestError(buffer), S_OK);
        EXPECT_EQ(buffer[c.bytes], 0xAB) << c.code;
        double expected = 0;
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
    const int hidden2[] = {4, 3};
    ASSERT_EQ(s.CreateNet(kSynaptorDouble, 3, hidden2, 1, 4), S_OK);
    void* base = nullptr;
    s.GetBaseClass(&base);
    auto& net = *static_cast<TSynaptorImp<double>*>(base);
    EXPECT_EQ(s.put_TrainCount(-1), S_FALSE);
    EXPECT_EQ(s.put_TrainCount(9), S_OK);
    EXPECT_EQ(net.TrainCount, 9);
    const double momentum = 0.25;
    EXPECT_EQ(s.put_MomentumFactor(&momentum), S_OK);
    EXPECT_EQ(net.MomentumFactor, 0.25);
    EXPECT_EQ(s.put_ScalingMethod(2), S_OK);
    for (int i = 0; i < net.Layers; ++i)
        EXPECT_EQ(net.GetLayerPtr(i)->m_nScalingMethod, 2);
    const LONGLONG date = 1600000000;
    EXPECT_EQ(s.put_LastTrainedDate(&date), S_OK);
    LONGLONG read = 0;
    EXPECT_EQ(s.get_LastTrainedDate(&read), S_OK);
    EXPECT_EQ(read, date);
    int* hidden = nullptr;
    EXPECT_EQ(s.get_HiddenNeurons(&hidden), S_OK);
    EXPECT_EQ(hidden, net.HiddenNeurons);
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
        CArchive ar(&file, CArchive::store);
        ASSERT_EQ(a.Serialize(&ar), S_OK);
    }
    file.SeekToBegin();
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

} // namespace
