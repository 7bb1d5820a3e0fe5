// A slider hosted in a test window, with a sink noting the events it fires.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/common/tests/ControlTestKit.h"
#include "controls/slider/QXSliderCtrl.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace slidertest {

using qxctl::CQXSliderCtrl;

struct Event {
    DISPID id;
    LONG value; // the position argument, 0 for none
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "{" << e.id << ", " << e.value << "}";
}
inline constexpr DISPID kPosition = DISPID_QXSLIDEREVENTS_Position;
inline constexpr DISPID kStart = DISPID_QXSLIDEREVENTS_StartSliding;
inline constexpr DISPID kStop = DISPID_QXSLIDEREVENTS_StopSliding;
inline constexpr DISPID kPosition2 = DISPID_QXSLIDEREVENTS_Position2;

class CEventSink : public CComNoTypeInfoObject<IDispatch> {
public:
    std::vector<Event> events;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override
    {
        LONG value = 0;
        if (params && params->cArgs == 1) {
            CComVariant v(params->rgvarg[0]);
            if (SUCCEEDED(v.ChangeType(VT_I4))) value = v.lVal;
        }
        events.push_back({id, value});
        return S_OK;
    }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == DIID__DQXSliderEvents ? static_cast<IDispatch*>(this) : nullptr;
    }
};

inline ComPtr<CQXSliderCtrl> NewSlider()
{
    return qxtest::NewInitializedControl<CQXSliderCtrl>();
}

// A slider of the given size at (10, 10) of a host, set up before its window is made and painted
// once (which builds its images and layout).
class HostedSlider {
public:
    HostedSlider(int width, int height, const std::function<void(CQXSliderCtrl&)>& setup = {})
        : host(width + 40, height + 60), slider(NewSlider()), sink(new CEventSink)
    {
        if (setup) setup(*slider);
        const RECT r{10, 10, 10 + width, 10 + height};
        EXPECT_EQ(slider->CtlCreateWindow(host.hwnd, &r, 77, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(slider->FindConnectionPoint(DIID__DQXSliderEvents, &point), S_OK);
        DWORD cookie = 0;
        if (point) point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie);
        Paint();
    }
    ~HostedSlider() { slider->CtlClose(); }
    HostedSlider(const HostedSlider&) = delete;
    HostedSlider& operator=(const HostedSlider&) = delete;

    void Paint()
    {
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        PumpUntilIdle();
    }
    // A point of the channel for a stored value (its middle across).
    POINT At(LONG value) const
    {
        const auto& l = slider->GetLayout();
        if (slider->GetVertical()) return {l.cx + 3, slider->ValueToPixel(value)};
        return {slider->ValueToPixel(value), l.cy + 3};
    }
    void Down(POINT p) { ::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Move(POINT p) { ::SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Up(POINT p) { ::SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Click(POINT p)
    {
        Down(p);
        Up(p);
    }
    // The key reaching the control's PreTranslateMessage; answers whether it was consumed.
    bool Key(UINT vk)
    {
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return slider->PreTranslateMessage(&msg) != FALSE;
    }
    COLORREF Pixel(int x, int y) { return qxtest::PixelOf(hwnd, x, y); }

    qxtest::ControlHost host;
    ComPtr<CQXSliderCtrl> slider;
    ComPtr<CEventSink> sink;
    HWND hwnd = nullptr;
};

} // namespace slidertest
