// Bitmaps read into memory as the controls' skins are (CDib): the .bmp file's headers, colour
// table and pixels checked and made into a DIB section. A bad file raises an archive exception;
// one that loads saves and loads back to the same file bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "uilib/Dib.h"

void zevafuzz::InitializeTarget()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

namespace {

std::string Saved(CDib& dib)
{
    CMemFile file;
    dib.SaveToFile(file);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDib dib;
    try {
        CMemFile file;
        file.Write(data, static_cast<UINT>(size));
        file.SeekToBegin();
        dib.LoadFromFile(file, nullptr);
    } catch (const CArchiveException&) {
        return 0;
    }
    std::string bytes = Saved(dib);
    CDib again;
    try {
        CMemFile file;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        again.LoadFromFile(file, nullptr);
    } catch (const CArchiveException&) {
        __builtin_trap();
    }
    if (Saved(again) != bytes) __builtin_trap();
    return 0;
}
