// A packed device-independent bitmap (header, masks, colour table and rows in one movable global
// block) with pixel access at every bit depth, conversion between depths with palette reduction,
// and .bmp output; and the octree quantizer that finds an optimised palette.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/gui/DC.h"

class CDibData : public CObject {
    DECLARE_DYNAMIC(CDibData)
public:
    CDibData() = default;
    ~CDibData() override;

    BOOL Attach(HGLOBAL dib);
    HGLOBAL Detach();
    void Release();
    BOOL CreateFromBitmap(CBitmap* bitmap, WORD bits = 0);
    BOOL CreateFromHandle(HBITMAP bitmap, WORD bits = 0);
    // A block holding a header (and room for masks and colour table) that describes the bitmap.
    HGLOBAL CreateBitmapInfo(CBitmap* bitmap, WORD bits);

    int GetWidth() const { return m_pHeader ? m_pHeader->biWidth : 0; }
    int GetHeight() const
    {
        return m_pHeader ? (m_pHeader->biHeight < 0 ? -m_pHeader->biHeight : m_pHeader->biHeight) : 0;
    }
    WORD GetBitCount() const { return m_nBitCount; }
    int GetColorCount() const { return m_nColors; }
    const RGBQUAD* GetColors() const { return m_pColors; }
    const BITMAPINFOHEADER* GetHeader() const { return m_pHeader; }
    const CString& GetErrors() const { return m_strError; }
    // A copy of the error text the failing operations gathered; empty when nothing failed.
    CString GetErrorText() const { return m_strError; }

    // -1 outside the image or without data.
    int GetPixelIndex(int x, int y) const;
    BOOL SetPixelIndex(int x, int y, int value);
    COLORREF GetPixelColor(int x, int y) const;
    BOOL SetPixelColor(int x, int y, COLORREF color);
    // Smallest summed channel difference, first on ties; -1 without a palette.
    int GetNearestColorIndex(RGBQUAD color) const;
    BOOL SetColorTable(int first, int count, const RGBQUAD* colors);
    int GetOptimalPalette(RGBQUAD* colors, UINT maxColors, UINT colorBits);
    CDibData* CreateEmpty(WORD bits);
    CDibData* ConvertToBitCount(WORD bits, BOOL optimise);
    HBITMAP CreateDIBSection();
    BOOL CopyToBitmap(CBitmap* bitmap);
    BOOL SaveFile(LPCSTR path, HBITMAP bitmap, BOOL reread);

    HGLOBAL m_hDIB = nullptr;
    CString m_strError;
    BITMAPINFOHEADER* m_pHeader = nullptr;
    BYTE* m_pBits = nullptr;
    BYTE** m_ppRows = nullptr;
    RGBQUAD* m_pColors = nullptr;
    WORD m_nBitCount = 0;
    int m_nColors = 0;
    DWORD* m_pMasks = nullptr;
    WORD* m_pRightShifts = nullptr;
    WORD* m_pLeftShifts = nullptr;
    int m_nHeaderSize = sizeof(BITMAPINFOHEADER);
    int m_nMaskSize = 12;
    int m_nFileHeaderSize = sizeof(BITMAPFILEHEADER);
    int m_nDibSectionSize = sizeof(DIBSECTION);
    int m_nBitmapSize = sizeof(BITMAP);

private:
    void AddError(const CString& text);
    void ClearLayout();
    bool RefreshLayout();
    size_t TablesSize() const;
    DWORD ImageSize() const;
    bool Compressed() const;
};

class CQuantizer {
public:
    CQuantizer(UINT maxColors, UINT colorBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    void AddColor(BYTE r, BYTE g, BYTE b);
    void ReduceTree();
    void GetColorTable(RGBQUAD* colors) const;
    UINT GetColorCount() const { return m_nLeafCount; }
    bool HasReducibleNodes() const;

protected:
    struct Node;
    Node* m_pTree = nullptr;
    UINT m_nLeafCount = 0;
    Node* m_pReducibleNodes[9] = {};
    UINT m_nMaxColors;
    UINT m_nColorBits;
};

class CDibQuantizer : public CQuantizer {
public:
    using CQuantizer::CQuantizer;
    BOOL ProcessImage(const CDibData* image);
};
