// The slider module: its application object (the module frame over the slider's classes) and the
// exports.
#include "controls/common/ControlModule.h"
#include "controls/slider/QXSliderCtrl.h"

namespace qxctl {

class CQXSliderApp : public CQXControlModule {
public:
    CQXSliderApp() : CQXControlModule(kQXSliderInfo) {}
};

namespace {
CQXSliderApp g_app;
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_app)
