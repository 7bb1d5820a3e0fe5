// The group-box module: its application object (the module frame over the group box's classes)
// and the exports.
#include "controls/common/ControlModule.h"
#include "controls/group/QXGroupCtrl.h"

namespace qxctl {

class CQXGroupApp : public CQXControlModule {
public:
    CQXGroupApp() : CQXControlModule(kQXGroupInfo) {}
};

namespace {
CQXGroupApp g_app;
} // namespace

} // namespace qxctl

QX_CONTROL_MODULE_EXPORTS(qxctl::g_app)
