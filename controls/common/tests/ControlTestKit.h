// Fixture steps the control tests share: a fresh control initialized as new, a memory canvas to
// draw it into, the texts it drew, and its Properties verb answered through the sheet's fields.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace qxtest {

// Makes the test control class T creatable under clsid in this program (once; later calls answer
// the first one's result).
template <class T> bool RegisterTestControl(REFCLSID clsid)
{
    static const bool registered = [&] {
        ComPtr<IClassFactory> f(new CComClassFactoryT<T>());
        return SUCCEEDED(RegisterInprocFactory(clsid, f.Get()));
    }();
    return registered;
}

// A captioned pop-up in the shell font, cx by cy dialog units, to host controls in.
inline QxDialogTemplate HostDialogTemplate(short cx, short cy)
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = cx, t.cy = cy;
    t.caption = "Host";
    t.fontFace = "MS Shell Dlg";
    return t;
}

// A control of class T made through COM and initialized as a new one.
template <class T> ComPtr<T> NewInitializedControl()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<T>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()), S_OK);
    ComPtr<T> c(static_cast<T*>(d.Get()));
    EXPECT_EQ(c->CtlInitNew(), S_OK);
    return c;
}

// A memory canvas filled with fill, with a device context to draw into.
struct ControlCanvas {
    MemoryCanvas canvas;
    CDC* dc;
    ControlCanvas(int w, int h, COLORREF fill) : canvas(w, h, fill), dc(CDC::FromHandle(canvas.dc())) {}
    ~ControlCanvas() { CDC::DeleteTempMap(); }
    COLORREF at(int x, int y) const { return canvas.at(x, y); }
};

// The texts drawn (fills through ExtTextOut leave empty records).
inline std::vector<QxTextOutRecord> DrawnTexts(const TextRecorder& r)
{
    std::vector<QxTextOutRecord> out;
    for (const auto& rec : r.records)
        if (!rec.text.IsEmpty()) out.push_back(rec);
    return out;
}

// From now on counts the paints host's window takes into count, from zero once the paints
// already queued are done.
inline void CountParentPaints(ControlHost& host, int& count)
{
    host.onMessage = [&count](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_PAINT) ++count;
        return 0;
    };
    PumpUntilIdle();
    count = 0;
}

// Runs the Properties verb, answering the sheet through its fields: the text each id showed, and
// the new text written into it before OK.
inline std::map<UINT, std::string> EditThroughSheet(const std::function<INT_PTR()>& show,
                                                    const std::map<UINT, std::string>& writes,
                                                    INT_PTR* result)
{
    std::map<UINT, std::string> shown;
    QxSetModalHook([&](HWND sheet) {
        for (const auto& [id, text] : writes) {
            HWND field = nullptr;
            struct Find {
                UINT id;
                HWND* out;
            } find{id, &field};
            EnumChildWindows(
                sheet,
                [](HWND child, LPARAM p) -> BOOL {
                    auto* f = reinterpret_cast<Find*>(p);
                    // The field of the page shown: other pages may use the same id.
                    if (static_cast<UINT>(GetDlgCtrlID(child)) != f->id || !IsWindowVisible(child))
                        return TRUE;
                    *f->out = child;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&find));
            if (!field) continue;
            char buffer[64] = {};
            GetWindowText(field, buffer, sizeof buffer);
            shown[id] = buffer;
            SetWindowText(field, text.c_str());
        }
        SendMessage(sheet, WM_COMMAND, IDOK, 0);
    });
    *result = show();
    QxSetModalHook({});
    return shown;
}

} // namespace qxtest
