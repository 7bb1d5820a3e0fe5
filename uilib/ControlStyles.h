// The colouring of the suite's controls, lists, headers and skinned bitmaps by a colour scheme:
// one home for every window that skins its children (the skinned dialog, the data retrieval
// program's form view). Each routine takes the scheme and the style values its caller read from
// the control appearance settings; a control without a window is left alone, and a property the
// control refuses is traced under the owner's name and ends only that control.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CColorScheme;
class CListCtrlExt;
class CHeaderCtrlExt;
class CQXBitmap;
class CQXButtonCtrl;
class CQXCheckCtrl;
class CQXGroupCtrl;
class CQXRadioCtrl;
class CQXSliderCtrl;
class CQXStaticCtrl;

// What every routine reads besides the control: the scheme, the caller's appearance values and
// the name its traces carry.
struct stControlLook {
    const CColorScheme& Scheme;
    CString Owner;
    int GroupStyle = 0;
    int ButtonStyle = 0;
    int ButtonSides = 0;
    int CheckScheme = 0;
    int SliderButton = 0;
    int BitmapTolerance = 0;
};

// ColorTextHighlight, ColorBtnFace, BackColor (the lightest colour), ButtonStyle, ButtonSides.
// `highlight` names the scheme of the text highlight (null: the look's).
void ApplyButtonStyle(CQXButtonCtrl* button, const stControlLook& look,
                      const CColorScheme* highlight = nullptr);
// The check box's face and type by the look's CheckScheme, then its background and text colour;
// `face` (CLR_INVALID: the scheme's) is the face of the plain scheme.
void ApplyCheckStyle(CQXCheckCtrl* box, const stControlLook& look, COLORREF face, COLORREF background);
// The rounded, shadowed group box; the border width is the caller's.
void ApplyGroupStyle(CQXGroupCtrl* group, const stControlLook& look, short borderWidth);
// A Line static draws its line in `line`; otherwise, unless it is a web link, `colorText` gives it
// the scheme's text colour.
void ApplyStaticStyle(CQXStaticCtrl* control, const stControlLook& look, COLORREF background, COLORREF line,
                      BOOL colorText);
void ApplyRadioStyle(CQXRadioCtrl* radio, const stControlLook& look, COLORREF background, BOOL colorText);
void ApplySliderStyle(CQXSliderCtrl* slider, const stControlLook& look, COLORREF background,
                      COLORREF ticMarks);
// The bitmap's transparent colour becomes the lightest colour, matched within the look's tolerance.
void ApplyBitmapStyle(CQXBitmap* bitmap, const stControlLook& look);
// Takes a recoloured bitmap out of its own DC, so that a static showing it can select it.
void ReleaseBitmapDC(CQXBitmap* bitmap);
// The header's text, face, shadow, gradient and tip colours; semi-bold makes its font weight 600.
void ApplyColorsToControl(CHeaderCtrlExt* header, const CColorScheme& scheme, BOOL semiBold);
// The selection colours of a list, then its header's colours (FALSE: the list has no header).
BOOL ApplyListStyle(CListCtrlExt* list, const CColorScheme& scheme);

// The background of a list row: white for even rows, the scheme's PaleTint for odd ones.
COLORREF GetSchemeRowColor(const CColorScheme& scheme, int row);
// Gives rows [firstRow, endRow) (-1: to the last) the colour of row + rowOffset on every cell.
// Answers the list's row count when nothing was coloured (0 for a null or empty list), else the
// last cell colouring's answer.
int ColorListRows(CListCtrlExt* list, const std::function<COLORREF(int)>& rowColor, int rowOffset,
                  int firstRow, int endRow);
