// Reading the IData slot of an engine-interface holder: fifteen owning interface pointers with
// no virtual functions, IData in slot 2.
#pragma once

#include "interfaces/IData.h"

constexpr int kContainerDataSlot = 2;

inline IData* DataSlotOf(CCOMContainer* container)
{
    if (!container) return nullptr;
    return reinterpret_cast<IData* const*>(container)[kContainerDataSlot];
}
