// Bitmaps held as DIB sections with their header, colour table and palette, read and written as
// .bmp files; and the skinned bitmap of every control, which draws itself transparently over any
// background and recolours itself to follow the colour scheme.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/gui/DC.h"

class CDib : public CBitmap {
    DECLARE_SERIAL(CDib)
public:
    CDib() = default;
    ~CDib() override;

    // Loading reads the archive's file as a .bmp file, storing writes one.
    void Serialize(CArchive& ar) override;
    void SaveToFile(CFile& file);
    // Raises CArchiveException: endOfFile when the file ends early, badIndex for a wrong header,
    // a compression other than BI_RGB or any other inconsistency.
    void LoadFromFile(CFile& file, CDC* reference);
    int GetColorTable(RGBQUAD* colors, int maximum);
    // Rebuilds the header and colour table from the section.
    void UpdateBitmapInfo();
    void CreatePalette();

    BITMAPINFO* m_pBMI = nullptr;
    int m_nColors = 0;
    CPalette m_Palette;
    int m_nInfoHeaderSize = sizeof(BITMAPINFOHEADER);
    int m_nFileHeaderSize = sizeof(BITMAPFILEHEADER);
    int m_nColorEntrySize = sizeof(RGBQUAD);
    int m_nDibSectionSize = sizeof(DIBSECTION);

protected:
    void FreeInfo();
};

// Recolouring instructions; a base colour of -1 disables the call.
struct stColorMap {
    COLORREF BaseColor = CLR_INVALID;
    COLORREF KeyReplacement = CLR_INVALID;
    COLORREF MatchColor = CLR_INVALID; // -1 selects tint mode
    COLORREF KeyColor = CLR_INVALID;
    COLORREF DarkColor = 0;
    COLORREF LightColor = 0;
    int TwoTone = 0;
    double Threshold = 0.5;
    int Tolerance = 0;
};

class CQXBitmap : public CDib {
    DECLARE_SERIAL(CQXBitmap)
public:
    CQXBitmap() = default;
    ~CQXBitmap() override;

    int GetWidth();
    int GetHeight();
    COLORREF GetTransparentColor(CDC* dc, BOOL refresh);
    COLORREF SetTransparentColor(COLORREF color);
    void SetTransparentPoint(int x, int y);
    BOOL Draw(CDC* dc, int x, int y, DWORD rop);
    BOOL DrawTransparentBlt(CDC* dc, int x, int y, COLORREF key);
    BOOL DrawTransparent(CDC* dc, int x, int y, BOOL silhouette, COLORREF silhouetteColor);
    BOOL CreateMask(CDC* dc);
    BOOL CreateImageDC(CDC* dc);
    BOOL Colorize(const stColorMap& map);

    int m_nWidth = 0;
    int m_nHeight = 0;
    BOOL m_bUseTransparentBlt = FALSE;
    CBitmap* m_pMask = nullptr;
    CBitmap* m_pImage = nullptr;
    CGdiObject* m_pOldMaskBitmap = nullptr;
    CGdiObject* m_pOldImageBitmap = nullptr;
    // What the DC held before, as a handle: the wrapper SelectObject answers is temporary.
    HGDIOBJ m_hOldBitmap = nullptr;
    CDC* m_pImageDC = nullptr;
    CDC* m_pMaskDC = nullptr;
    CDC* m_pBitmapDC = nullptr;
    COLORREF m_crTransparent = CLR_INVALID;
    POINT m_ptTransparent{0, -1}; // y -1: the bottom row

private:
    void DropMask(bool reselect);
    void DropImage(bool reselect);
    // The DC that keeps this bitmap selected between draws.
    CDC* BitmapDC(CDC* compatible);
    POINT TransparentPoint();
};
