// .bmp files in the Windows format: every header field is checked before a byte is trusted.
#pragma once

#include <vector>

#include "platform/gui/Gdi.h"

enum class BmpStatus {
    Ok,
    EndOfFile, // the file ends before its headers or pixels do
    BadIndex,  // a header field that is wrong or not supported (RLE, other header kinds)
};

struct BmpLayout {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    DWORD headerSize = 0;
    bool bitfields = false;
    DWORD masks[3] = {0, 0, 0};
    int colorCount = 0;
    DWORD colorTableOffset = 0; // from the start of the file
    DWORD pixelOffset = 0;
    int stride = 0;
    DWORD imageSize = 0; // stride x |height|
};

// Checks the file's bytes and describes them.
QXGUI_API BmpStatus QxParseBmp(const BYTE* data, size_t size, BmpLayout& layout);
// A DIB section holding the file's image; NULL with the status otherwise.
QXGUI_API HBITMAP QxDecodeBmp(const BYTE* data, size_t size, BmpStatus* status = nullptr);
QXGUI_API HBITMAP QxLoadBmpFile(LPCSTR path, BmpStatus* status = nullptr);
// A DIB section in its own format; other bitmaps as 24 bits (1 bit when monochrome).
QXGUI_API std::vector<BYTE> QxEncodeBmp(HBITMAP bitmap);
// Replaces the file safely; FALSE when the bitmap is not valid or the file cannot be written.
QXGUI_API BOOL QxSaveBmpFile(LPCSTR path, HBITMAP bitmap);
