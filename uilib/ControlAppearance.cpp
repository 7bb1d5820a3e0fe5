#include "uilib/ControlAppearance.h"

#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"

const char* const kControlsKey = "Software\\Quarvex Tech\\QXControls";
const char* const kLegacyControlsKey = "Software\\Vornhale Software\\VNControls";

namespace {

constexpr DWORD kCurrentBaseColor = 3381983; // RGB(223, 154, 51)
constexpr DWORD kLegacyBaseColor = 32512;    // RGB(0, 127, 0)
// ButtonStyle's sentinel: an old key names the style ButtonType.
constexpr DWORD kNoButtonStyle = 2000;
constexpr const char* kDefaultFace = "Microsoft Sans Serif";

DWORD Read(const char* key, const char* value, DWORD fallback)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    return reg.ReadDWORD(key, value, fallback);
}

int ReadInt(const char* key, const char* value, DWORD fallback)
{
    return static_cast<int>(Read(key, value, fallback));
}

SHORT ReadShort(const char* key, const char* value, DWORD fallback)
{
    return static_cast<SHORT>(static_cast<WORD>(Read(key, value, fallback) & 0xFFFF));
}

int ButtonStyle(const char* key)
{
    const DWORD style = Read(key, "ButtonStyle", kNoButtonStyle);
    return static_cast<int>(style == kNoButtonStyle ? Read(key, "ButtonType", 0) : style);
}

void Write(const char* value, DWORD number)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(kControlsKey, value, number, TRUE);
}

CString ReadText(const char* key, LPCSTR value, LPCSTR fallback)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    return reg.ReadString(key, value, fallback);
}

} // namespace

// clang-format off
int GetUseCustomControls() { return ReadInt(kControlsKey, "UseCustomControls", 1); }
int GetUseBaseColor() { return ReadInt(kControlsKey, "UseBaseColor", 1); }
COLORREF GetBaseColor() { return Read(kControlsKey, "BaseColor", kCurrentBaseColor); }
int GetGroupStyle() { return ReadInt(kControlsKey, "GroupStyle", 1); }
int GetButtonStyle() { return ButtonStyle(kControlsKey); }
int GetButtonSides() { return ReadInt(kControlsKey, "ButtonSides", 0); }
int GetCheckScheme() { return ReadInt(kControlsKey, "CheckScheme", 0); }
int GetSliderButton() { return ReadInt(kControlsKey, "SliderButton", 0); }
SHORT GetFontWeight() { return ReadShort(kControlsKey, "FontWeight", 700); }
SHORT GetFontCharSet() { return ReadShort(kControlsKey, "FontCharSet", 0); }
SHORT GetFontHeight() { return ReadShort(kControlsKey, "FontHeight", 8); }
SHORT GetFontItalic() { return ReadShort(kControlsKey, "FontItalic", 0); }
SHORT GetFontUnderline() { return ReadShort(kControlsKey, "FontUnderline", 0); }
SHORT GetFontStrikeOut() { return ReadShort(kControlsKey, "FontStrikeOut", 0); }
CString GetFaceName() { return ReadControlsString("FaceName", kDefaultFace); }
CString ReadControlsString(LPCSTR valueName, LPCSTR defaultText) { return ReadText(kControlsKey, valueName, defaultText); }

int GetLegacyUseCustomControls() { return ReadInt(kLegacyControlsKey, "UseCustomControls", 1); }
int GetLegacyUseBaseColor() { return ReadInt(kLegacyControlsKey, "UseBaseColor", 1); }
COLORREF GetLegacyBaseColor() { return Read(kLegacyControlsKey, "BaseColor", kLegacyBaseColor); }
int GetLegacyGroupStyle() { return ReadInt(kLegacyControlsKey, "GroupStyle", 1); }
int GetLegacyButtonStyle() { return ButtonStyle(kLegacyControlsKey); }
int GetLegacyButtonSides() { return ReadInt(kLegacyControlsKey, "ButtonSides", 0); }
int GetLegacyCheckScheme() { return ReadInt(kLegacyControlsKey, "CheckScheme", 0); }
int GetLegacySliderButton() { return ReadInt(kLegacyControlsKey, "SliderButton", 0); }
SHORT GetLegacyFontWeight() { return ReadShort(kLegacyControlsKey, "FontWeight", 700); }
SHORT GetLegacyFontHeight() { return ReadShort(kLegacyControlsKey, "FontHeight", 8); }
SHORT GetLegacyFontItalic() { return ReadShort(kLegacyControlsKey, "FontItalic", 0); }
SHORT GetLegacyFontUnderline() { return ReadShort(kLegacyControlsKey, "FontUnderline", 0); }
SHORT GetLegacyFontStrikeOut() { return ReadShort(kLegacyControlsKey, "FontStrikeOut", 0); }
CString GetLegacyFaceName() { return ReadLegacyControlsString("FaceName", kDefaultFace); }
CString ReadLegacyControlsString(LPCSTR valueName, LPCSTR defaultText)
{
    return ReadText(kLegacyControlsKey, valueName, defaultText);
}
void SetUseBaseColor(int use) { Write("UseBaseColor", static_cast<DWORD>(use)); }
void SetBaseColor(COLORREF color) { Write("BaseColor", color); }
void SetButtonStyle(int style) { Write("ButtonStyle", static_cast<DWORD>(style)); }
void SetButtonSides(int sides) { Write("ButtonSides", static_cast<DWORD>(sides)); }
void SetCheckScheme(int scheme) { Write("CheckScheme", static_cast<DWORD>(scheme)); }
void SetSliderButton(int button) { Write("SliderButton", static_cast<DWORD>(button)); }
// clang-format on
