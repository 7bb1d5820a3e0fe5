/*
 * Trains, measures, resizes and copies small networks and compares the results with slow
 * references or hand-worked values. Many tests start from ThreeEntryNet, which ties a seeded
 * network to three fake entries and to its input and output codes; the price-series tests connect
 * theirs through LinkCloseNetwork. The reference network copies the starting weights and repeats
 * the same presentations in plain loops, and a copy of the data set's random generator tells it
 * which entries were drawn. Starting weights come from the shared generator behind
 * GetSynaptorRandom, so tests that need repeatable weights seed it before they create the network.
 */
#include "servers/synaptor/SynaptorImp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/system/SystemInfo.h"
#include "servers/synaptor/LaneKernels.h"
#include "servers/synaptor/SynaptorRandom.h"
#include "servers/synaptor/tests/FakeDataSet.h"
#include "servers/synaptor/tests/FakeTrainingData.h"
#include "servers/synaptor/tests/PriceWindowData.h"
#include "servers/synaptor/tests/ReferenceSums.h"

namespace {

// With these features a layer takes its vector path; with 0 it takes the scalar one.
constexpr DWORD kSSE = CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2;

// ---- a slow reference of one online presentation, in element type R ---------------------------

template <class R> struct TRefState {
    // The state starts with a tiny change instead of 0, so the first step carries a momentum part
    // of 0.3333 x 1e-10.
    R change = R(1e-10), previous = R(1e-10);
    // While this is 1 the step leaves the rate alone, because there is no real earlier change to
    // compare with; RefStep then clears it.
    int first = 1;
    // largest starts at 0 and can only grow, and damping is kept at three quarters of it.
    R rate = R(0.075), lastDiff = 0, largest = 0, lastFactor = 0, damping = 0;
};

// There is no general body, so only the float and double versions can be used. The float one
// computes the power in double and rounds once at the end.
template <class R> R RefPow5(R w);
template <> float RefPow5(float w)
{
    return (float)std::pow((double)w, 5.0);
}
template <> double RefPow5(double w)
{
    return std::pow(w, 5.0);
}

// The step of one weight as its description reads.
template <class R> bool RefStep(R g, R& w, TRefState<R>& s)
{
    // A gradient outside -10 to 10 refuses the step before the weight or its state has been
    // touched.
    if (g < -10 || g > 10) return false;
    // A weight at the limit of 1.5 gives a decay of 0.00035 x 7.59 = 0.0027. The cut to 0 on the
    // next line therefore takes a weight beyond about 5.3, which the clamp at the end of a step
    // rules out.
    R decay = 0.00035 * RefPow5<R>(w);
    if (decay < -1.5 || decay > 1.5) decay = 0;
    // This has to be saved before change is replaced below, since it supplies the momentum part of
    // the weight update.
    s.previous = s.change;
    // The step uses the rate as it stood; the rate adapted below first takes effect at the next
    // presentation.
    const R step = g * s.rate;
    if (s.first == 1) {
        s.first = 0;
    } else {
        // Positive when the step is smaller than the last change, which raises the rate, and
        // negative when it is larger, which lowers it. With a change of 0.03, a step of 0.01 and
        // largest still 0, diff and largest are 0.02, damping is 0.015, f is 0.15 x tanh(1.333) =
        // 0.1305 and the factor is 1 / 0.8695 = 1.150, so a rate of 0.075 becomes 0.0863.
        const R diff = std::fabs(s.change) - std::fabs(step);
        s.lastDiff = diff;
        s.largest = std::max(s.largest, diff);
        s.damping = 0.75 * s.largest;
        // Until some diff has been positive, damping is 0; f is then set to 0 instead of dividing,
        // and the factor of 1 keeps the rate.
        const R f = s.damping == 0 ? R(0) : R(0.15 * std::tanh(diff / s.damping));
        // f stays within 0.15 either way, so one step scales the rate by no less than 0.85 and no
        // more than 1 / 0.85 = 1.18.
        s.lastFactor = f > 0 ? R(1.0 / (1.0 - f)) : R(1.0 + f);
        R rate = s.rate * s.lastFactor;
        rate = rate < 0.05 ? R(0.05) : rate > 1.0 ? R(1.0) : rate;
        s.rate = rate;
    }
    s.change = step;
    // A change that is too large is dropped to 0, not cut to the limit, so it also adds no
    // momentum to the next step.
    if (s.change < -1.5 || s.change > 1.5) s.change = 0;
    // The sum is rounded to float even when R is double, so the double reference differs from the
    // float one in its other operations but not in the precision of the increment.
    w = w + R((float)(0.6666 * s.change + 0.3333 * s.previous - decay));
    w = std::min(std::max(w, R(-1.5)), R(1.5));
    return true;
}

// One layer of n neurons with m inputs each. w[j] is the weight row of neuron j, and ws and bs
// hold a step state for each weight and bias in the same arrangement.
template <class R> struct TRefLayer {
    int n = 0, m = 0;
    bool logistic = false;
    std::vector<std::vector<R>> w;
    std::vector<R> b, out, delta;
    std::vector<std::vector<TRefState<R>>> ws;
    std::vector<TRefState<R>> bs;
};

template <class R> struct TRefNet {
    // The starting weights of a float network.
    explicit TRefNet(TSynaptorImp<float>& net)
    {
        // Layer 0 has no weights to copy, so layers[l - 1] here stands for layer l of the network.
        for (int l = 1; l < net.Layers; ++l) {
            TLayer<float>& source = *net.GetLayerPtr(l);
            TRefLayer<R> layer;
            layer.n = source.GetNeurons();
            layer.m = source.GetWidth();
            layer.logistic = source.GetActivation() == kLogisticActivation;
            for (int j = 0; j < layer.n; ++j) {
                TNeuron<float> n = source.Neuron(j);
                // The row is copied, so training the network afterwards leaves the reference at
                // the starting weights.
                layer.w.emplace_back(n.Weights(), n.Weights() + layer.m);
                layer.b.push_back(n.Bias());
            }
            layer.ws.assign(layer.n, std::vector<TRefState<R>>(layer.m));
            layer.bs.assign(layer.n, TRefState<R>());
            layer.out.assign(layer.n, 0);
            layer.delta.assign(layer.n, 0);
            layers.push_back(layer);
        }
    }

    // Runs one presentation in three stages: outputs upwards, deltas downwards, then the weight
    // steps. The steps must wait until the deltas are done, because a lower delta reads the
    // weights of the layer above. A failed assertion leaves only this method, and the calling test
    // goes on.
    void Present(const std::vector<R>& x, const std::vector<R>& t)
    {
        const std::vector<R>* in = &x;
        for (TRefLayer<R>& L : layers) {
            for (int j = 0; j < L.n; ++j) {
                const R net = LaneNet<R>(L.w[j].data(), L.b[j], in->data(), L.m);
                ASSERT_LT(std::fabs(net), R(4 * L.m));
                L.out[j] = L.logistic ? RefLogistic(net) : RefTangent(net);
            }
            in = &L.out;
        }
        TRefLayer<R>& top = layers.back();
        for (int j = 0; j < top.n; ++j) {
            const R o = top.out[j];
            const R d = t[j] - o;
            // The error is relative to the larger side: a target of 0.6 against an output of 0.3
            // gives 0.3 / 0.6 = 0.5, and the two swapped give -0.5. In the first case the delta is
            // 0.3 x 0.7 x 0.5 = 0.105.
            const R divisor = d >= 0 ? t[j] : o;
            // A target of 0 with an output no greater than 0 would divide by 0; such an output
            // counts as having no error.
            const R r = divisor == 0 ? R(0) : d / divisor;
            top.delta[j] = o * (R(1) - o) * r;
        }
        // Runs from the top down, since a layer's deltas need those of the layer above. It stops
        // at 1 because the body also uses layer l - 1.
        for (std::size_t l = layers.size() - 1; l >= 1; --l) {
            TRefLayer<R>& upper = layers[l];
            TRefLayer<R>& lower = layers[l - 1];
            for (int i = 0; i < lower.n; ++i) {
                R sum = 0;
                for (int k = 0; k < upper.n; ++k)
                    sum = sum + upper.delta[k] * upper.w[k][i];
                // 1 - out x out is the slope of the tangent, which fits here because the logistic
                // layer is the top one and its deltas were set above.
                lower.delta[i] = (R(1) - lower.out[i] * lower.out[i]) * R(1) * sum;
            }
        }
        in = &x;
        // The gradient of a bias is the delta itself, and that of a weight is the delta times its
        // input. The outputs are still those of the forward stage, so weights already moved in a
        // lower layer do not affect the layers above.
        for (TRefLayer<R>& L : layers) {
            for (int j = 0; j < L.n; ++j) {
                ASSERT_TRUE(RefStep<R>(L.delta[j], L.b[j], L.bs[j]));
                for (int i = 0; i < L.m; ++i) {
                    const R g = (*in)[i] * L.delta[j];
                    ASSERT_TRUE(RefStep<R>(g, L.w[j][i], L.ws[j][i]));
                }
            }
            in = &L.out;
        }
    }

    std::vector<TRefLayer<R>> layers;
};

// ---- fixtures ----------------------------------------------------------------------------------

// Thirteen inputs, hidden layers of 6 and 5, the close and open as outputs, over three entries.
struct ThreeEntryNet {
    // The seed has to be set before Create, which draws the starting weights. The entries argument
    // changes only how many presentations a pass makes, 5% of it: the default of 40 gives two.
    explicit ThreeEntryNet(DWORD features, int entries = 40)
    {
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        net.GetMathThresholds().SetProcessorFeatures(features);
        const int hidden[] = {6, 5};
        EXPECT_EQ(net.Create(13, hidden, 2, 4), 1);
        for (int i = 0; i < 13; ++i) {
            codes.push_back(kTrainingInputCodes[i]);
            // Gives each input its own three values; the first, with v = 0.1, gets 0.1, 0.25 and
            // 0.69.
            const float v = 0.1f * float(i + 1);
            fake.SetInput(kTrainingInputCodes[i], {v, -0.5f * v + 0.3f, 0.7f - v * v});
        }
        fake.SetTarget(113, {0.2f, 0.6f, 0.35f});
        fake.SetTarget(110, {0.3f, 0.55f, 0.8f});
        // Training draws entry 1 or 2. Entry 0 cannot be presented, because the inputs come from
        // the entry before.
        fake.SetTrainWindow(1, 2, entries);
        EXPECT_TRUE(net.SetInputSequence(13, codes.data(), StandInSet(set)));
        const int targets[] = {110, 113}; // in output order: open, close
        EXPECT_TRUE(net.SetOutputSequence(2, targets, PriceSet(set, kOutputClose | kOutputOpen)));
        net.SetTrainingData(&fake.data);
        net.SetTrainingFlag(1);
    }
    // The input and target vectors of an entry, read straight from the arrays.
    template <class R> void Vectors(int entry, std::vector<R>& x, std::vector<R>& t) const
    {
        // The inputs are read at entry - 1 and the targets at entry, so entry must be at least 1.
        x.clear();
        for (int code : codes)
            x.push_back(R(fake.inputs[TrainingInputIndex(code)][entry - 1]));
        // Outputs are numbered open, then close.
        t = {R(fake.targets[TrainingTargetIndex(110)][entry]),
             R(fake.targets[TrainingTargetIndex(113)][entry])};
    }

    TStandInSet set;
    std::vector<int> codes;
    TFakeTrainingData<float> fake{3};
    // Declared last and so destroyed first: the network holds a pointer to fake.data, and its
    // destructor joins a training thread that may still be reading it.
    TSynaptorImp<float> net;
};

// The float reference must agree to the last bit and the double one to 1e-5, which checks the
// order of the operations as well as the formula. The same comparison runs on both paths.
TEST(SynaptorTraining, TwoOnlineStepsMatchTheScalarReferences)
{
    for (DWORD features : {kSSE, DWORD(0)}) {
        SCOPED_TRACE(features ? "vector path" : "scalar path");
        ThreeEntryNet f(features);
        ASSERT_EQ(f.net.GetLayerPtr(1)->HasVectorPath(), features != 0);
        // Both references must copy the weights before Train moves them.
        TRefNet<float> single(f.net);
        TRefNet<double> wide(f.net);
        // A copy of the generator taken before the pass, so that it yields the same numbers Train
        // will draw and leaves the original's state alone.
        CRandomGenerator draws(f.fake.data.GetRandom());

        ASSERT_EQ(f.net.Train(), 1);
        EXPECT_EQ(f.net.TrainCount, 1);
        for (int p = 0; p < 2; ++p) {
            // Turns a draw into an entry as the training window does: its lower bound of 1 plus
            // the number modulo its 2 entries.
            const int entry = 1 + static_cast<int>(draws.NextValue() % 2);
            std::vector<float> x, t;
            std::vector<double> xd, td;
            f.Vectors(entry, x, t);
            f.Vectors(entry, xd, td);
            single.Present(x, t);
            wide.Present(xd, td);
        }
        for (int l = 1; l < f.net.Layers; ++l) {
            TLayer<float>& layer = *f.net.GetLayerPtr(l);
            const TRefLayer<float>& a = single.layers[l - 1];
            const TRefLayer<double>& b = wide.layers[l - 1];
            for (int j = 0; j < layer.GetNeurons(); ++j) {
                TNeuron<float> n = layer.Neuron(j);
                EXPECT_EQ(n.Bias(), a.b[j]) << "layer " << l << " neuron " << j;
                // The first presentation does not adapt the rate, and the second steps with the
                // old one before adapting it. After two presentations a wrong rate would show here
                // and not yet in the weights.
                EXPECT_EQ(n.BiasState().Rate(), a.bs[j].rate);
                EXPECT_NEAR(n.Bias(), b.b[j], 1e-5);
                for (int i = 0; i < layer.GetWidth(); ++i) {
                    EXPECT_EQ(n.Weights()[i], a.w[j][i])
                        << "layer " << l << " neuron " << j << " input " << i;
                    EXPECT_EQ(n.WeightState(i).Change(), a.ws[j][i].change);
                    EXPECT_EQ(n.WeightState(i).Rate(), a.ws[j][i].rate);
                    EXPECT_NEAR(n.Weights()[i], b.w[j][i], 1e-5);
                }
            }
        }
    }
}

// The output layer's first bias at every throttle point and at the end of the pass.
struct TBiasTrace {
    TSynaptorImp<float>* net;
    // In a batch pass a sample is taken before the update that falls due after its presentation.
    // The update after presentation i therefore lies between seen[i - 1] and seen[i].
    std::vector<float> seen;
    // Has the form of a sleeper, a plain function with a context pointer, so the network calls it
    // where it would otherwise sleep.
    static void Record(DWORD, void* self)
    {
        TBiasTrace& t = *static_cast<TBiasTrace*>(self);
        t.seen.push_back(t.net->GetLayerPtr(t.net->Layers - 1)->m_pBiases[0]);
    }
    // After which presentations (1-based) the weights moved.
    std::vector<int> Updates() const
    {
        std::vector<int> after;
        // Starts at 1 because a move shows only as a difference between two neighbouring samples;
        // with fewer than two samples the result is empty.
        for (std::size_t i = 1; i < seen.size(); ++i)
            if (seen[i] != seen[i - 1]) after.push_back(static_cast<int>(i));
        return after;
    }
};

// With two passes already counted and an epoch of 3, ten presentations update after 3, 6 and 9,
// and the tenth, left over, is applied at the end of the pass. With no passes counted, the weights
// move after each presentation in spite of the epoch.
TEST(SynaptorTraining, BatchScheduleUpdatesEveryEpochFromTheThirdPass)
{
    struct Case {
        int trainCount, epoch, entries;
        std::vector<int> updates; // after entry i; the last one is the pass's tail
    };
    const Case cases[] = {
        {2, 3, 200, {3, 6, 9, 10}},
        {0, 3, 200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {2, 3, 180, {3, 6, 9}},       // 9 entries: no tail
        {2, 0, 100, {1, 2, 3, 4, 5}}, // an epoch of 0 counts as 1
    };
    for (const Case& c : cases) {
        ThreeEntryNet f(0, c.entries);
        f.net.BatchTraining = 1;
        f.net.TrainCount = c.trainCount;
        f.net.Epoch = c.epoch;
        // A factor and an interval of 1 call the recorder once per presentation.
        f.net.ThrottleFactor = 1;
        f.net.ThrottleInterval = 1;
        TBiasTrace trace{&f.net, {}};
        f.net.SetSleeper(TBiasTrace::Record, &trace);
        ASSERT_EQ(f.net.Train(), 1);
        // The last update comes after the last throttle point, so it needs this extra sample to be
        // seen. That makes ten samples plus one for 200 entries.
        TBiasTrace::Record(0, &trace);
        EXPECT_EQ(trace.seen.size(), static_cast<std::size_t>(c.entries / 20 + 1));
        EXPECT_EQ(trace.Updates(), c.updates)
            << "train count " << c.trainCount << ", " << c.entries / 20 << " entries";
        EXPECT_EQ(f.net.TrainCount, c.trainCount + 1);
    }
}

// A sleep falls where the presentation index is a multiple of the interval: over ten presentations
// an interval of 5 sleeps at 0 and 5, and one of 4 at 0, 4 and 8. A factor or an interval of 0
// means no sleep.
TEST(SynaptorTraining, ThrottleSleepsEveryIntervalAndNeverDividesByZero)
{
    struct Case {
        int factor, interval, sleeps;
    };
    // Online: i = 0 .. 9, so the first sleep follows the first entry.
    const Case cases[] = {{7, 5, 2}, {7, 1, 10}, {7, 0, 0}, {0, 5, 0}, {3, 4, 3}};
    for (const Case& c : cases) {
        ThreeEntryNet f(0, 200);
        f.net.ThrottleFactor = c.factor;
        f.net.ThrottleInterval = c.interval;
        struct Count {
            int calls = 0;
            DWORD ms = 0;
            static void Sleep(DWORD ms, void* self)
            {
                static_cast<Count*>(self)->calls++;
                static_cast<Count*>(self)->ms = ms;
            }
        } count;
        f.net.SetSleeper(Count::Sleep, &count);
        ASSERT_EQ(f.net.Train(), 1);
        EXPECT_EQ(count.calls, c.sleeps) << c.factor << "/" << c.interval;
        // Without a sleep ms keeps its 0, which need not match the factor, as in the case 7/0.
        if (c.sleeps) {
            EXPECT_EQ(count.ms, static_cast<DWORD>(c.factor));
        }
    }
}

// The stop request arrives during the first throttle call. The pass still succeeds and is counted,
// although it made one presentation instead of ten.
TEST(SynaptorTraining, StopTrainingEndsThePassAfterTheEntryInHand)
{
    ThreeEntryNet f(0, 200);
    f.net.ThrottleFactor = 1;
    f.net.ThrottleInterval = 1;
    // A lambda without captures converts to the plain function pointer that SetSleeper takes, so
    // the network has to come in through the context pointer.
    f.net.SetSleeper([](DWORD, void* net) { static_cast<TSynaptorImp<float>*>(net)->StopTraining(); },
                     &f.net);
    CRandomGenerator draws(f.fake.data.GetRandom());
    ASSERT_EQ(f.net.Train(), 1);
    EXPECT_EQ(f.net.TrainCount, 1);
    // Advancing the copy once must bring it to the state of the data set's own generator, which
    // shows that a single entry was drawn.
    draws.NextValue();
    EXPECT_EQ(f.fake.data.GetRandom().GetState(), draws.GetState()) << "one entry drawn";
}

// Each block takes one thing away from a fresh network. A failed pass returns 0 and does not raise
// the pass count, whereas a pass with no presentations to make succeeds and is counted.
TEST(SynaptorTraining, PassesFailWithoutWhatTheyRead)
{
    {
        ThreeEntryNet f(0, 10); // 0.05 x 10 = 0 presentations
        EXPECT_EQ(f.net.Train(), 1);
        EXPECT_EQ(f.net.TrainCount, 1);
    }
    {
        ThreeEntryNet f(0);
        f.net.SetTrainingData(nullptr);
        EXPECT_EQ(f.net.Train(), 0);
        EXPECT_EQ(f.net.TrainCount, 0);
    }
    {
        ThreeEntryNet f(0);
        // The codes after the first are 0, since the rest of the array is zero-initialised.
        const int unknown[13] = {2};
        f.net.SetInputSequence(13, unknown, StandInSet(f.set));
        EXPECT_EQ(f.net.Train(), 0) << "a code the data set does not serve";
        EXPECT_EQ(f.net.TrainCount, 0);
    }
    {
        ThreeEntryNet f(0);
        f.net.SetInputSequence(12, f.codes.data(), StandInSet(f.set));
        EXPECT_EQ(f.net.Train(), 0) << "fewer codes than inputs";
    }
    {
        ThreeEntryNet f(0);
        // The state object is a view: setting the bounds through this local variable changes the
        // ones the network uses.
        TWeightState<float> bias = f.net.GetLayerPtr(3)->Neuron(0).BiasState();
        // With both bounds at 5 the accepted range is a single point. An output delta is o x (1 -
        // o) times a relative error of at most 1, so it cannot exceed 0.25 and the step is
        // refused.
        bias.GradientLow() = bias.GradientHigh() = 5.0f; // every real gradient falls outside
        EXPECT_EQ(f.net.Train(), 0) << "a failed weight step";
        EXPECT_EQ(f.net.TrainCount, 0);
    }
    {
        TSynaptorImp<float> empty;
        EXPECT_EQ(empty.Train(), 0);
    }
}

// Measures the training error, trains for two passes and measures again with the same weight set.
// The passes must at least halve the error.
template <class T> void TrainOnPrices(const TPriceFile& file)
{
    GetSynaptorRandom().SetSeed(kServerRandomSeed);
    TPriceWindowData<T> prices(file);
    TStandInSet set;
    TSynaptorImp<T> net;
    LinkCloseNetwork(net, prices, 10, 30, set);
    net.InitializeNN();
    ASSERT_TRUE(net.ComputeTrainError(0));
    // Kept as a copy, because the second measurement overwrites TrainError.
    const T before = net.TrainError;
    net.SetTrainingFlag(1);
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(net.Train(), 1); // 2 x 213 presentations
    ASSERT_TRUE(net.ComputeTrainError(0));
    EXPECT_LT(net.TrainError, T(0.5) * before) << "from " << before;
    ASSERT_TRUE(net.ComputeTestError(0));
    EXPECT_GT(net.TestError, T(0));
    // This is the first test error computed, so the maximum must equal it.
    EXPECT_EQ(net.TestErrorMax, net.TestError);
}

TEST(SynaptorTraining, TrainingOnThePriceSeriesLowersTheTrainingError)
{
    const TPriceFile file = ReadSP500Prices();
    ASSERT_GT(file.Entries(), 5000);
    TrainOnPrices<float>(file);
    TrainOnPrices<double>(file);
}

// ---- window errors -----------------------------------------------------------------------------

// The error of each position presented alone, summed in position order.
float SumOfEntryErrors(ThreeEntryNet& f, int lower, int upper, int weightSet)
{
    // Float addition depends on its order, so the exact comparison in the caller holds only if
    // this sum runs from the lower position up, as the window routines do.
    float sum = 0;
    for (int e = lower; e < upper; ++e) {
        // Presented without training, so the weights are the same for each entry of the window.
        EXPECT_TRUE(f.net.PresentEntry(f.fake.data, weightSet, e, false, true));
        sum += f.net.GetPresentationError();
    }
    return sum;
}

// Runs each window routine through member pointers, with both weight sets. The upper bound is
// exclusive, so 1 to 3 covers entries 1 and 2, and 2 to 2 covers none.
TEST(SynaptorErrors, WindowErrorsAreSumsOfEntryErrorsInPositionOrder)
{
    struct Case {
        const char* window;
        int lower, upper;
        BOOL (TSynaptorImp<float>::*compute)(int);
        float TSynaptorImp<float>::*error;
        float TSynaptorImp<float>::*worst; // null: the window keeps no maximum
    } cases[] = {
        {"test", 1, 3, &TSynaptorImp<float>::ComputeTestError, &TSynaptorImp<float>::TestError,
         &TSynaptorImp<float>::TestErrorMax},
        {"evaluation", 2, 3, &TSynaptorImp<float>::ComputeEvalError, &TSynaptorImp<float>::EvalError,
         &TSynaptorImp<float>::EvalErrorMax},
        {"training", 1, 2, &TSynaptorImp<float>::ComputeTrainError, &TSynaptorImp<float>::TrainError,
         nullptr},
        {"empty test", 2, 2, &TSynaptorImp<float>::ComputeTestError, &TSynaptorImp<float>::TestError,
         &TSynaptorImp<float>::TestErrorMax},
    };
    for (const Case& c : cases) {
        for (int weightSet : {0, 1}) {
            ThreeEntryNet f(0);
            TTrainingData<float>& d = f.fake.data;
            d.TestLWB = d.EvalLWB = d.TrainLWB = c.lower;
            d.TestUPB = d.EvalUPB = d.TrainUPB = c.upper;
            f.net.GetLayerPtr(1)->m_pBestWeights[0] += 0.25f; // the two sets differ
            const float expected = SumOfEntryErrors(f, c.lower, c.upper, weightSet);
            // The maximum starts at a small known value: a window with entries must raise it to
            // its own error, while the empty one, with error 0, must leave it at 0.001.
            if (c.worst) f.net.*c.worst = 1e-3f;
            ASSERT_TRUE((f.net.*c.compute)(weightSet)) << c.window;
            EXPECT_EQ(f.net.*c.error, expected) << c.window << " with weight set " << weightSet;
            if (c.worst) {
                EXPECT_EQ(f.net.*c.worst, std::max(1e-3f, expected)) << c.window;
            }
            // An empty window presents nothing and so has no occasion to refuse a bad weight set;
            // the check needs at least one entry.
            if (c.upper > c.lower) {
                EXPECT_FALSE((f.net.*c.compute)(2)) << "no weight set 2";
            }
        }
    }
}

TEST(SynaptorErrors, WindowErrorsFailWithoutTheirData)
{
    ThreeEntryNet f(0);
    f.net.SetTrainingData(nullptr);
    EXPECT_FALSE(f.net.ComputeTestError(0));
    EXPECT_FALSE(f.net.ComputeEvalError(0));
    EXPECT_FALSE(f.net.ComputeTrainError(0));
    int flags[3];
    EXPECT_FALSE(f.net.TestForLowError(flags, flags + 1, flags + 2));
}

// Adds a test window of entries 1 and 2 and an evaluation window of entry 2 alone, which
// TestForLowError needs.
struct LowErrorNet : ThreeEntryNet {
    LowErrorNet() : ThreeEntryNet(0)
    {
        net.InitializeNN();
        fake.data.TestLWB = 1;
        fake.data.TestUPB = 3;
        fake.data.EvalLWB = 2;
        fake.data.EvalUPB = 3;
    }
    std::array<int, 3> Test()
    {
        // Starting at -1 shows up a flag that the call fails to write, since a written one is 0 or
        // 1.
        std::array<int, 3> flags{-1, -1, -1};
        EXPECT_TRUE(net.TestForLowError(&flags[0], &flags[1], &flags[2]));
        return flags;
    }
    // Copies as many best weights as the first hidden layer has inputs, which is enough to see
    // whether the best set was saved again.
    std::vector<float> BestRow() const
    {
        const TLayer<float>& l = *net.GetLayerPtr(1);
        return {l.m_pBestWeights, l.m_pBestWeights + l.GetWidth()};
    }
};

// The three calls build on one another: the first has nothing to beat and sets each record, the
// second repeats its error, and the third is worse.
TEST(SynaptorErrors, NewLowTestErrorSavesTheBestWeightsOnlyWhenStrictlyLower)
{
    LowErrorNet f;
    f.net.TrainCount = 7;
    EXPECT_EQ(f.Test(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(f.net.BestPass, 7);
    EXPECT_EQ(f.net.TestErrorMin, f.net.TestError);
    EXPECT_EQ(f.net.LowError, f.net.TestError);
    EXPECT_EQ(f.net.HighError, f.net.TestError);
    EXPECT_EQ(f.net.EvalErrorMin, f.net.EvalError);
    const float firstEval = f.net.EvalError;
    const std::vector<float> saved = f.BestRow();
    TLayer<float>& hidden = *f.net.GetLayerPtr(1);
    EXPECT_EQ(saved, std::vector<float>(hidden.m_pWeights, hidden.m_pWeights + hidden.GetWidth()));

    // The same weights again: an equal error is no new low.
    f.net.TrainCount = 8;
    EXPECT_EQ(f.Test(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(f.net.BestPass, 7);

    // Worse weights: the worst test error moves, the best weights and the evaluation stay.
    f.net.GetLayerPtr(3)->m_pBiases[0] += 1.0f;
    f.net.GetLayerPtr(3)->m_pBiases[1] += 1.0f;
    // The worst error does move in this call, yet the flags stay 0; a new high on its own is not
    // reported.
    EXPECT_EQ(f.Test(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_GT(f.net.HighError, f.net.LowError);
    EXPECT_EQ(f.net.HighError, f.net.TestError);
    EXPECT_EQ(f.BestRow(), saved);
    // The output biases have moved, so a new evaluation would have given another error. The old
    // value shows that the evaluation is run only after a new low test error.
    EXPECT_EQ(f.net.EvalError, firstEval);
}

// An error of 0 is still reported as new and taken into TestErrorMin, but LowError keeps its 100.
TEST(SynaptorErrors, ATestErrorOfZeroIsNoLowError)
{
    LowErrorNet f;
    f.fake.data.TestUPB = 1; // an empty test window: error 0
    EXPECT_EQ(f.Test(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(f.net.TestError, 0.0f);
    EXPECT_EQ(f.net.TestErrorMin, 0.0f);
    EXPECT_EQ(f.net.LowError, 100.0f);
}

TEST(SynaptorErrors, TheWorstEvaluationErrorIsCappedAt25)
{
    TPriceFile file;
    // A smooth artificial series of 2000 daily entries: prices swing by 10 around 100, and the
    // dates advance by the 86400 seconds of a day.
    for (int i = 0; i < 2000; ++i) {
        const float c = 100 + 10 * std::sin(0.05f * i);
        for (auto* column : {&file.close, &file.open, &file.high, &file.low})
            column->push_back(c);
        file.volume.push_back(1e6f);
        file.dates.push_back(946857600LL + 86400LL * i);
    }
    TPriceWindowData<float> prices(file);
    float* targets = prices.data.m_pTargets[TrainingTargetIndex(113)];
    // Overwrites the close targets in the evaluation window alone, so the large error arises
    // there.
    std::fill(targets + prices.data.EvalLWB, targets + prices.data.EvalUPB, 1.0f);
    TStandInSet set;
    TSynaptorImp<float> net;
    LinkCloseNetwork(net, prices, 10, 30, set);
    net.InitializeNN();
    // The logistic of -6 is about 0.0025, almost a full unit from the target. Summed over the
    // window this must pass 50, twice the cap.
    net.GetLayerPtr(2)->m_pBiases[0] = -6.0f; // outputs near 0 against targets of 1
    int flags[3];
    ASSERT_TRUE(net.TestForLowError(flags, flags + 1, flags + 2));
    EXPECT_GT(net.EvalError, 50.0f);
    EXPECT_EQ(net.EvalErrorMax, 25.0f);
    EXPECT_EQ(flags[2], 1);
    // Starting from the capped 25, the routine takes the larger of the old maximum and the new
    // error, which is above 50.
    ASSERT_TRUE(net.ComputeEvalError(0));
    EXPECT_EQ(net.EvalErrorMax, net.EvalError) << "the window routine itself keeps the true maximum";
}

// ---- the training thread -----------------------------------------------------------------------

TEST(SynaptorThread, RunsUntilItsPassLimitCountingEachPassTwice)
{
    // Ten entries give passes without presentations, so the thread does little more than count.
    ThreeEntryNet f(0, 10);
    {
        // While this lock is held the thread cannot finish, so the second start surely meets a
        // running thread. The inner block releases it before the wait below, which would otherwise
        // never return.
        CSingleLock hold(&f.net.GetObjectLock(), TRUE); // the thread waits for its first pass
        f.net.PerformTraining(nullptr, 6, 0.5f);
        EXPECT_TRUE(f.net.IsThreadRunning());
        f.net.PerformTraining(nullptr, 100, 0.0f);
        EXPECT_EQ(f.net.MaxPasses, 6) << "a second start while running changes nothing";
        EXPECT_EQ(f.net.TrainingCutOut, 1.0f) << "two outputs x 0.5";
    }
    // Train adds one to the count and the thread adds another, so the limit of 6 is reached after
    // three passes.
    f.net.WaitForTrainingThread();
    EXPECT_FALSE(f.net.IsThreadRunning());
    EXPECT_EQ(f.net.TrainCount, 6);
    EXPECT_EQ(f.net.GetTrainingFlag(), 1) << "the flag keeps its value";
}

TEST(SynaptorThread, EndsAtTheCutOutWhenTheTestErrorIsBelowIt)
{
    ThreeEntryNet f(0, 10);
    f.fake.data.TestLWB = 1;
    f.fake.data.TestUPB = 3;
    // The cut-out becomes 10 x 2 outputs = 20, far above the error of two entries, so the thread
    // stops long before its 1000 passes.
    f.net.PerformTraining(nullptr, 1000, 10.0f);
    f.net.WaitForTrainingThread();
    EXPECT_EQ(f.net.TrainCount, 2) << "one pass: the test error is below the cut-out";
    EXPECT_GT(f.net.TestError, 0.00001f);
}

TEST(SynaptorThread, DestructionStopsAndJoinsTheThread)
{
    auto f = std::make_unique<ThreeEntryNet>(0, 10);
    // The pass limit is out of practical reach and the cut-out is 0, so it is left to the
    // destructor to end the thread.
    f->net.PerformTraining(nullptr, 1 << 30, 0.0f);
    EXPECT_TRUE(f->net.IsThreadRunning());
    f.reset(); // returns only once the thread has ended
    SUCCEED();
}

// ---- the model ---------------------------------------------------------------------------------

TEST(SynaptorModel, CreateClampsTheLayerCountAndNeedsInputsAndOutputs)
{
    struct Case {
        int layers, built;
    };
    // The count includes the input and output layers. Held between 3 and 5, it leaves one to three
    // hidden layers, no more than the sizes listed below.
    const Case cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {9, 5}};
    const int hidden[] = {4, 3, 2};
    for (const Case& c : cases) {
        TSynaptorImp<double> net;
        ASSERT_EQ(net.Create(5, hidden, 1, c.layers), 1);
        EXPECT_EQ(net.Layers, c.built);
        EXPECT_EQ(net.GetLayerPtr(c.built - 1)->GetActivation(), kLogisticActivation);
        EXPECT_EQ(net.GetLayerPtr(c.built - 2)->GetActivation(), kTangentActivation);
        EXPECT_EQ(net.GetLayerPtr(c.built), nullptr);
        EXPECT_EQ(net.GetLayerPtr(-1), nullptr);
    }
    TSynaptorImp<float> empty;
    // A new object has no earlier sizes for these zeros to fall back on, so the call fails and
    // builds no layer.
    EXPECT_EQ(empty.Create(0, nullptr, 0, 3), 0);
    EXPECT_EQ(empty.GetLayerPtr(0), nullptr);
    // Outputs without inputs, or inputs without outputs, are no network either.
    for (const auto& [inputs, outputs] : {std::pair{0, 1}, std::pair{4, 0}}) {
        TSynaptorImp<float> half;
        EXPECT_EQ(half.Create(inputs, hidden, outputs, 3), 0) << inputs << "/" << outputs;
        EXPECT_EQ(half.GetLayerPtr(0), nullptr);
    }
}

TEST(SynaptorModel, ConnectionsWeightsAndHiddenSizes)
{
    TSynaptorImp<float> net;
    const int hidden[] = {30};
    ASSERT_EQ(net.Create(10, hidden, 1, 3), 1);
    // 10 x 30 + 30 x 1 = 330: the biases are not counted.
    EXPECT_EQ(net.GetTotConnections(), 330);
    EXPECT_EQ(net.GetLayersNumWeights(1), 300);
    EXPECT_EQ(net.GetLayersNumWeights(2), 30);

    std::vector<float> buffer(300);
    // One short of the 300 needed. The call fails but writes the needed size into count, so the
    // second call can pass the same variable and succeed.
    int count = 299;
    EXPECT_FALSE(net.GetLayersWeights(1, buffer.data(), &count));
    EXPECT_EQ(count, 300);
    ASSERT_TRUE(net.GetLayersWeights(1, buffer.data(), &count));
    // Rows follow one another by neuron, so weight 3 of neuron 7 is element 73. The weights handed
    // out are the best ones.
    EXPECT_EQ(buffer[10 * 7 + 3], net.GetLayerPtr(1)->Neuron(7).BestWeights()[3]);

    // Positions run from 0 to 2; a size for another position is ignored, and reading one gives 0.
    net.SetHiddenNeurons(3, 99);
    net.SetHiddenNeurons(-1, 99);
    EXPECT_EQ(net.GetHiddenNeurons(0), 30);
    EXPECT_EQ(net.GetHiddenNeurons(3), 0);
    net.SetHiddenNeurons(0, 12);
    // Zeros and a null list rebuild the network from the sizes it already holds: 10 inputs, the 12
    // hidden neurons just set and 1 output, hence 10 x 12 + 12 = 132 connections.
    ASSERT_EQ(net.Create(0, nullptr, 0, 3), 1);
    EXPECT_EQ(net.GetLayerPtr(1)->GetNeurons(), 12);
    EXPECT_EQ(net.GetTotConnections(), 132);
}

TEST(SynaptorModel, RecreatingRebuildsOnlyWhatChanged)
{
    TSynaptorImp<float> net;
    const int hidden[] = {5, 4};
    ASSERT_EQ(net.Create(6, hidden, 1, 4), 1);
    // This layer keeps its 5 neurons and 6 inputs in the second Create, so the weight must
    // survive. The output layer keeps its neuron but goes from 4 inputs to 7, so its weights are
    // drawn afresh.
    const float first = net.GetLayerPtr(1)->Neuron(2).Weights()[3];
    const float last = net.GetLayerPtr(3)->Neuron(0).Weights()[2];
    const int wider[] = {5, 7};
    ASSERT_EQ(net.Create(6, wider, 1, 4), 1);
    EXPECT_EQ(net.GetLayerPtr(1)->Neuron(2).Weights()[3], first) << "same neurons and width";
    EXPECT_EQ(net.GetLayerPtr(2)->GetNeurons(), 7);
    EXPECT_EQ(net.GetLayerPtr(3)->GetWidth(), 7);
    EXPECT_NE(net.GetLayerPtr(3)->Neuron(0).Weights()[2], last) << "a new width draws new weights";
    // The middle layer was rebuilt with a new output array, so the layer above must be linked to
    // it again or it would read the old one.
    EXPECT_EQ(net.GetLayerPtr(3)->m_pInputs, net.GetLayerPtr(2)->m_pOutputs);
    EXPECT_EQ(net.GetTotConnections(), 6 * 5 + 5 * 7 + 7);
}

TEST(SynaptorModel, ThrottleFollowsTheConnectionCount)
{
    struct Case {
        int factor, interval, newHidden, expectFactor, expectInterval;
    };
    // 10-30-1 (330 connections) resized to 10-h-1.
    const Case cases[] = {{10, 8, 60, 20, 8}, {10, 8, 1, 1, 5}, {0, 8, 60, 0, 5}, {3, 2, 15, 1, 2}};
    for (const Case& c : cases) {
        TSynaptorImp<float> net;
        const int hidden[] = {30};
        ASSERT_EQ(net.Create(10, hidden, 1, 3), 1);
        // Set between the two Create calls, because the second scales the factor by new over old
        // connections. A 10-h-1 network has 11h: 60 hidden neurons give 660 / 330, so 10 becomes
        // 20, and 15 turn 3 into 1.5, cut to 1. With 1 hidden neuron 10 scales to 0.33 and is
        // raised to 1. In these cases the interval goes to 5 where the scaled factor is below 1.
        net.ThrottleFactor = c.factor;
        net.ThrottleInterval = c.interval;
        const int resized[] = {c.newHidden};
        ASSERT_EQ(net.Create(10, resized, 1, 3), 1);
        EXPECT_EQ(net.ThrottleFactor, c.expectFactor) << c.factor << " to " << c.newHidden;
        EXPECT_EQ(net.ThrottleInterval, c.expectInterval);
    }
}

TEST(SynaptorModel, RandomizeWeightsScalesWithTheFanIn)
{
    struct Case {
        int inputs;
        double bound;
    };
    // The bound is 1 over the square root of the input count, held to 0.9: 100 inputs give 0.1 and
    // 4 give 0.5, while 1 input would give 1 and is cut.
    const Case cases[] = {{1, 0.9}, {100, 0.1}, {4, 0.5}};
    for (const Case& c : cases) {
        TSynaptorImp<float> net;
        const int hidden[] = {20};
        ASSERT_EQ(net.Create(c.inputs, hidden, 1, 3), 1);
        net.RandomizeWeights(TRUE);
        EXPECT_EQ(net.BestPass, 0);
        TLayer<float>& layer = *net.GetLayerPtr(1);
        // Both start beyond the opposite end of the widest range, so the first weight replaces
        // each of them.
        float lo = 1, hi = -1;
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < c.inputs; ++i) {
                lo = std::min(lo, layer.Neuron(j).Weights()[i]);
                hi = std::max(hi, layer.Neuron(j).Weights()[i]);
                EXPECT_EQ(layer.Neuron(j).Weights()[i], layer.Neuron(j).BestWeights()[i]);
            }
        EXPECT_GE(lo, -c.bound - 1e-6);
        EXPECT_LT(hi, c.bound + 1e-6);
        EXPECT_LT(lo, -0.5 * c.bound) << "draws spread over the range";
        EXPECT_GT(hi, 0.5 * c.bound);
        // Compared as floats, because 0.9 and 0.1 have no exact binary form and a float widened to
        // double would differ.
        EXPECT_EQ(float(layer.Neuron(0).InitialHigh()), float(c.bound));
    }
}

TEST(SynaptorModel, SeededWeightsRepeatAndSetToCopiesThem)
{
    // Seeds again on each call, so both networks draw the same weights.
    auto build = [](TSynaptorImp<float>& net) {
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        const int hidden[] = {7, 4};
        net.Create(6, hidden, 2, 4);
        net.InitializeNN();
    };
    TSynaptorImp<float> a, b;
    build(a);
    build(b);
    for (int l = 1; l < 4; ++l)
        for (int j = 0; j < a.GetLayerPtr(l)->GetNeurons(); ++j)
            EXPECT_EQ(a.GetLayerPtr(l)->Neuron(j).Weights()[1], b.GetLayerPtr(l)->Neuron(j).Weights()[1]);

    a.TrainCount = 17;
    a.Epoch = 9;
    a.LowError = 0.25f;
    // A step state set apart from its starting value, to show that SetTo copies the training state
    // along with the weights.
    a.GetLayerPtr(2)->Neuron(3).WeightState(5).Rate() = 0.5f;
    TSynaptorImp<float> c;
    ASSERT_TRUE(c.SetTo(a));
    EXPECT_EQ(c.Layers, 4);
    EXPECT_EQ(c.TrainCount, 17);
    EXPECT_EQ(c.Epoch, 9);
    EXPECT_EQ(c.LowError, 0.25f);
    EXPECT_EQ(c.GetLayerPtr(2)->Neuron(3).WeightState(5).Rate(), 0.5f);
    EXPECT_EQ(c.GetLayerPtr(3)->Neuron(1).Weights()[2], a.GetLayerPtr(3)->Neuron(1).Weights()[2]);
    // The input pointer must lead to the copy's own layer 1. Copied as it stands, it would make c
    // read the outputs of a.
    EXPECT_EQ(c.GetLayerPtr(2)->m_pInputs, c.GetLayerPtr(1)->m_pOutputs) << "linked to its own layers";
}

TEST(SynaptorModel, LowHighRuleOrdersThePricePredictions)
{
    // Outputs numbered low 0, high 1, open 2, close 3.
    struct Case {
        BYTE prices;
        std::vector<float> outputs, expected;
    };
    // In the first two cases the low ends as the smallest output and the high as the largest of
    // itself, the open and the close: 0.6, 0.4, 0.5, 0.3 turns into 0.3 and 0.5. The old low of
    // 0.6 does not count towards the high.
    const Case cases[] = {
        {kOutputLow | kOutputHigh | kOutputOpen | kOutputClose,
         {0.6f, 0.4f, 0.5f, 0.3f},
         {0.3f, 0.5f, 0.5f, 0.3f}},
        {kOutputLow | kOutputHigh | kOutputClose, {0.6f, 0.4f, 0.7f}, {0.4f, 0.7f, 0.7f}},
        {kOutputLow | kOutputHigh | kOutputOpen,
         {0.6f, 0.4f, 0.7f},
         {0.6f, 0.4f, 0.7f}}, // no close: untouched
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.outputs.size());
        TFakeTrainingData<float> fake(3);
        fake.SetInput(113, {0.1f, 0.2f, 0.3f});
        TStandInSet set;
        TSynaptorImp<float> net;
        const int hidden[] = {2};
        ASSERT_EQ(net.Create(1, hidden, n, 3), 1);
        const int code[] = {113};
        const int targets[] = {112, 111, 110, 113};
        net.SetInputSequence(1, code, StandInSet(set));
        ASSERT_TRUE(net.SetOutputSequence(n, targets, PriceSet(set, c.prices)));
        EXPECT_EQ(net.OutputSet, n);
        // A bias that saturates the output neuron at the wanted value.
        TLayer<float>& out = *net.GetLayerPtr(2);
        for (int j = 0; j < n; ++j) {
            TNeuron<float> neuron = out.Neuron(j);
            // With both weights at 0 the hidden neurons add nothing, and the output depends on the
            // bias alone.
            neuron.Weights()[0] = neuron.Weights()[1] = 0;
            // The inverse of the logistic: 0.6 needs a bias of ln(0.6 / 0.4) = 0.405.
            neuron.Bias() = std::log(c.outputs[j] / (1 - c.outputs[j]));
        }
        net.SetTrainingData(&fake.data);
        ASSERT_TRUE(net.PresentEntry(fake.data, 0, 1, false, false));
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(net.GetOutputVector()[j], c.expected[j], 1e-6) << j;
    }
}

TEST(SynaptorModel, OutputSequenceNumbersTheSelectedPrices)
{
    TSynaptorImp<float> net;
    TStandInSet set;
    const int codes[] = {114, 113};
    ASSERT_TRUE(net.SetOutputSequence(2, codes, PriceSet(set, kOutputVolume | kOutputClose | kOutputHigh)));
    // Two codes are passed but three prices are selected, and it is the selection that counts. The
    // positions follow a fixed order, here high, volume, close, and a price that is not selected
    // has position -1.
    EXPECT_EQ(net.OutputSet, 3);
    EXPECT_EQ(net.OutputFlags, kOutputVolume | kOutputClose | kOutputHigh);
    EXPECT_EQ(net.GetOutputPosition(OutputLow), -1);
    EXPECT_EQ(net.GetOutputPosition(OutputHigh), 0);
    EXPECT_EQ(net.GetOutputPosition(OutputVolume), 1);
    EXPECT_EQ(net.GetOutputPosition(OutputClose), 2);
    // A null selection fails and also clears the positions set before.
    EXPECT_FALSE(net.SetOutputSequence(2, codes, nullptr));
    EXPECT_EQ(net.GetOutputPosition(OutputClose), -1);
}

TEST(SynaptorModel, InputSequenceCountsTheSetAndCarriesItsParameters)
{
    TSynaptorImp<float> net;
    const int hidden[] = {2};
    ASSERT_EQ(net.Create(8, hidden, 1, 3), 1);
    TStandInSet set;
    for (int code : {int(IND_CLOSE), 81, 44})
        set.Select(code, TRUE);
    set.BBPeriod = 20;
    set.MA1Period = 10;
    set.MA1Type = 2;
    // 300 is 0x12C, and its low byte 0x2C is 44.
    set.MA2Period = 300; // only its low byte travels
    set.MA2Type = 1;
    set.SDPeriod = 0; // no parameter: the code stays as it is
    set.SmoothingPeriod = 5;
    set.SmoothingType = 0;
    // A code keeps its number in the low 16 bits, with the period from bit 16 and the type from
    // bit 24. The last code arrives with a period of 7 of its own, which must be replaced by the
    // set's 20 and not combined with it.
    const int codes[] = {13, 44, 45, 85, 115, 81, 113, 13 | (7 << 16)};
    EXPECT_FALSE(net.SetInputSequence(8, codes, nullptr));
    ASSERT_TRUE(net.SetInputSequence(8, codes, StandInSet(set)));
    EXPECT_TRUE(set.IsSelected(IND_CLOSE_SECOND)) << "the second close input goes with the close";
    // Three codes were selected above; the second close input makes it four.
    EXPECT_EQ(net.InputSet, 4);
    int out[8] = {};
    ASSERT_TRUE(net.GetInputSequence(8, out));
    const int expected[] = {
        13 | 20 << 16, 44 | 10 << 16 | 2 << 24, 45 | 44 << 16 | 1 << 24, 85, 115 | 5 << 16, 81, 113,
        13 | 20 << 16};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_FALSE(net.GetInputSequence(9, out)) << "more than the input neurons";
    EXPECT_FALSE(net.GetInputSequence(0, out));
}

// ---- the linked data set ------------------------------------------------------------------------

TEST(SynaptorDataLink, KeepsOneReferenceToTheLinkedDataSetAndTrainsOnIt)
{
    TPriceWindowData<float> prices(ReadSP500Prices());
    ASSERT_GT(prices.data.m_nDataEntries, 4000);
    // Each fake counts two references before a network links it, so 3 means linked once and 2
    // means released.
    TFakeDataSet<float> first(prices), second(prices);
    TDataSetContainer withFirst(&first), withSecond(&second);
    TStandInSet unused;
    {
        TSynaptorImp<float> net;
        LinkCloseNetwork(net, prices, 10, 8, unused);
        // Takes away the data set that LinkCloseNetwork attached directly, so that training
        // depends on the linked one.
        net.SetTrainingData(nullptr);
        net.InitializeNN();
        EXPECT_EQ(net.Train(), 0) << "no data set linked";
        ASSERT_TRUE(net.LinkSynaptorData(&withFirst.c));
        EXPECT_EQ(first.refs, 3u);
        ASSERT_TRUE(net.LinkSynaptorData(&withFirst.c));
        EXPECT_EQ(first.refs, 3u) << "the same data set again changes nothing";
        net.SetTrainingFlag(1);
        // Read after linking, so that look-ups made by the link itself are not charged to the
        // pass.
        const int reads = first.baseReads;
        ASSERT_EQ(net.Train(), 1);
        EXPECT_EQ(first.baseReads, reads + 1) << "one look-up per pass";
        // Linking another data set must release the first as well as take a reference to the
        // second.
        ASSERT_TRUE(net.LinkSynaptorData(&withSecond.c));
        EXPECT_EQ(first.refs, 2u);
        EXPECT_EQ(second.refs, 3u);
        EXPECT_EQ(net.GetDataSet(), &second);
        net.ICreatedNNDataPtr = 1;
        EXPECT_FALSE(net.LinkSynaptorData(&withFirst.c)) << "a network with its own data set keeps it";
        EXPECT_EQ(net.GetDataSet(), &second);
    }
    EXPECT_EQ(second.refs, 2u) << "released with the network";
}

// ---- cascade -----------------------------------------------------------------------------------

TEST(SynaptorCascade, ModeSwitchesAndSteps)
{
    TSynaptorImp<float> net;
    const int hidden[] = {8};
    ASSERT_EQ(net.Create(3, hidden, 1, 3), 1);
    TLayer<float>& first = *net.GetLayerPtr(1);

    EXPECT_TRUE(net.SetCascadeNeuron(5)) << "off: succeeds and changes nothing";
    EXPECT_EQ(net.get_CascadeNeuron(), -1);
    EXPECT_EQ(first.Neuron(7).Frozen(), 0);

    net.put_CascadeTraining(1);
    EXPECT_EQ(net.get_CascadeTraining(), 1);
    // A position below 2 is raised to 2.
    EXPECT_TRUE(net.SetCascadeNeuron(1));
    EXPECT_EQ(net.get_CascadeNeuron(), 2);
    // The layer ends at neuron 7. A position past it returns false but still moves to 7.
    EXPECT_FALSE(net.SetCascadeNeuron(9));
    EXPECT_EQ(net.get_CascadeNeuron(), 7);
    EXPECT_TRUE(net.SetCascadeNeuron(7));
    EXPECT_EQ(first.Neuron(5).Frozen(), 1);

    // Switching off thaws and activates all eight neurons but leaves the position where it was.
    net.put_CascadeTraining(0);
    EXPECT_EQ(net.get_CascadeTraining(), 0);
    EXPECT_EQ(net.get_CascadeNeuron(), 7) << "kept";
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(first.Neuron(j).Frozen(), 0);
        EXPECT_EQ(first.Neuron(j).Active(), 1);
    }

    // With no layer to work on, the step fails, yet the position asked for is kept as given.
    TSynaptorImp<float> bare;
    bare.put_CascadeTraining(1);
    EXPECT_FALSE(bare.SetCascadeNeuron(4));
    EXPECT_EQ(bare.get_CascadeNeuron(), 4);
}

// ---- the lane paths ------------------------------------------------------------------------------

// The bits of a network after seeded training: every weight and bias, the output on the last entry
// presented and the evaluation error over the data set.
std::vector<std::uint32_t> TrainedBits(int inputs, int hidden, int presentations)
{
    GetSynaptorRandom().SetSeed(kServerRandomSeed);
    TPriceWindowData<float> prices(ReadSP500Prices());
    TStandInSet set;
    TSynaptorImp<float> net;
    net.GetMathThresholds().SetProcessorFeatures(kSSE);
    LinkCloseNetwork(net, prices, inputs, hidden, set);
    net.InitializeNN();
    net.SetTrainingFlag(1);
    std::vector<std::uint32_t> bits;
    // Comparing bits is stricter than comparing floats, where 0 equals -0 and a NaN differs from
    // itself. memcpy reads them without breaking the aliasing rules.
    const auto add = [&bits](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    };
    {
        // The whole run holds the network's lock and then the data set's; both are released before
        // the evaluation below.
        CSingleLock lock(&net.GetObjectLock(), TRUE);
        CSingleLock dataLock(&prices.data.GetDataLock(), TRUE);
        for (int i = 0; i < presentations; ++i)
            EXPECT_TRUE(net.PresentEntry(prices.data, 0, prices.data.DrawTrainEntry(), true, true)) << i;
    }
    for (int l = 1; l < net.Layers; ++l) {
        TLayer<float>& layer = *net.GetLayerPtr(l);
        for (int j = 0; j < layer.GetNeurons(); ++j) {
            add(layer.Neuron(j).Bias());
            for (int i = 0; i < layer.GetWidth(); ++i)
                add(layer.Neuron(j).Weights()[i]);
        }
    }
    // Must be read before ComputeEvalError, which presents other entries and overwrites the
    // outputs.
    add(net.GetLayerPtr(net.Layers - 1)->m_pOutputs[0]);
    EXPECT_TRUE(net.ComputeEvalError(0));
    add(net.EvalError);
    return bits;
}

TEST(SynaptorLanes, SeededTrainingEndsWithTheSameBitsOnEveryPath)
{
    // The lane path is shared by the whole process, so the active one is remembered here and put
    // back before the comparisons, where a failure could leave the test early.
    const ELanePath active = GetActiveLanePath();
    // No layer size here is a multiple of 4 or 8, the floats in an SSE2 or AVX2 register, so the
    // vector loops leave a remainder to handle.
    for (const auto& shape : {std::pair{10, 30}, std::pair{75, 37}, std::pair{13, 5}}) {
        std::vector<std::vector<std::uint32_t>> runs;
        for (const ELanePath path : {ELanePath::Scalar, ELanePath::SSE2, ELanePath::AVX2}) {
            // A path that cannot be forced is skipped; the check for two runs below keeps the test
            // from passing with nothing to compare.
            if (!ForceLanePath(path)) continue;
            runs.push_back(TrainedBits(shape.first, shape.second, 400));
        }
        ASSERT_TRUE(ForceLanePath(active));
        ASSERT_GE(runs.size(), 2u);
        for (std::size_t r = 1; r < runs.size(); ++r)
            EXPECT_EQ(runs[r], runs[0]) << shape.first << "-" << shape.second << "-1, path " << r;
    }
}

} // namespace
