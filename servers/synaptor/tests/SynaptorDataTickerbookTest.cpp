// The network data set built by a real security object from a real price history.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "servers/synaptor/SynaptorDataObject.h"
#include "servers/synaptor/SynaptorModule.h"
#include "servers/tickerbook/tests/TickerbookTestSupport.h"

namespace {

// Puts the real data set class among the registered factories, so the security under test can
// create a CSynaptorData by its class id.
class SynaptorDataOnTickerbook : public tbtest::TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        Register(CLSID_SynaptorData, new CComClassFactoryT<CSynaptorData>(&GetSynaptorModule()));
    }
};

TEST_F(SynaptorDataOnTickerbook, SP500HistoryGivesEveryInputInItsRange)
{
    const std::string shared = ZEVA_TESTDATA "/prices/SP500.csv";
    ASSERT_TRUE(std::filesystem::exists(shared));
    // Load gets a copy in the fixture's own data directory, so the shared price file is only read.
    const std::string path = m_dataDir.File("SP500.csv");
    std::filesystem::copy_file(shared, path);
    ITickerbook* book = Create();
    book->put_StockSymbol(CComBSTR("SP500"));
    ASSERT_EQ(Load(path, 1000), TICKERBOOK_LOADED);
    TTickerbookImp& security = Imp();
    ISynaptorData* data = security.COMContainer.m_pSynaptorData;
    ASSERT_NE(data, nullptr);
    void* base = nullptr;
    ASSERT_EQ(data->GetBaseClass(&base), S_OK);
    // GetBaseClass hands out an untyped pointer, so the element type named here must be the one
    // the data set was built with.
    const TSynaptorDataImp<float>& set = *static_cast<TSynaptorDataImp<float>*>(base);

    // The load asks for 1000 of the file's 5105 entries and keeps the last ones, so window entry i
    // is original entry 5105 - 1000 + i = 4105 + i. The samples below step by 111 and so take in
    // both ends, 0 and 999.
    ASSERT_EQ(set.m_nDataEntries, 1000);
    EXPECT_EQ(set.GetOriginalEntries(), 5105);
    EXPECT_EQ(set.TrainLWB, 90);
    EXPECT_EQ(set.EvalLWB, 955);
    BSTR symbol = nullptr;
    ASSERT_EQ(data->get_Symbol(&symbol), S_OK);
    EXPECT_STREQ(symbol, "SP500");
    SysFreeString(symbol);
    for (int i = 0; i < 1000; i += 111)
        EXPECT_EQ(set.GetWindowPrices(kPriceClose)[i], security.OriginalClosePtr[4105 + i]) << i;

    for (int r = 0; r < kTrainingInputCount; ++r) {
        const int code = kTrainingInputCodes[r];
        const float* values = set.m_pInputs[r];
        ASSERT_NE(values, nullptr) << "code " << code;
        double low = 0, high = 0;
        // The first rows share one symmetric limit, while each later row is held to the target
        // range of the scaler with the same index.
        if (r < kComputedInputCount) {
            low = -kInputScaleLimit;
            high = kInputScaleLimit;
        } else {
            const TRange<double>& target = security.InputSet.m_TupleStats.m_Stats[r].m_TargetRange;
            low = target.m_Min;
            high = target.m_Max;
            ASSERT_LT(low, high) << "code " << code << " has a scaler";
        }
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(std::isfinite(values[i])) << "code " << code << " at " << i;
            ASSERT_GE(values[i], low - 1e-5) << "code " << code << " at " << i;
            ASSERT_LE(values[i], high + 1e-5) << "code " << code << " at " << i;
        }
    }

    // The interface gives a network's input and target vectors straight from those arrays.
    const int inputs[] = {81, 81, 113, 1, 76, 115};
    float vector[6] = {};
    ASSERT_EQ(data->GetInputData(500, 6, inputs, vector, &security.InputSet), S_OK);
    // Code 81 is listed twice: its first place reads the entry before the one asked for, 499, and
    // its second reads 500 itself. A code listed once, such as 76, reads 500.
    EXPECT_EQ(vector[0], set.m_pInputs[TrainingInputIndex(81)][499]);
    EXPECT_EQ(vector[1], set.m_pInputs[TrainingInputIndex(81)][500]);
    EXPECT_EQ(vector[4], set.m_pInputs[TrainingInputIndex(76)][500]);
    const int targets[] = {113, 114};
    float target[2] = {};
    ASSERT_EQ(data->GetTargetData(500, 2, targets, target), S_OK);
    EXPECT_EQ(target[0], security.OutputClose[500]);
    EXPECT_EQ(target[1], security.OutputVolume[500]);
}

} // namespace
