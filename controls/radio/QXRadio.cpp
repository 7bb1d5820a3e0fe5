// The radio-button module: its control and page classes, registration and exports.
#include "controls/common/ControlModule.h"
#include "controls/radio/QXRadioCtrl.h"

namespace qxctl {

namespace {
CQXControlModule g_module(kQXRadioInfo);
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_module)
