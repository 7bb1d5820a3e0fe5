// A MetaStock folder built from the input: the three index files and the data files they name,
// then every record's data read into a series.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/data/MetaStock.h"
#include "foundation/system/COMContainer.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"
#include "servers/ingestor/Data.h"

namespace {

constexpr const char* kFiles[] = {"MASTER", "EMASTER", "XMASTER", "F1.DAT", "F2.DAT", "F256.MWD", "F300.MWD"};
constexpr int kMaxRecordsRead = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const uint8_t flags = input.Byte();
    const std::string folder = zevafuzz::ScratchFolder() + "/metastock";
    std::filesystem::remove_all(folder);
    mkdir(folder.c_str(), 0700);
    for (const char* name : kFiles) {
        const std::string_view bytes = input.Piece();
        // An absent file and an empty one are different cases.
        if (!bytes.empty() || (flags & 0x80)) zevafuzz::WriteFile(folder + "/" + name, bytes);
    }

    CMetaStockReader reader;
    if (!reader.LoadMasterFiles(folder.c_str())) return 0;
    const int dataType = (flags & 1) ? DATA_TYPE_DOUBLE : DATA_TYPE_FLOAT;
    (void)reader.FindSymbolRecord(dataType, "IBM", -1);
    (void)reader.FindRecordByFilePath((folder + "/F1.DAT").c_str());
    const int count = std::min(reader.GetRecordCount(), kMaxRecordsRead);
    for (int i = 0; i < count; ++i) {
        TMetaStockRecord* record = &reader.GetRecords()[i];
        (void)reader.GetDataFilePath(record->GetFileNumber());
        CCOMContainer container;
        CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&container.m_pData));
        try {
            reader.ReadSecurityData(dataType, record, 1 + (flags >> 1) % 64, &container);
        } catch (const CException&) {
            // A malformed date or time in a data file is refused with an exception.
        }
        int entries = 0;
        container.m_pData->get_Entries(&entries);
        LONGLONG* dates = nullptr;
        container.m_pData->get_DatesPtr(&dates);
        void* close = nullptr;
        container.m_pData->get_ClosePtr(&close);
        volatile LONGLONG sink = 0;
        for (int e = 0; e < entries; ++e) {
            if (dates) sink = sink + dates[e];
            if (close && dataType == DATA_TYPE_FLOAT)
                sink = sink + static_cast<LONGLONG>(static_cast<float*>(close)[e] != 0);
            if (close && dataType == DATA_TYPE_DOUBLE)
                sink = sink + static_cast<LONGLONG>(static_cast<double*>(close)[e] != 0);
        }
    }
    return 0;
}
