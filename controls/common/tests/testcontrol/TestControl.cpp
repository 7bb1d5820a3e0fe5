// A small control module built only for the tests: the frame's classes, registration and exports
// over a control that answers its names from its dispatch table.
#include "controls/common/tests/testcontrol/TestControl.h"

#include "controls/common/ControlModule.h"

namespace {

class CQXTestCtlCtrl : public CComNoTypeInfoObject<IDispatch> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return QXDispIdsOfNames(kQXTestCtlDispatch, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

class CQXTestCtlPropPage : public CComEarlyBoundObject<IDispatch> {};

const QXControlModuleInfo kInfo = {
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

CQXControlModule g_module(kInfo);

} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
