// A whole load of an arbitrary price file: daily and intraday names, both precisions, validation
// on and off, messages on, then every array the loaded series claims is read to its entry count.
#include <cstdint>
#include <string>

#include "foundation/system/COMContainer.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "servers/ingestor/CsvPriceFile.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "servers/ingestor/LoaderPrompts.h"

namespace {

// A user who cancels every question and never has a file opened.
class SilentPrompts : public ILoaderPrompts {
public:
    // Cancels, so a load that misses its file can't wait for an answer.
    int ChooseMissingFileAction() override { return kCancel; }
    BOOL ChooseDataFile(const CString&, const CString&, CString&) override { return FALSE; }
    int SelectMetaStockRecord(CMetaStockReader&) override { return -1; }
    void OpenDataFile(const CString&) override {}
};

// Volatile, so the compiler can't drop the reads whose sums nobody uses.
volatile double g_sink;

// Reads as many values as the series claims to have, so an array shorter than its entry count is
// read past its end and shows up. A getter that leaves the pointer null is passed over.
template <class T> void ReadSeries(IData* data, HRESULT (IData::*get)(void**), int entries)
{
    void* p = nullptr;
    (data->*get)(&p);
    const T* values = static_cast<const T*>(p);
    for (int i = 0; values && i < entries; ++i)
        g_sink = g_sink + values[i];
}

void ReadTimes(IData* data, HRESULT (IData::*get)(LONGLONG**), int entries)
{
    LONGLONG* p = nullptr;
    (data->*get)(&p);
    // The low byte is enough: the point is to touch each element.
    for (int i = 0; p && i < entries; ++i)
        g_sink = g_sink + static_cast<double>(p[i] & 0xFF);
}

// The getters hand out untyped pointers, so T alone sets the element width and must match the data
// type given to Initialize. Reading floats as doubles would cover twice the bytes.
template <class T> void ReadEverything(IData* data)
{
    int entries = 0;
    data->get_Entries(&entries);
    for (auto get : {&IData::get_ClosePtr, &IData::get_OpenPtr, &IData::get_HighPtr, &IData::get_LowPtr,
                     &IData::get_VolumePtr, &IData::get_OpenInterestPtr})
        ReadSeries<T>(data, get, entries);
    ReadTimes(data, &IData::get_DatesPtr, entries);
    ReadTimes(data, &IData::get_TimePtr, entries);
}

} // namespace

void zevafuzz::InitializeTarget()
{
    // Static, because the loader is given its address and loads run long after this function
    // returns.
    static SilentPrompts prompts;
    SetLoaderPrompts(&prompts);
    // Answers each message box with OK, so loads can run with messages on and nobody at the
    // screen.
    SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const uint8_t flags = input.Byte();
    const std::string_view text = input.Rest();
    (void)ReadDateTimeText(CString(std::string(text.substr(0, 40)).c_str()), 0, flags & 8);

    const char* symbols[] = {"XYZ", "$SPX", "ES.Z", "EURUSD"};
    // Bits 4 and 5 pick the symbol. Flags of 33 give index 2 and an odd value, so the file is
    // "ES.Z~5.csv", loaded as float with validation off.
    const char* symbol = symbols[(flags >> 4) & 3];
    // Four symbols in two forms make eight names at most; later inputs overwrite the earlier
    // files.
    const std::string path = zevafuzz::ScratchFolder() + "/" + symbol + ((flags & 1) ? "~5.csv" : ".csv");
    zevafuzz::WriteFile(path, text);
    const int dataType = (flags & 2) ? DATA_TYPE_DOUBLE : DATA_TYPE_FLOAT;

    CCOMContainer container;
    IIngestor* ingestor = nullptr;
    CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&container.m_pData));
    CreateComObject<CIngestor>(nullptr, nullptr, IID_IIngestor, reinterpret_cast<void**>(&ingestor));
    CComBSTR bstrPath(path.c_str()), bstrSymbol(symbol);
    // The interval agrees with the name: 5 for a "~5" file, 0 for a daily one.
    container.m_pData->Initialize(dataType, 5000, (flags & 1) ? 5 : 0, flags & 1, bstrPath, bstrPath,
                                  bstrSymbol);
    ingestor->put_ValidateData((flags >> 2) & 1);
    ingestor->put_ShowMessages(1);
    ingestor->GetFinancialData(dataType, &container, nullptr, nullptr, -1);
    if (dataType == DATA_TYPE_DOUBLE)
        ReadEverything<double>(container.m_pData);
    else
        ReadEverything<float>(container.m_pData);
    ingestor->Release();
    // Comes after the reads, since the arrays were obtained from the data object held here.
    container.ReleaseAll();
    return 0;
}
