// The class library's GDI classes: objects that own a GDI handle, and CDC with its output and
// attribute handles. Objects from FromHandle are temporary wrappers owned by the calling thread.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

// Base of the pen, brush, font, bitmap, palette and region wrappers below. The derived classes add
// creators and typed views of the same handle but no data of their own, so one destructor and one
// handle field serve all of them.
class QXGUI_API CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    // Deletes the object it still holds.
    ~CGdiObject() override;

    // Null means that no object is held. The conversion operators of the derived classes cast this
    // field without checking its type, so a wrapper must hold a handle of its own kind.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    // Reads the field through this, so the wrapper itself must exist; only the handle inside it
    // may be null.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    // A wrapper of the calling thread for a handle (NULL for none); do not delete it.
    static CGdiObject* FromHandle(HGDIOBJ object);
    // Frees the calling thread's temporary wrappers (the idle time of the message loop).
    static void DeleteTempMap();
};

class QXGUI_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(LOGPEN* pen);
    // Passes the structure's own size, so the copy is bounded by what the caller's buffer can
    // hold. GetLogBrush, GetLogFont and GetBitmap follow the same pattern.
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
    static CPen* FromHandle(HPEN pen);
};

class QXGUI_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // The class keyword in the parameter also declares CBitmap, whose definition comes further
    // down. The parameters written as class CDC work the same way.
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
    static CBrush* FromHandle(HBRUSH brush);
};

class QXGUI_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    // Tenths of a point at 96 DPI.
    BOOL CreatePointFont(int pointSize, LPCSTR faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
    static CFont* FromHandle(HFONT font);
};

class QXGUI_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    BOOL LoadOEMBitmap(UINT id);
    int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
    CSize GetBitmapDimension() const;
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class QXGUI_API CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(LOGPALETTE* palette);
    BOOL CreateHalftonePalette(class CDC* dc);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    static CPalette* FromHandle(HPALETTE palette);
};

class QXGUI_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    // With RGN_COPY only the first operand counts, which is why the second can be null.
    int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(LPRECT box) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    void SetRectRgn(int left, int top, int right, int bottom);
    static CRgn* FromHandle(HRGN region);
};

// Holds two handles: the inline drawing and printing calls use m_hDC, while the inline attribute
// getters, coordinate conversions and text metrics use m_hAttribDC. The two can name different
// DCs, for example to draw on one device with the measures of another. A new method has to pick
// the handle that matches its job, or its results go wrong as soon as the handles differ.
class QXGUI_API CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    // Deletes the DC it still holds.
    ~CDC() override;

    // The output handle, which receives the drawing. It is also what the HDC conversion and
    // GetSafeHdc give.
    HDC m_hDC = nullptr;
    // The attribute handle, asked for colours, modes, device capabilities and text metrics. While
    // it is null those queries have no DC to read, even if m_hDC is set.
    HDC m_hAttribDC = nullptr;
    // Only reported by IsPrinting; the inline calls of this class behave the same whatever it
    // holds.
    BOOL m_bPrinting = FALSE;

    // Passing a CDC to a global GDI function hands over the output handle. A query made that way
    // therefore bypasses m_hAttribDC.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL IsPrinting() const { return m_bPrinting; }
    static CDC* FromHandle(HDC dc);
    // Pointers from FromHandle end here, so do not keep one in a member or across a return to the
    // message loop. Keep the HDC and wrap it again.
    static void DeleteTempMap();

    BOOL Attach(HDC dc);
    HDC Detach();
    // Only overwrites the field: the former handle is neither deleted nor remembered, so the
    // caller must keep it if it still has to be freed or put back. Being virtual, it lets a
    // derived class react when the handle changes.
    virtual void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
    virtual void SetOutputDC(HDC dc) { m_hDC = dc; }
    // Forgets the handle without deleting the DC behind it. ReleaseOutputDC does the same for
    // m_hDC, and after that call the destructor no longer has that DC to delete.
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // ---- objects and state
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    virtual CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Answers an int where the other overloads answer the previous object. The global SelectObject
    // turns a region into the new clip and gives a complexity code, so there is nothing to select
    // back afterwards.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    // Takes raw handles. A bare nullptr fits several of these overloads equally well and does not
    // compile, so cast it to the kind that is meant.
    HGDIOBJ SelectObject(HGDIOBJ object);
    virtual CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL background);
    // Answers 0 because no palette entries are remapped, in line with GetDeviceCaps, which reports
    // a SIZEPALETTE of 0.
    UINT RealizePalette() { return 0; }
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    virtual int SaveDC();
    virtual BOOL RestoreDC(int saved);
    virtual COLORREF SetTextColor(COLORREF color);
    // Reads the attribute DC, as the other inline getters do, and gives CLR_INVALID when that
    // handle names no DC. Check for that value before using the result as a colour.
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    virtual COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int SetBkMode(int mode);
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
    int SetROP2(int rop2);
    int GetROP2() const { return ::GetROP2(m_hAttribDC); }
    int SetStretchBltMode(int mode);
    int SetPolyFillMode(int mode);
    int SetMapMode(int mode);
    int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    virtual CPoint SetWindowOrg(int x, int y);
    // Forwards to the virtual x, y form, so a derived class that overrides that form changes both.
    // Such an override hides this overload by name in the derived class unless it adds a using
    // declaration. The same holds for the other pairs with a virtual form.
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    virtual CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    // Converts the points in place, so copy them first if the logical values are still needed.
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hAttribDC, points, count); }
    // A RECT is four LONGs in the order left, top, right, bottom, so it can be read as two POINTs.
    // The count of 2 converts both corners.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hAttribDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

    // ---- clipping
    virtual int GetClipBox(LPRECT rect) const;
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    // The rectangle is read at once and must not be null. The same goes for the other overloads
    // here that take a rectangle apart.
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    virtual BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    virtual BOOL RectVisible(LPCRECT rect) const;

    // ---- drawing
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    // The points are a start point followed by three for each curve, so two joined curves need 7.
    // The count is cast to an unsigned type, where a negative value would turn into a huge one.
    BOOL PolyBezier(const POINT* points, int count)
    {
        return ::PolyBezier(m_hDC, points, static_cast<DWORD>(count));
    }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    // The POINT is not a position here: x and y carry the width and height of the corner ellipse.
    BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    // The brush must not be null, since its handle is read before the call. It is passed directly,
    // so the brush selected in the DC stays as it is; FrameRect works the same way.
    void FillRect(LPCRECT rect, CBrush* brush)
    {
        ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->GetSafeHandle()));
    }
    void FrameRect(LPCRECT rect, CBrush* brush)
    {
        ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->GetSafeHandle()));
    }
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    // Has no brush parameter because it paints with the brush selected in the DC. The region must
    // not be null.
    BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, static_cast<HRGN>(region->GetSafeHandle())); }
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // Reads from the output DC although it is a query: the pixels are on the surface that is drawn
    // on, not on the attribute DC.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // Inverts the frame of `rect` (`size` thick) with the brush's pattern and, when `lastRect` is
    // given, the last one with its own brush (the same brush when null), so that moving a frame
    // removes the old one by the same XOR. A frame too thin to have an inside inverts its rectangle
    // once; a null brush uses the one selected.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush = nullptr,
                      CBrush* lastBrush = nullptr);
    BOOL BitBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, DWORD rop);
    // The mask is a reference because it is required. Its own mx and my offsets let one mask
    // bitmap serve several parts of a picture.
    BOOL MaskBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, CBitmap& mask, int mx, int my,
                 DWORD rop4);
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh,
                        UINT transparent);
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh,
                    BLENDFUNCTION blend);
    // The type behind mesh depends on mode: GRADIENT_RECT entries for the two rectangle modes,
    // GRADIENT_TRIANGLE entries for the triangle mode. meshCount counts those entries, not bytes,
    // and each entry holds indexes into vertices.
    BOOL GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, DWORD mode)
    {
        return ::GradientFill(m_hDC, vertices, count, mesh, meshCount, mode);
    }

    // ---- text
    virtual BOOL TextOut(int x, int y, LPCSTR text, int length);
    // The length comes from the string object, not from a search for the terminator. It calls the
    // virtual form, so an override sees this text too.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx);
    // When dx is given it must hold an advance for each of the length characters, because the
    // array carries no count of its own.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx)
    {
        return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
    }
    virtual CSize TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabPositions,
                                int tabOrigin);
    // The rectangle is not const because DT_CALCRECT writes the measured size back into it instead
    // of drawing.
    virtual int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format)
    {
        return DrawText(text, text.GetLength(), rect, format);
    }
    // The text is not const, unlike in DrawText: DT_MODIFYSTRING together with an ellipsis flag
    // lets the call change the buffer. Do not pass a literal or shared string memory with that
    // flag.
    virtual int DrawTextEx(LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
    virtual BOOL GrayString(CBrush* brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y,
                            int width, int height);
    virtual int Escape(int escape, int inCount, LPCSTR inData, LPVOID outData);
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    CSize GetOutputTextExtent(const CString& text) const;
    // Measures with the attribute DC. Layout based on these numbers fits the output only while the
    // font selected there matches the one used for drawing.
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetrics(m_hAttribDC, metrics); }
    int GetTextFace(int count, LPSTR face) const { return ::GetTextFace(m_hAttribDC, count, face); }

    // ---- printing
    int StartDoc(LPCSTR documentName);
    // Opens a print job. The order is StartDoc, then StartPage and EndPage around each page, then
    // EndDoc; a result of zero or less means the job did not start and no page may follow.
    int StartDoc(DOCINFO* info) { return ::StartDoc(m_hDC, info); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    // Ends the job in place of EndDoc and drops it, so call one or the other for a job, not both.
    int AbortDoc() { return ::AbortDoc(m_hDC); }
};
