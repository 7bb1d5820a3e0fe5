// TViewRequest: a request to show a view of the navigation tree, usually for a security. The
// main view, the tools and the view servers allocate it; whoever the request is handed to reads
// it in place and the allocator frees it.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TViewRequest {
    // The tree group in the low 16 bits, the item index in the high 16 bits.
    DWORD dwView = 0xFFFFFFFF;
    // Usually a symbol; the view handler upper-cases and trims it.
    CString Text;
    // Read only by the view that receives the request (the solution details view takes the
    // solution index from the second); -1 when unset.
    int nValue1 = -1;
    int nValue2 = -1;

    WORD GetGroup() const { return LOWORD(dwView); }
    WORD GetIndex() const { return HIWORD(dwView); }
};
