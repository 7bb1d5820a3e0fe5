#include "foundation/ServerCreation.h"

ULONG GetRefCount(IUnknown* object)
{
    if (!object) return 0;
    try {
        object->AddRef();
        return object->Release();
    } catch (...) {
        return 0;
    }
}
