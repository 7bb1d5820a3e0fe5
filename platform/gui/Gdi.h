// GDI: objects behind validated handles, device contexts over retained images, and the drawing
// functions with GDI's pixel rules. Any thread may draw; a bitmap or surface is drawn by one thread
// at a time under its own lock.
#pragma once

#include "platform/core/Exception.h"
#include "platform/gui/GdiTypes.h"

#define QXGUI_API QX_EXPORT

// ---- objects ------------------------------------------------------------------------------------
QXGUI_API HPEN CreatePen(int style, int width, COLORREF color);
QXGUI_API HPEN CreatePenIndirect(const LOGPEN* pen);
// Only the geometric solid and styled forms with a solid brush; the style bits are kept.
QXGUI_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                            const DWORD* styles);
QXGUI_API HBRUSH CreateSolidBrush(COLORREF color);
QXGUI_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
QXGUI_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
QXGUI_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
QXGUI_API HFONT CreateFontIndirect(const LOGFONT* font);
QXGUI_API HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                           DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                           DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
QXGUI_API HPALETTE CreatePalette(const LOGPALETTE* palette);
QXGUI_API HPALETTE CreateHalftonePalette(HDC dc);
QXGUI_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
QXGUI_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
QXGUI_API HGDIOBJ GetStockObject(int index);
// Stock objects are never deleted; an object selected into a DC lives on until it is deselected.
QXGUI_API BOOL DeleteObject(HGDIOBJ object);
// With a null buffer: the size GetObject would write. Bitmaps answer sizeof(DIBSECTION) for a
// DIB section when the buffer is that large, else sizeof(BITMAP).
QXGUI_API int GetObject(HGDIOBJ object, int size, LPVOID buffer);
QXGUI_API DWORD GetObjectType(HGDIOBJ object);
// Live GDI objects and DCs of the process (stock objects excluded), for leak checks in tests.
QXGUI_API int QxLiveGdiObjectCount();

// ---- bitmaps ------------------------------------------------------------------------------------
// Planes must be 1; bits per pixel 1 (monochrome), 4, 8, 16, 24 or 32; rows are word-aligned.
QXGUI_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// The DC's format: 32-bit colour, or monochrome for a memory DC that still holds its first bitmap.
QXGUI_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Rows in the Windows layout (bottom-up for a positive height, 4-byte stride) in a buffer the
// section owns; *bits points at it.
QXGUI_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                   DWORD offset);
QXGUI_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
                        UINT usage);
QXGUI_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                        const BITMAPINFO* info, UINT usage);
QXGUI_API UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
QXGUI_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
// The stock bitmaps (OBM_CHECK: a 16 x 16 tick, black on white).
QXGUI_API HBITMAP LoadOEMBitmap(int id);

// ---- device contexts ----------------------------------------------------------------------------
// A memory DC holding a 1 x 1 monochrome bitmap; null: compatible with the screen.
QXGUI_API HDC CreateCompatibleDC(HDC dc);
QXGUI_API BOOL DeleteDC(HDC dc);
// A DC that measures like the screen but draws nowhere.
QXGUI_API HDC CreateScreenInfoDC();
QXGUI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Region selection copies the region into the clip; answers the clip's complexity.
QXGUI_API int SelectClipRgn(HDC dc, HRGN region);
QXGUI_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
QXGUI_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
QXGUI_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
QXGUI_API int GetClipBox(HDC dc, LPRECT rect);
// 1 when the DC has a clip region (copied into region), 0 when it has none.
QXGUI_API int GetClipRgn(HDC dc, HRGN region);
QXGUI_API BOOL PtVisible(HDC dc, int x, int y);
QXGUI_API BOOL RectVisible(HDC dc, const RECT* rect);
QXGUI_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
QXGUI_API int SaveDC(HDC dc);
// A negative index counts back from the last save.
QXGUI_API BOOL RestoreDC(HDC dc, int saved);
QXGUI_API COLORREF SetTextColor(HDC dc, COLORREF color);
QXGUI_API COLORREF GetTextColor(HDC dc);
QXGUI_API COLORREF SetBkColor(HDC dc, COLORREF color);
QXGUI_API COLORREF GetBkColor(HDC dc);
QXGUI_API int SetBkMode(HDC dc, int mode);
QXGUI_API int GetBkMode(HDC dc);
QXGUI_API UINT SetTextAlign(HDC dc, UINT align);
QXGUI_API UINT GetTextAlign(HDC dc);
QXGUI_API int SetROP2(HDC dc, int rop2);
QXGUI_API int GetROP2(HDC dc);
QXGUI_API int SetStretchBltMode(HDC dc, int mode);
QXGUI_API int GetStretchBltMode(HDC dc);
QXGUI_API int SetPolyFillMode(HDC dc, int mode);
QXGUI_API int SetMapMode(HDC dc, int mode);
QXGUI_API int GetMapMode(HDC dc);
QXGUI_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
QXGUI_API BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
QXGUI_API BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
QXGUI_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
QXGUI_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
QXGUI_API BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
QXGUI_API BOOL LPtoDP(HDC dc, LPPOINT points, int count);
QXGUI_API BOOL DPtoLP(HDC dc, LPPOINT points, int count);
QXGUI_API int GetDeviceCaps(HDC dc, int index);
QXGUI_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
QXGUI_API COLORREF SetDCPenColor(HDC dc, COLORREF color);

// ---- lines and shapes ---------------------------------------------------------------------------
QXGUI_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
QXGUI_API BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
// The end pixel is left out, as GDI does.
QXGUI_API BOOL LineTo(HDC dc, int x, int y);
QXGUI_API BOOL Polyline(HDC dc, const POINT* points, int count);
QXGUI_API BOOL PolylineTo(HDC dc, const POINT* points, int count);
// Cubic segments: 1 + 3n points.
QXGUI_API BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
QXGUI_API BOOL Polygon(HDC dc, const POINT* points, int count);
// Shapes stay inside their box: right and bottom are excluded, the pen draws inside.
QXGUI_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
QXGUI_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
QXGUI_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Counter-clockwise from the radial through (x1, y1) to the radial through (x2, y2).
QXGUI_API BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
QXGUI_API BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
QXGUI_API BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// Fills exclude right and bottom.
QXGUI_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
QXGUI_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
QXGUI_API BOOL InvertRect(HDC dc, const RECT* rect);
QXGUI_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
QXGUI_API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
QXGUI_API BOOL PaintRgn(HDC dc, HRGN region);
QXGUI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
QXGUI_API COLORREF GetPixel(HDC dc, int x, int y);
QXGUI_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
// A 3-D edge in the system colours: BDR_* bits pick the outer and inner ring, BF_* the sides;
// BF_MIDDLE fills the rest, BF_ADJUST shrinks *rect to it.
QXGUI_API BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

// ---- block transfers ----------------------------------------------------------------------------
QXGUI_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
QXGUI_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
QXGUI_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                          int sourceWidth, int sourceHeight, DWORD rop);
// The mask's 1 bits take the foreground operation, its 0 bits the background one.
QXGUI_API BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                       HBITMAP mask, int mx, int my, DWORD rop4);
QXGUI_API BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                              int sourceWidth, int sourceHeight, UINT transparent);
// Premultiplied source over destination.
QXGUI_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                          int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
QXGUI_API BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                            ULONG mode);
// A smooth stretch (what the Windows form drew with its imaging library); falls back to StretchBlt
// in HALFTONE mode when the smooth path fails.
QXGUI_API BOOL QxHighQualityStretch(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                                    int sourceWidth, int sourceHeight);
// Tests force the smooth path to fail.
QXGUI_API void QxForceHighQualityStretchFailure(bool fail);
// Whether the smooth path is forced to fail, for callers that fall back in their own way.
QXGUI_API bool QxHighQualityStretchFailureForced();

// ---- regions ------------------------------------------------------------------------------------
QXGUI_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
QXGUI_API HRGN CreateRectRgnIndirect(const RECT* rect);
QXGUI_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
QXGUI_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
QXGUI_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
QXGUI_API int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
QXGUI_API int OffsetRgn(HRGN region, int dx, int dy);
QXGUI_API int GetRgnBox(HRGN region, LPRECT box);
QXGUI_API BOOL PtInRegion(HRGN region, int x, int y);
QXGUI_API BOOL RectInRegion(HRGN region, const RECT* rect);
QXGUI_API BOOL EqualRgn(HRGN a, HRGN b);
QXGUI_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// ---- text ---------------------------------------------------------------------------------------
QXGUI_API BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
QXGUI_API BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                          const INT* dx);
// A length of -1 means up to the terminator. Answers the height of the text.
QXGUI_API int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
QXGUI_API int DrawTextEx(HDC dc, LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
// Answers the extent, width in the low word, height in the high word.
QXGUI_API LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int length, int tabCount,
                             const INT* tabPositions, int tabOrigin);
using GRAYSTRINGPROC = BOOL (*)(HDC, LPARAM, int);
QXGUI_API BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y,
                          int width, int height);
QXGUI_API BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size);
QXGUI_API BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
QXGUI_API int GetTextFace(HDC dc, int count, LPSTR face);
// No escapes are supported but the query itself.
QXGUI_API int Escape(HDC dc, int escape, int inCount, LPCSTR inData, LPVOID outData);

// ---- printing -----------------------------------------------------------------------------------
// A printer DC that paints each page into an image at 300 dpi; NULL for a printer name the system
// does not know (last error ERROR_INVALID_PRINTER_NAME). An empty name: a page-image printer of
// the given page size in pixels, for tests and previews.
QXGUI_API HDC QxCreatePrinterDC(LPCSTR printerName, int pageWidth = 2550, int pageHeight = 3300);
// What the print dialog chose: a printer by name, or a PDF file the user named (which wins), the
// copies, and the pages to print (1-based, 0 for all). Pages are drawn on the page image as always
// and, from StartDoc on, reach the printer or the file at each EndPage; the file is written only
// once a page reaches it. DOCINFO's lpszOutput names a PDF file too.
struct QxPrintJob {
    LPCSTR printer = nullptr;
    LPCSTR outputFile = nullptr;
    int copies = 1;
    int fromPage = 0, toPage = 0;
};
QXGUI_API HDC QxCreatePrintJobDC(const QxPrintJob& job, int pageWidth = 2550, int pageHeight = 3300);
// The printer the print dialogs start with: the one chosen in print setup or on the command line,
// else the desktop's default. An empty name goes back to the desktop's.
QXGUI_API void QxSetDefaultPrinterName(LPCSTR name);
QXGUI_API CString QxDefaultPrinterName();
QXGUI_API int StartDoc(HDC dc, const DOCINFO* info);
QXGUI_API int StartPage(HDC dc);
QXGUI_API int EndPage(HDC dc);
QXGUI_API int EndDoc(HDC dc);
QXGUI_API int AbortDoc(HDC dc);
// Pages finished on a page-image printer so far.
QXGUI_API int QxPrinterPageCount(HDC dc);
// TRUE for a printer DC.
QXGUI_API BOOL QxIsPrinterDC(HDC dc);

// ---- images out ---------------------------------------------------------------------------------
// Writes what the DC's bitmap holds as a PNG file (tests, snapshots).
QXGUI_API BOOL QxWriteDCToPng(HDC dc, LPCSTR path);
QXGUI_API BOOL QxWritePrinterPageToPng(HDC dc, int page, LPCSTR path);
