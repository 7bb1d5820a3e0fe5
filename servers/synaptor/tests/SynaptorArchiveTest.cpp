/*
 * Checks the binary record of a network, in both directions and for damaged input. MakeTrained
 * fills a network with known values, and Golden writes the record those values must give, byte by
 * byte and without the serializer. Storing is compared with that record and loading starts from
 * it, so a matching mistake in writer and reader cannot cancel out. The error tests patch single
 * integers in the record or cut it short and look at the exception raised. Older version-1 records
 * are built by VersionOneRecord and go through the same kinds of check.
 */
#include "servers/synaptor/SynaptorArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/MemFile.h"

namespace {

// A record laid out field by field, as a reader of the file sees it.
class TBytes {
public:
    // Appends the value's bytes as they lie in memory, with no padding or alignment. The
    // argument's type sets the width, so Put(2) adds 4 bytes, Put(0.5) adds 8 and Put(T(0.5))
    // follows the form under test; a changed literal type shifts everything after it.
    template <class V> TBytes& Put(V v)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&v);
        m_Bytes.insert(m_Bytes.end(), p, p + sizeof(V));
        return *this;
    }
    const std::vector<BYTE>& Get() const { return m_Bytes; }

private:
    std::vector<BYTE> m_Bytes;
};

// The network is taken by non-const reference because storing limits its training states in place.
template <class T> std::vector<BYTE> Store(TSynaptorImp<T>& net)
{
    CMemFile file;
    {
        // The archive buffers its output and flushes it when it is destroyed, so the inner scope
        // has to end before the file's length is read.
        CArchive ar(&file, CArchive::store);
        SerializeSynaptor(ar, net);
    }
    std::vector<BYTE> bytes(std::size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

template <class T> void Load(const std::vector<BYTE>& bytes, TSynaptorImp<T>& net)
{
    // The memory file works on a writable buffer that it does not own, so it gets a copy, which
    // has to outlive both the file and the archive.
    std::vector<BYTE> copy = bytes;
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    SerializeSynaptor(ar, net);
}

// The archive error a load raises, or -1 when it raises none.
template <class T> int LoadError(const std::vector<BYTE>& bytes, CString* text = nullptr)
{
    // Each call loads into a new network, so a load that failed halfway leaves nothing behind for
    // the next case. An exception of another type is not caught here and fails the test.
    TSynaptorImp<T> net;
    try {
        Load(bytes, net);
    } catch (const CArchiveException& e) {
        if (text) *text = e.m_strFileName;
        return e.m_cause;
    }
    return -1;
}

// Sizes 2-3-2-1: two tangent layers (one of them wider than its input) and a logistic layer.
constexpr int kSizes[] = {2, 3, 2, 1};

// Every factor is a power of two, so the values are exact in float and in double and can be
// compared for equality. Layer 1, neuron 0, input 1, field 1 gives 0.125 + 0.0625 + 0.0078125 -
// 0.5 = -0.3046875. The values also stay inside the limits applied when storing, so the record
// holds them unchanged.
double Pattern(int layer, int j, int i, int field)
{
    return 0.125 * field + 0.0625 * layer - 0.03125 * j + 0.0078125 * i - 0.5;
}

// A trained four-layer network with every archived value set to a known pattern.
template <class T> void MakeTrained(TSynaptorImp<T>& net)
{
    // kSizes + 1 points at the two hidden sizes, 3 and 2; the first and last sizes are passed on
    // their own.
    ASSERT_EQ(net.Create(kSizes[0], kSizes + 1, kSizes[3], 4), 1);
    for (int l = 1; l < 4; ++l) {
        TLayer<T>& layer = *net.GetLayerPtr(l);
        for (int j = 0; j < layer.GetNeurons(); ++j) {
            layer.m_pBestBiases[j] = T(Pattern(l, j, 0, 3));
            layer.m_pBiases[j] = T(Pattern(l, j, 0, 4));
            layer.m_BiasStates.change[j] = T(Pattern(l, j, 0, 5));
            layer.m_BiasStates.rate[j] = T(Pattern(l, j, 0, 6) + 0.5);
            for (int i = 0; i < layer.GetWidth(); ++i) {
                // Rows in memory are stride apart and padded. The padding is not set here, and the
                // record leaves it out.
                const std::size_t k = std::size_t(j) * layer.GetStride() + i;
                layer.m_pWeights[k] = T(Pattern(l, j, i, 1));
                layer.m_pBestWeights[k] = T(Pattern(l, j, i, 2));
                layer.m_WeightStates.change[k] = T(Pattern(l, j, i, 7));
                layer.m_WeightStates.rate[k] = T(Pattern(l, j, i, 8));
            }
        }
    }
    net.LowError = T(0.25);
    net.HighError = T(3.5);
    net.TestErrorMin = T(0.5);
    net.TestErrorMax = T(4);
    net.EvalErrorMax = T(6);
    net.EvalErrorMin = T(0.75);
    net.MomentumFactor = T(0.5);
    net.Epoch = 7;
    // A count above zero is what makes the layers part of the record; with zero it ends after the
    // sizes.
    net.TrainCount = 12;
    net.EvalCorrelationCoef = 0.875;
    net.ValueDeviationAvg = 2.5;
    net.PredCorrelationCoef = -0.125;
    net.PredValueDeviationAvg = 1000.0;
    net.StdDev = 0.0625;
    net.CascadeNeuron = -1;
    net.CascadeTraining = 0;
    net.PredictionSpread = 3;
    net.BestPass = 9;
    net.LastTrainedDate = 1700000000LL;
}

// The network part of a record (fields 1 to 21) as the file holds it.
template <class T> void PutFields(TBytes& b, int trainCount)
{
    // The errors and the momentum factor follow the network's number type, while the five
    // statistics in the next line are double in both forms. The 4 between them is the number of
    // layers.
    b.Put(2).Put(T(0.25)).Put(T(3.5)).Put(T(0.5)).Put(T(4)).Put(T(6)).Put(T(0.75)).Put(4).Put(T(0.5));
    b.Put(7).Put(trainCount).Put(0.875).Put(2.5).Put(-0.125).Put(1000.0).Put(0.0625);
    b.Put(-1).Put(0).Put(3).Put(9).Put(1700000000LL);
    for (int s : kSizes)
        b.Put(s);
}

template <class T> std::vector<BYTE> Golden()
{
    TBytes b;
    PutFields<T>(b, 12);
    for (int l = 1; l < 4; ++l) {
        const int n = kSizes[l], w = kSizes[l - 1];
        // A layer record starts with its version, neuron count and activation kind, 1 for the
        // tangent layers and 2 for the logistic output layer.
        b.Put(2).Put(n).Put(l == 3 ? 2 : 1).Put(5);
        for (int j = 0; j < n; ++j) {
            // The order within a neuron is easy to get wrong: working weights come before best
            // weights, but the best bias comes before the working bias. Changes and rates of the
            // weights then alternate, input by input.
            b.Put(2);
            for (int f = 1; f <= 2; ++f)
                for (int i = 0; i < w; ++i)
                    b.Put(T(Pattern(l, j, i, f)));
            b.Put(T(Pattern(l, j, 0, 3))).Put(T(Pattern(l, j, 0, 4))).Put(T(Pattern(l, j, 0, 5)));
            b.Put(T(Pattern(l, j, 0, 6) + 0.5));
            for (int i = 0; i < w; ++i)
                b.Put(T(Pattern(l, j, i, 7))).Put(T(Pattern(l, j, i, 8)));
        }
    }
    return b.Get();
}

template <class T> class NetworkArchive : public ::testing::Test {};
using Forms = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NetworkArchive, Forms);

TYPED_TEST(NetworkArchive, TrainedFourLayerRecordHasTheGoldenBytes)
{
    TSynaptorImp<TypeParam> net;
    MakeTrained(net);
    EXPECT_EQ(Store(net), Golden<TypeParam>());
}

TYPED_TEST(NetworkArchive, ReadingTheRecordRestoresEveryLayerAndValue)
{
    TSynaptorImp<TypeParam> source;
    MakeTrained(source);
    source.ThrottleFactor = 40;
    TSynaptorImp<TypeParam> loaded;
    Load(Golden<TypeParam>(), loaded);
    ASSERT_EQ(loaded.Layers, 4);
    EXPECT_EQ(loaded.ThrottleFactor, 0);
    EXPECT_EQ(loaded.ThrottleInterval, 5);
    EXPECT_EQ(loaded.LastTrainedDate, 1700000000LL);
    EXPECT_EQ(loaded.TrainCount, 12);
    EXPECT_EQ(loaded.PredictionSpread, 3);
    EXPECT_EQ(loaded.HiddenNeurons[1], 2);
    for (int l = 1; l < 4; ++l) {
        TLayer<TypeParam>& a = *source.GetLayerPtr(l);
        TLayer<TypeParam>& b = *loaded.GetLayerPtr(l);
        ASSERT_EQ(b.GetNeurons(), a.GetNeurons());
        for (int j = 0; j < a.GetNeurons(); ++j) {
            EXPECT_EQ(b.m_pBiases[j], a.m_pBiases[j]);
            EXPECT_EQ(b.m_pBestBiases[j], a.m_pBestBiases[j]);
            // The record holds one change per weight and bias, and loading uses it for
            // previousChange too, so that training can go on from the last step.
            EXPECT_EQ(b.m_BiasStates.previousChange[j], a.m_BiasStates.change[j]);
            for (int i = 0; i < a.GetWidth(); ++i) {
                const std::size_t k = std::size_t(j) * a.GetStride() + i;
                EXPECT_EQ(b.m_pWeights[k], a.m_pWeights[k]);
                EXPECT_EQ(b.m_pBestWeights[k], a.m_pBestWeights[k]);
                EXPECT_EQ(b.m_WeightStates.rate[k], a.m_WeightStates.rate[k]);
                EXPECT_EQ(b.m_WeightStates.previousChange[k], a.m_WeightStates.change[k]);
            }
        }
    }
    // The read network computes what the stored one computes.
    for (TSynaptorImp<TypeParam>* net : {&source, &loaded}) {
        // Set 0 is the working set, and both networks run the same arithmetic on the same weights,
        // so the outputs must be equal exactly.
        net->GetInputVector()[0] = TypeParam(0.3);
        net->GetInputVector()[1] = TypeParam(-0.2);
        ASSERT_TRUE(net->ForwardPass(0));
    }
    EXPECT_EQ(loaded.GetOutputVector()[0], source.GetOutputVector()[0]);
}

TYPED_TEST(NetworkArchive, UntrainedNetworkWritesSizesOnlyAndReadsBackFreshLayers)
{
    TSynaptorImp<TypeParam> net;
    MakeTrained(net);
    net.TrainCount = 0;
    TBytes expected;
    PutFields<TypeParam>(expected, 0);
    const std::vector<BYTE> bytes = Store(net);
    // The float record ends after 108 + 4 * 4 = 124 bytes, though the layers in memory hold
    // trained values.
    EXPECT_EQ(bytes, expected.Get());
    TSynaptorImp<TypeParam> loaded;
    Load(bytes, loaded);
    ASSERT_EQ(loaded.Layers, 4);
    TLayer<TypeParam>& hidden = *loaded.GetLayerPtr(1);
    ASSERT_EQ(hidden.GetNeurons(), 3);
    // Fresh weights lie within the initial bounds, not at the stored network's pattern.
    EXPECT_LE(std::abs(double(hidden.m_pWeights[0])), 0.2);
}

TYPED_TEST(NetworkArchive, StoredStatesAreLimitedButWeightsAreNot)
{
    TSynaptorImp<TypeParam> net;
    MakeTrained(net);
    TLayer<TypeParam>& layer = *net.GetLayerPtr(1);
    // Biases and changes are limited to 1.5 in size and rates to 10, so 2 becomes 1.5, 20 becomes
    // 10 and -3 becomes -1.5. The weights 2 and -7 lie outside the same bounds and have to come
    // back as they are.
    layer.m_pBiases[0] = TypeParam(2.0);
    layer.m_WeightStates.rate[0] = TypeParam(20);
    layer.m_WeightStates.change[0] = TypeParam(-3);
    layer.m_pWeights[0] = TypeParam(2.0);
    layer.m_pBestWeights[1] = TypeParam(-7.0);
    TSynaptorImp<TypeParam> loaded;
    Load(Store(net), loaded);
    EXPECT_EQ(layer.m_pBiases[0], TypeParam(1.5)); // the limited value is kept
    TLayer<TypeParam>& read = *loaded.GetLayerPtr(1);
    EXPECT_EQ(read.m_pBiases[0], TypeParam(1.5));
    EXPECT_EQ(read.m_WeightStates.rate[0], TypeParam(10));
    EXPECT_EQ(read.m_WeightStates.change[0], TypeParam(-1.5));
    EXPECT_EQ(read.m_pWeights[0], TypeParam(2.0));
    EXPECT_EQ(read.m_pBestWeights[1], TypeParam(-7.0));
}

// Offsets into the golden float record.
constexpr std::size_t kLayersOffset = 4 + 6 * 4;
// In the float form: version 4, six errors 24, layer count 4, momentum 4, two counters 8, five
// doubles 40, four integers 16 and the date 8, together 108 bytes.
constexpr std::size_t kSizesOffset = 108;
// Relative to this record, the neuron count lies at +4, the activation kind at +8 and the version
// of the first neuron at +16.
constexpr std::size_t kFirstLayerRecord = kSizesOffset + 4 * 4;

// The record is taken by value, so the caller's golden bytes stay intact. The copy goes through
// memcpy because an offset need not be aligned for an int.
std::vector<BYTE> PatchInt(std::vector<BYTE> bytes, std::size_t offset, int value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

TEST(NetworkArchiveErrors, BadCountsAreRefusedBeforeAnythingIsBuilt)
{
    const std::vector<BYTE> golden = Golden<float>();
    struct Case {
        const char* what;
        std::size_t offset;
        int value;
        const char* text; // null: only the cause is checked
    } cases[] = {
        {"version 3", 0, 3, nullptr},
        {"version 0", 0, 0, nullptr},
        {"6 layers", kLayersOffset, 6, "TLayer Invalid Args"},
        {"2 layers", kLayersOffset, 2, "TLayer Invalid Args"},
        {"501 input neurons", kSizesOffset, 501, "TLayer Invalid Args"},
        {"no hidden neurons", kSizesOffset + 4, 0, "TLayer Invalid Args"},
        {"layer version 3", kFirstLayerRecord, 3, nullptr},
        {"501 neurons in a layer record", kFirstLayerRecord + 4, 501, "TLayer Invalid Args"},
        {"a layer of activation kind 0", kFirstLayerRecord + 8, 0, "TLayer Invalid Args"},
        {"neuron version 3", kFirstLayerRecord + 16, 3, nullptr},
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_EQ(LoadError<float>(PatchInt(golden, c.offset, c.value), &text), CArchiveException::badSchema)
            << c.what;
        if (c.text) {
            EXPECT_EQ(text, CString(c.text)) << c.what;
        }
    }
    // The unpatched record loads, so the refusals above come from the patched integers.
    EXPECT_EQ(LoadError<float>(golden), -1);
}

TEST(NetworkArchiveErrors, OutputLayerRecordWithFewerNeuronsThanExpectedIsRefused)
{
    // The output layer's record is the last 4 int32 + one neuron record (2 + 2 + 4 + 4 values).
    std::vector<BYTE> golden = Golden<float>();
    // The 68 bytes are 16 for the layer's header, 4 for the neuron's version and 48 for 12 floats:
    // two weights, two best weights, four bias values and two pairs of change and rate. The check
    // below confirms the offset by finding the logistic kind 2.
    const std::size_t outputRecord = golden.size() - (16 + 4 + 12 * 4);
    ASSERT_EQ(*reinterpret_cast<const int*>(golden.data() + outputRecord + 8), 2);
    // The network expects 1 output neuron: a record claiming 2 would need two neuron records.
    std::vector<BYTE> twoOutputs = PatchInt(golden, kSizesOffset + 12, 2);
    CString text;
    // The size list now asks for 2 output neurons while the layer's own record says 1, and that
    // disagreement is refused.
    EXPECT_EQ(LoadError<float>(PatchInt(twoOutputs, outputRecord + 4, 1), &text),
              CArchiveException::badSchema);
    EXPECT_EQ(text, CString("TLayer Invalid Args"));
}

TEST(NetworkArchiveErrors, EveryTruncatedRecordRaisesEndOfFile)
{
    const std::vector<BYTE> golden = Golden<float>();
    // Tries every length from 0 to one byte short of the whole. A cut after the sizes, at 124
    // bytes, has to fail too, because the train count of 12 promises layer records.
    for (std::size_t n = 0; n < golden.size(); ++n) {
        const std::vector<BYTE> cut(golden.begin(), golden.begin() + std::ptrdiff_t(n));
        ASSERT_EQ(LoadError<float>(cut), CArchiveException::endOfFile) << n << " bytes";
    }
}

// A version-1 record of a 2-3-1 network, all values double.
std::vector<BYTE> VersionOneRecord(int trainCount, double trainedDate = 1700000000.75)
{
    // Compared with version 2, the date is a double and stands before the counters, reserved
    // fields precede the sizes, and a layer record carries neither neuron count nor activation
    // kind.
    TBytes b;
    b.Put(1);
    for (double e : {0.25, 3.5, 0.5, 4.0, 6.0, 0.75})
        b.Put(e);
    b.Put(3).Put(0.5).Put(trainedDate).Put(7).Put(trainCount);
    for (double s : {0.875, 2.5, -0.125, 1000.0, 0.0625})
        b.Put(s);
    b.Put(-1).Put(0).Put(3).Put(9);
    b.Put(9.0).Put(9.0).Put(9).Put(9); // reserved
    b.Put(2).Put(3).Put(1);
    const int sizes[] = {2, 3, 1};
    for (int l = 1; l < 3; ++l) {
        b.Put(1).Put(0.0).Put(0);
        for (int j = 0; j < sizes[l]; ++j) {
            // The best bias comes first, then the working bias, its change and its rate. Each
            // weight then has its own group of four: best, working, change, rate. The rate 25 and
            // the change -2 are out of range on purpose, to show that old records are limited as
            // well.
            b.Put(1).Put(0.125 * j).Put(-0.25 * j).Put(0.01).Put(l == 1 ? 25.0 : 0.2);
            for (int i = 0; i < sizes[l - 1]; ++i)
                b.Put(0.5 + i).Put(-0.5 - i).Put(j == 0 ? -2.0 : 0.02).Put(0.3);
        }
    }
    return b.Get();
}

TYPED_TEST(NetworkArchive, VersionOneRecordIsRead)
{
    TSynaptorImp<TypeParam> net;
    Load(VersionOneRecord(4), net);
    ASSERT_EQ(net.Layers, 3);
    EXPECT_EQ(net.TestErrorMax, TypeParam(4));
    // The fraction of the stored 1700000000.75 is dropped.
    EXPECT_EQ(net.LastTrainedDate, 1700000000LL);
    EXPECT_EQ(net.BestPass, 9);
    EXPECT_EQ(net.ThrottleInterval, 5);
    TLayer<TypeParam>& hidden = *net.GetLayerPtr(1);
    ASSERT_EQ(hidden.GetNeurons(), 3);
    EXPECT_EQ(hidden.m_pBestBiases[2], TypeParam(0.25));
    EXPECT_EQ(hidden.m_pBiases[2], TypeParam(-0.5));
    EXPECT_EQ(hidden.m_BiasStates.rate[0], TypeParam(10)); // limited to the gradient range
    // The index of neuron 1's first weight, so row + 1 is its second input: best 0.5 + 1 = 1.5 and
    // working -0.5 - 1 = -1.5.
    const std::size_t row = std::size_t(hidden.GetStride());
    EXPECT_EQ(hidden.m_pBestWeights[row + 1], TypeParam(1.5));
    EXPECT_EQ(hidden.m_pWeights[row + 1], TypeParam(-1.5));
    EXPECT_EQ(hidden.m_WeightStates.change[0], TypeParam(-1.5));
    EXPECT_EQ(hidden.m_WeightStates.previousChange[row], TypeParam(0.02));
    EXPECT_EQ(net.GetLayerPtr(2)->m_pWeights[1], TypeParam(-1.5));
}

// The old record's date is a double: one that no time holds loads as no date.
TEST(NetworkArchiveErrors, VersionOneDatesOutOfRangeLoadAsNoDate)
{
    const double inf = HUGE_VAL;
    // 9.3e18 lies just above the largest 64-bit integer, about 9.22e18. Converting such a double,
    // an infinity or a NaN to an integer is undefined in C++, so the range has to be tested before
    // the cast.
    for (double date : {std::nan(""), inf, -inf, 1e300, -1e300, 9.3e18}) {
        TSynaptorImp<float> net;
        Load(VersionOneRecord(4, date), net);
        EXPECT_EQ(net.LastTrainedDate, 0) << date;
        // A bad date does not reject the record; the rest of the network still loads.
        EXPECT_EQ(net.Layers, 3) << date;
    }
    TSynaptorImp<float> net;
    // Dates before 1970 are valid, and the fraction is cut toward zero: -86400.5 gives -86400,
    // where rounding down would give -86401.
    Load(VersionOneRecord(4, -86400.5), net);
    EXPECT_EQ(net.LastTrainedDate, -86400);
}

TEST(NetworkArchiveErrors, VersionOneRecordsAreCheckedLikeVersionTwo)
{
    const std::vector<BYTE> v1 = VersionOneRecord(4);
    EXPECT_EQ(LoadError<float>(v1), -1);
    // The terms follow VersionOneRecord field by field and add up to 160. The three sizes take 12
    // bytes from there, so + 4 is the hidden size and + 12 the version of the first layer record,
    // which must be 1 in an old record.
    constexpr std::size_t kSizes1 = 4 + 6 * 8 + 4 + 8 + 8 + 4 + 4 + 5 * 8 + 4 * 4 + 2 * 8 + 2 * 4;
    EXPECT_EQ(LoadError<float>(PatchInt(v1, kSizes1 + 4, 501)), CArchiveException::badSchema);
    EXPECT_EQ(LoadError<float>(PatchInt(v1, kSizes1 + 12, 2)), CArchiveException::badSchema);
    for (std::size_t n = 0; n < v1.size(); ++n)
        ASSERT_EQ(LoadError<float>(std::vector<BYTE>(v1.begin(), v1.begin() + std::ptrdiff_t(n))),
                  CArchiveException::endOfFile)
            << n;
}

} // namespace
