// OLE picture objects (a bitmap or nothing, with its size in HIMETRIC), reachable early-bound
// (IPicture) and by dispatch id (IPictureDisp); and CPictureHolder, by which a control keeps one.
#pragma once

#include <vector>

#include "platform/gui/OleControlTypes.h"

class CBitmap;
class CDC;

inline constexpr IID IID_IPicture = QX_GUID("{7BF80980-BF32-101A-8BBB-00AA00300CAB}");
inline constexpr IID IID_IPictureDisp = QX_GUID("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4

struct PICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HICON hicon;
        } icon;
    };
};

struct IPicture : IUnknown {
    QX_INTERFACE_IID(IID_IPicture)
    STDMETHOD(get_Handle)(OLE_HANDLE* handle) PURE;
    STDMETHOD(get_Type)(SHORT* type) PURE;
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) PURE;
    // Stretches the whole picture onto (x, y, cx, cy) of the DC.
    STDMETHOD(Render)(HDC dc, LONG x, LONG y, LONG cx, LONG cy) PURE;
};
using LPPICTURE = IPicture*;
using IPictureDisp = IDispatch;
using LPPICTUREDISP = IDispatch*;

// A new picture; with own the object deletes the bitmap at its end.
QXGUI_API HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** out);

class QXGUI_API CPictureHolder {
public:
    CPictureHolder() = default;
    ~CPictureHolder();
    CPictureHolder(const CPictureHolder&) = delete;
    CPictureHolder& operator=(const CPictureHolder&) = delete;

    BOOL CreateEmpty();
    // With bTransferOwnership the picture deletes the bitmap at its end.
    BOOL CreateFromBitmap(HBITMAP hbm, HPALETTE hpal = nullptr, BOOL bTransferOwnership = TRUE);
    BOOL CreateFromBitmap(CBitmap* pBitmap, BOOL bTransferOwnership = FALSE);
    short GetType() const;
    // With a reference for the caller; null when there is no picture.
    IDispatch* GetPictureDispatch() const;
    void SetPictureDispatch(IDispatch* pDisp);
    void Render(CDC* pDC, const RECT& rcRender, const RECT& rcWBounds);
    // The persisted form: the bitmap as a .bmp, nothing for an empty picture.
    std::vector<BYTE> Save() const;
    BOOL Load(const std::vector<BYTE>& bytes);

    IPicture* m_pPict = nullptr;
};
