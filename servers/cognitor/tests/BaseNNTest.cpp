/*
 * Exercises CBaseNN through IBaseNN, checking the HRESULT of a call together with its out-value.
 * An object starts with no network: Create builds one of the float or double form, while
 * CreateType chooses a form and leaves it without layers. Calls that involve a second network take
 * a pointer to an interface pointer, and both networks must be of the same form. Where the
 * interface shows too little, the tests reach the TNNImp<float> inside and compare its weights.
 * The base fixture reseeds the generators before each test, so the weights drawn repeat from run
 * to run.
 */
#include "servers/cognitor/BaseNN.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/analysis/TNNMutationParams.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MemFile.h"
#include "servers/cognitor/tests/CognitorTestSupport.h"

namespace {

class BaseNNObject : public CognitorTest {
protected:
    // Returns an object that has neither form nor network yet, the state in which the network
    // calls answer S_FALSE.
    static ComPtr<IBaseNN> Make()
    {
        ComPtr<IBaseNN> net;
        EXPECT_EQ(CreateComObject<CBaseNN>(nullptr, nullptr, IID_IBaseNN, net.GetVoidAddressOf()), S_OK);
        return net;
    }
    // A network of the form with 3 inputs, hidden layers of 5 and 4, 2 outputs.
    static ComPtr<IBaseNN> Built(int type, int layers = 4)
    {
        // Create reads layers - 2 sizes from kHidden: 4 layers use 5 and 4, 5 layers use 5, 4 and
        // 3, and 3 layers use 5 alone. Each build draws on from the same generators, so two
        // networks built in one test have different weights.
        ComPtr<IBaseNN> net = Make();
        int ok = 0;
        EXPECT_EQ(net->Create(type, 3, kHidden, 2, layers, &ok), S_OK);
        EXPECT_EQ(ok, 1);
        return net;
    }
    // Gives direct access to the network inside the object, which still owns it. The form is not
    // checked, so net must hold a float network, and the reference must not be used after a
    // CreateType has replaced that network.
    static TNNImp<float>& FloatNet(IBaseNN* net)
    {
        void* p = nullptr;
        EXPECT_EQ(net->GetBaseNN(&p), S_OK);
        // The void pointer is taken back to CBaseNNImp first and only then down to TNNImp<float>.
        // A single cast from void* to the derived class would skip any pointer adjustment between
        // the two classes.
        return *static_cast<TNNImp<float>*>(static_cast<CBaseNNImp*>(p));
    }
    static constexpr int kHidden[] = {5, 4, 3};
};

} // namespace

TEST_F(BaseNNObject, EveryMethodButTheCreatorsAnswersFalseOnANewObject)
{
    // net stays empty throughout. other is a valid float network, so a refusal from Crossover,
    // IsSame or SetTo comes from the empty object and not from a bad argument.
    ComPtr<IBaseNN> net = Make();
    ComPtr<IBaseNN> other = Built(kBaseNNFloat);
    IBaseNN* raw = other.Get();
    int i = 0;
    double d = 0;
    void* p = nullptr;
    float f[3] = {};
    double g[3] = {};
    TNNMutationParams params(-0.9, 0.9);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Each call is wrapped in a lambda so that one loop can check them all. The arguments are
    // usable ones, which leaves the missing network as the reason for S_FALSE.
    const std::function<HRESULT()> calls[] = {
        [&] { return net->Serialize(&ar); },
        [&] { return net->BinarySerialize(&file, TRUE, &i); },
        [&] { return net->AnalyzeF(0, 0, f, f, nullptr); },
        [&] { return net->AnalyzeD(0, 0, g, g, nullptr); },
        [&] { return net->RandomizeWeights(1); },
        [&] { return net->SaveWeightsBest(); },
        [&] { return net->get_InputNeurons(&i); },
        [&] { return net->get_OutputNeurons(&i); },
        [&] { return net->get_HiddenNeurons(0, &i); },
        [&] { return net->get_Error(&d); },
        [&] { return net->get_TrainPass(&i); },
        [&] { return net->put_UseWeightDecay(1); },
        [&] { return net->get_BestPass(&i); },
        [&] { return net->put_BestPass(1); },
        [&] { return net->Reset(); },
        [&] { return net->Crossover(&raw, &raw, 1.0); },
        [&] { return net->GetBaseNN(&p); },
        [&] { return net->Mutate(&params, &i); },
        [&] { return net->get_UseDynamicWeightInit(&i); },
        [&] { return net->put_UseDynamicWeightInit(1); },
        [&] { return net->SetFWeightInitRange(-1, 1); },
        [&] { return net->SetDWeightInitRange(-1, 1); },
        [&] { return net->IsSame(&raw, &i); },
        [&] { return net->SetTo(&raw); },
        [&] { return net->get_Layers(&i); },
    };
    int k = 0;
    for (const auto& call : calls)
        EXPECT_EQ(call(), S_FALSE) << "call " << k++;
    EXPECT_EQ(p, nullptr);
    // Closing flushes what the archive has buffered. Without it, bytes written by Serialize could
    // still be outside the file and the length check would prove nothing.
    ar.Close();
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(BaseNNObject, CreateOfAnUnknownFormLeavesNoNetwork)
{
    ComPtr<IBaseNN> net = Make();
    // Starts at 7 so that the 0 seen afterwards must have been written by the failing call.
    int ok = 7;
    EXPECT_EQ(net->Create(12, 3, kHidden, 2, 3, &ok), S_FALSE);
    EXPECT_EQ(ok, 0);
    void* p = nullptr;
    EXPECT_EQ(net->GetBaseNN(&p), S_FALSE);
    EXPECT_EQ(net->CreateType(12, &ok), S_FALSE);
    EXPECT_EQ(ok, 0);
    // A failed build still answers S_OK, with its result in the out-value.
    const int tooSmall[] = {1};
    // A hidden layer of 1 neuron is too small to build. The form itself is known, so the HRESULT
    // is S_OK and callers have to look at ok to learn that there is no network.
    EXPECT_EQ(net->Create(kBaseNNFloat, 3, tooSmall, 2, 3, &ok), S_OK);
    EXPECT_EQ(ok, 0);
}

TEST_F(BaseNNObject, ShapeGettersAndTheHiddenIndexLimits)
{
    ComPtr<IBaseNN> net = Built(kBaseNNDouble);
    int v = 0;
    EXPECT_EQ(net->get_Layers(&v), S_OK);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(net->get_InputNeurons(&v), S_OK);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(net->get_OutputNeurons(&v), S_OK);
    EXPECT_EQ(v, 2);
    const struct {
        int index, size;
    } cases[] = {{0, 5}, {1, 4}, {7, 4}, {-3, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(net->get_HiddenNeurons(c.index, &v), S_OK);
        EXPECT_EQ(v, c.size) << c.index;
    }
    double error = 0;
    EXPECT_EQ(net->get_Error(&error), S_OK);
    // 10 is the error a network reports until a presentation with a target has computed one.
    EXPECT_EQ(error, 10.0);
    EXPECT_EQ(net->get_HiddenNeurons(0, nullptr), E_POINTER);

    // A form chosen without building has no layers yet.
    int exists = 0;
    // The object already holds a double network of 4 layers. Choosing a form replaces it, so the
    // layer count falls to 0 and a hidden size reads as 0, still with S_OK.
    EXPECT_EQ(net->CreateType(kBaseNNFloat, &exists), S_OK);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(net->get_Layers(&v), S_OK);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(net->get_HiddenNeurons(1, &v), S_OK);
    EXPECT_EQ(v, 0);
}

TEST_F(BaseNNObject, EachPresentationNeedsItsOwnForm)
{
    ComPtr<IBaseNN> net = Built(kBaseNNFloat);
    const float in[3] = {0.1f, 0.2f, 0.3f};
    const float target[2] = {0.7f, 0.2f};
    float out[2] = {};
    // The second argument turns learning on. This one call counts as a training pass and sets the
    // error read further down.
    EXPECT_EQ(net->AnalyzeF(0, 1, in, out, target), S_OK);
    int pass = 0;
    EXPECT_EQ(net->get_TrainPass(&pass), S_OK);
    EXPECT_EQ(pass, 1);
    // Two refusals with the right form: learning without a target has nothing to learn from, and 2
    // is not a weight set.
    EXPECT_EQ(net->AnalyzeF(0, 1, in, out, nullptr), S_FALSE);
    EXPECT_EQ(net->AnalyzeF(2, 0, in, out, nullptr), S_FALSE);
    const double din[3] = {0.1, 0.2, 0.3};
    double dout[2] = {};
    EXPECT_EQ(net->AnalyzeD(0, 0, din, dout, nullptr), S_FALSE);
    double error = 0;
    EXPECT_EQ(net->get_Error(&error), S_OK);
    // Exact equality is right here, because widening a float to double loses nothing.
    EXPECT_EQ(error, double(FloatNet(net.Get()).Error));
    EXPECT_NE(error, 10.0);

    // Choosing the other form drops the float network.
    int exists = 0;
    EXPECT_EQ(net->CreateType(kBaseNNDouble, &exists), S_OK);
    EXPECT_EQ(net->AnalyzeF(0, 0, in, out, nullptr), S_FALSE);
}

TEST_F(BaseNNObject, CrossoverThroughContainersAndItsRateDraw)
{
    CCOMContainer first, second;
    ComPtr<IBaseNN> a = Built(kBaseNNFloat), b = Built(kBaseNNFloat), child = Built(kBaseNNFloat);
    first.m_pBaseNN = a.Get();
    second.m_pBaseNN = b.Get();
    // The container slots are raw pointers and assigning to them counts nothing, so a reference is
    // taken by hand for each slot, beside the one its ComPtr holds.
    a->AddRef();
    b->AddRef();

    IBaseNN* raw = child.Get();
    int same = 0;
    // A difference is a normal answer: S_OK with same at 0. S_FALSE is kept for networks that
    // cannot be compared, as with the double one below.
    EXPECT_EQ(a->IsSame(&raw, &same), S_OK);
    EXPECT_EQ(same, 0);
    ASSERT_EQ(child->Crossover(&first.m_pBaseNN, &second.m_pBaseNN, 1.0), S_OK);
    const std::vector<double> crossed = AllValues(FloatNet(child.Get()));
    EXPECT_NE(crossed, AllValues(FloatNet(a.Get())));
    EXPECT_NE(crossed, AllValues(FloatNet(b.Get())));

    // A rate of 0 never passes its draw: success, nothing changes.
    EXPECT_EQ(child->Crossover(&first.m_pBaseNN, &second.m_pBaseNN, 0.0), S_OK);
    EXPECT_EQ(AllValues(FloatNet(child.Get())), crossed);
    // An empty slot, or a parent of the other form, fails.
    IBaseNN* none = nullptr;
    EXPECT_EQ(child->Crossover(&first.m_pBaseNN, &none, 1.0), S_FALSE);
    ComPtr<IBaseNN> d = Built(kBaseNNDouble);
    IBaseNN* other = d.Get();
    EXPECT_EQ(child->Crossover(&first.m_pBaseNN, &other, 1.0), S_FALSE);
    EXPECT_EQ(child->IsSame(&other, &same), S_FALSE);
    EXPECT_EQ(child->SetTo(&other), S_FALSE);
}

TEST_F(BaseNNObject, SetToMakesTheObjectTheSameAsTheOther)
{
    // The layer counts differ, 5 against 3, so SetTo has to rebuild b and cannot just copy values
    // into it.
    ComPtr<IBaseNN> a = Built(kBaseNNDouble, 5), b = Built(kBaseNNDouble, 3);
    IBaseNN* raw = a.Get();
    int same = 1;
    EXPECT_EQ(b->IsSame(&raw, &same), S_OK);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(b->SetTo(&raw), S_OK);
    EXPECT_EQ(b->IsSame(&raw, &same), S_OK);
    EXPECT_EQ(same, 1);
    int layers = 0;
    EXPECT_EQ(b->get_Layers(&layers), S_OK);
    EXPECT_EQ(layers, 5);
    // The decay switch is part of the comparison, so changing it on one side is enough to end the
    // equality while the weights still match.
    EXPECT_EQ(b->put_UseWeightDecay(0), S_OK);
    EXPECT_EQ(b->IsSame(&raw, &same), S_OK);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(b->IsSame(nullptr, &same), S_FALSE);
}

TEST_F(BaseNNObject, MutateReportsAChange)
{
    ComPtr<IBaseNN> net = Built(kBaseNNFloat);
    // Starts at 5 to show that the out-value is cleared even when the missing record makes the
    // call fail.
    int mutated = 5;
    EXPECT_EQ(net->Mutate(nullptr, &mutated), S_FALSE);
    EXPECT_EQ(mutated, 0);
    TNNMutationParams params(0, 0);
    // The 3-5-4-2 network has 20 + 24 + 10 = 54 weights and biases. At a rate of 0.5 for each, a
    // round that changes none of them is practically impossible.
    params.m_Rate = 0.5;
    EXPECT_EQ(net->Mutate(&params, &mutated), S_OK);
    EXPECT_EQ(mutated, 1);
    params.m_Rate = 0.0;
    EXPECT_EQ(net->Mutate(&params, &mutated), S_OK);
    EXPECT_EQ(mutated, 0);
}

// Breeding with the stream of the member being bred: the child follows from its parents and the
// stream alone, whatever the server's generators gave out meanwhile.
TEST_F(BaseNNObject, BreedingFromAStreamDependsOnTheStreamAlone)
{
    ComPtr<IBaseNN> a = Built(kBaseNNFloat), b = Built(kBaseNNFloat);
    IBaseNN* first = a.Get();
    IBaseNN* second = b.Get();
    const auto breed = [&](int otherDraws) {
        // Built draws the child's first weights from the server's generators, so they differ
        // between calls of breed. Equal results therefore also show that the crossover replaced
        // those weights.
        ComPtr<IBaseNN> child = Built(kBaseNNFloat);
        // Other breeding between, on the server's generators.
        ComPtr<IBaseNN> noise = Built(kBaseNNFloat);
        TNNMutationParams shared(0, 0);
        shared.m_Rate = 0.5;
        int mutated = 0;
        for (int i = 0; i < otherDraws; ++i) {
            EXPECT_EQ(noise->Crossover(&first, &second, 0.7), S_OK);
            EXPECT_EQ(noise->Mutate(&shared, &mutated), S_OK);
        }
        CRandomGenerator stream(CRandomGenerator::kLargestModulus);
        stream.SetStream(77, 3);
        EXPECT_EQ(child->CrossoverWith(&first, &second, 0.9, &stream), S_OK);
        TNNMutationParams params(0, 0);
        params.m_Rate = 0.2;
        params.SetMutationKinds(TRUE, TRUE);
        // The mutation goes on drawing where the crossover left the stream. Without this pointer
        // it would use the server's generators, and the result would depend on otherDraws.
        params.m_pStream = &stream;
        EXPECT_EQ(child->Mutate(&params, &mutated), S_OK);
        return AllValues(FloatNet(child.Get()));
    };
    const std::vector<double> alone = breed(0);
    EXPECT_NE(alone, AllValues(FloatNet(a.Get())));
    EXPECT_EQ(breed(1), alone);
    EXPECT_EQ(breed(5), alone);
}

TEST_F(BaseNNObject, WeightRangesAndTheDynamicSwitch)
{
    ComPtr<IBaseNN> net = Built(kBaseNNFloat);
    // The bounds are stored as given, even with the low one above the high one; they are neither
    // swapped nor refused. The double setter is refused because the network is of the float form.
    EXPECT_EQ(net->SetFWeightInitRange(0.4f, -0.1f), S_OK);
    EXPECT_EQ(net->SetDWeightInitRange(-0.1, 0.1), S_FALSE);
    TNNImp<float>& imp = FloatNet(net.Get());
    EXPECT_EQ(imp.WeightInitLow, 0.4f);
    EXPECT_EQ(imp.WeightInitHigh, -0.1f);
    EXPECT_EQ(net->put_UseDynamicWeightInit(1), S_OK);
    int dynamic = 0;
    EXPECT_EQ(net->get_UseDynamicWeightInit(&dynamic), S_OK);
    EXPECT_EQ(dynamic, 1);
    EXPECT_EQ(net->put_BestPass(6), S_OK);
    EXPECT_EQ(net->Reset(), S_OK);
    int best = -1;
    EXPECT_EQ(net->get_BestPass(&best), S_OK);
    EXPECT_EQ(best, 0);
}

TEST_F(BaseNNObject, SerializeAndTheBinaryForm)
{
    ComPtr<IBaseNN> net = Built(kBaseNNDouble);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { EXPECT_EQ(net->Serialize(&ar), S_OK); });
    ComPtr<IBaseNN> copy = Make();
    int ok = 0;
    // The form must be chosen before loading, since an object without one answers S_FALSE to
    // Serialize.
    ASSERT_EQ(copy->CreateType(kBaseNNDouble, &ok), S_OK);
    LoadingArchive ar(bytes);
    EXPECT_EQ(copy->Serialize(&*ar), S_OK);
    IBaseNN* raw = net.Get();
    int same = 0;
    EXPECT_EQ(copy->IsSame(&raw, &same), S_OK);
    EXPECT_EQ(same, 1);

    // Archive errors reach the caller.
    std::vector<BYTE> bad = bytes;
    // Spoiling the first byte is enough to make loading throw. The exception passes through the
    // interface call and is not turned into an HRESULT.
    bad[0] = 9;
    LoadingArchive badArchive(bad);
    EXPECT_THROW(copy->Serialize(&*badArchive), CArchiveException);

    CMemFile file;
    EXPECT_EQ(net->BinarySerialize(&file, TRUE, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(file.GetLength(), 8u);
    // Writing left the position after the 8 bytes, so the read has to start again from the front.
    file.SeekToBegin();
    EXPECT_EQ(copy->BinarySerialize(&file, FALSE, &ok), S_OK);
    EXPECT_EQ(ok, 1);
}
