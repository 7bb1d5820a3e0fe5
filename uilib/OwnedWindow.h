// The end of a window object that its owner keeps by unique_ptr: the window is destroyed, then the
// object deleted. Neither step's failure reaches the owner, which is dropping the object anyway.
#pragma once

#include <memory>

template <class T> void DestroyOwnedWindow(std::unique_ptr<T>& owned)
{
    std::unique_ptr<T> object = std::move(owned);
    if (!object) return;
    try {
        if (object->GetSafeHwnd()) object->DestroyWindow();
    } catch (...) {
    }
    try {
        object.reset();
    } catch (...) {
        (void)object.release();
    }
}
