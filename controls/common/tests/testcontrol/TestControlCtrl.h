// The test module's control on the shared frame: a caption, Enabled, the font, a colour set and a level,
// persisted with the type library's version.
#pragma once

#include "controls/common/ControlFrame.h"
#include "controls/common/tests/testcontrol/TestControl.h"

extern const QXControlModuleInfo kQXTestCtlInfo;

class CQXTestCtlCtrl : public CQXControlFrame {
public:
    CQXTestCtlCtrl();

    BOOL ExchangeCustom(CPropExchange* pPX) override;

    BOOL GetShowColors() { return m_colors.m_bShowColors; }
    void SetShowColors(BOOL show);
    LONG GetLevel() { return m_lLevel; }
    void SetLevel(LONG level) { ChangeProperty(m_lLevel, level); }

    CColorInfo m_colors{RGB(0, 120, 215)};
    LONG m_lLevel = 50;
    // Set by a test: the custom exchange raises.
    bool m_bThrowOnExchange = false;

protected:
    DECLARE_DISPATCH_MAP()
};
