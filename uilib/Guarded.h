// Runs a step that must not let an exception out: a framework exception is deleted, anything
// else swallowed. Answers whether the step finished.
#pragma once

#include "platform/core/Exception.h"

template <class F> bool RunGuarded(F&& step)
{
    try {
        step();
        return true;
    } catch (CException& e) {
        e.Delete();
    } catch (...) {
    }
    return false;
}
