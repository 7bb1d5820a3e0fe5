// The toy server's module: its class table and exports.
#include "platform/core/tests/toyserver/Toy.h"

namespace {

const ComClassEntry kClasses[] = {
    {&CLSID_Toy, "ToyCOM.Toy.1", "ToyCOM.Toy", "Toy Class", "Both", &CreateComObject<CToy>},
    {&CLSID_ToyCounter, "ToyCOM.ToyCounter.1", "ToyCOM.ToyCounter", "ToyCounter Class", "Apartment",
     &CreateComObject<CToyCounter>},
};

CComServerModule g_module(kClasses, 2.5, "Toy Server");

} // namespace

QX_SERVER_EXPORTS(g_module)
