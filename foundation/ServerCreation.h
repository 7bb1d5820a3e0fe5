// Creating server objects: the reference-count probe.
#pragma once

#include "platform/core/Com.h"

// The object's current reference count: one AddRef, then the result of one Release; 0 for no
// object or when either call fails with an exception.
ULONG GetRefCount(IUnknown* object);
