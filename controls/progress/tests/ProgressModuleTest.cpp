#include <gtest/gtest.h>

#include <filesystem>

#include "controls/common/tests/ControlModuleChecks.h"
#include "interfaces/_DQXProgress.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/QXProgress.so";
}

TEST(QXProgressModule, RegistersCreatesByClsidAndUnregistersClean)
{
    qxtest::ExpectControlModuleRoundTrip({.modulePath = ModulePath(),
                                          .clsid = CLSID_QXProgress,
                                          .propPage = CLSID_QXProgressPropPage,
                                          .libid = LIBID_QXPROGRESSLib,
                                          .controlName = "QXProgress Control",
                                          .progId = "QXPROGRESS.QXProgressCtrl.1",
                                          .miscStatus = "131473", // 0x20191
                                          .dispatch = kQXProgressDispatch,
                                          .version = 1.0,
                                          .niceName = "QX Progress Ctrl"});
}

} // namespace
