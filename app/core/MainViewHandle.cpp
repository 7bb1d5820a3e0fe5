/*
 * Keeps the handle in a function-local static, null until it is published.
 */
#include "app/core/MainViewHandle.h"

HWND* MainViewHandleAddress()
{
    static HWND handle = nullptr;
    return &handle;
}
