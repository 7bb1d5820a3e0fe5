// .bmp files from outside: the headers checked, the image decoded, and a decoded image encoded and
// decoded again, which must give the same bytes.
#include <cstdint>
#include <vector>

#include "platform/gui/BmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BmpLayout layout;
    const BmpStatus parsed = QxParseBmp(data, size, layout);
    BmpStatus status = BmpStatus::Ok;
    const HBITMAP bitmap = QxDecodeBmp(data, size, &status);
    if ((bitmap != nullptr) != (parsed == BmpStatus::Ok) || status != parsed) __builtin_trap();
    if (!bitmap) return 0;
    const std::vector<BYTE> encoded = QxEncodeBmp(bitmap);
    DeleteObject(bitmap);
    const HBITMAP again = QxDecodeBmp(encoded.data(), encoded.size());
    if (!again) __builtin_trap();
    if (QxEncodeBmp(again) != encoded) __builtin_trap();
    DeleteObject(again);
    return 0;
}
