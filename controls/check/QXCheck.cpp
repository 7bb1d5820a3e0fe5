// The check-box module: its control and page classes, registration and exports.
#include "controls/check/QXCheckCtrl.h"
#include "controls/common/ControlModule.h"

namespace qxctl {

namespace {
CQXControlModule g_module(kQXCheckInfo);
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_module)
