// Icons and image lists: images of one size with their masks, drawn transparently. The class
// library's CImageList wraps the handle.
#pragma once

#include "platform/gui/Gdi.h"

QX_DECLARE_HANDLE(HIMAGELIST);

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define ILD_MASK 0x0010u
#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u

struct IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};

// An icon keeps copies of its two bitmaps: the mask (1 where the background shows) and the colour
// image (black where the mask is 1).
QXGUI_API HICON CreateIconIndirect(const ICONINFO* info);
// The caller owns the two bitmaps it receives.
QXGUI_API BOOL GetIconInfo(HICON icon, ICONINFO* info);
QXGUI_API HICON CopyIcon(HICON icon);
// An icon resource (an .ico file in the module's resource table) at its first image's size; pixels
// that are more than half transparent show the background. Null when there is no such icon.
QXGUI_API HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// A cursor of a module's resources (its .cur file), shared: the same handle for each call. NULL
// when the module has no such cursor.
QXGUI_API HCURSOR QxLoadCursorResource(HINSTANCE instance, LPCSTR name);
QXGUI_API BOOL DestroyIcon(HICON icon);
// Width and height 0: the icon's own size.
QXGUI_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                          HBRUSH background, UINT flags);
QXGUI_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

QXGUI_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
QXGUI_API BOOL ImageList_Destroy(HIMAGELIST list);
QXGUI_API HIMAGELIST ImageList_Duplicate(HIMAGELIST list);
QXGUI_API int ImageList_GetImageCount(HIMAGELIST list);
QXGUI_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// A bitmap as wide as several images adds them all; answers the index of the first, or -1.
QXGUI_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of the mask colour become transparent.
QXGUI_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// -1 appends.
QXGUI_API int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// -1 removes every image.
QXGUI_API BOOL ImageList_Remove(HIMAGELIST list, int index);
QXGUI_API COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
QXGUI_API COLORREF ImageList_GetBkColor(HIMAGELIST list);
QXGUI_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// The bitmaps in the info stay the list's own.
QXGUI_API BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
QXGUI_API HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
