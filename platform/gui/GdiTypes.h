// Records and constants of GDI as the system's drawing code uses them, with Windows sizes.
#pragma once

#include "platform/core/wintypes.h"

// ---- records -------------------------------------------------------------------------------------
struct LOGPEN {
    UINT lopnStyle;
    // Only x holds the width; MakePen sets y to 0.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Wide enough for a pointer because it holds either an HS_ value or, for BS_PATTERN, a bitmap
    // handle.
    ULONG_PTR lbHatch;
};

// Counts the terminator, so a face name has at most 31 characters.
#define LF_FACESIZE 32
struct LOGFONT {
    // A negative value asks for a character height, a positive one for a cell height that includes
    // internal leading; the stock fonts use negative ones.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, so 900 is text running straight up.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONTA = LOGFONT;
using LPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
    // The sum of ascent and descent; internal leading is part of it, external leading is not.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    CHAR tmFirstChar;
    CHAR tmLastChar;
    CHAR tmDefaultChar;
    CHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included, so it can be more than width times pixel
    // size.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    // Null unless the bitmap is a DIB section.
    LPVOID bmBits;
};
// Four LONGs and two WORDs make 20 bytes, padding brings the pointer to offset 24, and its 8 bytes
// end at 32.
static_assert(sizeof(BITMAP) == 32, "BITMAP holds a pointer");

#pragma pack(push, 2)
// The header is read and written as raw file bytes. Without the 2-byte packing bfSize would move
// from offset 2 to 4 and the record would grow to 16 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "the file header is packed");

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive for bottom-up rows, negative for top-down ones.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // Stride times the number of rows, as FillDibHeader computes it, so row padding is counted.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // FillDibHeader sets the colour table's length here up to 8 bits per pixel and 0 above.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Three 4-byte fields, two WORDs and six more 4-byte fields add up to 40; code that finds the
// colour table behind the header depends on it.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "Windows layout");
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

// Blue comes first, the reverse of PALETTEENTRY and of COLORREF, so converting between them swaps
// red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length; a 256-colour image needs a block with room for all
    // its entries, not sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    // Red, green and blue channel masks; GetObject fills them from 16 bits per pixel up and leaves
    // them 0 below.
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
// 32, 40 and 12 bytes end at 84, the handle is aligned to 88, and the offset ends at 100, which is
// padded to 104. GetObject compares the caller's size with this.
static_assert(sizeof(DIBSECTION) == 104, "DIBSECTION holds pointers");

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // The first of palNumEntries entries that follow one another in the same block.
    PALETTEENTRY palPalEntry[1];
};
using LPLOGPALETTE = LOGPALETTE*;

using COLOR16 = USHORT;
// The channels have 16 bits with the usual 8-bit value in the high byte, so full intensity is
// written 0xFF00.
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
// Both numbers are indexes into the TRIVERTEX array, not coordinates.
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source: 255 leaves it as it is, 0 makes it invisible. It applies on top of
    // the pixels' own alpha when AlphaFormat is AC_SRC_ALPHA.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    // Written by the call, unlike the fields above it, which the caller sets.
    UINT uiLengthDrawn;
};
using LPDRAWTEXTPARAMS = DRAWTEXTPARAMS*;

struct ICONINFO {
    // TRUE for an icon, FALSE for a cursor; the hot spot matters for the latter.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

// ---- object kinds and stock objects -------------------------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// GetObjectType answers this for a memory DC and OBJ_DC for other DCs; neither is the type of a
// GdiObject in this numbering's use there.
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The numbering skips 9, so a loop over the stock indexes has to expect an empty place there.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// ---- pens and brushes ---------------------------------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Separates the line style from the cap, join and type bits: 0x00010201, a geometric dashed pen
// with flat caps, masks to 1, PS_DASH.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
// Zero, so it cannot be tested as a bit; a pen is cosmetic when PS_GEOMETRIC is absent.
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
// CreateBrushIndirect does not take this style and answers null for it.
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
// The highest hatch CreateHatchBrush accepts; it checks the range from HS_HORIZONTAL up to here.
#define HS_DIAGCROSS 5

// ---- fonts --------------------------------------------------------------------------------------
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_LH_ANGLES 0x10
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// ---- DC attributes ------------------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT, so the horizontal setting has to be compared as a whole: align & 6
// is 6 for centred and 2 for right-aligned. TA_BASELINE contains TA_BOTTOM in the same way.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// A code less one is a truth table whose bit 2P + D is the result for pen bit P and destination
// bit D. R2_XORPEN gives 6, binary 0110, which is set where the two differ.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define ALTERNATE 1
#define WINDING 2

#define MM_TEXT 1

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// ---- raster operations --------------------------------------------------------------------------
#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 of these codes are a truth table: bit 4P + 2S + D is the result for pattern,
// source and destination. Here 0xEE lacks only bits 0 and 4, where source and destination are both
// 0, which makes it an OR.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
// MaskBlt's two operations in one: the foreground in the low 24 bits, the background above.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back)
{
    // The background's operation byte moves from bits 16-23 to 24-31 and the rest of it is masked
    // off. SRCCOPY over DSTINVERT gives 0x55CC0020. The foreground's top byte must be 0, or it
    // would mix with the background's.
    return ((back << 8) & 0xFF000000u) | fore;
}

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

#define GRADIENT_FILL_RECT_H 0x00000000u
#define GRADIENT_FILL_RECT_V 0x00000001u
// The mode also fixes the mesh type: GRADIENT_TRIANGLE records for this one, GRADIENT_RECT for the
// other two.
#define GRADIENT_FILL_TRIANGLE 0x00000002u

// ---- bitmaps ------------------------------------------------------------------------------------
#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u
// The letters read as a little-endian word: 0x42 is the first byte in the file, 0x4D the second.
constexpr WORD kBmpFileType = 0x4D42; // "BM"

#define OBM_CHECK 32760

// ---- regions ------------------------------------------------------------------------------------
#define ERROR 0
// From here to COMPLEXREGION the values tell how complex a region is; an empty region is 1 and
// thus distinct from failure, which is 0.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- text ---------------------------------------------------------------------------------------
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
// DT_TOP and DT_LEFT are 0, so they hold when the bits for the other alignments are absent and
// cannot be tested themselves.
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
// Measures the text and updates the rectangle instead of drawing.
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_RTLREADING 0x00020000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_NOFULLWIDTHCHARBREAK 0x00080000u
#define DT_HIDEPREFIX 0x00100000u
#define DT_PREFIXONLY 0x00200000u

#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// ---- 3-D edges ----------------------------------------------------------------------------------
#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
// An edge is one outer and one inner ring; raised outside with sunken inside gives EDGE_BUMP, the
// opposite EDGE_ETCHED.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800u
#define BF_ADJUST 0x2000u

// ---- device capabilities ------------------------------------------------------------------------
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define TECHNOLOGY 2
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// An answer to the TECHNOLOGY query, not a text format, although it shares the prefix and the
// value of DT_CENTER.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// ---- escapes and printing -----------------------------------------------------------------------
#define QUERYESCSUPPORT 8
#define SP_ERROR (-1)
#ifndef ERROR_INVALID_PRINTER_NAME
// Guarded because a header with system error codes may have defined it already.
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif
