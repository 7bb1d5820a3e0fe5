/*
 * Exercises the COM object that puts a float or double TSynaptorDataImp behind ISynaptorData.
 * SetDataType picks the form, and until then the data calls tried here answer S_FALSE. After that
 * the indicator sets are attached, InitializeData reads a synthetic security through a container,
 * and the interface's results are compared with those of the engine object that GetBaseClass
 * exposes. Further tests cover the object's own lock, copying between objects and null arguments.
 * The last one registers the built server module in a temporary registry and creates the class by
 * its id.
 */
#include "servers/synaptor/SynaptorDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "platform/core/Bstr.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/synaptor/tests/SynaptorDataFixture.h"

namespace {

using namespace synaptordatatest;

// Type 0 skips SetDataType and so leaves the object without a data set. The checks are EXPECT
// because ASSERT needs a function that returns void.
ComPtr<ISynaptorData> NewDataSet(int type = 0)
{
    ComPtr<ISynaptorData> data;
    EXPECT_EQ(CreateComObject<CSynaptorData>(nullptr, nullptr, IID_ISynaptorData, data.GetVoidAddressOf()),
              S_OK);
    if (type != 0) {
        EXPECT_EQ(data->SetDataType(type), S_OK);
    }
    return data;
}

// The pointer comes back untyped and the cast is unchecked, so T has to match the form chosen with
// SetDataType. The reference ends with the data set: switching to the other form discards it.
template <class T> TSynaptorDataImp<T>& BaseOf(ISynaptorData* data)
{
    void* base = nullptr;
    EXPECT_EQ(data->GetBaseClass(&base), S_OK);
    return *static_cast<TSynaptorDataImp<T>*>(base);
}

// A container that holds a data set object, for SetTo.
struct DataSetContainer {
    // The container gets a reference of its own, separate from the one the caller's ComPtr holds.
    // Null is accepted and gives a container without a data set.
    explicit DataSetContainer(ISynaptorData* data)
    {
        if (data) data->AddRef();
        c.m_pSynaptorData = data;
    }
    CCOMContainer c;
};

TEST(SynaptorDataObject, WithoutADataSetEveryMethodAnswersOne)
{
    ComPtr<ISynaptorData> data = NewDataSet();
    int codes[] = {113};
    float values[2] = {};
    int n = -5;
    TNNSet<float> set;
    // Starts non-null so that the later check proves GetBaseClass clears the pointer even when it
    // answers S_FALSE.
    void* base = &set;
    // A braced list is evaluated from left to right, so each call runs once and in this order, and
    // the index in a failure message identifies the call.
    const HRESULT calls[] = {
        data->GetInputData(100, 1, codes, values, &set),
        data->GetTargetData(100, 1, codes, values),
        data->get_TrainLWB(&n),
        data->put_TrainLWB(4),
        data->get_InputScaleRange(values),
        data->GetBaseClass(&base),
        data->RandomTrainEntry(&n),
        data->put_IndicatorSet(0, &set),
        data->CalculatePosition(1, 2, 3, &n),
        data->SaveData(1),
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i], S_FALSE) << "call " << i;
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(n, -5) << "nothing is written";
    // Marking the object in use succeeds even without a data set, unlike the calls above.
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_MARK_IN_USE), S_OK);
    EXPECT_EQ(data->SetTo(nullptr), S_FALSE);
    EXPECT_EQ(data->SetDataType(12), S_FALSE) << "no such form";
    // The refused form 12 must leave the object as it was, still without a data set.
    EXPECT_EQ(data->get_TrainLWB(&n), S_FALSE);
    EXPECT_EQ(data->SetDataType(DATA_TYPE_FLOAT), S_OK);
    EXPECT_EQ(data->get_TrainLWB(&n), S_OK);
    EXPECT_EQ(n, 0);
}

// Selecting the current form again is harmless, while selecting the other one starts from an empty
// data set. The path is double, double, float, double: the 7 and the 2.5 survive the second step
// and are back to 0 at the end.
TEST(SynaptorDataObject, ChangingTheFormDiscardsTheOtherDataSet)
{
    ComPtr<ISynaptorData> data = NewDataSet(DATA_TYPE_DOUBLE);
    const double range = 2.5;
    ASSERT_EQ(data->put_InputScaleRange(&range), S_OK);
    ASSERT_EQ(data->put_TrainLWB(7), S_OK);
    ASSERT_EQ(data->SetDataType(DATA_TYPE_DOUBLE), S_OK);
    int lwb = 0;
    data->get_TrainLWB(&lwb);
    EXPECT_EQ(lwb, 7) << "the same form keeps its data set";

    // A value of the float form writes four bytes, of the double form eight.
    unsigned char bytes[8];
    // The fill pattern exposes bytes that were not written. After the float read below, byte 4
    // must still hold 0xAB, whereas a double read would have overwritten it.
    std::memset(bytes, 0xAB, sizeof(bytes));
    ASSERT_EQ(data->get_InputScaleRange(bytes), S_OK);
    double read = 0;
    std::memcpy(&read, bytes, sizeof(read));
    EXPECT_EQ(read, 2.5);

    ASSERT_EQ(data->SetDataType(DATA_TYPE_FLOAT), S_OK);
    std::memset(bytes, 0xAB, sizeof(bytes));
    ASSERT_EQ(data->get_InputScaleRange(bytes), S_OK);
    float single = -1;
    std::memcpy(&single, bytes, sizeof(single));
    EXPECT_EQ(single, 0.0f);
    EXPECT_EQ(bytes[4], 0xAB);
    ASSERT_EQ(data->SetDataType(DATA_TYPE_DOUBLE), S_OK);
    data->get_TrainLWB(&lwb);
    EXPECT_EQ(lwb, 0) << "the double data set was discarded";
    // The variable still holds 2.5 from the earlier read, so a 0 here must have been written by
    // the call.
    data->get_InputScaleRange(&read);
    EXPECT_EQ(read, 0.0);
}

TEST(SynaptorDataObject, IndicatorSetsAndScalersByPosition)
{
    ComPtr<ISynaptorData> data = NewDataSet(DATA_TYPE_FLOAT);
    TNNSet<float> in, out, other;
    // The output set goes in first, so that a put at position 0 which also touched position 1
    // would show up. Position 2 is accepted with S_OK but stores nothing, and reading it gives
    // null.
    ASSERT_EQ(data->put_IndicatorSet(1, &out), S_OK);
    ASSERT_EQ(data->put_IndicatorSet(0, &in), S_OK);
    ASSERT_EQ(data->put_IndicatorSet(2, &other), S_OK);
    void* p = nullptr;
    data->get_IndicatorSet(0, &p);
    EXPECT_EQ(p, &in);
    data->get_IndicatorSet(1, &p);
    EXPECT_EQ(p, &out) << "the input set leaves the output set alone";
    data->get_IndicatorSet(2, &p);
    EXPECT_EQ(p, nullptr);

    TSeriesStats<float> scaler;
    ASSERT_EQ(data->put_OutputScaler(4, &scaler), S_OK);
    // Position 4 is kept, while 5 is answered with S_OK and dropped. Reading at 5 or -1 also
    // succeeds and gives null, so a caller has to test the pointer and not the result code.
    ASSERT_EQ(data->put_OutputScaler(5, &scaler), S_OK);
    data->get_OutputScaler(4, &p);
    EXPECT_EQ(p, &scaler);
    // Made non-null again so that the null seen next is known to come from the call.
    p = &scaler;
    EXPECT_EQ(data->get_OutputScaler(5, &p), S_OK);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(data->get_OutputScaler(-1, &p), S_OK);
    EXPECT_EQ(p, nullptr);

    int position = 0;
    ASSERT_EQ(data->CalculatePosition(3, 4, 10, &position), S_OK);
    // With 3, 4 and 10 this is 4 * 4 - 10 - 1 = 5.
    EXPECT_EQ(position, 4 * (3 + 1) - 10 - 1);
}

// Has no state; it only carries the element type, so that each typed test runs once for float and
// once for double.
template <class T> class SynaptorDataObjectTyped : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SynaptorDataObjectTyped, ElementTypes);

// What the interface hands out is what the engine's own gathers give the training loop.
TYPED_TEST(SynaptorDataObjectTyped, WrappersGiveWhatTheEngineGathers)
{
    using T = TypeParam;
    // 1200 original prices with a window of 750 put window position 0 at index 450 of the full
    // series.
    FakeSecurity security(1200, 750, true);
    Container container(security);
    TNNSet<float> set, outputSet;
    SetTestParameters(set);
    // The form has to follow T, because BaseOf and TrainingDataOf below cast to that type without
    // a check.
    ComPtr<ISynaptorData> data = NewDataSet(std::is_same_v<T, float> ? DATA_TYPE_FLOAT : DATA_TYPE_DOUBLE);
    data->put_IndicatorSet(0, &set);
    data->put_IndicatorSet(1, &outputSet);
    ASSERT_EQ(data->InitializeData(&container.c), S_OK);
    TSynaptorDataImp<T>& base = BaseOf<T>(data);
    const int capacity = base.m_nCapacity;
    // The training loop's own view of the data set, as a network reaches it.
    void* handed = nullptr;
    data->GetBaseClass(&handed);
    const TTrainingData<T>& training = *TrainingDataOf<T>(handed);

    struct Case {
        int position;
        std::vector<int> codes;
    };
    // A code repeated in a row asks for lags of the same input, oldest first: three times 81 at
    // position 400 reads 398, 399 and 400. At position 1 the first of them would be -1, so the
    // gather fails. The table holds no expected results, since those come from the engine itself.
    const Case inputCases[] = {
        {400, {81, 81, 81, 113, 1, 115}},
        {749, {110, 46, 44, 45, 76, 49, 19}},
        {capacity - 1, {113, 13}},
        {capacity, {113}},   // beyond the capacity
        {1, {81, 81, 81}},   // a lag before position 0
        {300, {81, 2, 113}}, // a code the data set does not serve
        {-1, {113}},
    };
    for (const Case& c : inputCases) {
        const int count = static_cast<int>(c.codes.size());
        // Both buffers start at -9, so the comparison also covers the failing cases: the wrapper
        // must leave exactly the same elements untouched as the engine does.
        std::vector<T> engine(c.codes.size(), T(-9)), wrapped(c.codes.size(), T(-9));
        const BOOL ok = training.GatherInputs(c.position, count, c.codes.data(), engine.data());
        EXPECT_EQ(data->GetInputData(c.position, count, c.codes.data(), wrapped.data(), &set),
                  ok ? S_OK : S_FALSE)
            << c.position;
        EXPECT_EQ(wrapped, engine) << c.position;
    }
    std::vector<T> values(1, T(-9));
    const int close[] = {113};
    // The engine's gather takes no indicator set, but the wrapper does and refuses a null one
    // before it writes anything.
    EXPECT_EQ(data->GetInputData(400, 1, close, values.data(), nullptr), S_FALSE) << "no input set";
    EXPECT_EQ(values[0], T(-9));

    // Targets are served for 0 to 749 and then tried at 750, the first position after the entries.
    // Code 81 is an input but not a target, so mixing it in tests a list that is only partly
    // valid.
    const Case targetCases[] = {
        {400, {113, 110, 111, 114}},
        {0, {113}},
        {749, {113, 113}},
        {750, {113}},
        {300, {113, 81}},
        {-1, {113}},
    };
    for (const Case& c : targetCases) {
        const int count = static_cast<int>(c.codes.size());
        std::vector<T> engine(c.codes.size(), T(-9)), wrapped(c.codes.size(), T(-9));
        const BOOL ok = training.GatherTargets(c.position, count, c.codes.data(), engine.data());
        EXPECT_EQ(data->GetTargetData(c.position, count, c.codes.data(), wrapped.data()), ok ? S_OK : S_FALSE)
            << c.position;
        EXPECT_EQ(wrapped, engine) << c.position;
    }

    T prices[5] = {};
    // The first two results are close and volume, not close and open; mixing up the order would
    // still compile, as all five pointers have the same type.
    ASSERT_EQ(data->GetOriginalData(749, &prices[0], &prices[1], &prices[2], &prices[3], &prices[4]), S_OK);
    EXPECT_EQ(prices[0], base.GetWindowPrices(kPriceClose)[749]);
    EXPECT_EQ(prices[1], base.GetWindowPrices(kPriceVolume)[749]);
    EXPECT_EQ(data->GetOriginalData(capacity, &prices[0], &prices[1], &prices[2], &prices[3], &prices[4]),
              S_FALSE);

    LONG entries = 0;
    int original = 0, lwb = 0;
    data->get_DataEntries(&entries);
    data->get_OriginalEntries(&original);
    data->get_EvalLWB(&lwb);
    EXPECT_EQ(entries, 750);
    EXPECT_EQ(original, 1200);
    EXPECT_EQ(lwb, 717);
    LONGLONG* dates = nullptr;
    LONGLONG sentinel = 0;
    // Points at a real variable first, so that the null expected below proves the call wrote it.
    LONGLONG* times = &sentinel;
    data->get_DatesPtr(&dates);
    data->get_TimePtr(&times);
    ASSERT_NE(dates, nullptr);
    // The dates pointer is already moved to the start of the window, 1200 - 750 = 450 entries into
    // the series, and dates count up from 1000. The close pointer read further down is not moved:
    // index 1199 is the last original price.
    EXPECT_EQ(dates[0], 1000 + 450);
    EXPECT_EQ(times, nullptr) << "a daily series";
    LONGLONG last = 0;
    data->get_LastDate(&last);
    EXPECT_EQ(last, 1000 + 1199);
    void* full = nullptr;
    data->get_OriginalClosePtr(&full);
    EXPECT_EQ(static_cast<T*>(full)[1199], static_cast<T>(security.close[1199]));

    T value = 0;
    data->GetAccumDistValue(&set, 400, &value);
    EXPECT_EQ(value, base.GetAccumDistValue(&set, 400));
    data->GetPVTValue(&set, 400, &value);
    EXPECT_EQ(value, base.GetPVTValue(&set, 400));
    int drawn = 0;
    ASSERT_EQ(data->RandomTrainEntry(&drawn), S_OK);
    // Both ends of the training window, 90 and 649, are possible draws.
    EXPECT_GE(drawn, 90);
    EXPECT_LE(drawn, 649);
}

// The section belongs to a thread and counts its entries. Two enters need two leaves, here LEAVE
// and the arbitrary code 7, and a third leave is refused.
TEST(SynaptorDataObject, TheObjectSectionIsLeftOnlyByItsHolder)
{
    ComPtr<ISynaptorData> data = NewDataSet(DATA_TYPE_FLOAT);
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_LEAVE), S_FALSE) << "nobody holds it";
    ASSERT_EQ(data->put_Lock(SYNAPTORDATA_ENTER), S_OK);
    ASSERT_EQ(data->put_Lock(SYNAPTORDATA_ENTER), S_OK) << "the holder enters again";
    // The async policy matters: a deferred task would run inside get() on this same thread, which
    // holds the section, and the refusal would not be tested.
    EXPECT_EQ(std::async(std::launch::async, [&] { return data->put_Lock(SYNAPTORDATA_LEAVE); }).get(),
              S_FALSE);
    EXPECT_EQ(data->SaveData(0), S_OK) << "the holder's own calls pass";
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_LEAVE), S_OK);
    EXPECT_EQ(data->put_Lock(7), S_OK) << "any other code leaves";
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_LEAVE), S_FALSE);
    // Now free: another thread gets through.
    EXPECT_EQ(std::async(std::launch::async, [&] { return data->SaveData(0); }).get(), S_OK);

    TSynaptorDataImp<float>& base = BaseOf<float>(data);
    // Being in use is a state of the engine's data set and independent of the section above: it is
    // set and cleared here while no thread holds the section.
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_MARK_IN_USE), S_OK);
    EXPECT_TRUE(base.IsInUse());
    EXPECT_EQ(data->put_Lock(SYNAPTORDATA_RELEASE), S_OK);
    EXPECT_FALSE(base.IsInUse());
}

// SetTo has to refuse a container without a data set, an object of another class and the other
// element form, all without changing the target. Only then does a matching source go through.
TEST(SynaptorDataObject, CopyOnlyFromADataSetOfTheSameForm)
{
    FakeSecurity first(1200, 750, true), second(900, 500, true, 300);
    Container firstContainer(first), secondContainer(second);
    TNNSet<float> firstSet, secondSet;
    SetTestParameters(firstSet);
    SetTestParameters(secondSet);
    ComPtr<ISynaptorData> source = NewDataSet(DATA_TYPE_FLOAT);
    ComPtr<ISynaptorData> copy = NewDataSet(DATA_TYPE_FLOAT);
    source->put_IndicatorSet(0, &firstSet);
    copy->put_IndicatorSet(0, &secondSet);
    ASSERT_EQ(source->InitializeData(&firstContainer.c), S_OK);
    ASSERT_EQ(copy->InitializeData(&secondContainer.c), S_OK);

    DataSetContainer none(nullptr);
    EXPECT_EQ(copy->SetTo(&none.c), S_FALSE);
    // Implements the same interface with a different class, so having an ISynaptorData pointer
    // does not by itself prove that the engine data behind it can be copied.
    enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>>* foreign =
        new enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>>();
    DataSetContainer foreignContainer(foreign);
    EXPECT_EQ(copy->SetTo(&foreignContainer.c), S_FALSE) << "a data set of unknown layout";
    ComPtr<ISynaptorData> doubleForm = NewDataSet(DATA_TYPE_DOUBLE);
    DataSetContainer doubleContainer(doubleForm);
    EXPECT_EQ(copy->SetTo(&doubleContainer.c), S_FALSE) << "the other form";
    LONG entries = 0;
    copy->get_DataEntries(&entries);
    // The three refused copies left the target with its own 500 entries.
    EXPECT_EQ(entries, 500);

    DataSetContainer sourceContainer(source);
    ASSERT_EQ(copy->SetTo(&sourceContainer.c), S_OK);
    copy->get_DataEntries(&entries);
    EXPECT_EQ(entries, 750);
    // Position 600 lies beyond the 500 entries the target had before, so the arrays must have
    // grown with the copy. The scaling records travel too and land in the indicator set attached
    // to the target, which is therefore modified by SetTo.
    EXPECT_EQ(BaseOf<float>(copy).m_pInputs[13][600], BaseOf<float>(source).m_pInputs[13][600]);
    EXPECT_EQ(secondSet.m_TupleStats.m_Stats[13].m_SourceMin, firstSet.m_TupleStats.m_Stats[13].m_SourceMin);
}

TEST(SynaptorDataObject, NullOutPointersAreRefused)
{
    ComPtr<ISynaptorData> data = NewDataSet(DATA_TYPE_FLOAT);
    EXPECT_EQ(data->get_TrainLWB(nullptr), E_POINTER);
    EXPECT_EQ(data->get_InputScaleRange(nullptr), E_POINTER);
    EXPECT_EQ(data->put_InputScaleRange(nullptr), E_POINTER);
    EXPECT_EQ(data->get_Symbol(nullptr), E_POINTER);
    EXPECT_EQ(data->GetBaseClass(nullptr), E_POINTER);
    // A null container answers S_FALSE, but a container without a security answers E_POINTER, so
    // callers can tell the two apart.
    EXPECT_EQ(data->InitializeData(nullptr), S_FALSE);
    CCOMContainer empty;
    EXPECT_EQ(data->InitializeData(&empty), E_POINTER) << "no security";
    BSTR path = SysAllocString("/data/SP500.csv");
    EXPECT_EQ(data->put_DataFileLoc(path), S_OK);
    // Freed before the value is read back, so the string returned below has to come from the
    // object's own copy. That returned string belongs to the caller, who frees it.
    SysFreeString(path);
    BSTR read = nullptr;
    ASSERT_EQ(data->get_DataFileLoc(&read), S_OK);
    EXPECT_STREQ(read, "/data/SP500.csv");
    SysFreeString(read);
}

// ---- the class in the server module -----------------------------------------------------------------

class SynaptorDataServer : public ::testing::Test {
protected:
    // Registers the module before each test of this fixture. A fatal failure here makes the
    // framework skip the test body, so the class is not looked up without its registration.
    void SetUp() override
    {
        const comtest::RunResult r = comtest::Registrar({"/s", ModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    static std::string ModulePath() { return ZEVA_BINARY_DIR "/lib/zeva/Synaptor.so"; }
    // Members are constructed before SetUp runs, so the temporary registry exists before anything
    // is registered. They are destroyed in reverse order, which ends the COM scope before the
    // registry goes away.
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
};

TEST_F(SynaptorDataServer, RegisteredAndCreatedByClassId)
{
    const std::string clsid = GuidToString(CLSID_SynaptorData).str();
    // The entries with a null name are default values of their keys; only the threading model is a
    // named value.
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"SynaptorCOM.SynaptorData.1", nullptr, "SynaptorData Class"},
        {"SynaptorCOM.SynaptorData.1\\CLSID", nullptr, "{5755E2C4-C40E-4E61-BF0A-67D08369E1ED}"},
        {"SynaptorCOM.SynaptorData\\CurVer", nullptr, "SynaptorCOM.SynaptorData.1"},
        {"CLSID\\" + clsid, nullptr, "SynaptorData Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, "{A58B5E87-AD1A-49B7-B812-86FD256F26EF}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;

    ComPtr<ISynaptorData> data;
    // Goes through the registration written in SetUp, unlike NewDataSet, which creates the class
    // directly in the test program.
    ASSERT_EQ(data.CoCreateInstance(CLSID_SynaptorData), S_OK);
    int lwb = -1;
    EXPECT_EQ(data->get_TrainLWB(&lwb), S_FALSE) << "no form chosen yet";
    ASSERT_EQ(data->SetDataType(DATA_TYPE_DOUBLE), S_OK);
    ASSERT_EQ(data->get_TestEntries(&lwb), S_OK);
    // The variable is reused for the number of test entries; 30 is what a data set reports before
    // it has been initialised.
    EXPECT_EQ(lwb, 30);
}

} // namespace
