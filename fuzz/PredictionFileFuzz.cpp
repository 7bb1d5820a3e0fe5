// The prediction file's own rows, from the header to the genetic-info chart, read by the document
// over engines that write tagged sections of their own. A read either ends with an archive or COM
// error or a refused header, or leaves a trade system of type 0 or 1 with at least its least
// number of entries and a genetic-info chart of three lines, or the chart as it was when the
// chart's version is unknown (the rest of the file is still read then); a file read stores again
// and reads back the same.
#include <cstdint>
#include <string>

#include "app/core/PredictionFile.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/PredictionFileStubs.h"
#include "fuzz/FuzzSupport.h"
#include "graphs/ChartCtrl.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "platform/core/MessageBoxHook.h"

namespace {

// The document over its own container; the engines come from the stubs.
class FuzzDocument : public CZEVADoc {
public:
    explicit FuzzDocument(CCOMContainer* container) { m_pContainer = container; }
};

struct Target {
    Target()
    {
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
        CZEVADoc::SetEngineCreator(
            [](REFCLSID clsid, REFIID iid, void** out, const CString&, const CString&, CCoInitializer*) {
                return predfilestubs::CreateStubEngine(clsid, iid, out);
            });
        predfilestubs::FillContainer(container, -1);
    }
    CCOMContainer container;
    FuzzDocument* doc = new FuzzDocument(&container); // lives as long as the process
};

Target& TheTarget()
{
    static Target target;
    return target;
}

// 1 read (consumed: the bytes the readers took), 0 refused; -1 an archive or COM error.
int Read(Target& t, CMemFile& file, double& version, int& templateFlag, ULONGLONG& consumed)
{
    try {
        CArchive ar(&file, CArchive::load);
        const int result = SerializePredictionFile(ar, version, templateFlag, 0, t.doc->GetTradeSystemType(),
                                                   &t.container, t.doc->GetTradeSysParams(), t.doc);
        ar.Flush();
        consumed = file.GetPosition();
        return result;
    } catch (const CException&) {
        return -1;
    }
}

// The launch panel's look-up of the data file a prediction file names: no error leaves it, and
// only a security-data section that was read names one.
void ReadAssociated(const uint8_t* data, size_t size)
{
    CMemFile file;
    file.Write(data, static_cast<UINT>(size));
    file.SeekToBegin();
    predfilestubs::Tickerbook* made = nullptr;
    CArchive ar(&file, CArchive::load);
    const CString found = ReadAssociatedDataFile(ar, [&]() -> ITickerbook* {
        made = new predfilestubs::Tickerbook;
        made->dataFile = "associated.csv";
        made->AddRef();
        return made;
    });
    if (!found.IsEmpty() && found != "associated.csv") __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Target& t = TheTarget();
    ReadAssociated(data, size);
    CMemFile file;
    file.Write(data, static_cast<UINT>(size));
    file.SeekToBegin();
    double version = 0;
    int templateFlag = 0;
    ULONGLONG consumed = 0;
    CChartCtrl* chart = t.doc->GetGeneticInfoChart();
    const std::string chartBefore = zevafuzz::StoredBytes([&](CArchive& ar) { chart->Serialize(ar); });
    if (Read(t, file, version, templateFlag, consumed) != 1) return 0;

    const int type = t.doc->GetTradeSystemType();
    ITradeSystemBase* engine = t.container.m_pTradeSystemBase;
    TTradeSysParams* params = nullptr;
    if ((type != 0 && type != 1) || !engine || engine->get_TradeSystemParams(&params) != S_OK || !params)
        __builtin_trap();
    const int least = type == 0 ? 450 : 200;
    if (params->TrainingEntries < least || t.doc->GetTradeSysParams().TrainingEntries < least)
        __builtin_trap();
    if (version < 3.01 || version > 3.02) __builtin_trap();
    if (templateFlag == 0 && chart->m_Lines.size() != 3 &&
        zevafuzz::StoredBytes([&](CArchive& ar) { chart->Serialize(ar); }) != chartBefore)
        __builtin_trap();

    // What was read stores and reads back as it stored.
    CMemFile stored;
    try {
        CArchive ar(&stored, CArchive::store);
        double written = 3.02;
        if (SerializePredictionFile(ar, written, templateFlag, 0, type, &t.container,
                                    t.doc->GetTradeSysParams(), t.doc) != 1)
            __builtin_trap();
        ar.Close();
    } catch (const CException&) {
        __builtin_trap();
    }
    const ULONGLONG length = stored.GetLength();
    stored.SeekToBegin();
    double again = 0;
    int againFlag = 0;
    if (Read(t, stored, again, againFlag, consumed) != 1 || again != 3.02 || againFlag != templateFlag ||
        consumed != length)
        __builtin_trap();
    return 0;
}
