// The check-box module: its control and page classes, registration and exports.
#include "controls/check/QXCheckCtrl.h"
#include "controls/common/ControlModule.h"

namespace {
CQXControlModule g_module(kQXCheckInfo);
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
