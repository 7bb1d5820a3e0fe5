// A daily price file as a network data set for the engine's tests and benchmarks: a security that
// serves the file's columns (its window scaled onto [0.1, 0.9], as a loaded security hands them
// out) and the data set built from it, with the indicator sets and output scalers a security
// would give it. An input sequence of k codes 113 gives the k closes before each entry.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "servers/synaptor/SynaptorData.h"
#include "servers/synaptor/tests/FakeTrainingData.h"

// The columns of a price file, oldest first; dates at local midnight.
struct TPriceFile {
    std::vector<float> close, open, high, low, volume;
    std::vector<LONGLONG> dates;
    int Entries() const { return static_cast<int>(close.size()); }
};

inline TPriceFile ReadPriceFile(const std::string& path)
{
    TPriceFile file;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return file;
    const auto column = [&](const char* name) {
        for (int c = 0; c < table.m_ColumnNames.GetSize(); ++c)
            if (table.m_ColumnNames[c].CompareNoCase(name) == 0) return c;
        return -1;
    };
    const int date = column("date");
    const int columns[] = {column("close"), column("open"), column("high"), column("low"), column("volume")};
    std::vector<float>* into[] = {&file.close, &file.open, &file.high, &file.low, &file.volume};
    if (date < 0 || std::find(std::begin(columns), std::end(columns), -1) != std::end(columns)) return file;
    for (int line = 0; line < table.m_nLineCount; ++line) {
        int y = 0, m = 0, d = 0;
        if (std::sscanf(static_cast<const char*>(table.GetField(line, date)), "%d-%d-%d", &y, &m, &d) != 3)
            continue;
        file.dates.push_back(CTime(y, m, d, 0, 0, 0).GetTime());
        for (int c = 0; c < 5; ++c)
            into[c]->push_back(std::stof(static_cast<const char*>(table.GetField(line, columns[c]))));
    }
    return file;
}

inline TPriceFile ReadSP500Prices()
{
    return ReadPriceFile(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv");
}

// The benchmark's name for the same file.
inline TPriceFile ReadSP500Closes()
{
    return ReadSP500Prices();
}

// Entries before the window that the indicators use as their lead-in.
inline constexpr int kPriceFileLeadIn = 250;

// The security of a price file: full columns, and the window's columns scaled for the network.
class TPriceFileSecurity : public enginestubs::StubTickerbook<> {
public:
    TPriceFileSecurity(const TPriceFile& file, int windowEntries) : m_File(file), m_nEntries(windowEntries) {}

    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_Refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_Refs; }
    STDMETHODIMP get_Entries(int* p) override { return Put(p, m_nEntries); }
    STDMETHODIMP get_OriginalEntries(int* p) override { return Put(p, m_File.Entries()); }
    STDMETHODIMP get_StockSymbol(BSTR* p) override
    {
        *p = CString("SP500").AllocSysString();
        return S_OK;
    }
    STDMETHODIMP get_OriginalClosePtr(void** p) override { return Give(m_File.close, p); }
    STDMETHODIMP get_OriginalOpenPtr(void** p) override { return Give(m_File.open, p); }
    STDMETHODIMP get_OriginalHighPtr(void** p) override { return Give(m_File.high, p); }
    STDMETHODIMP get_OriginalLowPtr(void** p) override { return Give(m_File.low, p); }
    STDMETHODIMP get_OriginalVolumePtr(void** p) override { return Give(m_File.volume, p); }
    STDMETHODIMP get_InputClose(void** p) override { return Give(Scaled[kPriceClose], p); }
    STDMETHODIMP get_InputOpen(void** p) override { return Give(Scaled[kPriceOpen], p); }
    STDMETHODIMP get_InputHigh(void** p) override { return Give(Scaled[kPriceHigh], p); }
    STDMETHODIMP get_InputLow(void** p) override { return Give(Scaled[kPriceLow], p); }
    STDMETHODIMP get_InputVolume(void** p) override { return Give(Scaled[kPriceVolume], p); }
    STDMETHODIMP get_OutputClose(void** p) override { return Give(Scaled[kPriceClose], p); }
    STDMETHODIMP get_OutputOpen(void** p) override { return Give(Scaled[kPriceOpen], p); }
    STDMETHODIMP get_OutputHigh(void** p) override { return Give(Scaled[kPriceHigh], p); }
    STDMETHODIMP get_OutputLow(void** p) override { return Give(Scaled[kPriceLow], p); }
    STDMETHODIMP get_OutputVolume(void** p) override { return Give(Scaled[kPriceVolume], p); }
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** p) override
    {
        *p = const_cast<LONGLONG*>(m_File.dates.data());
        return S_OK;
    }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** p) override
    {
        *p = nullptr;
        return S_OK;
    }

    // The window's columns by price column (close, open, high, low, volume), scaled.
    std::array<std::vector<float>, kPriceColumnCount> Scaled;

private:
    static HRESULT Put(int* p, int v)
    {
        *p = v;
        return S_OK;
    }
    static HRESULT Give(const std::vector<float>& v, void** p)
    {
        *p = v.empty() ? nullptr : const_cast<float*>(v.data());
        return S_OK;
    }
    const TPriceFile& m_File;
    int m_nEntries;
    ULONG m_Refs = 1;
};

template <class T> struct TPriceWindowData {
    explicit TPriceWindowData(const TPriceFile& prices)
        : file(prices), security(file, std::max(file.Entries() - kPriceFileLeadIn, 0))
    {
        const int entries = std::max(file.Entries() - kPriceFileLeadIn, 0);
        const std::vector<float>* columns[kPriceColumnCount] = {&file.close, &file.open, &file.high,
                                                                &file.low, &file.volume};
        // The set records of open, high, low, close and volume, and the output scalers in the
        // order of the result series: close, volume, open, high, low.
        const int records[kPriceColumnCount] = {20, 17, 18, 19, 21};
        const int series[kPriceColumnCount] = {0, 2, 3, 4, 1};
        for (int c = 0; c < kPriceColumnCount && entries > 0; ++c) {
            const int method = c == kPriceVolume ? 4 : 0;
            std::vector<T> window(columns[c]->end() - entries, columns[c]->end());
            scalers[series[c]].ScaleData(window.data(), entries, method, 0.1, 0.9);
            security.Scaled[c].assign(window.begin(), window.end());
            TSeriesStats<float> record;
            std::vector<float> check(columns[c]->end() - entries, columns[c]->end());
            record.ScaleData(check.data(), entries, method, 0.1, 0.9);
            inputSet.m_TupleStats.m_Stats[records[c]] = record;
            outputSet.m_TupleStats.m_Stats[records[c]] = record;
        }
        inputSet.Select(IND_CLOSE, TRUE);
        outputSet.Select(IND_CLOSE, TRUE);
        data.m_pInputSet = &inputSet;
        data.m_pOutputSet = &outputSet;
        for (int k = 0; k < kTrainingTargetCount; ++k)
            data.m_pOutputScalers[k] = &scalers[k];
        security.AddRef();
        container.m_pTickerbook = &security;
        if (entries > 0) data.InitializeData(&container);
    }

    TPriceFile file;
    TPriceFileSecurity security;
    CCOMContainer container;
    TStandInSet inputSet;
    TStandInSet outputSet;
    TSeriesStats<T> scalers[kTrainingTargetCount];
    TSynaptorDataImp<T> data;
};

// A network of `inputs` lagged closes, one hidden layer and the close as its one output.
template <class T>
void LinkCloseNetwork(TSynaptorImp<T>& net, TPriceWindowData<T>& prices, int inputs, int hidden, TStandInSet&)
{
    const int hiddenSizes[] = {hidden};
    net.Create(inputs, hiddenSizes, 1, 3);
    std::vector<int> codes(inputs, 113);
    net.SetInputSequence(inputs, codes.data(), &prices.inputSet);
    const int target[] = {113};
    net.SetOutputSequence(1, target, &prices.outputSet);
    net.SetTrainingData(&prices.data);
}
