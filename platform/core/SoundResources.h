// A module's WAVE resources: the resource compiler registers them beside its resource table, so
// the table record stays the one every module was built with.
#pragma once

#include "platform/core/wintypes.h"

struct QxResourceTable;
struct QxRcFile;

void QxRegisterSoundResources(const QxResourceTable* table, const QxRcFile* sounds, UINT count);
// The first sound of that number or name in the module's resource search (its table, then its
// libraries'), or null.
const QxRcFile* QxFindSoundResource(HINSTANCE instance, LPCSTR name);
