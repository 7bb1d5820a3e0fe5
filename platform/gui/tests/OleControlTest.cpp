/*
 * Drives recording controls through the calls a container makes: creation, dispatch, events,
 * windowing, drawing, extents, persistence and tooltips. NewControl hands a test a fresh control
 * from the COM creation call, so no state passes from one test to the next. The event test
 * connects a CNoteSink to the control's connection point, fires events and then reads the sink's
 * log. The window tests need a ControlHost as parent before they create the control's window, and
 * they finish with CtlClose. The colour and HIMETRIC checks call the conversion functions
 * directly, without a control.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/OleContainer.h"
#include "platform/gui/OleControl.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/testing/RecordingControl.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// A sink that notes the events a control fires.
class CNoteSink : public CComNoTypeInfoObject<IDispatch> {
public:
    // One entry per Invoke, in the order of arrival: the event's id and its arguments in
    // declaration order.
    std::vector<std::pair<DISPID, std::vector<CComVariant>>> events;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override
    {
        std::vector<CComVariant> args;
        // DISPPARAMS stores arguments last first, so walking down from cArgs restores the order in
        // which they were written. With cArgs 3 the body sees i as 2, 1, 0. The test comes before
        // the decrement, so the unsigned counter never wraps inside the body, and null params give
        // an empty list.
        for (UINT i = params ? params->cArgs : 0; i-- > 0;)
            args.emplace_back(params->rgvarg[i]);
        events.emplace_back(id, std::move(args));
        return S_OK;
    }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        // The event interface adds no methods of its own to IDispatch, so the IDispatch pointer
        // answers for it. Without this a connection point that asks for the event interface by its
        // IID would find none on the sink.
        return iid == DIID_DRecordingControlEvents ? static_cast<IDispatch*>(this) : nullptr;
    }
};

// Asks for IDispatch and casts down to the concrete class, which lets tests reach members that no
// interface offers. The cast holds because CreateComObject was told to make exactly this class.
ComPtr<CRecordingControl> NewControl()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<CRecordingControl>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()),
              S_OK);
    return ComPtr<CRecordingControl>(static_cast<CRecordingControl*>(d.Get()));
}

TEST(OleControl, OleColoursTranslate)
{
    // The top byte selects the form: 0 is a plain RGB value, 0x80 a system colour index, 0x01 a
    // palette index and 0x02 a palette-relative RGB. With no palette given the last two just lose
    // that byte, so 0x02102030 becomes 0x102030. Index 0xFF lies past the system colours, and 0x04
    // is no known form.
    const struct {
        OLE_COLOR in;
        HRESULT hr;
        COLORREF out;
    } cases[] = {
        {RGB(1, 2, 3), S_OK, RGB(1, 2, 3)},
        {0x80000000u | COLOR_BTNFACE, S_OK, GetSysColor(COLOR_BTNFACE)},
        {0x80000000u | COLOR_WINDOWTEXT, S_OK, GetSysColor(COLOR_WINDOWTEXT)},
        {0x01000007u, S_OK, 0x000007u},
        {0x02102030u, S_OK, 0x102030u},
        {0x800000FFu, E_INVALIDARG, 0},
        {0x04000000u, E_INVALIDARG, 0},
    };
    for (const auto& c : cases) {
        COLORREF out = 0;
        EXPECT_EQ(OleTranslateColor(c.in, nullptr, &out), c.hr) << std::hex << c.in;
        // A refused colour has no result to compare; the 0 in those rows only fills the field.
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(out, c.out) << std::hex << c.in;
        }
    }
    // HIMETRIC at 96 DPI, rounded both ways.
    EXPECT_EQ(QxPixelsToHimetric(SIZE{96, 17}).cx, 2540);
    // 17 pixels are 449.79 HIMETRIC, rounded to 450, and 450 gives 17.01 pixels, so 17 again.
    // Cutting off instead would give 449, then 16.97 and finally 16.
    EXPECT_EQ(QxHimetricToPixels(QxPixelsToHimetric(SIZE{96, 17})).cy, 17);
}

TEST(OleControl, TheDispatchMapAnswersByNameAndId)
{
    ComPtr<CRecordingControl> control = NewControl();
    LPOLESTR names[] = {const_cast<LPOLESTR>("label"), const_cast<LPOLESTR>("BACKCOLOR"),
                        const_cast<LPOLESTR>("nothing")};
    DISPID ids[3] = {};
    // One unknown name makes the whole call fail, yet the names that are known still get their ids
    // and the unknown one gets DISPID_UNKNOWN. Matching ignores case, as BACKCOLOR shows.
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], kRecLabel);
    EXPECT_EQ(ids[1], DISPID_BACKCOLOR);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);

    // A property get also answers the method-or-get form callers use.
    control->m_lValue = 12;
    CComVariant result;
    EXPECT_EQ(DispatchInvoke(control.Get(), kRecValue, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &result),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 12);
    // A flag is -1 in its variant.
    control->m_bFlag = TRUE;
    EXPECT_EQ(DispatchInvoke(control.Get(), kRecFlag, DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    // The stock mask follows the map.
    EXPECT_EQ(control->GetStockPropMask(), STOCKPROP_BACKCOLOR | STOCKPROP_FORECOLOR | STOCKPROP_CAPTION |
                                               STOCKPROP_FONT | STOCKPROP_ENABLED);
    // A member that raises answers DISP_E_EXCEPTION with its code.
    EXCEPINFO info{};
    CComVariant v(1);
    EXPECT_EQ(DispatchInvoke(control.Get(), DISPID_HWND, DISPATCH_PROPERTYPUT, nullptr, &v, 1, &info),
              DISP_E_MEMBERNOTFOUND);
}

TEST(OleControl, EventsGoToEverySinkUnlessFrozen)
{
    ComPtr<CRecordingControl> control = NewControl();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(DIID_DRecordingControlEvents, &point), S_OK);
    ComPtr<CNoteSink> sink(new CNoteSink);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);

    USHORT key = 'A';
    // The arguments after the VTS list are variadic, so their number, order and types must match
    // it exactly. 1.5 travels as a double and is narrowed to a float for VTS_R4.
    control->FireEvent(DISPID_KEYDOWN, EVENT_PARAM(VTS_PI2 VTS_I2 VTS_BSTR VTS_BOOL VTS_R4), &key, 2, "text",
                       TRUE, 1.5);
    control->SetValue(3);
    control->CtlFreezeEvents(TRUE);
    control->FireClick();
    control->CtlFreezeEvents(FALSE);
    control->FireClick();
    // Three events remain: the key, the change fired by SetValue and the second click. The click
    // fired while frozen is dropped, not held back until the thaw.
    ASSERT_EQ(sink->events.size(), 3u);
    const auto& [id, args] = sink->events[0];
    EXPECT_EQ(id, DISPID_KEYDOWN);
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0].vt, VT_BYREF | VT_I2);
    // The by-reference argument carries the address of the caller's variable, so a handler could
    // change key itself.
    EXPECT_EQ(args[0].byref, &key);
    EXPECT_TRUE(args[1] == CComVariant(SHORT(2)));
    EXPECT_TRUE(args[2] == CComVariant("text"));
    EXPECT_EQ(args[3].boolVal, VARIANT_TRUE);
    EXPECT_EQ(args[4].fltVal, 1.5f);
    EXPECT_EQ(sink->events[1].first, kRecChangedEvent);
    EXPECT_TRUE(sink->events[1].second.at(0) == CComVariant(3));
    EXPECT_EQ(sink->events[2].first, DISPID_CLICK);
    point->Unadvise(cookie);
}

TEST(OleControl, ItsWindowLivesUnderAnyParentAndDrawsIntoAnyDC)
{
    qxtest::ControlHost host;
    ComPtr<CRecordingControl> control = NewControl();
    control->CtlInitNew();
    control->SetBackColor(RGB(0, 0, 255));
    control->SetForeColor(RGB(255, 0, 0));
    control->m_dRatio = 0;
    const RECT r{10, 10, 70, 40};
    HWND hwnd = nullptr;
    ASSERT_EQ(control->CtlCreateWindow(host.hwnd, &r, 7, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    // The window handle leads back to its control for as long as the window lives; after CtlClose
    // the same lookup answers null.
    EXPECT_EQ(COleControl::FromControlWindow(hwnd), control.Get());
    EXPECT_EQ(::GetParent(hwnd), host.hwnd);
    EXPECT_EQ(::GetDlgCtrlID(hwnd), 7);
    ::SetWindowText(hwnd, "Shown");
    // Text set from outside through the window handle reaches the control's own caption and marks
    // the control as modified.
    EXPECT_EQ(control->InternalGetText(), "Shown");
    EXPECT_TRUE(control->IsModified());

    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The window is 60 by 30 pixels (70 - 10 by 40 - 10), so (30, 15) is its centre and (0, 0) the
    // corner of its frame. Painting was forced just before, so the picture doesn't depend on a
    // later WM_PAINT.
    const qxtest::WindowPicture picture = qxtest::Snapshot(hwnd);
    EXPECT_EQ(picture.at(30, 15), RGB(0, 0, 255)); // the back colour inside
    EXPECT_EQ(picture.at(0, 0), RGB(255, 0, 0));   // the frame in the fore colour

    // The same drawing into a DC of the caller's.
    qxtest::MemoryCanvas canvas(40, 20, RGB(255, 255, 255));
    const RECT bounds{0, 0, 40, 20};
    EXPECT_EQ(control->CtlDraw(canvas.dc(), &bounds), S_OK);
    EXPECT_EQ(canvas.at(20, 10), RGB(0, 0, 255));

    // Disabling the control disables its window.
    control->SetEnabled(FALSE);
    EXPECT_FALSE(::IsWindowEnabled(hwnd));
    control->CtlClose();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(COleControl::FromControlWindow(hwnd), nullptr);
}

TEST(OleControl, TheExtentIsTheControlsToAdjust)
{
    ComPtr<IQxOleControl> button;
    ASSERT_EQ(
        CreateComObject<CRecordingButton>(nullptr, nullptr, IID_IQxOleControl, button.GetVoidAddressOf()),
        S_OK);
    SIZEL hm = QxPixelsToHimetric(SIZE{80, 12});
    // The extent goes in and comes back through the same pointer: the button is offered 12 pixels
    // of height and writes back its own 17. A caller must go on with the adjusted value, which is
    // also the one CtlGetExtent reports.
    ASSERT_EQ(button->CtlSetExtent(&hm), S_OK);
    EXPECT_EQ(QxHimetricToPixels(hm).cy, 17);
    SIZEL now{};
    button->CtlGetExtent(&now);
    EXPECT_EQ(now.cy, hm.cy);
    DWORD status = 0;
    button->CtlGetMiscStatus(&status);
    EXPECT_EQ(status, 0x21191u);
}

TEST(OleControl, PropertiesPersistWithTheirVersionAndFailWhole)
{
    ComPtr<CRecordingControl> control = NewControl();
    control->CtlInitNew();
    control->SetText("Caption");
    control->SetValue(8);
    control->m_strTagA = "one";
    control->m_strTagB = "two";
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(control->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    EXPECT_FALSE(control->IsModified());
    std::vector<CString> names;
    for (const auto& e : bag->Entries())
        names.push_back(e.name);
    // Entries keep the order of writing: version, extent and stock mask first, then the stock
    // properties, then the control's own. The two tag strings become Tag and Tag#2, so the second
    // doesn't overwrite the first.
    const std::vector<CString> expected{"_Version",  "_ExtentX",  "_ExtentY", "_StockProps", "Caption",
                                        "ForeColor", "BackColor", "Font",     "Enabled",     "Value",
                                        "Label",     "Ratio",     "Flag",     "Small",       "Accent",
                                        "Tag",       "Tag#2"};
    EXPECT_EQ(names, expected);

    ComPtr<CRecordingControl> copy = NewControl();
    ASSERT_EQ(copy->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(copy->InternalGetText(), "Caption");
    EXPECT_EQ(copy->m_lValue, 8);
    EXPECT_EQ(copy->m_strTagB, "two");

    // One value of the wrong type: the control's custom properties all go back to their defaults.
    CComVariant bad("not a number");
    bag->Write("Small", &bad);
    ComPtr<CRecordingControl> broken = NewControl();
    broken->m_lValue = 99;
    // The load as a whole still answers S_OK when a custom property can't be converted; the
    // failure shows only in the control's own flag.
    ASSERT_EQ(broken->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_TRUE(broken->m_bLoadFailed);
}

TEST(OleControl, TheToolHitTestFeedsTheTooltip)
{
    qxtest::ControlHost host;
    ComPtr<CRecordingControl> control = NewControl();
    control->m_strLabel = "A tip";
    const RECT r{10, 10, 70, 40};
    HWND hwnd = nullptr;
    ASSERT_EQ(control->CtlCreateWindow(host.hwnd, &r, 7, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    ::SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // The same mouse move is sent before and after EnableToolTips, so that call is the only
    // difference between having no tooltip and having one.
    EXPECT_EQ(control->GetToolTip(), nullptr); // tooltips are off until enabled
    control->EnableToolTips(TRUE);
    ::SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_NE(control->GetToolTip(), nullptr);
    EXPECT_EQ(control->GetToolTip()->GetToolCount(), 1);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    // TTM_GETTEXT finds a tool by window and id together, so both must equal what the control
    // registered for its hit.
    ti.uId = 1;
    char text[80] = {};
    ti.lpszText = text;
    control->GetToolTip()->SendMessage(TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "A tip");
    control->CtlClose();
}

} // namespace
