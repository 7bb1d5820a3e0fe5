// The controls' property streams, as a dialog's stored control data hands them to CtlLoad (the
// first byte picks the control: static text, progress bar, slider, button). A stream that loads
// saves, and what it saves loads into a fresh control and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/button/QXButtonCtrl.h"
#include "controls/progress/ProgressCtrl.h"
#include "controls/slider/QXSliderCtrl.h"
#include "controls/static/StaticCtrl.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/GuiApplication.h"

void zevafuzz::InitializeTarget()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static CQtApplication* application = new CQtApplication; // lives as long as the process
    (void)application;
}

namespace {

template <class Control> ComPtr<Control> NewControl()
{
    ComPtr<IDispatch> d;
    if (CreateComObject<Control>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()) != S_OK) std::abort();
    ComPtr<Control> c(static_cast<Control*>(d.Get()));
    if (c->CtlInitNew() != S_OK) std::abort();
    return c;
}

template <class Control> std::string Saved(Control& control)
{
    HGLOBAL block = nullptr;
    if (control.CtlSave(&block, TRUE) != S_OK || !block) __builtin_trap();
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    std::string saved(bytes, GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return saved;
}

template <class Control> void Stable(const uint8_t* data, size_t size)
{
    ComPtr<Control> first = NewControl<Control>();
    if (first->CtlLoad(data, static_cast<ULONG>(size)) != S_OK || !first->LastLoadSucceeded()) return;
    const std::string bytes = Saved(*first);
    ComPtr<Control> second = NewControl<Control>();
    if (second->CtlLoad(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<ULONG>(bytes.size())) !=
            S_OK ||
        !second->LastLoadSucceeded() || Saved(*second) != bytes)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    switch (data[0] % 4) {
    case 0: Stable<CQXStaticCtrl>(data + 1, size - 1); break;
    case 1: Stable<CQXProgressCtrl>(data + 1, size - 1); break;
    case 2: Stable<qxctl::CQXSliderCtrl>(data + 1, size - 1); break;
    case 3: Stable<qxctl::CQXButtonCtrl>(data + 1, size - 1); break;
    }
    return 0;
}
