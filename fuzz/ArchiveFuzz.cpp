// The archive primitives and the records that read themselves from an archive.
#include <cstdint>

#include "foundation/analysis/Random.h"
#include "foundation/files/FileHeader.h"
#include "foundation/market/FinancialSymbol.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/time/TimeEx.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Time.h"

namespace {

using zevafuzz::Bytes;

// A run of primitive reads chosen by the input itself.
void ReadPrimitives(CArchive& ar, Bytes& plan)
{
    // Two limits end the loop, 64 reads or a used-up plan; an archive that runs out leaves it
    // through an exception instead.
    for (int i = 0; i < 64 && plan.Left() > 0; ++i) {
        switch (plan.Byte() % 9) {
        case 0: {
            BYTE v;
            ar >> v;
            break;
        }
        case 1: {
            WORD v;
            ar >> v;
            break;
        }
        case 2: {
            int v;
            ar >> v;
            break;
        }
        case 3: {
            LONGLONG v;
            ar >> v;
            break;
        }
        case 4: {
            float v;
            ar >> v;
            break;
        }
        case 5: {
            double v;
            ar >> v;
            break;
        }
        case 6: {
            CString v;
            ar >> v;
            break;
        }
        case 7: {
            CTime v;
            ar >> v;
            break;
        }
        default: {
            char buffer[64];
            // The remainder keeps the length between 0 and 63, within the buffer; a plan byte of
            // 70 asks for 6 bytes.
            ar.Read(buffer, plan.Byte() % sizeof buffer);
            break;
        }
        }
    }
}

void ReadRecord(int kind, CArchive& ar, Bytes& plan)
{
    switch (kind) {
    case 0: {
        CString text;
        ar >> text;
        break;
    }
    case 1: {
        // A local array gives the call a writable tag, and the length of 4 leaves out the
        // terminating zero.
        char tag[] = "ZTAG";
        int version = 0;
        // The lowest bit of a plan byte sets the flag, so inputs can reach both settings.
        SerializeTagAndVersion(ar, &version, TRange<int>(1, 5), tag, 4, plan.Byte() & 1, "Record");
        break;
    }
    case 2: {
        char signature[] = "ZEVAFILE";
        double version = 0;
        SerializeFileHeader(ar, version, TRange<double>(1.0, 3.0), signature, 8, plan.Byte() & 1, "File");
        int count = 0;
        SerializeRangedInt(ar, count, TRange<int>(0, 100), plan.Byte() & 1, "Count");
        break;
    }
    case 3: {
        CFinancialSymbol symbol;
        // The stored symbol has two layouts, and the plan picks which reader meets the bytes,
        // whatever they hold.
        if (plan.Byte() & 1)
            symbol.LoadOldForm(ar);
        else
            symbol.Serialize(ar);
        (void)symbol.GetString();
        break;
    }
    case 4: {
        CTimeEx time;
        ar >> time;
        (void)time.Format("%Y-%m-%d %H:%M:%S.f");
        break;
    }
    case 5: {
        CNewsArticle article;
        article.Serialize(ar);
        (void)article.GetShortText(40);
        break;
    }
    case 6: {
        CRandomGenerator generator(CRandomGenerator::kLargestModulus);
        ar >> generator;
        (void)generator.GetState();
        break;
    }
    default: ReadPrimitives(ar, plan); break;
    }
}

} // namespace

// Splits the input into three parts: one byte for the record kind, up to 256 bytes of plan
// steering flags and lengths, and the rest as archive contents. Kinds 0 to 6 are records and 7
// falls to the primitive reads, so a first byte of 15 gives 15 % 8 = 7.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes input(data, size);
    const int kind = input.Byte() % 8;
    // The pieces are taken from the front in turn, so reordering these calls would change what
    // existing inputs mean. The view does not copy, so data must outlive it.
    const std::string_view planBytes = input.Piece(256);
    Bytes plan(reinterpret_cast<const uint8_t*>(planBytes.data()), planBytes.size());
    zevafuzz::LoadingArchive archive(input.Rest());
    try {
        ReadRecord(kind, archive.Archive(), plan);
    } catch (const CException&) {
        // A malformed record is refused with an exception; anything else is a fault.
    }
    return 0;
}
