// The button module: its control and page classes, registration and exports.
#include "controls/button/QXButtonCtrl.h"
#include "controls/common/ControlModule.h"

namespace qxctl {

namespace {
CQXControlModule g_module(kQXButtonInfo);
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_module)
