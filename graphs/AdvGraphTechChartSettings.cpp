// The tech chart's settings: every stored value of the record both charts share, read at
// construction and written as a whole set or one value at a time.
#include "foundation/system/RegistryAccess.h"
#include "graphs/AdvGraphTechChartWnd.h"

namespace {

constexpr char kTechChartKey[] = "Software\\Quarvex Tech\\ZEVA\\AdvGraphTechChart\\%s\\";
constexpr char kToolsChartKey[] = "Software\\Quarvex Tech\\ZEVATools\\TechAnalysisGraph\\";

// Both flags belong to the process, not to a window: the tech charts share them, and LoadSettings
// of a new window replaces this one with its symbol's stored value.
BOOL g_bHideCursor = FALSE;
BOOL g_bCursorHideArmed = FALSE;

} // namespace

BOOL CAdvGraphTechChartWnd::GetHideCursor()
{
    return g_bHideCursor;
}
void CAdvGraphTechChartWnd::SetHideCursorFlag(BOOL hide)
{
    g_bHideCursor = hide;
}
BOOL CAdvGraphTechChartWnd::GetCursorHideArmed()
{
    return g_bCursorHideArmed;
}
void CAdvGraphTechChartWnd::SetCursorHideArmed(BOOL armed)
{
    g_bCursorHideArmed = armed;
}

CString CAdvGraphTechChartWnd::GetSettingsKey() const
{
    CString key;
    key.Format(kTechChartKey, m_strSymbol.GetString());
    return key;
}

// A symbol without an Initialized value takes its settings from the other chart's key and saves
// them at once under its own, which is read from then on. HideCursor comes from the symbol's key
// in both cases. m_strSymbol has to be set before the call, as it forms that key.
void CAdvGraphTechChartWnd::LoadSettings()
{
    const CString ownKey = GetSettingsKey();
    CRegKeyExt reg(HKEY_CURRENT_USER);
    g_bHideCursor = reg.ReadDWORD(ownKey, "HideCursor", DWORD{0}) ? TRUE : FALSE;
    const DWORD initialized = reg.ReadDWORD(ownKey, "Initialized", DWORD{0});
    const CString key = initialized ? ownKey : CString(kToolsChartKey);
    ReadTechChartSettings(
        m_State, [&](const char* name, DWORD preset) { return reg.ReadDWORD(key, name, preset); }, kStore);
    if (!initialized) SaveSettings();
}

void CAdvGraphTechChartWnd::SaveSettings()
{
    const CString key = GetSettingsKey();
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(key, "Initialized", 1, TRUE);
    reg.WriteDWORD(key, "HideCursor", g_bHideCursor ? 1 : 0, TRUE);
    WriteTechChartSettings(
        m_State, [&](const char* name, DWORD value) { reg.WriteDWORD(key, name, value, TRUE); }, kStore);
}

// Writes one value under the symbol's key and leaves m_State alone, so the caller has to keep the
// two in step.
void CAdvGraphTechChartWnd::SaveSetting(LPCSTR valueName, DWORD value)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(GetSettingsKey(), valueName, value, TRUE);
}
