// The smooth stretch copy between two device contexts that the zoom window, the button and the
// check box draw with: a high-quality resampling of the source DC's bitmap, with a StretchBlt
// fallback when the smooth path cannot draw.
//
// The smooth path is started like a library: StartStretchDrawHQ hands out a token that a caller
// keeps for its lifetime; a call with a token of 0 can start it for itself (startOnDemand) and
// shut it down again afterwards (shutdownAfter).
#pragma once

#include "platform/gui/DC.h"

// The interpolation modes callers pass (the names of the imaging library's modes).
inline constexpr int kStretchInterpolationHighQuality = 2;
inline constexpr int kStretchInterpolationHighQualityBilinear = 6;

// A fresh token in *token (0 when the smooth path is not available); TRUE when started.
BOOL StartStretchDrawHQ(ULONG_PTR* token);
// Ends a token StartStretchDrawHQ gave; 0 is ignored.
void ShutdownStretchDrawHQ(ULONG_PTR token);

// Copies the source rectangle of the bitmap selected into source, stretched, into the destination
// rectangle. With a token of 0 the smooth path is started first when startOnDemand is TRUE (and
// shut down afterwards when shutdownAfter is TRUE, *token back to 0). TRUE when the smooth path
// drew; otherwise the answer of StretchBlt with rop in the destination's own stretch mode.
BOOL StretchDrawHQ(CDC* destination, int x, int y, int width, int height, CDC* source, int sourceX,
                   int sourceY, int sourceWidth, int sourceHeight, ULONG_PTR* token, DWORD rop,
                   int interpolationMode, BOOL startOnDemand, BOOL shutdownAfter);
