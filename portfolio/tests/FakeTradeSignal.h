// Test helper: a trade signal object whose methods all answer E_NOTIMPL. The portfolio drives
// signals through its installable signal classes, so tests need only the object's identity and
// reference count.
#pragma once

#include "foundation/system/tests/EngineStubs.h"
#include "portfolio/tests/TestDispatch.h"

using FakeSignal = TestDispatch<enginestubs::StubTradeSignalBase<>>;
