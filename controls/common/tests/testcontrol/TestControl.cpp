// A small control module built only for the tests: the frame's classes, registration and exports
// over a control on the shared frame.
#include "controls/common/ControlModule.h"
#include "controls/common/tests/testcontrol/TestControlCtrl.h"

namespace {
CQXControlModule g_module(kQXTestCtlInfo);
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
