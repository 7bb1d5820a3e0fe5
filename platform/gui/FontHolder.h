// OLE font objects: a font described by face, size in points, weight, character set and style,
// reachable early-bound (IFont) and by dispatch id (IFontDisp, the DISPID_FONT_ properties), with
// the GDI font it stands for; and CFontHolder, by which a control keeps one.
#pragma once

#include "platform/gui/OleControlTypes.h"

class CDC;
class CFont;

inline constexpr IID IID_IFont = QX_GUID("{BEF6E002-A874-101A-8BBA-00AA00300CAB}");
inline constexpr IID IID_IFontDisp = QX_GUID("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize; // points, in ten-thousandths
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};
using LPFONTDESC = FONTDESC*;

// Bold is a weight of 600 or more; setting it gives 700, clearing it 400.
struct IFont : IUnknown {
    QX_INTERFACE_IID(IID_IFont)
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Size)(CY* size) PURE;
    STDMETHOD(put_Size)(CY size) PURE;
    STDMETHOD(get_Bold)(BOOL* bold) PURE;
    STDMETHOD(put_Bold)(BOOL bold) PURE;
    STDMETHOD(get_Italic)(BOOL* italic) PURE;
    STDMETHOD(put_Italic)(BOOL italic) PURE;
    STDMETHOD(get_Underline)(BOOL* underline) PURE;
    STDMETHOD(put_Underline)(BOOL underline) PURE;
    STDMETHOD(get_Strikethrough)(BOOL* strikethrough) PURE;
    STDMETHOD(put_Strikethrough)(BOOL strikethrough) PURE;
    STDMETHOD(get_Weight)(SHORT* weight) PURE;
    STDMETHOD(put_Weight)(SHORT weight) PURE;
    STDMETHOD(get_Charset)(SHORT* charset) PURE;
    STDMETHOD(put_Charset)(SHORT charset) PURE;
    // The GDI font, owned by the font object (valid until its next change or its end).
    STDMETHOD(get_hFont)(HFONT* font) PURE;
    STDMETHOD(Clone)(IFont** out) PURE;
    // S_OK when both describe the same font, else S_FALSE.
    STDMETHOD(IsEqual)(IFont* other) PURE;
};
using LPFONT = IFont*;
using IFontDisp = IDispatch;
using LPFONTDISP = IDispatch*;

// A new font object (the standard font, 8-point MS Sans Serif, without a description).
QXGUI_API HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** out);
// The description of a GDI font as a font object's (a negative height is a character height in
// pixels, a positive one a cell height; both are taken at 96 DPI).
QXGUI_API FONTDESC QxFontDescFromLogFont(const LOGFONT& font, CString& faceHolder);
// The persisted form of a font and back (the streamed and keyed exchanges carry it as bytes).
QXGUI_API std::vector<BYTE> QxSaveFont(IFont* font);
QXGUI_API HRESULT QxLoadFont(const std::vector<BYTE>& bytes, IFont** out);

class QXGUI_API CFontHolder {
public:
    CFontHolder() = default;
    ~CFontHolder();
    CFontHolder(const CFontHolder&) = delete;
    CFontHolder& operator=(const CFontHolder&) = delete;

    // A fresh font: a clone of the ambient font when given, else of the description, else the
    // standard font.
    void InitializeFont(const FONTDESC* pFontDesc = nullptr, IDispatch* pFontDispAmbient = nullptr);
    // Keeps a clone of the given font (null: the standard font).
    void SetFont(IFont* pNewFont);
    void SetFontDispatch(IDispatch* pFontDisp);
    void ReleaseFont();
    // The font object as IFontDisp, with a reference for the caller.
    IDispatch* GetFontDispatch() const;
    HFONT GetFontHandle() const;
    // Selects the font into the DC; answers the font selected before.
    CFont* Select(CDC* pDC);
    BOOL GetLogFont(LOGFONT* font) const;

    IFont* m_pFont = nullptr;
};
