// The QXProgress module: its application object, its two classes and the six exports.
#include "controls/common/ControlModule.h"
#include "controls/progress/ProgressCtrl.h"

namespace qxctl {

// The module's application object: nothing of its own beyond the module frame.
class CQXProgressApp : public CQXControlModule {
public:
    CQXProgressApp() : CQXControlModule(kQXProgressInfo) {}
};

} // namespace qxctl

namespace {
qxctl::CQXProgressApp g_module;
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
