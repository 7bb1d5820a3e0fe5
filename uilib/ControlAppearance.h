// The look shared by every skinned window and the suite's controls, read anew at every call from
// the current key or, for colour kind 6, from the legacy key.
#pragma once

#include "platform/core/String.h"

// Current key, HKEY_CURRENT_USER.
int GetUseCustomControls();
int GetUseBaseColor();
COLORREF GetBaseColor();
int GetGroupStyle();
// ButtonType when ButtonStyle is absent.
int GetButtonStyle();
int GetButtonSides();
int GetCheckScheme();
int GetSliderButton();
// The font values are the low 16 bits of their DWORD, signed.
SHORT GetFontWeight();
SHORT GetFontCharSet();
SHORT GetFontHeight();
SHORT GetFontItalic();
SHORT GetFontUnderline();
SHORT GetFontStrikeOut();
CString GetFaceName();
CString ReadControlsString(LPCSTR valueName, LPCSTR defaultText);
// Writers of the current key (the graphics settings page).
void SetUseBaseColor(int use);
void SetBaseColor(COLORREF color);
void SetButtonStyle(int style);
void SetButtonSides(int sides);
void SetCheckScheme(int scheme);
void SetSliderButton(int button);

// Legacy key.
int GetLegacyUseCustomControls();
int GetLegacyUseBaseColor();
COLORREF GetLegacyBaseColor();
int GetLegacyGroupStyle();
int GetLegacyButtonStyle();
int GetLegacyButtonSides();
int GetLegacyCheckScheme();
int GetLegacySliderButton();
SHORT GetLegacyFontWeight();
SHORT GetLegacyFontHeight();
SHORT GetLegacyFontItalic();
SHORT GetLegacyFontUnderline();
SHORT GetLegacyFontStrikeOut();
CString GetLegacyFaceName();
CString ReadLegacyControlsString(LPCSTR valueName, LPCSTR defaultText);

extern const char* const kControlsKey;
extern const char* const kLegacyControlsKey;
