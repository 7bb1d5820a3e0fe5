// Movable global memory blocks (HGLOBAL): the clipboard and packed bitmaps travel in them.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/wintypes.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

// A new block, or NULL (last error ERROR_NOT_ENOUGH_MEMORY).
QX_EXPORT HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address, counting one lock; NULL for an invalid handle.
QX_EXPORT LPVOID GlobalLock(HGLOBAL block);
// FALSE once the last lock is gone (last error NO_ERROR) or when the block was not locked.
QX_EXPORT BOOL GlobalUnlock(HGLOBAL block);
// 0 for an invalid handle.
QX_EXPORT SIZE_T GlobalSize(HGLOBAL block);
// Resizes in place of the handle (the data may move); a locked block only with GMEM_MOVEABLE.
// New bytes are zero with GMEM_ZEROINIT. NULL on failure, the old block unchanged.
QX_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// NULL on success; the handle itself when it was not valid.
QX_EXPORT HGLOBAL GlobalFree(HGLOBAL block);
// Lock count of the block (0 for an invalid handle).
QX_EXPORT UINT GlobalLockCount(HGLOBAL block);
