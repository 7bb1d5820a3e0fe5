// The QXStatic module: its application object, its two classes and the six exports.
#include "controls/common/ControlModule.h"
#include "controls/static/StaticCtrl.h"

namespace qxctl {

// The module's application object: nothing of its own beyond the module frame.
class CQXStaticApp : public CQXControlModule {
public:
    CQXStaticApp() : CQXControlModule(kQXStaticInfo) {}
};

} // namespace qxctl

namespace {
qxctl::CQXStaticApp g_module;
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
