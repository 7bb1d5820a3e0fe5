/*
 * Tries the smooth copy when a nonzero token is held or can be started, and falls back to
 * StretchBlt whenever that copy was not made. Tokens come from a shared atomic counter and only
 * mark the path as started; no resource hangs on them.
 */
#include "uilib/StretchDrawHQ.h"

#include <atomic>

#include "platform/gui/Gdi.h"

namespace {

// Begins at 1 because a token of 0 means not started.
std::atomic<ULONG_PTR> g_nextToken{1};

// The smooth copy itself: FALSE when it did not draw.
bool DrawSmooth(CDC* destination, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight)
{
    if (QxHighQualityStretchFailureForced()) return false;
    if (!::GetCurrentObject(source->GetSafeHdc(), OBJ_BITMAP)) return false;
    return QxHighQualityStretch(destination->GetSafeHdc(), x, y, width, height, source->GetSafeHdc(), sourceX,
                                sourceY, sourceWidth, sourceHeight) != FALSE;
}

} // namespace

BOOL StartStretchDrawHQ(ULONG_PTR* token)
{
    if (!token) return FALSE;
    *token = g_nextToken.fetch_add(1);
    if (*token == 0) *token = g_nextToken.fetch_add(1); // after a wrap
    return TRUE;
}

void ShutdownStretchDrawHQ(ULONG_PTR token)
{
    (void)token; // nothing is held per token
}

BOOL StretchDrawHQ(CDC* destination, int x, int y, int width, int height, CDC* source, int sourceX,
                   int sourceY, int sourceWidth, int sourceHeight, ULONG_PTR* token, DWORD rop,
                   int interpolationMode, BOOL startOnDemand, BOOL shutdownAfter)
{
    (void)interpolationMode; // every mode gets the one smooth resampling
    if (!destination || !source || !destination->GetSafeHdc() || !source->GetSafeHdc()) return FALSE;
    bool drawn = false;
    // An exception on the smooth path counts as not drawn, so the caller still gets the StretchBlt
    // result.
    try {
        ULONG_PTR local = 0;
        // A null token pointer acts like a token of 0 that lasts for this call only.
        ULONG_PTR* held = token ? token : &local;
        bool started = false;
        // The flag is compared with TRUE itself, so another nonzero value does not start the path.
        if (*held == 0 && startOnDemand == TRUE) started = StartStretchDrawHQ(held) && *held != 0;
        if (*held != 0) {
            drawn = DrawSmooth(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                               sourceHeight);
            // Only a token started by this call is ended and reset; one the caller brought stays
            // valid. Without shutdownAfter the new token remains in *token for the next call.
            if (started && shutdownAfter == TRUE) {
                ShutdownStretchDrawHQ(*held);
                *held = 0;
            }
        }
    } catch (...) {
        drawn = false;
    }
    if (drawn) return TRUE;
    return destination->StretchBlt(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                                   rop);
}
