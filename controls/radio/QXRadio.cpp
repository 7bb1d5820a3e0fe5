// The radio-button module: its control and page classes, registration and exports.
#include "controls/common/ControlModule.h"
#include "controls/radio/QXRadioCtrl.h"

namespace {
CQXControlModule g_module(kQXRadioInfo);
} // namespace

QX_CONTROL_MODULE_EXPORTS(g_module)
