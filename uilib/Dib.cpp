#include "uilib/Dib.h"

#include <cstring>
#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/ArchiveException.h"
#include "platform/gui/BmpFile.h"
#include "uilib/ColorScheme.h"
#include "uilib/Guarded.h"

IMPLEMENT_SERIAL(CDib, CBitmap, 0)
IMPLEMENT_SERIAL(CQXBitmap, CDib, 0)

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
// White means "transparent" to the skinned controls, so recolouring never produces it.
const COLORREF kNearWhite = RGB(254, 254, 254);

} // namespace

// ---- CDib -----------------------------------------------------------------------------------------

CDib::~CDib()
{
    FreeInfo();
    m_Palette.DeleteObject();
}

void CDib::FreeInfo()
{
    auto* bytes = reinterpret_cast<BYTE*>(m_pBMI);
    SafeDeleteArray(bytes);
    m_pBMI = nullptr;
}

void CDib::Serialize(CArchive& ar)
{
    ar.Flush();
    CFile* file = ar.GetFile();
    if (!file) AfxThrowArchiveException(CArchiveException::genericException);
    if (ar.IsLoading())
        LoadFromFile(*file, nullptr);
    else
        SaveToFile(*file);
}

void CDib::SaveToFile(CFile& file)
{
    DIBSECTION ds{};
    if (GetObject(sizeof(ds), &ds) != static_cast<int>(sizeof(DIBSECTION)) || !m_pBMI) return;
    // Bit-field images keep their masks, so the file reads back.
    const bool bitfields = m_pBMI->bmiHeader.biCompression == BI_BITFIELDS;
    const DWORD tables = (bitfields ? 12 : 0) + static_cast<DWORD>(m_nColors) * m_nColorEntrySize;
    const DWORD imageSize = ds.dsBmih.biSizeImage;
    BITMAPFILEHEADER header{};
    header.bfType = kBmpFileType;
    header.bfOffBits = static_cast<DWORD>(m_nFileHeaderSize + m_nInfoHeaderSize) + tables;
    header.bfSize = header.bfOffBits + imageSize;
    file.Write(&header, sizeof(header));
    BITMAPINFOHEADER info = m_pBMI->bmiHeader;
    info.biSizeImage = imageSize;
    file.Write(&info, sizeof(info));
    if (bitfields) file.Write(ds.dsBitfields, 12);
    if (m_nColors) file.Write(m_pBMI->bmiColors, static_cast<UINT>(m_nColors * m_nColorEntrySize));
    file.Write(ds.dsBm.bmBits, imageSize);
}

void CDib::LoadFromFile(CFile& file, CDC* reference)
{
    BITMAPFILEHEADER header{};
    if (file.Read(&header, sizeof(header)) < sizeof(header))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    if (header.bfType != kBmpFileType) AfxThrowArchiveException(CArchiveException::badIndex);
    // The whole file is checked before any of it is used.
    const ULONGLONG position = file.GetPosition();
    const ULONGLONG length = file.GetLength();
    if (length - position > 0x7FFFFFFFull) AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<BYTE> bytes(sizeof(header) + static_cast<size_t>(length - position));
    std::memcpy(bytes.data(), &header, sizeof(header));
    const UINT rest = static_cast<UINT>(bytes.size() - sizeof(header));
    const UINT read = rest ? file.Read(bytes.data() + sizeof(header), rest) : 0;
    bytes.resize(sizeof(header) + read);
    BmpLayout layout;
    switch (QxParseBmp(bytes.data(), bytes.size(), layout)) {
    case BmpStatus::EndOfFile: AfxThrowArchiveException(CArchiveException::endOfFile);
    case BmpStatus::BadIndex: AfxThrowArchiveException(CArchiveException::badIndex);
    case BmpStatus::Ok: break;
    }
    if (layout.info.biCompression != BI_RGB) AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(layout.colorCount));
    BITMAPINFOHEADER h = layout.info;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biClrUsed = static_cast<DWORD>(layout.colorCount);
    std::memcpy(info.data(), &h, sizeof(h));
    std::memcpy(info.data() + sizeof(h), bytes.data() + layout.colorTableOffset, info.size() - sizeof(h));
    void* bits = nullptr;
    HBITMAP section =
        ::CreateDIBSection(reference ? reference->m_hDC : nullptr, reinterpret_cast<BITMAPINFO*>(info.data()),
                           DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) AfxThrowArchiveException(CArchiveException::badIndex);
    DeleteObject();
    Attach(section);
    m_Palette.DeleteObject();
    UpdateBitmapInfo();
    CreatePalette();
    std::memcpy(bits, bytes.data() + layout.pixelOffset, layout.imageSize);
}

int CDib::GetColorTable(RGBQUAD* colors, int maximum)
{
    if (!colors || maximum <= 0 || !m_hObject) return 0;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(this);
    const int count = static_cast<int>(::GetDIBColorTable(dc, 0, static_cast<UINT>(maximum), colors));
    if (old) dc.SelectObject(old);
    return count;
}

void CDib::UpdateBitmapInfo()
{
    FreeInfo();
    DIBSECTION ds{};
    if (GetObject(sizeof(ds), &ds) != static_cast<int>(sizeof(DIBSECTION))) {
        m_nColors = 0;
        return;
    }
    m_nColors =
        ds.dsBmih.biBitCount <= 8
            ? std::min<int>(256, ds.dsBmih.biClrUsed ? ds.dsBmih.biClrUsed : 1 << ds.dsBmih.biBitCount)
            : 0;
    BYTE* bytes = nullptr;
    if (!SafeAllocArray(bytes, m_nInfoHeaderSize + m_nColors * m_nColorEntrySize)) return;
    m_pBMI = reinterpret_cast<BITMAPINFO*>(bytes);
    m_pBMI->bmiHeader = ds.dsBmih;
    if (m_nColors) m_nColors = GetColorTable(m_pBMI->bmiColors, m_nColors);
}

void CDib::CreatePalette()
{
    m_Palette.DeleteObject();
    if (!m_nColors || !m_pBMI) {
        m_Palette.CreateHalftonePalette(nullptr);
        return;
    }
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(m_nColors));
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(m_nColors);
    for (int i = 0; i < m_nColors; ++i) {
        const RGBQUAD& q = m_pBMI->bmiColors[i];
        palette->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    m_Palette.CreatePalette(palette);
}

// ---- CQXBitmap ------------------------------------------------------------------------------------

CQXBitmap::~CQXBitmap()
{
    DropMask(false);
    DropImage(false);
    if (m_pBitmapDC) {
        if (m_hOldBitmap) RunGuarded([this] { m_pBitmapDC->SelectObject(m_hOldBitmap); });
        SafeDelete(m_pBitmapDC);
    }
}

int CQXBitmap::GetWidth()
{
    if (!m_nWidth || !m_nHeight) {
        const CSize size = GetBitmapDimension();
        m_nWidth = size.cx;
        m_nHeight = size.cy;
    }
    return m_nWidth;
}

int CQXBitmap::GetHeight()
{
    GetWidth();
    return m_nHeight;
}

POINT CQXBitmap::TransparentPoint()
{
    POINT p = m_ptTransparent;
    if (p.y == -1) p.y = GetHeight() - 1;
    return p;
}

CDC* CQXBitmap::BitmapDC(CDC* compatible)
{
    if (m_pBitmapDC) return m_pBitmapDC;
    if (!SafeNew(m_pBitmapDC)) return nullptr;
    if (!m_pBitmapDC->CreateCompatibleDC(compatible)) {
        SafeDelete(m_pBitmapDC);
        return nullptr;
    }
    m_hOldBitmap = m_pBitmapDC->SelectObject(m_hObject);
    return m_pBitmapDC;
}

COLORREF CQXBitmap::GetTransparentColor(CDC* dc, BOOL refresh)
{
    const POINT p = TransparentPoint();
    if (m_crTransparent != CLR_INVALID && !refresh) return m_crTransparent;
    CDC* source = dc ? dc : BitmapDC(nullptr);
    if (source) m_crTransparent = source->GetPixel(p.x, p.y);
    return m_crTransparent;
}

COLORREF CQXBitmap::SetTransparentColor(COLORREF color)
{
    const COLORREF previous = m_crTransparent;
    if (color != previous) DropMask(true);
    m_crTransparent = color;
    return previous;
}

void CQXBitmap::SetTransparentPoint(int x, int y)
{
    if (x == m_ptTransparent.x && y == m_ptTransparent.y) {
        const COLORREF before = m_crTransparent;
        if (GetTransparentColor(nullptr, TRUE) == before) return;
    }
    m_ptTransparent = POINT{x, y};
    m_crTransparent = CLR_INVALID;
    DropMask(true);
}

BOOL CQXBitmap::Draw(CDC* dc, int x, int y, DWORD rop)
{
    if (!dc) return FALSE;
    if (m_bUseTransparentBlt) return DrawTransparentBlt(dc, x, y, CLR_INVALID);
    CDC* source = BitmapDC(dc);
    return source && dc->BitBlt(x, y, GetWidth(), GetHeight(), source, 0, 0, rop);
}

BOOL CQXBitmap::DrawTransparentBlt(CDC* dc, int x, int y, COLORREF key)
{
    if (!dc) return FALSE;
    CDC* source = BitmapDC(dc);
    if (!source) return FALSE;
    const COLORREF transparent = key == CLR_INVALID ? GetTransparentColor(source, FALSE) : key;
    return dc->TransparentBlt(x, y, GetWidth(), GetHeight(), source, 0, 0, GetWidth(), GetHeight(),
                              transparent);
}

BOOL CQXBitmap::DrawTransparent(CDC* dc, int x, int y, BOOL silhouette, COLORREF silhouetteColor)
{
    if (!dc) return FALSE;
    if (m_bUseTransparentBlt) return DrawTransparentBlt(dc, x, y, CLR_INVALID);
    if (!m_pMask && !CreateMask(dc)) return FALSE;
    if (!m_pImage && !CreateImageDC(dc)) return FALSE;
    const int w = GetWidth(), h = GetHeight();
    CDC* bitmapDC = BitmapDC(dc);
    if (!bitmapDC) return FALSE;
    CDC* scratch = m_pImageDC;
    scratch->BitBlt(0, 0, w, h, dc, x, y, SRCCOPY);
    const COLORREF transparent = GetTransparentColor(bitmapDC, FALSE);
    auto invert = [&] {
        if (silhouette) {
            scratch->SetTextColor(silhouetteColor);
            scratch->SetBkColor(transparent);
            scratch->BitBlt(0, 0, w, h, m_pMaskDC, 0, 0, SRCINVERT);
        } else {
            scratch->BitBlt(0, 0, w, h, bitmapDC, 0, 0, SRCINVERT);
        }
    };
    invert();
    scratch->SetTextColor(RGB(0, 0, 0));
    scratch->SetBkColor(transparent);
    scratch->BitBlt(0, 0, w, h, m_pMaskDC, 0, 0, SRCAND);
    invert();
    return dc->BitBlt(x, y, w, h, scratch, 0, 0, SRCCOPY);
}

BOOL CQXBitmap::CreateMask(CDC* dc)
{
    DropMask(true);
    const int w = GetWidth(), h = GetHeight();
    CDC* bitmapDC = BitmapDC(dc);
    if (!bitmapDC || !SafeNew(m_pMaskDC) || !SafeNew(m_pMask)) {
        DropMask(false);
        return FALSE;
    }
    BOOL ok = m_pMaskDC->CreateCompatibleDC(dc) && m_pMask->CreateBitmap(w, h, 1, 1, nullptr);
    if (ok) {
        m_pOldMaskBitmap = m_pMaskDC->SelectObject(static_cast<CGdiObject*>(m_pMask));
        const COLORREF previous = bitmapDC->SetBkColor(GetTransparentColor(bitmapDC, FALSE));
        ok = m_pMaskDC->BitBlt(0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);
        bitmapDC->SetBkColor(previous);
    }
    if (!ok) DropMask(true);
    return ok;
}

BOOL CQXBitmap::CreateImageDC(CDC* dc)
{
    DropImage(true);
    if (!dc || !SafeNew(m_pImageDC) || !SafeNew(m_pImage)) {
        DropImage(false);
        return FALSE;
    }
    const BOOL ok =
        m_pImageDC->CreateCompatibleDC(dc) &&
        m_pImage->CreateBitmap(GetWidth(), GetHeight(), static_cast<UINT>(dc->GetDeviceCaps(PLANES)),
                               static_cast<UINT>(dc->GetDeviceCaps(BITSPIXEL)), nullptr);
    if (!ok) {
        DropImage(false);
        return FALSE;
    }
    m_pOldImageBitmap = m_pImageDC->SelectObject(static_cast<CGdiObject*>(m_pImage));
    return TRUE;
}

void CQXBitmap::DropMask(bool reselect)
{
    if (m_pMaskDC && m_pOldMaskBitmap && reselect)
        RunGuarded([this] { m_pMaskDC->SelectObject(m_pOldMaskBitmap); });
    m_pOldMaskBitmap = nullptr;
    SafeDelete(m_pMaskDC);
    SafeDelete(m_pMask);
}

void CQXBitmap::DropImage(bool reselect)
{
    if (m_pImageDC && m_pOldImageBitmap && reselect)
        RunGuarded([this] { m_pImageDC->SelectObject(m_pOldImageBitmap); });
    m_pOldImageBitmap = nullptr;
    SafeDelete(m_pImageDC);
    SafeDelete(m_pImage);
}

BOOL CQXBitmap::Colorize(const stColorMap& map)
{
    if (map.BaseColor == CLR_INVALID) return FALSE;
    CDC* dc = BitmapDC(nullptr);
    if (!dc) return FALSE;
    const int w = GetWidth(), h = GetHeight();
    const int baseGray = GetGrayLevel(map.BaseColor);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const COLORREF c = dc->GetPixel(x, y);
            if (map.KeyColor != CLR_INVALID && c == map.KeyColor) {
                if (map.KeyReplacement != CLR_INVALID) dc->SetPixel(x, y, map.KeyReplacement);
                continue;
            }
            if (map.MatchColor == CLR_INVALID) {
                const double g = GetGrayLevel(c) / 255.0;
                COLORREF out;
                if (map.TwoTone == 1)
                    out = BlendColors(map.BaseColor, g <= map.Threshold ? map.DarkColor : map.LightColor,
                                      2 * g);
                else
                    out = BlendColors(map.BaseColor, map.DarkColor, g);
                dc->SetPixel(x, y, (out & 0xFFFFFF) == kWhite ? kNearWhite : out);
                continue;
            }
            const int d = std::abs(GetRValue(c) - GetRValue(map.MatchColor)) +
                          std::abs(GetGValue(c) - GetGValue(map.MatchColor)) +
                          std::abs(GetBValue(c) - GetBValue(map.MatchColor));
            if (map.Tolerance <= 0) {
                if (d == 0) dc->SetPixel(x, y, map.BaseColor);
            } else if (d == 0) {
                dc->SetPixel(x, y, map.BaseColor);
            } else if (d <= map.Tolerance) {
                dc->SetPixel(x, y,
                             BlendColors(map.BaseColor, c, std::abs(GetGrayLevel(c) - baseGray) / 256.0));
            }
        }
    GetTransparentColor(dc, TRUE);
    return TRUE;
}
