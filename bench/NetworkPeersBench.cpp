// The network engine beside FANN (Debian's libfann, float build) and beside two floors, on the same
// data, topology, initial weights and sample order:
//   forward pass: Synaptor's float network against fann_run on inputs already gathered;
//   training: Synaptor's own rule (PresentEntry with update) replaying the positions its data set
//     draws, against FANN's incremental back-propagation (fann_train) in the same order;
//   floors: plain loops over contiguous arrays doing each side's arithmetic, checked before
//     timing: Synaptor's floor gives Synaptor's weights bit for bit after 1,000 presentations,
//     FANN's floor FANN's weights within 1e-5.
// The inputs are the network data set's, built from the S&P 500 closes (ten lagged closes for
// 10-30-1, 75 for 75-37-1).
#include <benchmark/benchmark.h>

#include <floatfann.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "servers/synaptor/LaneKernels.h"
#include "servers/synaptor/Layer.h"
#include "servers/synaptor/SynaptorImp.h"
#include "servers/synaptor/SynaptorRandom.h"
#include "servers/synaptor/WeightStep.h"
#include "servers/synaptor/tests/PriceWindowData.h"

namespace {

// Must not exceed kRecordedPositions, because the checks in TSetup index the recorded samples up
// to this count.
constexpr int kCheckedPresentations = 1000;
// The training benchmarks cycle through this many recorded samples and start over at the first.
constexpr int kRecordedPositions = 4096;

// ---- Synaptor and the data set -------------------------------------------------------------

struct TNet {
    // Builds an untrained network linked to its own copy of the price data. Several of these are
    // made per topology, so that one can be trained while another keeps its starting weights.
    TNet(int inputs, int hidden) : prices(ReadSP500Closes()), inputs(inputs), hidden(hidden)
    {
        // Reseeded for each TNet, so what is drawn from this generator during set-up starts over
        // and networks of the same shape can be compared.
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        net.GetMathThresholds().SetProcessorFeatures(GetModuleMathThresholds().GetProcessorFeatures());
        LinkCloseNetwork(net, prices, inputs, hidden, set);
        net.InitializeNN();
        net.SetTrainingFlag(1);
    }
    bool Ready() const { return prices.data.m_nDataEntries >= 1000; }
    // Weights and biases of both layers: 10-30-1 has 300 + 30 + 30 + 1 = 361, and 75-37-1 has 2775
    // + 37 + 37 + 1 = 2850.
    int Connections() const { return inputs * hidden + hidden + hidden + 1; }

    TPriceWindowData<float> prices;
    TStandInSet set;
    // Declared after the prices and the set it is linked with, so it is destroyed before them.
    TSynaptorImp<float> net;
    int inputs;
    int hidden;
};

// The positions the data set draws for training, in order, with each one's inputs and target.
struct TSamples {
    // Entry s of positions and of targets and row s of inputs describe the same sample; Record
    // appends to all three in step.
    std::vector<int> positions;
    std::vector<float> inputs; // positions x inputs
    std::vector<float> targets;
    int width = 0;
    // Row s starts at s * width, so sample 7 of a ten-input network starts at element 70. The
    // pointer is good until `inputs` grows.
    const float* Input(int s) const { return inputs.data() + static_cast<size_t>(s) * width; }
};

// Lets the network itself gather the inputs and target of each drawn position, so FANN and the
// floors are fed exactly what Synaptor sees. The weights stay at their initial values, which
// MakeFann later copies.
TSamples Record(TNet& b)
{
    TSamples s;
    s.width = b.inputs;
    TTrainingData<float>& data = b.prices.data;
    for (int i = 0; i < kRecordedPositions; ++i) {
        const int pos = data.DrawTrainEntry();
        s.positions.push_back(pos);
        b.net.PresentEntry(data, 0, pos, false, false); // gathers, changes no weight
        const float* in = b.net.GetInputVector();
        // Copied at once, since the next PresentEntry gathers another position.
        s.inputs.insert(s.inputs.end(), in, in + b.inputs);
        s.targets.push_back(b.net.GetTargetValues()[0]);
    }
    return s;
}

// ---- Synaptor's floor -------------------------------------------------------------------------

struct TOwnedStates {
    // One array per float field of the training state. The pointer lists in View and CopyFrom
    // assign the index of each field, so both must keep the same order.
    std::vector<float> f[11];
    std::vector<int> firstStep;
    // The result points into this object's vectors without owning them. It has to be taken again
    // after CopyFrom, which may reallocate.
    TStateArrays<float> View()
    {
        TStateArrays<float> s;
        float** fields[11] = {&s.change,      &s.previousChange, &s.rate,        &s.lastDifference,
                              &s.largestDifference, &s.lastFactor, &s.dampingScale, &s.gradientLow,
                              &s.gradientHigh, &s.weightLow,     &s.weightHigh};
        for (int i = 0; i < 11; ++i)
            *fields[i] = f[i].data();
        s.firstStep = firstStep.data();
        return s;
    }
    // Takes a deep copy of n cells, so stepping the floor leaves the state of the real network
    // alone.
    void CopyFrom(const TStateArrays<float>& s, size_t n)
    {
        const float* fields[11] = {s.change,      s.previousChange, s.rate,        s.lastDifference,
                                   s.largestDifference, s.lastFactor, s.dampingScale, s.gradientLow,
                                   s.gradientHigh, s.weightLow,     s.weightHigh};
        for (int i = 0; i < 11; ++i)
            f[i].assign(fields[i], fields[i] + n);
        firstStep.assign(s.firstStep, s.firstStep + n);
    }
};

// A copy of one layer in plain arrays. Row j of the weights starts at j * stride, of which the
// first m cells are real weights and the rest is padding.
struct TFloorLayer {
    int n = 0, m = 0, stride = 0;
    bool logistic = false;
    float gain = 1;
    std::vector<float> w, b, out, delta;
    TOwnedStates ws, bs;
    // Views into ws and bs. Copying a whole TFloorLayer would leave the copy's views on the
    // source's arrays, so layers are filled in place by CopyFrom.
    TStateArrays<float> wv, bv;

    void CopyFrom(const TLayer<float>& l)
    {
        n = l.GetNeurons();
        m = l.GetWidth();
        stride = l.GetStride();
        logistic = l.GetActivation() == kLogisticActivation;
        gain = l.m_Gain;
        const size_t cells = static_cast<size_t>(n) * stride;
        w.assign(l.m_pWeights, l.m_pWeights + cells);
        b.assign(l.m_pBiases, l.m_pBiases + n);
        // Forward writes the first n values, so the padding keeps these zeros and adds nothing to
        // the sums of the next layer.
        out.assign(static_cast<size_t>(LanePadded(n)), 0.0f); // the next layer's padded inputs
        delta.assign(static_cast<size_t>(n), 0.0f);
        ws.CopyFrom(l.m_WeightStates, cells);
        bs.CopyFrom(l.m_BiasStates, static_cast<size_t>(n));
        wv = ws.View();
        bv = bs.View();
    }

    // The net input in the layers' lane order: x holds `stride` values, zeros past the inputs.
    float Net(int j, const float* x) const
    {
        // Uses the same lane summation as the real layers. Float addition depends on its order, so
        // a simple left-to-right sum could differ in the last bits and fail the bit-for-bit check.
        return lanes::NetInput(w.data() + static_cast<size_t>(j) * stride, b[static_cast<size_t>(j)], x, stride);
    }

    void Forward(const float* x)
    {
        for (int j = 0; j < n; ++j) {
            const float net = Net(j, x);
            out[static_cast<size_t>(j)] = logistic ? lanes::Logistic(net, gain) : lanes::Tangent(net, gain);
        }
    }

    // Steps the bias and then the weights of each neuron from the deltas that Present has left in
    // `delta`. It stops at the first refused step, and what was stepped before that stays changed.
    bool Step(const float* x)
    {
        for (int j = 0; j < n; ++j) {
            const float dj = delta[static_cast<size_t>(j)];
            if (!StepWeight(dj, b[static_cast<size_t>(j)], bv, static_cast<size_t>(j))) return false;
            float* row = w.data() + static_cast<size_t>(j) * stride;
            // Weight states are laid out like the weights, so the same offset finds both. The loop
            // ends at m, so padding cells are not trained.
            const size_t first = static_cast<size_t>(j) * stride;
            for (int i = 0; i < m; ++i)
                if (!StepWeight(x[i] * dj, row[i], wv, first + i)) return false;
        }
        return true;
    }
};

// One hidden layer (tangent), one logistic output, Synaptor's rule.
struct TSynaptorFloor {
    TFloorLayer hidden, output;
    std::vector<float> padded; // the inputs, zeros to a whole number of lanes

    // Copies layers 1 and 2 as they stand, so the floor has to be built before the network is
    // trained for both to start from the same weights and states.
    explicit TSynaptorFloor(const TSynaptorImp<float>& net)
    {
        hidden.CopyFrom(*net.GetLayerPtr(1));
        output.CopyFrom(*net.GetLayerPtr(2));
        padded.assign(static_cast<size_t>(hidden.stride), 0.0f);
    }

    // Does one presentation: forward pass, output deltas, hidden deltas, then the weight steps.
    // False means that a step was refused and the layers may be partly updated.
    bool Present(const float* x, float target)
    {
        // Copies just the hidden.m real inputs; the zeros behind them stay from construction.
        std::copy_n(x, hidden.m, padded.begin());
        hidden.Forward(padded.data());
        output.Forward(hidden.out.data());
        // Output deltas: the logistic derivative times the relative error.
        for (int j = 0; j < output.n; ++j) {
            const float o = output.out[static_cast<size_t>(j)];
            const float d = target - o;
            // The error is divided by the target when the output is too low and by the output when
            // it is too high. Target 0.8 with output 0.6 gives 0.2 / 0.8 = 0.25, and the reverse
            // gives -0.25. A zero divisor counts as no error instead of producing infinity or NaN.
            const float divisor = d >= 0.0f ? target : o;
            const float r = divisor == 0.0f ? 0.0f : d / divisor;
            output.delta[static_cast<size_t>(j)] = LogisticDerivative(o, output.gain) * r;
        }
        // Hidden deltas, each sum over the outputs in order.
        float* sums = hidden.delta.data();
        // hidden.delta doubles as the accumulator, so the previous sample's deltas must be cleared
        // first.
        std::fill_n(sums, hidden.n, 0.0f);
        for (int k = 0; k < output.n; ++k) {
            const float dk = output.delta[static_cast<size_t>(k)];
            const float* row = output.w.data() + static_cast<size_t>(k) * output.stride;
            for (int i = 0; i < hidden.n; ++i)
                sums[i] += dk * row[i];
        }
        for (int i = 0; i < hidden.n; ++i)
            sums[i] = TangentDerivative(hidden.out[static_cast<size_t>(i)], hidden.gain) * sums[i];
        // The steps come last because the hidden deltas above need the output weights from before
        // the update. The unpadded x is enough here, as Step reads m values. If the hidden layer
        // refuses, the output layer is not stepped.
        return hidden.Step(x) && output.Step(hidden.out.data());
    }
};

// Compares the bytes of biases and weights, so even a zero of the other sign counts as different.
// Row padding is left out because it holds no trained values.
bool SameWeights(const TSynaptorFloor& floor, const TSynaptorImp<float>& net)
{
    const TFloorLayer* layers[2] = {&floor.hidden, &floor.output};
    for (int l = 0; l < 2; ++l) {
        const TLayer<float>& real = *net.GetLayerPtr(l + 1);
        const TFloorLayer& f = *layers[l];
        for (int j = 0; j < f.n; ++j) {
            if (std::memcmp(&f.b[static_cast<size_t>(j)], &real.m_pBiases[j], sizeof(float)) != 0) return false;
            for (int i = 0; i < f.m; ++i) {
                const size_t k = static_cast<size_t>(j) * f.stride + i;
                if (std::memcmp(&f.w[k], &real.m_pWeights[k], sizeof(float)) != 0) return false;
            }
        }
    }
    return true;
}

// ---- FANN with Synaptor's weights -------------------------------------------------------------

struct TFannDeleter {
    void operator()(fann* a) const { fann_destroy(a); }
};
using TFann = std::unique_ptr<fann, TFannDeleter>;

// Builds a FANN network that starts from the present weights of `net` and computes the same
// function, so it must be called while `net` still has its initial weights.
TFann MakeFann(const TSynaptorImp<float>& net, int inputs, int hidden)
{
    TFann ann(fann_create_standard(3, inputs, hidden, 1));
    const TLayer<float>& h = *net.GetLayerPtr(1);
    const TLayer<float>& o = *net.GetLayerPtr(2);
    // tanh(g x) is FANN's symmetric sigmoid at steepness g; 1 / (1 + exp(-g x)) its sigmoid at g / 2.
    fann_set_activation_function_hidden(ann.get(), FANN_SIGMOID_SYMMETRIC);
    fann_set_activation_steepness_hidden(ann.get(), h.m_Gain);
    fann_set_activation_function_output(ann.get(), FANN_SIGMOID);
    fann_set_activation_steepness_output(ann.get(), o.m_Gain / 2);
    fann_set_training_algorithm(ann.get(), FANN_TRAIN_INCREMENTAL);
    // With the linear error function the error is the plain difference between target and output,
    // which is what TFannFloor::Train computes. Momentum 0 and rate 0.7 have to match the floor as
    // well.
    fann_set_train_error_function(ann.get(), FANN_ERRORFUNC_LINEAR);
    fann_set_learning_momentum(ann.get(), 0.0f);
    fann_set_learning_rate(ann.get(), 0.7f);
    const unsigned count = fann_get_total_connections(ann.get());
    std::vector<fann_connection> c(count);
    // The array is read first to learn which neurons each connection joins. Only the weights are
    // then replaced before the whole array is handed back.
    fann_get_connection_array(ann.get(), c.data());
    // Neurons are numbered layer by layer, each layer's bias neuron last.
    const unsigned hiddenFirst = static_cast<unsigned>(inputs) + 1;
    const unsigned inputBias = static_cast<unsigned>(inputs);
    const unsigned hiddenBias = hiddenFirst + static_cast<unsigned>(hidden);
    for (fann_connection& k : c) {
        // A target below the hidden bias is a hidden neuron. For those connections from_neuron is
        // directly the input index, while in the other branch hiddenFirst has to be subtracted to
        // get the hidden index.
        if (k.to_neuron < hiddenBias) {
            const int j = static_cast<int>(k.to_neuron - hiddenFirst);
            k.weight = k.from_neuron == inputBias ? h.m_pBiases[j]
                                                  : h.m_pWeights[static_cast<size_t>(j) * h.GetStride() + k.from_neuron];
        } else {
            k.weight = k.from_neuron == hiddenBias ? o.m_pBiases[0] : o.m_pWeights[k.from_neuron - hiddenFirst];
        }
    }
    fann_set_weight_array(ann.get(), c.data(), count);
    return ann;
}

// Returns the weights in FANN's connection order, neuron by neuron with the bias last. TFannFloor
// expects that layout, and its Flat() gives it back for comparison.
std::vector<float> FannWeights(fann* ann)
{
    const unsigned count = fann_get_total_connections(ann);
    std::vector<fann_connection> c(count);
    fann_get_connection_array(ann, c.data());
    std::vector<float> w;
    for (const fann_connection& k : c)
        w.push_back(k.weight);
    return w;
}

// ---- FANN's floor: plain incremental back-propagation, FANN's order and clips -----------------

struct TFannFloor {
    std::vector<int> sizes;             // without bias neurons
    // Entry 0 is empty, so that w[l] belongs to layer l in the same way as value[l], sum[l] and
    // error[l].
    std::vector<std::vector<float>> w;  // per layer above the input: neuron-major, bias last
    std::vector<std::vector<float>> value, sum, error;
    float steepHidden = 1, steepOut = 0.5f, rate = 0.7f;

    // Cuts the flat weight list into one block per layer. For 10-30-1 the blocks have 30 * 11 =
    // 330 and 1 * 31 = 31 cells, 361 in all.
    TFannFloor(const std::vector<float>& flat, std::vector<int> layerSizes, float hiddenSteepness, float outSteepness)
        : sizes(std::move(layerSizes)), steepHidden(hiddenSteepness), steepOut(outSteepness)
    {
        size_t at = 0;
        for (size_t l = 0; l < sizes.size(); ++l) {
            // The additional last slot is the bias neuron. It starts at 1 and stays there, because
            // Run writes the first sizes[l] slots only.
            value.emplace_back(static_cast<size_t>(sizes[l]) + 1, 1.0f);
            sum.emplace_back(static_cast<size_t>(sizes[l]) + 1, 0.0f);
            error.emplace_back(static_cast<size_t>(sizes[l]) + 1, 0.0f);
            if (l == 0) {
                w.emplace_back();
                continue;
            }
            const size_t cells = static_cast<size_t>(sizes[l]) * (sizes[l - 1] + 1);
            w.emplace_back(flat.begin() + static_cast<long>(at), flat.begin() + static_cast<long>(at + cells));
            at += cells;
        }
    }
    static float Clip(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    // Slope of the activation, computed from its output value. Clipping keeps saturated neurons
    // learning: an output of 1 is treated as 0.99 and gives 0.0099 at steepness 0.5 instead of 0,
    // and a hidden value of 1 gives 0.0396 times the steepness.
    float Derived(size_t l, float v) const
    {
        if (l + 1 == sizes.size()) {
            v = Clip(v, 0.01f, 0.99f);
            return 2.0f * steepOut * v * (1.0f - v);
        }
        v = Clip(v, -0.98f, 0.98f);
        return steepHidden * (1.0f - v * v);
    }

    // Does a forward pass and leaves the values of all layers in place for Train. The returned
    // pointer refers to the output layer and is overwritten by the next call.
    const float* Run(const float* x)
    {
        std::copy(x, x + sizes[0], value[0].begin());
        for (size_t l = 1; l < sizes.size(); ++l) {
            const int width = sizes[l - 1] + 1;
            const float* v = value[l - 1].data();
            const bool last = l + 1 == sizes.size();
            const float steep = last ? steepOut : steepHidden;
            for (int j = 0; j < sizes[l]; ++j) {
                const float* wj = w[l].data() + static_cast<size_t>(j) * width;
                float s = 0;
                // The remainder is summed first and the rest in groups of four, since another
                // order would round differently from FANN. A width of 11 takes indices 2, 1, 0,
                // then 3 to 6 and 7 to 10; a width of 76 has no remainder.
                int i = width & 3;
                switch (i) {
                case 3: s += wj[2] * v[2]; [[fallthrough]];
                case 2: s += wj[1] * v[1]; [[fallthrough]];
                case 1: s += wj[0] * v[0]; [[fallthrough]];
                case 0: break;
                }
                for (; i != width; i += 4)
                    s += wj[i] * v[i] + wj[i + 1] * v[i + 1] + wj[i + 2] * v[i + 2] + wj[i + 3] * v[i + 3];
                s = steep * s;
                // Bounds the exponent below. At steepness 0.5 the limit is 300, so exp gets at
                // most 600, which is still finite in double.
                const float limit = 150.0f / steep;
                s = Clip(s, -limit, limit);
                sum[l][static_cast<size_t>(j)] = s;
                // C's exp: the activation is evaluated in double and stored as float.
                const double e = std::exp(static_cast<double>(-2.0f * s));
                value[l][static_cast<size_t>(j)] =
                    static_cast<float>(last ? 1.0f / (1.0f + e) : 2.0f / (1.0f + e) - 1.0f);
            }
        }
        return value.back().data();
    }

    // One incremental update: forward pass, errors from the output downwards, then all weights. No
    // weight changes until all errors are known, because the errors are passed down through the
    // old weights.
    void Train(const float* x, const float* target)
    {
        Run(x);
        // The lower layers add up their errors, so leftovers from the previous sample have to be
        // cleared.
        for (std::vector<float>& e : error)
            std::fill(e.begin(), e.end(), 0.0f);
        const size_t top = sizes.size() - 1;
        for (int j = 0; j < sizes[top]; ++j) {
            const float v = value[top][static_cast<size_t>(j)];
            error[top][static_cast<size_t>(j)] = Derived(top, v) * (target[j] - v);
        }
        // Stops at layer 2, which fills the errors of layer 1. The input layer has no weights of
        // its own and needs none; with three layers the body runs once.
        for (size_t l = top; l >= 2; --l) {
            const int width = sizes[l - 1] + 1;
            float* below = error[l - 1].data();
            for (int j = 0; j < sizes[l]; ++j) {
                const float e = error[l][static_cast<size_t>(j)];
                const float* wj = w[l].data() + static_cast<size_t>(j) * width;
                // The width includes the bias neuron, so it receives an error as well, but the
                // update loop below covers just the first sizes[l] neurons and does not use it.
                for (int i = 0; i < width; ++i)
                    below[i] += e * wj[i];
            }
            for (int i = 0; i < width; ++i)
                below[i] *= Derived(l - 1, value[l - 1][static_cast<size_t>(i)]);
        }
        for (size_t l = 1; l <= top; ++l) {
            const int width = sizes[l - 1] + 1;
            const float* v = value[l - 1].data();
            for (int j = 0; j < sizes[l]; ++j) {
                const float e = error[l][static_cast<size_t>(j)] * rate;
                float* wj = w[l].data() + static_cast<size_t>(j) * width;
                for (int i = 0; i < width; ++i)
                    wj[i] += e * v[i];
            }
        }
    }

    std::vector<float> Flat() const
    {
        std::vector<float> f;
        for (size_t l = 1; l < w.size(); ++l)
            f.insert(f.end(), w[l].begin(), w[l].end());
        return f;
    }
};

// Largest difference relative to `a`, with the scale held at 0.001 or more so that weights near
// zero do not blow up the ratio. For 0.0001 against 0.00011 the result is about 0.01 instead of
// 0.1. Lists of different length give infinity.
double LargestRelative(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double scale = std::max(std::fabs(double(a[i])), 1e-3);
        const double d = std::fabs(double(a[i]) - double(b[i])) / scale;
        if (!(d <= worst)) worst = d;
    }
    return worst;
}

// ---- the fixtures -----------------------------------------------------------------------------

struct TSetup {
    // Records the samples and runs the agreement checks once per topology, outside the timed
    // loops. `net` itself is not trained here, so the benchmarks can still copy its initial
    // weights.
    TSetup(int inputs, int hidden) : net(inputs, hidden)
    {
        if (!net.Ready()) return;
        samples = Record(net);
        // The forward-pass agreement on the first samples.
        TFann ann = MakeFann(net.net, inputs, hidden);
        for (int s = 0; s < 200; ++s) {
            // Puts the recorded inputs straight into the network's input vector, so ForwardPass
            // runs without gathering and both networks see identical numbers.
            std::copy(samples.Input(s), samples.Input(s) + inputs, net.net.GetInputVector());
            net.net.ForwardPass(0);
            const float ours = net.net.GetLayerPtr(2)->m_pOutputs[0];
            const float theirs = fann_run(ann.get(), const_cast<float*>(samples.Input(s)))[0];
            forwardAgreement = std::max(forwardAgreement, std::fabs(double(ours) - theirs) / std::fabs(double(theirs)));
        }
        // Synaptor's floor against Synaptor itself after kCheckedPresentations.
        {
            // A second network is trained for this check, so the weights of `net` stay as they
            // were initialised.
            TNet fresh(inputs, hidden);
            TSynaptorFloor floor(fresh.net);
            TTrainingData<float>& data = fresh.prices.data;
            // Both locks are held for the whole check, the network's before the data's.
            // BM_TrainSynaptor takes them in the same order.
            CSingleLock lock(&fresh.net.GetObjectLock(), TRUE);
            CSingleLock dataLock(&data.GetDataLock(), TRUE);
            bool ok = true;
            // The loop ends at the first refused presentation, and floorMatches then stays false
            // without comparing weights.
            for (int s = 0; s < kCheckedPresentations && ok; ++s) {
                ok = fresh.net.PresentEntry(data, 0, samples.positions[static_cast<size_t>(s)], true, true) == TRUE;
                ok = ok && floor.Present(samples.Input(s), samples.targets[static_cast<size_t>(s)]);
            }
            floorMatches = ok && SameWeights(floor, fresh.net);
        }
        // FANN's floor against fann_train after as many samples.
        {
            TFann trained = MakeFann(net.net, inputs, hidden);
            // The floor starts from the weights read back from FANN, and its output steepness is
            // half the gain, as in MakeFann.
            TFannFloor floor(FannWeights(trained.get()), {inputs, hidden, 1}, net.net.GetLayerPtr(1)->m_Gain,
                             net.net.GetLayerPtr(2)->m_Gain / 2);
            for (int s = 0; s < kCheckedPresentations; ++s) {
                float target = samples.targets[static_cast<size_t>(s)];
                fann_train(trained.get(), const_cast<float*>(samples.Input(s)), &target);
                floor.Train(samples.Input(s), &target);
            }
            fannFloorAgreement = LargestRelative(FannWeights(trained.get()), floor.Flat());
        }
        // Set last, so a missing price file leaves it false and the benchmarks skip.
        ready = true;
    }
    TNet net;
    TSamples samples;
    double forwardAgreement = 0;
    bool floorMatches = false;
    double fannFloorAgreement = INFINITY;
    bool ready = false;
};

TSetup& Setup(int inputs)
{
    // Both fixtures are built on the first call whichever size is asked for, so the first
    // benchmark that needs one waits for both sets of checks before its loop starts. Any argument
    // other than 10 selects the 75-input fixture.
    static TSetup small(10, 30);
    static TSetup large(75, 37);
    return inputs == 10 ? small : large;
}

bool Skip(benchmark::State& state, const TSetup& s)
{
    if (s.ready) return false;
    state.SkipWithError("price file missing");
    return true;
}

void Connections(benchmark::State& state, int perPass)
{
    state.counters["connections/s"] = benchmark::Counter(double(state.iterations()) * perPass, benchmark::Counter::kIsRate);
    state.counters["connections"] = perPass;
}

void BM_ForwardSynaptor(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    // The inputs are put in place once before the loop, so the timing covers the pass alone.
    // BM_ForwardFann uses the same sample 7.
    std::copy(s.samples.Input(7), s.samples.Input(7) + s.net.inputs, s.net.net.GetInputVector());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.net.net.ForwardPass(0));
        benchmark::ClobberMemory();
    }
    Connections(state, s.net.Connections());
    state.counters["max_rel_diff_fann"] = s.forwardAgreement;
}

void BM_ForwardFann(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    TFann ann = MakeFann(s.net.net, s.net.inputs, s.net.hidden);
    float* in = const_cast<float*>(s.samples.Input(7));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fann_run(ann.get(), in));
        benchmark::ClobberMemory();
    }
    Connections(state, s.net.Connections());
}

void Presentations(benchmark::State& state, int weights)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["weight_updates/s"] = benchmark::Counter(double(state.iterations()) * weights, benchmark::Counter::kIsRate);
}

void BM_TrainSynaptor(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    // A fresh network for each run, so training starts from initial weights and the shared fixture
    // is left untouched.
    TNet fresh(s.net.inputs, s.net.hidden);
    TTrainingData<float>& data = fresh.prices.data;
    // Taken once, outside the loop, so acquiring them here is not counted per presentation.
    CSingleLock lock(&fresh.net.GetObjectLock(), TRUE);
    CSingleLock dataLock(&data.GetDataLock(), TRUE);
    size_t at = 0;
    for (auto _ : state) {
        // The real network gathers its inputs from the data set as part of this call, whereas the
        // floor is handed inputs that were gathered beforehand.
        benchmark::DoNotOptimize(fresh.net.PresentEntry(data, 0, s.samples.positions[at], true, true));
        // After the last recorded sample, index 4095, the replay goes back to 0, because the
        // benchmark may ask for more iterations than there are samples.
        at = at + 1 == s.samples.positions.size() ? 0 : at + 1;
    }
    Presentations(state, fresh.Connections());
}

void BM_TrainSynaptorFloor(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    // A floor that does not reproduce Synaptor's weights does different arithmetic, so its time
    // would say nothing about Synaptor and is not reported.
    if (!s.floorMatches) {
        state.SkipWithError("the floor's weights differ from Synaptor's after 1,000 presentations");
        return;
    }
    TNet fresh(s.net.inputs, s.net.hidden);
    TSynaptorFloor floor(fresh.net);
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.Present(s.samples.Input(static_cast<int>(at)), s.samples.targets[at]));
        at = at + 1 == s.samples.positions.size() ? 0 : at + 1;
    }
    Presentations(state, fresh.Connections());
    state.counters["bit_identical"] = 1;
}

void BM_TrainFann(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    TFann ann = MakeFann(s.net.net, s.net.inputs, s.net.hidden);
    size_t at = 0;
    for (auto _ : state) {
        // FANN trains on the same samples in the same order as Synaptor, starting from the same
        // weights copied by MakeFann.
        fann_train(ann.get(), const_cast<float*>(s.samples.Input(static_cast<int>(at))), &s.samples.targets[at]);
        at = at + 1 == s.samples.positions.size() ? 0 : at + 1;
    }
    Presentations(state, s.net.Connections());
}

void BM_TrainFannFloor(benchmark::State& state)
{
    TSetup& s = Setup(static_cast<int>(state.range(0)));
    if (Skip(state, s)) return;
    TFann ann = MakeFann(s.net.net, s.net.inputs, s.net.hidden);
    TFannFloor floor(FannWeights(ann.get()), {s.net.inputs, s.net.hidden, 1}, s.net.net.GetLayerPtr(1)->m_Gain,
                     s.net.net.GetLayerPtr(2)->m_Gain / 2);
    size_t at = 0;
    for (auto _ : state) {
        floor.Train(s.samples.Input(static_cast<int>(at)), &s.samples.targets[at]);
        at = at + 1 == s.samples.positions.size() ? 0 : at + 1;
    }
    Presentations(state, s.net.Connections());
    // Shows how far the floor's weights were from FANN's after the checked presentations, so the
    // reader can judge whether the two times belong to the same arithmetic.
    state.counters["max_rel_diff_fann"] = s.fannFloorAgreement;
}

// The core's clock as the benchmarks see it: a chain of dependent integer additions retires one a
// cycle, so additions per second of CPU time are cycles per second. The report sets the forward
// pass's multiply-adds against this clock's peak.
void BM_ClockCalibration(benchmark::State& state)
{
    // One iteration does 131072 * 8 = 1048576 additions, so the loop's own counter and branch
    // weigh little against the chain.
    constexpr long kRounds = 1 << 17;
    constexpr long kAddsPerRound = 8;
    for (auto _ : state) {
        long x = 0;
        for (long i = 0; i < kRounds; ++i) {
#if defined(__x86_64__)
            // Each add needs the result of the one before it through the same register, so they
            // cannot overlap. The volatile assembly stops the compiler from merging them into a
            // single addition.
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
#else
            state.SkipWithError("no calibration for this processor");
            return;
#endif
        }
        benchmark::DoNotOptimize(x);
    }
    // Dividing by 1e9 turns additions per second into GHz: 3000 iterations in one second of CPU
    // time are about 3.15e9 additions, shown as 3.15.
    state.counters["GHz"] = benchmark::Counter(double(state.iterations()) * kRounds * kAddsPerRound / 1e9,
                                               benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ClockCalibration);
// The arguments are input counts, which Setup turns into a topology: 10 stands for 10-30-1 and 75
// for 75-37-1.
BENCHMARK(BM_ForwardSynaptor)->Arg(10)->Arg(75);
BENCHMARK(BM_ForwardFann)->Arg(10)->Arg(75);
BENCHMARK(BM_TrainSynaptor)->Arg(10)->Arg(75);
BENCHMARK(BM_TrainSynaptorFloor)->Arg(10)->Arg(75);
BENCHMARK(BM_TrainFann)->Arg(10)->Arg(75);
BENCHMARK(BM_TrainFannFloor)->Arg(10)->Arg(75);

} // namespace
