/*
 * Supplies the test control's registration record, dispatch map and persistence. The record names
 * the functions that create the control and its page, and the control's constructor hands the same
 * record to the shared frame.
 */
#include "controls/common/tests/testcontrol/TestControlCtrl.h"

#include <stdexcept>

namespace {

class CQXTestCtlPropPage : public CComEarlyBoundObject<IDispatch> {};

} // namespace

const QXControlModuleInfo kQXTestCtlInfo = {
    &kQXTestCtlIdentity,
    kQXTestCtlVersion,
    kQXTestCtlNiceName,
    "QXTestCtl Control",
    "QXTestCtl Property Page",
    1,
    kQXTestCtlMiscStatus,
    &CreateComObject<CQXTestCtlCtrl>,
    &CreateComObject<CQXTestCtlPropPage>,
};

BEGIN_DISPATCH_MAP(CQXTestCtlCtrl, COleControl)
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_PROPERTY_EX_ID(CQXTestCtlCtrl, "ShowColors", 1, GetShowColors, SetShowColors, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXTestCtlCtrl, "Level", 2, GetLevel, SetLevel, VT_I4)
DISP_FUNCTION_ID(CQXTestCtlCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CQXTestCtlCtrl::CQXTestCtlCtrl() : CQXControlFrame(kQXTestCtlInfo) {}

void CQXTestCtlCtrl::SetShowColors(BOOL show)
{
    // Setting the value it already has sends no notification.
    if (m_colors.SetShowColors(show)) OnPropertyChanged();
}

BOOL CQXTestCtlCtrl::ExchangeCustom(CPropExchange* pPX)
{
    // Thrown before anything is exchanged, so no member is half loaded.
    if (m_bThrowOnExchange) throw std::runtime_error("exchange");
    BOOL ok = PX_ColorInfo(pPX, m_colors);
    // The &= form still exchanges the level when the colours failed.
    ok &= PX_Long(pPX, "Level", m_lLevel, 50);
    return ok;
}
