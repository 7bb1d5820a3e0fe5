// The button module: its control and page classes, registration and exports.
#include "controls/button/QXButtonCtrl.h"
#include "controls/common/ControlModule.h"

namespace {
CQXControlModule g_module(kQXButtonInfo);
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
