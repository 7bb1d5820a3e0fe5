// A price data set for the engine's tests and benchmarks: the closes of a daily price file, scaled
// onto [0.1, 0.9] and served as input 113 and target 113, so an input sequence of k codes 113
// gives the k closes before each entry. The windows follow the data set's division.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/DataTable.h"
#include "servers/synaptor/tests/FakeTrainingData.h"

inline std::vector<double> ReadCloses(const std::string& path)
{
    std::vector<double> closes;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return closes;
    int closeColumn = -1;
    for (int c = 0; c < table.m_ColumnNames.GetSize(); ++c)
        if (table.m_ColumnNames[c].CompareNoCase("close") == 0) closeColumn = c;
    if (closeColumn < 0) return closes;
    for (int line = 0; line < table.m_nLineCount; ++line) {
        const CString field = table.GetField(line, closeColumn);
        if (!field.IsEmpty()) closes.push_back(std::stod(static_cast<const char*>(field)));
    }
    return closes;
}

inline std::vector<double> ReadSP500Closes()
{
    return ReadCloses(std::string(ZEVA_SHARED_TESTDATA) + "/prices/SP500.csv");
}

template <class T> struct TPriceWindowData : TFakeTrainingData<T> {
    explicit TPriceWindowData(const std::vector<double>& closes)
        : TFakeTrainingData<T>(static_cast<int>(closes.size()))
    {
        const auto [lo, hi] = std::minmax_element(closes.begin(), closes.end());
        const double width = *hi > *lo ? *hi - *lo : 1.0;
        std::vector<T> scaled;
        for (double c : closes)
            scaled.push_back(T(0.1 + 0.8 * (c - *lo) / width));
        this->SetInput(113, scaled);
        this->SetTarget(113, scaled);
        Divide(static_cast<int>(closes.size()));
    }

    // Training from 90, then a test window of a tenth and an evaluation window of a twentieth of
    // the rest at the end.
    void Divide(int entries)
    {
        TTrainingData<T>& d = this->data;
        d.TrainLWB = 90;
        d.EvalUPB = entries;
        const int rest = entries - d.TrainLWB;
        d.EvalEntries = static_cast<int>(0.05 * rest);
        d.EvalLWB = entries - d.EvalEntries;
        d.TestUPB = entries - d.EvalEntries - 1;
        d.TestEntries = static_cast<int>(0.1 * rest);
        d.TestLWB = d.TestUPB - d.TestEntries;
        d.TrainUPB = d.TestLWB - 1;
        d.TrainEntries = d.TrainUPB - d.TrainLWB;
    }
};

// A network of `inputs` lagged closes, one hidden layer and the close as its one output.
template <class T>
void LinkCloseNetwork(TSynaptorImp<T>& net, TPriceWindowData<T>& prices, int inputs, int hidden,
                      TStandInSet& set)
{
    const int hiddenSizes[] = {hidden};
    net.Create(inputs, hiddenSizes, 1, 3);
    std::vector<int> codes(inputs, 113);
    net.SetInputSequence(inputs, codes.data(), StandInSet(set));
    const int target[] = {113};
    net.SetOutputSequence(1, target, StandInSet(set), kOutputClose);
    net.SetTrainingData(&prices.data);
}
