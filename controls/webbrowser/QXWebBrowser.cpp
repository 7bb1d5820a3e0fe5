// The web browser module: its application object (the module frame over the control's classes)
// and the exports.
#include "controls/common/ControlModule.h"
#include "controls/webbrowser/WebBrowserCtrl.h"

namespace qxctl {

class CQXWebBrowserApp : public CQXControlModule {
public:
    CQXWebBrowserApp() : CQXControlModule(kQXWebBrowserInfo) {}
};

namespace {
CQXWebBrowserApp g_app;
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_app)
