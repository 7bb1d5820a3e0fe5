/*
 * Hands out movable memory blocks as handles instead of addresses. A handle is looked up in a
 * shared table, which yields a shared_ptr, and the block's own mutex then covers its bytes and
 * lock count. A caller allocates, locks to get the address, unlocks and frees.
 */
#include "platform/core/GlobalMemory.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/core/HandleTable.h"
#include <algorithm>

namespace {

struct Block {
    std::mutex mutex;
    std::vector<BYTE> bytes;
    UINT locks = 0;
};

THandleTable<Block>& Blocks()
{
    static auto* table = new THandleTable<Block>; // never destroyed: blocks may be freed at exit
    return *table;
}

std::shared_ptr<Block> Find(HGLOBAL h)
{
    auto block = Blocks().Find(reinterpret_cast<uintptr_t>(h));
    if (!block) SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    try {
        auto block = std::make_shared<Block>();
        block->bytes.resize(bytes ? bytes : 1); // every block has an address
        if (!(flags & GMEM_ZEROINIT)) std::memset(block->bytes.data(), 0xCD, block->bytes.size());
        // Shrinking keeps the capacity, so a zero-byte block still has storage for GlobalLock
        // while GlobalSize reports 0.
        block->bytes.resize(bytes);
        return reinterpret_cast<HGLOBAL>(Blocks().Add(std::move(block)));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

LPVOID GlobalLock(HGLOBAL h)
{
    auto block = Find(h);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> lock(block->mutex);
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL h)
{
    auto block = Find(h);
    if (!block) return FALSE;
    std::lock_guard<std::mutex> lock(block->mutex);
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --block->locks;
    // With two locks held, the first unlock returns TRUE and the second FALSE with ERROR_SUCCESS,
    // which tells it apart from the failures.
    if (block->locks == 0) SetLastError(ERROR_SUCCESS);
    return block->locks != 0;
}

SIZE_T GlobalSize(HGLOBAL h)
{
    auto block = Find(h);
    if (!block) return 0;
    std::lock_guard<std::mutex> lock(block->mutex);
    return block->bytes.size();
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags)
{
    auto block = Find(h);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> lock(block->mutex);
    if (block->locks && !(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        const size_t old = block->bytes.size();
        std::vector<BYTE> bigger(bytes, (flags & GMEM_ZEROINIT) ? 0 : 0xCD);
        // Growing from 4 to 10 bytes copies 4 and keeps the fill in the other 6; shrinking copies
        // only the new size.
        std::memcpy(bigger.data(), block->bytes.data(), std::min(old, bytes));
        // The swap comes after the allocation, so bad_alloc leaves the block as it was; addresses
        // from earlier GlobalLock calls must be fetched again afterwards.
        block->bytes.swap(bigger);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (!h) return nullptr;
    // Another call that has already found the block holds its own share and finishes on live
    // memory.
    if (!Blocks().Remove(reinterpret_cast<uintptr_t>(h))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return h;
    }
    return nullptr;
}

UINT GlobalLockCount(HGLOBAL h)
{
    auto block = Blocks().Find(reinterpret_cast<uintptr_t>(h));
    if (!block) return 0;
    std::lock_guard<std::mutex> lock(block->mutex);
    return block->locks;
}
