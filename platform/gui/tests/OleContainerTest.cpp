#include <gtest/gtest.h>

#include <Qt>

#include <cstring>
#include <vector>

#include "platform/core/MemFile.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/OleDispatchDriver.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/testing/RecordingControl.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

constexpr UINT kControlId = 101;
constexpr UINT kOtherId = 102;
constexpr UINT kButtonId = 103;
constexpr UINT kEditId = 104;

// A dialog that hosts controls and writes down the events its sink map receives.
class CHostDialog : public CDialog {
public:
    struct Heard {
        UINT id;
        DISPID event;
        LONG value;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;

    void OnClickControl() { heard.push_back({kControlId, DISPID_CLICK, 0}); }
    void OnChangedControl(LONG value) { heard.push_back({kControlId, kRecChangedEvent, value}); }
    void OnClickAny(UINT id) { heard.push_back({id, DISPID_CLICK, -1}); }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CHostDialog, CDialog)
ON_EVENT(CHostDialog, kControlId, DISPID_CLICK, OnClickControl, VTS_NONE)
ON_EVENT(CHostDialog, kControlId, kRecChangedEvent, OnChangedControl, VTS_I4)
ON_EVENT_RANGE(CHostDialog, kOtherId, kButtonId, DISPID_CLICK, OnClickAny, VTS_NONE)
END_EVENTSINK_MAP()

QxDialogItem ControlItem(const CLSID& clsid, UINT id, short x, std::vector<BYTE> data = {})
{
    char text[GUID_STRING_CHARS];
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    QxDialogItem item;
    item.windowClass = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    item.x = x, item.y = 10, item.cx = 60, item.cy = 20;
    item.data = std::move(data);
    return item;
}

QxDialogTemplate HostTemplate(std::vector<QxDialogItem> items)
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 240, t.cy = 100;
    t.caption = "Host";
    t.fontFace = "MS Shell Dlg";
    t.items = std::move(items);
    return t;
}

// A template item's data: one entry of the streamed form.
std::vector<BYTE> StreamEntry(const std::vector<BYTE>& stream)
{
    std::vector<BYTE> data{0x76, 0x03};
    const DWORD n = static_cast<DWORD>(stream.size());
    data.insert(data.end(), reinterpret_cast<const BYTE*>(&n), reinterpret_cast<const BYTE*>(&n) + 4);
    data.insert(data.end(), stream.begin(), stream.end());
    return data;
}

CRecordingControl* ControlOf(HWND hwnd)
{
    return dynamic_cast<CRecordingControl*>(COleControl::FromControlWindow(hwnd));
}

class OleContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program's start does: hosting needs COM on the GUI thread.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterRecordingControls();
        ASSERT_TRUE(dialog.CreateIndirect(HostTemplate({})));
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpUntilIdle();
        CoUninitialize();
    }
    CHostDialog dialog;
};

TEST_F(OleContainer, AControlCreatedByClsidRecordsEveryPropertyPut)
{
    CWnd wrapper;
    ASSERT_TRUE(wrapper.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD | WS_VISIBLE,
                                      CRect(5, 5, 125, 45), &dialog, kControlId));
    CRecordingControl* control = ControlOf(wrapper.m_hWnd);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, kControlId)), &wrapper);
    control->m_puts.clear();

    wrapper.SetProperty(kRecValue, VT_I4, 42);
    wrapper.SetProperty(kRecLabel, VT_BSTR, "north");
    wrapper.SetProperty(kRecRatio, VT_R8, 0.25);
    wrapper.SetProperty(kRecFlag, VT_BOOL, TRUE);
    wrapper.SetProperty(kRecSmall, VT_I2, 7);
    wrapper.SetProperty(kRecAccent, VT_UI4, RGB(1, 2, 3));
    wrapper.SetProperty(DISPID_BACKCOLOR, VT_UI4, RGB(10, 20, 30));
    wrapper.SetProperty(kRecSmall, VT_UI1, 200);

    const struct {
        DISPID id;
        VARTYPE vt;
        CComVariant value;
    } expected[] = {
        {kRecValue, VT_I4, CComVariant(42)},
        {kRecLabel, VT_BSTR, CComVariant("north")},
        {kRecRatio, VT_R8, CComVariant(0.25)},
        {kRecFlag, VT_BOOL, CComVariant(true)},
        {kRecSmall, VT_I2, CComVariant(SHORT(7))},
        {kRecAccent, VT_UI4, CComVariant(static_cast<unsigned>(RGB(1, 2, 3)))},
        {DISPID_BACKCOLOR, VT_UI4, CComVariant(static_cast<unsigned>(RGB(10, 20, 30)))},
        {kRecSmall, VT_UI1, CComVariant(BYTE(200))},
    };
    ASSERT_EQ(control->m_puts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(control->m_puts[i].id, expected[i].id) << i;
        EXPECT_EQ(control->m_puts[i].vt, expected[i].vt) << i;
        EXPECT_TRUE(control->m_puts[i].value == expected[i].value) << i;
    }
    // The members took the values, converted to their own types.
    EXPECT_EQ(control->m_lValue, 42);
    EXPECT_EQ(control->m_strLabel, "north");
    EXPECT_EQ(control->m_bFlag, TRUE);
    EXPECT_EQ(control->m_sSmall, 200);
    EXPECT_EQ(control->GetBackColor(), RGB(10, 20, 30));

    // Gets read them back; a flag comes back as 1.
    LONG value = 0;
    BOOL flag = 0;
    BSTR label = nullptr;
    wrapper.GetProperty(kRecValue, VT_I4, &value);
    wrapper.GetProperty(kRecFlag, VT_BOOL, &flag);
    wrapper.GetProperty(kRecLabel, VT_BSTR, &label);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(label, "north");
    SysFreeString(label);

    LONG sum = 0;
    wrapper.InvokeHelper(kRecAdd, DISPATCH_METHOD, VT_I4, &sum, VTS_I4 VTS_I4, 2, 3);
    EXPECT_EQ(sum, 5);
}

TEST_F(OleContainer, AnUnregisteredClsidMakesCreateControlFail)
{
    constexpr CLSID kNobody = QX_GUID("{0BADF00D-0000-4000-8000-000000000001}");
    const int livesBefore = CRecordingControl::s_nLive;
    CWnd wrapper;
    EXPECT_FALSE(wrapper.CreateControl(kNobody, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &dialog,
                                       kControlId));
    EXPECT_EQ(wrapper.m_hWnd, nullptr);
    EXPECT_EQ(wrapper.GetControlSite(), nullptr);
    EXPECT_EQ(::GetDlgItem(dialog.m_hWnd, kControlId), nullptr);
    EXPECT_FALSE(wrapper.CreateControl("{0BADF00D-0000-4000-8000-000000000001}", nullptr, WS_CHILD,
                                       CRect(0, 0, 50, 20), &dialog, kControlId));
    EXPECT_FALSE(wrapper.CreateControl("NoSuch.Control.1", nullptr, WS_CHILD, CRect(0, 0, 50, 20), &dialog,
                                       kControlId));
    EXPECT_EQ(CRecordingControl::s_nLive, livesBefore);
}

TEST_F(OleContainer, ControlEventsReachTheContainersSinkEntries)
{
    CWnd control, other;
    ASSERT_TRUE(control.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD | WS_VISIBLE,
                                      CRect(5, 5, 125, 45), &dialog, kControlId));
    ASSERT_TRUE(other.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD | WS_VISIBLE,
                                    CRect(5, 50, 125, 90), &dialog, kOtherId));
    dialog.ShowWindow(SW_SHOW);
    PumpUntilIdle();

    // A real click on the control.
    CRect r;
    control.GetWindowRect(&r);
    qxtest::Click(r.CenterPoint());
    PumpUntilIdle();
    control.SetProperty(kRecValue, VT_I4, 9);
    ::SendMessage(other.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    const std::vector<CHostDialog::Heard> expected{
        {kControlId, DISPID_CLICK, 0}, {kControlId, kRecChangedEvent, 9}, {kOtherId, DISPID_CLICK, -1}};
    EXPECT_EQ(dialog.heard, expected);

    // While frozen the control fires nothing.
    ComPtr<IQxOleControl> ole;
    control.GetControlUnknown()->QueryInterface(IID_IQxOleControl, ole.GetVoidAddressOf());
    ole->CtlFreezeEvents(TRUE);
    ::SendMessage(control.m_hWnd, WM_LBUTTONUP, 0, 0);
    ole->CtlFreezeEvents(FALSE);
    EXPECT_EQ(dialog.heard.size(), expected.size());
}

// The control that has the keyboard sees its keys before the dialog: Enter on a focused control
// that takes it presses that control, not the dialog's default (which would end the dialog).
TEST_F(OleContainer, AFocusedControlTakesEnterBeforeTheDialog)
{
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                      CRect(5, 5, 125, 45), &dialog, kControlId));
    dialog.ShowWindow(SW_SHOW);
    ::SetActiveWindow(dialog.m_hWnd);
    ::SetFocus(control.m_hWnd);
    PumpUntilIdle();
    ASSERT_EQ(::GetFocus(), control.m_hWnd);
    qxtest::KeyPress(Qt::Key_Return);
    qxtest::KeyRelease(Qt::Key_Return);
    PumpUntilIdle();
    const std::vector<CHostDialog::Heard> expected{{kControlId, DISPID_CLICK, 0}};
    EXPECT_EQ(dialog.heard, expected);
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog's OK did not run";
}

TEST_F(OleContainer, ATemplateControlStartsWithItsPersistedProperties)
{
    // The properties one control saves are the template data of the next.
    CWnd source;
    ASSERT_TRUE(source.CreateControl(CLSID_RecordingControl, "Saved", WS_CHILD, CRect(0, 0, 120, 40), &dialog,
                                     kOtherId));
    source.SetProperty(kRecValue, VT_I4, 77);
    source.SetProperty(kRecLabel, VT_BSTR, "from the template");
    source.SetProperty(kRecTagA, VT_BSTR, "first");
    source.SetProperty(kRecTagB, VT_BSTR, "second");
    source.SetProperty(DISPID_FORECOLOR, VT_UI4, RGB(200, 0, 0));
    const std::vector<BYTE> stream = source.GetControlSite()->SaveControl();
    ASSERT_FALSE(stream.empty());

    CHostDialog loaded;
    ASSERT_TRUE(loaded.CreateIndirect(
        HostTemplate({ControlItem(CLSID_RecordingControl, kControlId, 10, StreamEntry(stream)),
                      ControlItem(CLSID_RecordingControl, kEditId, 90)})));
    CRecordingControl* control = ControlOf(::GetDlgItem(loaded.m_hWnd, kControlId));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->m_lValue, 77);
    EXPECT_EQ(control->m_strLabel, "from the template");
    EXPECT_EQ(control->m_strTagA, "first");
    EXPECT_EQ(control->m_strTagB, "second");
    EXPECT_EQ(control->InternalGetText(), "Saved");
    EXPECT_EQ(control->GetForeColor(), RGB(200, 0, 0));
    EXPECT_FALSE(control->m_bLoadFailed);
    // The item without data starts fresh; its window sits where the template puts it.
    CRecordingControl* fresh = ControlOf(::GetDlgItem(loaded.m_hWnd, kEditId));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_lValue, 0);
    CRect r;
    ::GetWindowRect(fresh->m_hWnd, &r);
    EXPECT_EQ(r.Width(), 90); // 60 dialog units of 6 pixels / 4
    // Both take part in the dialog's tab order.
    EXPECT_EQ(::GetNextDlgTabItem(loaded.m_hWnd, control->m_hWnd, FALSE), fresh->m_hWnd);
    loaded.DestroyWindow();
}

TEST_F(OleContainer, DdxControlBindsAMemberToATemplateControl)
{
    class CBoundDialog : public CDialog {
    public:
        CWnd m_ctrl;
        void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kControlId, m_ctrl); }
    };
    CBoundDialog bound;
    ASSERT_TRUE(bound.CreateIndirect(HostTemplate({ControlItem(CLSID_RecordingControl, kControlId, 10)})));
    ASSERT_NE(bound.m_ctrl.m_hWnd, nullptr);
    EXPECT_EQ(bound.GetDlgItem(kControlId), &bound.m_ctrl);
    bound.m_ctrl.SetProperty(kRecValue, VT_I4, 5);
    EXPECT_EQ(ControlOf(bound.m_ctrl.m_hWnd)->m_lValue, 5);
    bound.DestroyWindow();
    EXPECT_EQ(bound.m_ctrl.m_hWnd, nullptr);
    EXPECT_EQ(bound.m_ctrl.GetControlSite(), nullptr);
}

TEST_F(OleContainer, TheControlEndsWithItsWindowOrItsWrapper)
{
    const int before = CRecordingControl::s_nLive;
    {
        CWnd wrapper;
        ASSERT_TRUE(wrapper.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20),
                                          &dialog, kControlId));
        EXPECT_EQ(CRecordingControl::s_nLive, before + 1);
        EXPECT_EQ(COleControlSite::SitesOf(dialog.m_hWnd).size(), 1u);
    }
    // The wrapper's end took the window and the control with it.
    EXPECT_EQ(::GetDlgItem(dialog.m_hWnd, kControlId), nullptr);
    EXPECT_EQ(CRecordingControl::s_nLive, before);
    EXPECT_TRUE(COleControlSite::SitesOf(dialog.m_hWnd).empty());

    CWnd survivor;
    ASSERT_TRUE(survivor.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20),
                                       &dialog, kControlId));
    dialog.DestroyWindow();
    EXPECT_EQ(survivor.m_hWnd, nullptr);
    EXPECT_EQ(survivor.GetControlSite(), nullptr);
    EXPECT_EQ(CRecordingControl::s_nLive, before);
    EXPECT_THROW(survivor.SetProperty(kRecValue, VT_I4, 1), COleDispatchException);
}

TEST_F(OleContainer, FailedCallsRaiseTheDispatchException)
{
    CWnd wrapper;
    ASSERT_TRUE(wrapper.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &dialog,
                                      kControlId));
    const struct {
        const char* what;
        std::function<void()> call;
        SCODE sc;
    } cases[] = {
        {"no such member", [&] { wrapper.SetProperty(999, VT_I4, 1); }, DISP_E_MEMBERNOTFOUND},
        {"not a number", [&] { wrapper.SetProperty(kRecValue, VT_BSTR, "many"); }, DISP_E_TYPEMISMATCH},
        {"too few arguments",
         [&] { wrapper.InvokeHelper(kRecAdd, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 1); },
         DISP_E_BADPARAMCOUNT},
        {"read-only", [&] { wrapper.SetProperty(DISPID_HWND, VT_I4, 1); }, DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what;
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_scError, c.sc) << c.what;
        }
    }
}

TEST_F(OleContainer, TheSiteAnswersAmbientPropertiesAndTellsOfChanges)
{
    CWnd def, plain;
    ASSERT_TRUE(
        def.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &dialog, IDOK));
    ASSERT_TRUE(plain.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &dialog,
                                    kControlId));
    dialog.SetDefID(IDOK);
    CRecordingControl* a = ControlOf(def.m_hWnd);
    CRecordingControl* b = ControlOf(plain.m_hWnd);
    EXPECT_TRUE(a->AmbientUserMode());
    EXPECT_FALSE(a->AmbientUIDead());
    EXPECT_EQ(a->TranslateColor(a->AmbientBackColor()), GetSysColor(COLOR_BTNFACE));
    BOOL asDefault = FALSE;
    EXPECT_TRUE(a->GetAmbientProperty(DISPID_AMBIENT_DISPLAYASDEFAULT, VT_BOOL, &asDefault));
    EXPECT_EQ(asDefault, TRUE);
    EXPECT_TRUE(b->GetAmbientProperty(DISPID_AMBIENT_DISPLAYASDEFAULT, VT_BOOL, &asDefault));
    EXPECT_EQ(asDefault, FALSE);
    // The ambient font is the dialog's font.
    COleDispatchDriver font;
    font.AttachDispatch(a->AmbientFont());
    ASSERT_NE(font.m_lpDispatch, nullptr);
    BSTR name = nullptr;
    font.GetProperty(DISPID_FONT_NAME, VT_BSTR, &name);
    EXPECT_STREQ(name, "MS Shell Dlg");
    SysFreeString(name);

    // Design mode for the whole container.
    CComVariant designing(false);
    COleControlSite::SetContainerAmbientProperty(dialog.m_hWnd, DISPID_AMBIENT_USERMODE, designing);
    EXPECT_FALSE(a->AmbientUserMode());
    EXPECT_FALSE(b->AmbientUserMode());
}

TEST_F(OleContainer, TheFontPropertyIsAnOleFontTheHostCanChange)
{
    CWnd wrapper;
    ASSERT_TRUE(wrapper.CreateControl(CLSID_RecordingControl, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &dialog,
                                      kControlId));
    IDispatch* got = nullptr;
    wrapper.GetProperty(DISPID_FONT, VT_DISPATCH, &got);
    ASSERT_NE(got, nullptr);
    COleDispatchDriver font(got);
    font.SetProperty(DISPID_FONT_NAME, VT_BSTR, "Courier New");
    font.SetProperty(DISPID_FONT_WEIGHT, VT_I2, 700);
    wrapper.SetProperty(DISPID_FONT, VT_DISPATCH, font.m_lpDispatch);
    LOGFONT lf{};
    ASSERT_TRUE(ControlOf(wrapper.m_hWnd)->InternalGetFont().GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfWeight, 700);
}

TEST_F(OleContainer, ASubclassedSystemButtonHearsItsNotificationsReflected)
{
    CWnd button;
    // Lower than a button may be: the control's extent keeps 17 pixels.
    ASSERT_TRUE(button.CreateControl(CLSID_RecordingButton, "Push", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                     CRect(10, 10, 90, 20), &dialog, kButtonId));
    CRect r;
    button.GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 17);
    char cls[16] = {};
    ::GetClassName(button.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "Button");
    auto* control = dynamic_cast<CRecordingButton*>(COleControl::FromControlWindow(button.m_hWnd));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsSubclassedControl());
    dialog.ShowWindow(SW_SHOW);
    ::RedrawWindow(button.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The system button paints through the reflected draw-item message.
    EXPECT_GT(control->m_nDrawItems, 0);
    // Its click reaches the control as OCM_COMMAND, and the control's Click the container.
    qxtest::Click(r.CenterPoint());
    PumpUntilIdle();
    EXPECT_EQ(control->m_commands, std::vector<UINT>{BN_CLICKED});
    const std::vector<CHostDialog::Heard> expected{{kButtonId, DISPID_CLICK, -1}};
    EXPECT_EQ(dialog.heard, expected);
    // The caption is the system button's text too.
    char text[16] = {};
    ::GetWindowText(button.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "Push");
}

} // namespace
