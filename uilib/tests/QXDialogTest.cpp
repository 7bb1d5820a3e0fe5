/*
 * Checks how CQXDialog behaves apart from painting its frame: closing with OK, passing on function
 * keys, applying frame styles, colouring its controls and leaving the broker. In the colour tests,
 * registry settings are written first, then the dialog and its controls are created, the controls
 * are entered in the dialog's lists, and ApplyColorScheme is called. What each control was told is
 * then read from the fake behind it. The fixture owns dialogs and controls and deletes the
 * registry values again, so that one test's settings don't leak into the next.
 */
#include "uilib/QXDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ControlAppearance.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class CTestDialog : public CQXDialog {
public:
    explicit CTestDialog(CWnd* parent = nullptr, CBaseProgMgr* broker = nullptr)
        : CQXDialog("Test", 0, parent, broker, 0)
    {}
    void OnAccept() override { ++m_nAccepts; }
    // Refuses only while saving, so loading values into the dialog still works. Fail leaves the
    // exchange by an exception, which the dialog has to take as a failed check.
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (m_bRefuse && pDX->m_bSaveAndValidate) pDX->Fail();
    }
    BOOL Make(DWORD style, CWnd* parent = nullptr, DWORD exStyle = 0)
    {
        QxDialogTemplate t;
        t.style = style;
        t.exStyle = exStyle;
        t.cx = 200;
        t.cy = 120;
        t.caption = "Skinned";
        return CreateIndirect(t, parent);
    }
    int m_nAccepts = 0;
    bool m_bRefuse = false;
};

// A window that counts the messages offered to it before dispatch.
class CKeyParent : public CWnd {
public:
    // Only key presses are recorded, but m_answer is returned for any message, so a test can
    // choose whether the parent claims to have handled it.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) m_keys.push_back(static_cast<UINT>(pMsg->wParam));
        return m_answer;
    }
    std::vector<UINT> m_keys;
    BOOL m_answer = TRUE;
};

class QXDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
    }
    void TearDown() override
    {
        // The raw pointers refer to objects in m_owned, so the windows are destroyed before that
        // list is cleared. The handle check skips dialogs whose window has already gone, for
        // example together with its parent's.
        for (CTestDialog* d : m_dialogs)
            if (d->GetSafeHwnd()) d->DestroyWindow();
        m_owned.clear();
        PumpUntilIdle();
        CRegKeyExt reg(HKEY_CURRENT_USER);
        // These values live under the current user's key and outlast the process, so the ones
        // written by the tests are removed here.
        for (const char* v : {"CheckScheme", "BaseColor", "UseBaseColor", "ButtonStyle", "SliderButton"})
            reg.DeleteValue(kControlsKey, v);
        CoUninitialize();
    }
    CTestDialog* Dialog(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER, CWnd* parent = nullptr)
    {
        m_owned.push_back(std::make_unique<CTestDialog>(parent));
        CTestDialog* d = m_owned.back().get();
        EXPECT_TRUE(d->Make(style, parent));
        m_dialogs.push_back(d);
        return d;
    }
    // The fixture keeps the control until the test object goes away, and the test gets a plain
    // pointer. Ids need to differ only within one parent.
    template <class T> T* Control(CWnd* parent, UINT id)
    {
        auto w = std::make_unique<T>();
        EXPECT_TRUE(w->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 80, 25), parent, id));
        T* raw = w.get();
        m_controls.push_back(std::move(w));
        return raw;
    }
    static void SetSetting(const char* name, DWORD value)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        reg.WriteDWORD(kControlsKey, name, value, TRUE);
    }
    static CFakeQXControl* Fake(CWnd* w) { return CFakeQXControl::FromWindow(w->GetSafeHwnd()); }
    // Returns the last value put, since a property may be set more than once in a pass.
    // CLR_INVALID means that no put was recorded, which lets a table row expect the absence of a
    // colour.
    static COLORREF LastColor(CWnd* w, DISPID id)
    {
        const auto puts = Fake(w)->PutsOf(id);
        return puts.empty() ? CLR_INVALID : puts.back().ulVal;
    }
    static LONG LastLong(CWnd* w, DISPID id)
    {
        const auto puts = Fake(w)->PutsOf(id);
        // The fallback is a number that no check here expects, so a missing put shows up as a
        // failure and isn't mistaken for 0.
        return puts.empty() ? -12345 : puts.back().lVal;
    }

    std::vector<std::unique_ptr<CTestDialog>> m_owned;
    std::vector<CTestDialog*> m_dialogs;
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

} // namespace

TEST_F(QXDialogTest, RowsAlternateWhiteAndPaleTint)
{
    CTestDialog d;
    EXPECT_EQ(d.GetRowColor(0), RGB(255, 255, 255));
    EXPECT_EQ(d.GetRowColor(1), d.GetScheme().PaleTint);
    // Row -1 counts as odd. In C++ -1 % 2 is -1, so a comparison with 1 would wrongly give white
    // here; a test for non-zero or for the lowest bit gives the tint.
    EXPECT_EQ(d.GetRowColor(-1), d.GetScheme().PaleTint);
    EXPECT_EQ(d.GetRowColor(2), RGB(255, 255, 255));
    // Without a list there is nothing to colour, and the result is 0 rows.
    EXPECT_EQ(d.ColorListRows(nullptr, 0, 0, -1), 0);
}

TEST_F(QXDialogTest, OkRunsTheAcceptHookOnceUnlessACheckKeptTheDialogOpen)
{
    CTestDialog* d = Dialog();
    d->OnOK();
    // A second OK on a dialog that is already closing must not run the hook again.
    d->OnOK();
    EXPECT_EQ(d->m_nAccepts, 1);

    CTestDialog* refused = Dialog();
    refused->m_bRefuse = true;
    refused->OnOK();
    refused->m_bRefuse = false;
    refused->OnOK();
    // The count of 2 shows that the hook also ran in the attempt that was refused. The refusal has
    // to reset whatever blocks a repeated OK, or the user could never confirm after correcting the
    // input.
    EXPECT_EQ(refused->m_nAccepts, 2);
}

TEST_F(QXDialogTest, FunctionKeysGoToTheParentWindow)
{
    CKeyParent parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    CTestDialog* d = Dialog(WS_POPUP | WS_CAPTION | WS_BORDER, &parent);
    // Forwarding covers 0x70 to 0x86, so F24 at 0x87 and ordinary letters stay with the dialog.
    // The parent's answer becomes the result even when it is FALSE.
    const struct {
        UINT key;
        BOOL parentAnswer;
        bool reachesParent;
    } cases[] = {{0x74 /* F5 */, TRUE, true},  {0x74, FALSE, true},           {0x70 /* F1 */, TRUE, true},
                 {0x86 /* F23 */, TRUE, true}, {0x87 /* F24 */, TRUE, false}, {'A', TRUE, false}};
    for (const auto& c : cases) {
        parent.m_keys.clear();
        parent.m_answer = c.parentAnswer;
        MSG msg{d->m_hWnd, WM_KEYDOWN, c.key, 0, 0, {}};
        const BOOL handled = d->PreTranslateMessage(&msg);
        EXPECT_EQ(!parent.m_keys.empty(), c.reachesParent) << c.key;
        if (c.reachesParent) {
            EXPECT_EQ(handled, c.parentAnswer) << c.key;
        }
    }
    // The guard is set only while a key is being forwarded; if it stayed set, later function keys
    // would be held back.
    EXPECT_FALSE(d->m_bFunctionKeyGuard);
    parent.DestroyWindow();
}

TEST_F(QXDialogTest, AChainOfSkinnedDialogsPassesF1ToTheTop)
{
    CKeyParent top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    CTestDialog* outer = Dialog(WS_POPUP | WS_CAPTION | WS_BORDER, &top);
    CTestDialog* inner = Dialog(WS_POPUP | WS_CAPTION | WS_BORDER, outer);
    // F1 travels from inner to outer to top. Each dialog hands it to its own parent, and a single
    // recorded key shows that it arrives once and isn't sent round again.
    MSG msg{inner->m_hWnd, WM_KEYDOWN, 0x70, 0, 0, {}};
    EXPECT_TRUE(inner->PreTranslateMessage(&msg));
    ASSERT_EQ(top.m_keys.size(), 1u);
    EXPECT_EQ(top.m_keys[0], 0x70u);
    top.DestroyWindow();
}

TEST_F(QXDialogTest, FrameStylesAreAppliedOnce)
{
    CTestDialog* d = Dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER);
    d->ApplyColorScheme();
    EXPECT_TRUE(d->m_bFrameStylesApplied);
    EXPECT_TRUE(d->m_bCustomFrame);
    EXPECT_TRUE(d->m_CaptionButtons.IsPresent(kCaptionClose));
    // The close button is drawn by the dialog, so WS_SYSMENU is removed after it has served to
    // decide that the button is present.
    EXPECT_FALSE(d->GetStyle() & WS_SYSMENU);
    EXPECT_TRUE(d->GetExStyle() & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 1;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(d->m_hWnd, &key, &alpha, &flags));
    // Pixels in this colour are transparent in the layered window, which is how the rounded
    // corners are cut out.
    EXPECT_EQ(key, RGB(255, 0, 254));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    // Puts the style bit back to show that a second call leaves the styles alone. If it ran the
    // step again, the bit would be stripped once more.
    d->ModifyStyle(0, WS_SYSMENU);
    d->ApplyColorScheme();
    EXPECT_TRUE(d->GetStyle() & WS_SYSMENU);

    // With no WS_SYSMENU at creation there is no close button either.
    CTestDialog* noClose = Dialog(WS_POPUP | WS_CAPTION | WS_BORDER);
    noClose->ApplyColorScheme();
    EXPECT_FALSE(noClose->m_CaptionButtons.IsPresent(kCaptionClose));
}

TEST_F(QXDialogTest, ADialogWithoutABorderKeepsThePlainFrameAndIsNeverLayered)
{
    CTestDialog* d = Dialog(WS_POPUP);
    d->ApplyColorScheme();
    EXPECT_FALSE(d->m_bCustomFrame);
    EXPECT_FALSE(d->GetExStyle() & WS_EX_LAYERED);
    const int builds = d->m_nFrameImageBuilds;
    // An explicit paint request must not build a frame image when the dialog has no custom frame.
    d->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ(d->m_nFrameImageBuilds, builds);
}

TEST_F(QXDialogTest, StaticsKeepALinksColourAndColourLinesByTheirSurface)
{
    CTestDialog* d = Dialog();
    CQXStaticCtrl* text = Control<CQXStaticCtrl>(d, 1);
    CQXStaticCtrl* link = Control<CQXStaticCtrl>(d, 2);
    CQXStaticCtrl* panelLine = Control<CQXStaticCtrl>(d, 3);
    CQXStaticCtrl* faceLine = Control<CQXStaticCtrl>(d, 4);
    // Link and line are properties of the control itself, so they have to be set before
    // ApplyColorScheme, which picks the colours by them.
    Fake(link)->SetValue(DISPID_QXSTATIC_WebLink, CComVariant(true));
    Fake(panelLine)->SetValue(DISPID_QXSTATIC_Line, CComVariant(true));
    Fake(faceLine)->SetValue(DISPID_QXSTATIC_Line, CComVariant(true));
    // The list a control is in tells which surface it lies on: Base behind those on the panel,
    // Lightest behind those on the face.
    d->m_StaticsOnPanel = {text, panelLine};
    d->m_StaticsOnFace = {link, faceLine};
    d->ApplyColorScheme();
    const CColorScheme& s = d->GetScheme();
    EXPECT_EQ(LastColor(text, DISPID_BACKCOLOR), s.Base);
    EXPECT_EQ(LastColor(text, DISPID_FORECOLOR), s.Accent);
    EXPECT_EQ(LastColor(link, DISPID_BACKCOLOR), s.Lightest);
    // A link keeps its own text colour, so there is no put at all, while its background is still
    // matched to the surface.
    EXPECT_TRUE(Fake(link)->PutsOf(DISPID_FORECOLOR).empty());
    EXPECT_EQ(LastColor(panelLine, DISPID_FORECOLOR), s.Base);
    // A line is drawn in its foreground colour, so it gets Base on the panel and Dark on the face
    // instead of the text colour.
    EXPECT_EQ(LastColor(faceLine, DISPID_FORECOLOR), s.Dark);
}

TEST_F(QXDialogTest, TheSchemeColoursEachListByItsSettings)
{
    struct Expected {
        int scheme;
        bool dark;
    };
    for (const bool dark : {false, true})
        for (int scheme = 0; scheme <= 3; ++scheme) {
            SCOPED_TRACE(testing::Message() << "CheckScheme " << scheme << (dark ? " dark" : " light"));
            // The settings are written before the dialog is created, because its scheme is read
            // straight afterwards. A new dialog with new controls in each round also keeps the
            // puts of earlier rounds out of the counts.
            SetSetting("CheckScheme", static_cast<DWORD>(scheme));
            SetSetting("UseBaseColor", 1);
            SetSetting("BaseColor", dark ? RGB(40, 50, 60) : RGB(200, 210, 220));
            SetSetting("SliderButton", 2);
            CTestDialog* d = Dialog();
            const CColorScheme& s = d->GetScheme();
            // The dark base colour yields a non-zero Accent and the light one yields 0. The
            // expectations below use this to tell the two cases apart.
            EXPECT_EQ(s.Accent != 0, dark);
            CQXCheckCtrl* panel = Control<CQXCheckCtrl>(d, 10);
            CQXCheckCtrl* face = Control<CQXCheckCtrl>(d, 11);
            CQXButtonCtrl* button = Control<CQXButtonCtrl>(d, 12);
            CQXSliderCtrl* slider = Control<CQXSliderCtrl>(d, 13);
            CQXRadioCtrl* radio = Control<CQXRadioCtrl>(d, 14);
            CQXGroupCtrl* group = Control<CQXGroupCtrl>(d, 15);
            d->m_ChecksOnPanel = {panel};
            d->m_ChecksOnFace = {face};
            d->m_Buttons2 = {button};
            d->m_SlidersOnPanel = {slider};
            d->m_RadiosOnFace = {radio};
            d->m_Groups = {group};
            d->ApplyColorScheme();

            const COLORREF autoFace = s.Accent != 0 ? s.Base : s.Dark;
            const COLORREF faceArg = s.Accent != 0 ? s.Light : s.Base;
            const struct {
                COLORREF face;
                COLORREF off;
                LONG type;
                // The first index is the CheckScheme setting, the second is 0 for the panel and 1
                // for the face. Schemes 1 and 3 use a green and a red face and leave the colours
                // unsynchronised; 0 and 2 use one colour and sync. Scheme 3 on the face, for
                // instance, expects RGB(0, 127, 0), RGB(127, 0, 0), type 2 and no sync put,
                // whether the base is dark or light.
                bool sync;
            } expect[4][2] = {
                {{autoFace, CLR_INVALID, 0, true}, {faceArg, CLR_INVALID, 0, true}},
                {{RGB(0, 127, 0), RGB(127, 0, 0), 0, false}, {RGB(0, 127, 0), RGB(127, 0, 0), 0, false}},
                {{s.Dark, CLR_INVALID, 1, true}, {s.Dark, CLR_INVALID, 1, true}},
                {{RGB(0, 127, 0), RGB(127, 0, 0), 2, false}, {RGB(0, 127, 0), RGB(127, 0, 0), 2, false}},
            };
            CQXCheckCtrl* boxes[2] = {panel, face};
            const COLORREF backs[2] = {s.Base, s.Lightest};
            for (int i = 0; i < 2; ++i) {
                const auto& e = expect[scheme][i];
                EXPECT_EQ(LastColor(boxes[i], DISPID_QXCHECK_ColorCheckFace), e.face) << i;
                EXPECT_EQ(LastColor(boxes[i], DISPID_QXCHECK_ColorCheckOffFace), e.off) << i;
                EXPECT_EQ(LastLong(boxes[i], DISPID_QXCHECK_Type), e.type) << i;
                // Looks only at whether a put was made, not at its value: the unsynchronised
                // schemes must not touch the property.
                EXPECT_EQ(!Fake(boxes[i])->PutsOf(DISPID_QXCHECK_KeepColorsInSync).empty(), e.sync) << i;
                EXPECT_EQ(LastColor(boxes[i], DISPID_BACKCOLOR), backs[i]) << i;
                EXPECT_EQ(LastColor(boxes[i], DISPID_FORECOLOR), s.Accent) << i;
            }
            EXPECT_EQ(Fake(face)->PutsOf(DISPID_FORECOLOR).size(), 2u); // once more after the style

            EXPECT_EQ(LastColor(button, DISPID_QXBUTTON_ColorTextHighlight), s.PaleYellow);
            // A scheme colour of 0 is replaced by RGB(5, 5, 5), so the button face is never pure
            // black.
            EXPECT_EQ(LastColor(button, DISPID_QXBUTTON_ColorBtnFace), s.Dark ? s.Dark : RGB(5, 5, 5));
            EXPECT_EQ(LastColor(button, DISPID_BACKCOLOR), s.Lightest);
            // Compared with the function that reads the setting, since no style is written in this
            // test.
            EXPECT_EQ(LastLong(button, DISPID_QXBUTTON_ButtonStyle), GetButtonStyle());

            EXPECT_EQ(LastLong(slider, DISPID_QXSLIDER_ButtonStyle), 2);
            EXPECT_EQ(LastColor(slider, DISPID_BACKCOLOR), s.Base);
            EXPECT_EQ(LastColor(slider, DISPID_QXSLIDER_ColorTicMarks), dark ? s.Accent : s.Darkest);
            EXPECT_EQ(LastColor(slider, DISPID_QXSLIDER_ColorSlider), s.Dark);

            EXPECT_EQ(LastColor(radio, DISPID_QXRADIO_ColorRadioFace), s.Dark);
            EXPECT_EQ(LastColor(radio, DISPID_BACKCOLOR), s.Lightest);
            EXPECT_EQ(LastColor(radio, DISPID_FORECOLOR), s.Accent);

            EXPECT_EQ(LastColor(group, DISPID_QXGROUP_ColorBorder), dark ? s.Accent : s.Darkest);
            EXPECT_EQ(LastColor(group, DISPID_FORECOLOR), s.AccentOrLightest);
            // Only the lowest byte is compared, so the remaining bytes of the variant don't
            // matter.
            EXPECT_EQ(LastLong(group, DISPID_QXGROUP_ShadowOpacity) & 0xFF, 204);
            // The group takes its gradients through two method calls and not through puts, the
            // interior before the header. The size is asserted first because the calls are then
            // indexed.
            ASSERT_EQ(Fake(group)->m_calls.size(), 2u);
            EXPECT_EQ(Fake(group)->m_calls[0].id, DISPID_QXGROUP_SetColorInfoInterior);
            EXPECT_EQ(Fake(group)->m_calls[1].id, DISPID_QXGROUP_SetColorInfoHeader);
            EXPECT_EQ(Fake(group)->m_calls[1].args.back().iVal, 2);
        }
}

TEST_F(QXDialogTest, AControlThatFailsAPropertyLeavesTheOthersColoured)
{
    CTestDialog* d = Dialog();
    // A slider host holding a radio button: the slider's members are not the radio's.
    CQXSliderCtrl wrongKind;
    ASSERT_TRUE(wrongKind.CreateControl(CLSID_QXRadio, "", WS_CHILD, CRect(0, 0, 10, 10), d, 20));
    CQXSliderCtrl* slider = Control<CQXSliderCtrl>(d, 21);
    CQXSliderCtrl missing; // no window: its control module is missing
    // The working slider comes last on purpose: it is reached only if the pass gets past both the
    // control that rejects the properties and the host without a window.
    d->m_SlidersOnFace = {&wrongKind, &missing, slider};
    d->ApplyColorScheme();
    EXPECT_EQ(LastColor(slider, DISPID_QXSLIDER_ColorSlider), d->GetScheme().Dark);
}

TEST_F(QXDialogTest, StaticsTakeTheFontAsTheirOwnFontProperties)
{
    CTestDialog* d = Dialog();
    CQXStaticCtrl* label = Control<CQXStaticCtrl>(d, 30);
    CFont font;
    // A negative height asks for a character height of 13 rather than a cell height, and the sign
    // has to survive the copy.
    ASSERT_TRUE(font.CreateFont(-13, 0, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    d->CopyFontToStatic(label, &font);
    // Relies on the font ids being consecutive; every one in the range must be put exactly once.
    for (DISPID id = DISPID_QXSTATIC_FontClipPrecision; id <= DISPID_QXSTATIC_FontWidth; ++id)
        EXPECT_EQ(Fake(label)->PutsOf(id).size(), 1u) << id;
    EXPECT_EQ(LastLong(label, DISPID_QXSTATIC_FontHeight), -13);
    EXPECT_EQ(LastLong(label, DISPID_QXSTATIC_FontWeight), 600);
    EXPECT_STREQ(Fake(label)->PutsOf(DISPID_QXSTATIC_FontName)[0].bstrVal, "Arial");
}

TEST_F(QXDialogTest, AnUnchangedSystemColourChangePutsNothing)
{
    CTestDialog* d = Dialog();
    CQXButtonCtrl* button = Control<CQXButtonCtrl>(d, 40);
    d->m_Buttons1 = {button};
    d->ApplyColorScheme();
    // Counts the puts of all properties together, so a repeated put of an equal value would also
    // be noticed.
    const size_t before = Fake(button)->m_puts.size();
    d->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_FALSE(d->m_bColorsChanged);
    EXPECT_EQ(Fake(button)->m_puts.size(), before);

    // The message makes the dialog read the settings again, so a changed button style counts as a
    // change even though no system colour differs.
    SetSetting("ButtonStyle", 3);
    d->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_TRUE(d->m_bColorsChanged);
    EXPECT_EQ(LastLong(button, DISPID_QXBUTTON_ButtonStyle), 3);
}

TEST_F(QXDialogTest, TheBrokerRegistrationIsUndoneOnce)
{
    // The broker is created with room for one window, so whether that slot is free shows whether
    // the dialog is still registered.
    auto broker = std::make_unique<CBaseProgMgr>("Software\\Quarvex Tech\\ZEVA\\", 1);
    // Held here and not by the fixture, because the dialog has to outlive the broker in this test.
    auto d = std::make_unique<CTestDialog>(nullptr, broker.get());
    ASSERT_TRUE(d->Make(WS_POPUP | WS_CAPTION | WS_BORDER));
    ASSERT_TRUE(broker->RegisterWindow(d.get(), "Test"));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_FALSE(broker->RegisterWindow(&other, "Other")); // the one slot is taken
    d->DestroyWindow();
    // The dialog forgets its broker when its window is destroyed. This is what makes the later
    // order possible: the broker is deleted first, and the dialog's destructor has no pointer left
    // to follow.
    EXPECT_EQ(d->GetBroker(), nullptr);
    EXPECT_TRUE(broker->RegisterWindow(&other, "Other")); // freed by the dialog's WM_DESTROY
    broker->StopMessageThread();
    broker.reset();
    d.reset(); // must not reach the broker again
    other.DestroyWindow();
}
