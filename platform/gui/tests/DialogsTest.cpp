/*
 * Tests the dialog layer from template to answer: layout in dialog units, keyboard routing, modal
 * loops, data validation, custom controls, drawing, resources and message boxes. Most tests create
 * a dialog whose procedure writes into a log passed as the creation parameter, send it keys or
 * clicks, then compare the log and the window state. Modal calls do not return until they are
 * answered, so those tests install a modal hook first and act from inside it. The fixture keeps
 * the windows handed to it, and its teardown clears the hook, destroys the windows and restores
 * the system tables for the next test.
 */
#include <gtest/gtest.h>

#include <Qt>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/DialogsResource.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

// What a dialog procedure saw.
struct DialogLog {
    // Command ids in arrival order, without their notification codes.
    std::vector<UINT> commands;
    // Copies of the structures, since the one behind lParam belongs to the sender. The copied hDC
    // is for comparing, not for drawing after the message has returned.
    std::vector<DRAWITEMSTRUCT> drawn;
    bool initialised = false;
};

// Dialog procedure that finds its log through DWLP_USER. The pointer arrives as the creation
// parameter in WM_INITDIALOG and is dereferenced there, so a dialog made with this procedure needs
// a log that is not null.
INT_PTR CALLBACK LoggingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        QxSetDialogLong(dialog, DWLP_USER, lParam);
        reinterpret_cast<DialogLog*>(lParam)->initialised = true;
        // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
        // stop; the tab order test starts from there.
        return TRUE;
    }
    auto* log = reinterpret_cast<DialogLog*>(QxGetDialogLong(dialog, DWLP_USER));
    // Messages such as WM_SETFONT come before WM_INITDIALOG, when no log is stored yet; they get
    // the default handling.
    if (!log) return FALSE;
    if (message == WM_COMMAND) {
        // The high word, the notification code, is dropped, so any WM_COMMAND counts as an entry.
        // Tests that expect exactly one command clear the list just before the key.
        log->commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        log->drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

// Rectangle of a control in the dialog's client coordinates. GetWindowRect answers in screen
// coordinates, and MapWindowPoints converts the rectangle as two points, its top-left and
// bottom-right corners.
RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Centre of a control in screen coordinates, the form in which the tests pass points to Click and
// the other mouse helpers. Odd sums round down: edges 164 and 239 give 201.
POINT CentreOf(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A key as the pump hands it to IsDialogMessage: to the focused window.
void Key(HWND dialog, UINT vk)
{
    MSG m{};
    // With no focused window the dialog itself is the target, so that the message still belongs to
    // the dialog being tested.
    m.hwnd = GetFocus() ? GetFocus() : dialog;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    m.lParam = 1;
    // The message is handed straight to IsDialogMessage and is not dispatched afterwards, so a key
    // that the dialog manager does not take fails here.
    EXPECT_TRUE(IsDialogMessage(dialog, &m));
}

// Fixture that owns the windows of a test. Windows made outside its helpers have to be added to
// m_windows, or teardown will not destroy them.
class Dialogs : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hook goes first: the tests' hooks capture locals by reference, and those are gone
        // once the test body has returned.
        QxSetModalHook({});
        // A window may be gone already, destroyed by the test or together with its parent, as a
        // pane is when its host comes earlier in the list; hence the IsWindow check.
        for (HWND h : m_windows)
            if (IsWindow(h)) DestroyWindow(h);
        PumpUntilIdle();
        // Undoes changes to the system tables, such as colours, so that they do not leak into the
        // next test.
        QxResetSystemTables();
    }
    // Creates a dialog from a resource template with LoggingProc, then shows and activates it. The
    // pump runs until idle so that focus and painting have settled before the test looks. A failed
    // creation returns null and records nothing, so callers assert on the result.
    HWND Modeless(UINT id, DialogLog* log, HWND parent = nullptr)
    {
        const HWND h = CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(id), parent, &LoggingProc,
                                         reinterpret_cast<LPARAM>(log));
        if (h) {
            m_windows.push_back(h);
            ShowWindow(h, SW_SHOW);
            SetActiveWindow(h);
            PumpUntilIdle();
        }
        return h;
    }
    // A plain top-level window of the dialog class, made without a template or a dialog procedure;
    // it serves as owner or parent.
    HWND TopLevel()
    {
        const HWND h = CreateWindowEx(0, WC_DIALOG, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500,
                                      400, nullptr, nullptr, nullptr, nullptr);
        m_windows.push_back(h);
        return h;
    }
    std::vector<HWND> m_windows;
};

// Checks that a template's units, font and classes reach the real child windows. One horizontal
// unit is 6/4 pixel and one vertical unit 13/8 pixel, so the client area is 220 * 6 / 4 = 330 by
// 140 * 13 / 8 = 227.5, rounded to 228.
TEST_F(Dialogs, TemplateBecomesChildrenAtTheirDialogUnitPositions)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(log.initialised);
    char caption[32];
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Form");
    // 220 x 140 dialog units at 6 x 13 base units.
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 330);
    EXPECT_EQ(client.bottom, 228);

    struct Case {
        int id;
        const char* cls;
        RECT pixels;
    };
    // The remarks give x, y, width and height in dialog units; the rectangles hold pixel edges.
    // The edges are rounded, not the sizes: IDC_RADIO2 ends at 66 + 10 = 76 units, 76 * 13 / 8 =
    // 123.5, so 124. Rounding the height by itself would give 107 + 16 = 123.
    const Case cases[] = {
        {IDC_LABEL, "Static", {11, 15, 71, 28}},     // 7, 9, 40, 8
        {IDC_VALUE, "Static", {75, 11, 225, 34}},    // 50, 7, 100, 14
        {IDC_CHECK, "Button", {11, 46, 101, 62}},    // 7, 28, 60, 10
        {IDC_RADIO2, "Button", {21, 107, 111, 124}}, // 14, 66, 60, 10
        {IDOK, "Button", {164, 193, 239, 216}},      // 109, 119, 50, 14
        {IDCANCEL, "Button", {245, 193, 320, 216}},  // 163, 119, 50, 14
    };
    const auto font = SendMessage(dialog, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const HWND control = GetDlgItem(dialog, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetDlgCtrlID(control), c.id);
        char cls[32];
        GetClassName(control, cls, sizeof cls);
        EXPECT_STREQ(cls, c.cls);
        const RECT r = ChildRect(dialog, c.id);
        EXPECT_EQ(r.left, c.pixels.left);
        EXPECT_EQ(r.top, c.pixels.top);
        EXPECT_EQ(r.right, c.pixels.right);
        EXPECT_EQ(r.bottom, c.pixels.bottom);
        // The controls report the very font handle of the dialog, not merely an equal font.
        EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), font);
    }
    // MapDialogRect maps through the same units.
    RECT r{7, 9, 47, 17};
    // MapDialogRect works in place on edges: left 7 * 6 / 4 = 10.5 becomes 11, and bottom 17 * 13
    // / 8 = 27.625 becomes 28.
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.bottom, 28);
    // A bitmap static takes its bitmap's size.
    const RECT picture = ChildRect(dialog, IDC_PICTURE);
    EXPECT_EQ(picture.right - picture.left, 8);
    EXPECT_EQ(picture.bottom - picture.top, 6);
}

// The positions here were computed when the resource was compiled, so apart from the dialog's
// width and the right margin the test checks relations: OK left of Cancel on one line, the label
// left of its value, and the value above the buttons.
TEST_F(Dialogs, ControlsTheCompilerPlacedAreCreatedWhereItPutThem)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_AUTO, &log);
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    const RECT ok = ChildRect(dialog, IDOK), cancel = ChildRect(dialog, IDCANCEL);
    const RECT label = ChildRect(dialog, IDC_LABEL), value = ChildRect(dialog, IDC_VALUE);
    // 240 pixels are 160 dialog units (240 * 4 / 6). Taking off the margin of 7 leaves 153, and
    // 153 * 6 / 4 = 229.5 rounds to the 230 expected of Cancel.
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(cancel.right, 230); // 7 dialog units from the right: 153 units
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LT(label.right, value.left);
    EXPECT_LT(value.bottom, ok.top);
}

// Follows Enter and Esc from the focused control to the WM_COMMAND that the dialog receives, first
// with the template's default button and then with one set at run time.
TEST_F(Dialogs, EnterEscAndTheDefaultButtonRouteCommands)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    // Which control has the focus, which key is sent, and the id the dialog must hear.
    struct Case {
        int focus;
        UINT key;
        UINT command;
    };
    const Case cases[] = {
        {IDC_CHECK, VK_RETURN, IDOK},      // the default button answers Enter
        {IDC_APPLY, VK_RETURN, IDC_APPLY}, // a focused push button answers it itself
        {IDCANCEL, VK_RETURN, IDCANCEL},
        {IDC_VALUE, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        log.commands.clear();
        // WM_NEXTDLGCTL with TRUE takes a window handle. Unlike a bare SetFocus it also keeps the
        // default button's look in step with the focus, which the style checks below depend on.
        SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focus)), TRUE);
        Key(dialog, c.key);
        ASSERT_EQ(log.commands.size(), 1u);
        EXPECT_EQ(log.commands[0], c.command);
    }
    // A focused push button shows as the default while it has the focus.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_APPLY)), TRUE);
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dialog, IDC_APPLY), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // A dialog shows one default button at a time, so OK loses the default style while Apply has
    // the focus.
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

    // DM_SETDEFID moves the default.
    SendMessage(dialog, DM_SETDEFID, IDC_APPLY, 0);
    // The answer packs two words: the id in the low one and DC_HASDEFID in the high one, which
    // says that a default exists.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDC_APPLY, DC_HASDEFID));
    // The focus has to leave Apply first. A focused push button answers Enter itself, so the
    // command would be IDC_APPLY even if DM_SETDEFID had done nothing.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_CHECK)), TRUE);
    log.commands.clear();
    Key(dialog, VK_RETURN);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0], static_cast<UINT>(IDC_APPLY));

    // A key typed on the keyboard goes through the pump to the same routing.
    log.commands.clear();
    KeyPress(Qt::Key_Escape);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0], static_cast<UINT>(IDCANCEL));
}

// Walks the focus round the form with Tab, Shift+Tab and the arrow keys. The radio group counts as
// a single tab stop, and the arrows move inside it.
TEST_F(Dialogs, TabVisitsTabStopsInOrderAndArrowsMoveInTheGroup)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_VALUE)) << "the first tab stop has the focus";
    // Seven presses make a full circle from IDC_VALUE back to itself. IDC_RADIO1 stands for its
    // whole group, which is why IDC_RADIO2 and IDC_RADIO3 are missing.
    const int order[] = {IDC_CHECK, IDC_RADIO1, IDC_OTHER, IDC_APPLY, IDOK, IDCANCEL, IDC_VALUE};
    for (const int id : order) {
        Key(dialog, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    // The message carries no modifier state, so Shift is set in the key table that the dialog
    // manager reads. It is released right after the key, otherwise the later keys would see it
    // held too.
    QxSetKeyDown(VK_SHIFT, true);
    Key(dialog, VK_TAB);
    QxSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);

    // Arrows move within the radio group and check the button they reach.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_RADIO1)), TRUE);
    Key(dialog, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_RADIO2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO2), static_cast<UINT>(BST_CHECKED));
    // The first Up goes from IDC_RADIO2 to IDC_RADIO1, the second from there round to IDC_RADIO3.
    Key(dialog, VK_UP);
    Key(dialog, VK_UP); // wraps to the group's last button
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_RADIO3);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO3), static_cast<UINT>(BST_CHECKED));
    // Tab into the group lands on its checked button.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_CHECK)), TRUE);
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_RADIO3);
}

// Checks that an automatic radio button clears the others of its group and stops at the group's
// edge, then that a check box acts on a press and release over itself.
TEST_F(Dialogs, AutoRadioButtonClearsItsGroupOnly)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    // Checked beforehand as a witness: it must still be checked after the clicks in the
    // neighbouring group.
    CheckDlgButton(dialog, IDC_OTHER, BST_CHECKED);
    Click(CentreOf(GetDlgItem(dialog, IDC_RADIO1)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO1), static_cast<UINT>(BST_CHECKED));
    Click(CentreOf(GetDlgItem(dialog, IDC_RADIO3)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO2), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO3), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OTHER), static_cast<UINT>(BST_CHECKED)) << "another group";
    // Each click told the dialog.
    EXPECT_EQ(std::count(log.commands.begin(), log.commands.end(), IDC_RADIO3), 1);
    // The check box toggles; a press that leaves the button before the release does nothing.
    Click(CentreOf(GetDlgItem(dialog, IDC_CHECK)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
    // The press lands on the check box but the release on OK, so neither counts as clicked. The
    // box keeps the check it got from the click above.
    MouseDown(CentreOf(GetDlgItem(dialog, IDC_CHECK)));
    MouseMove(CentreOf(GetDlgItem(dialog, IDOK)));
    MouseUp(CentreOf(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
}

// The form as a class-library dialog, without handlers of its own, so the modal test sees the base
// class's OK, Cancel and closing behaviour.
class CFormDialog : public CDialog {
public:
    explicit CFormDialog(CWnd* parent = nullptr) : CDialog(IDD_FORM, parent) {}
};

// Ends a modal dialog in four ways and checks the result of DoModal, along with the owner being
// disabled during the loop and enabled after it.
TEST_F(Dialogs, DoModalRunsANestedLoopUntilEndDialog)
{
    const HWND owner = TopLevel();
    CWnd ownerWnd;
    ownerWnd.Attach(owner);
    // The act runs inside the modal loop and has to end the dialog; expected is what DoModal must
    // then return.
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"click OK", [](HWND d) { Click(CentreOf(GetDlgItem(d, IDOK))); }, IDOK},
        {"press Esc", [](HWND) { KeyPress(Qt::Key_Escape); }, IDCANCEL},
        {"EndDialog", [](HWND d) { EndDialog(d, 1234); }, 1234},
        {"close from the frame", [](HWND d) { CloseFromSystem(d); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND seen = nullptr;
        bool ownerDisabled = false;
        // Installed before DoModal, which blocks until the dialog ends. What is true only during
        // the loop is stored in locals here and checked after the return.
        QxSetModalHook([&](HWND d) {
            seen = d;
            ownerDisabled = !IsWindowEnabled(owner);
            EXPECT_TRUE(IsWindowVisible(d));
            EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
            c.act(d);
        });
        CFormDialog dialog(&ownerWnd);
        EXPECT_EQ(dialog.DoModal(), c.expected);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
        // By the time DoModal returns, the window is destroyed and the object has let go of its
        // handle, not merely hidden the dialog.
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
    // The handle goes back to the fixture, which listed it in TopLevel and destroys it in
    // teardown.
    ownerWnd.Detach();
}

// Ends itself during initialisation, before a modal loop could start. The base call comes first so
// that the normal setup has been done by the time EndDialog is called.
class CEndsAtOnce : public CDialog {
public:
    CEndsAtOnce() : CDialog(IDD_FORM) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(77);
        return TRUE;
    }
};

// Two edge cases of the modal loop: a dialog that ends before its loop begins, whose result must
// still reach the caller, and a message box whose loop runs inside that of a dialog.
TEST_F(Dialogs, DialogEndedWhileStartingNeverShowsAndBoxesNestInsideADialog)
{
    bool hooked = false;
    QxSetModalHook([&](HWND) { hooked = true; });
    CEndsAtOnce early;
    EXPECT_EQ(early.DoModal(), 77);
    EXPECT_FALSE(hooked) << "no loop ran for a dialog that ended in OnInitDialog";

    // A message box opened from inside a modal dialog runs its own loop and returns to the dialog's.
    HWND dialogSeen = nullptr;
    QxSetModalHook([&](HWND w) {
        char cls[16];
        GetClassName(w, cls, sizeof cls);
        // The same hook is entered twice, the second time from within the MessageBox call of the
        // first. dialogSeen is therefore set before the box opens, and tells the second call that
        // its window is the box.
        if (!dialogSeen) {
            dialogSeen = w;
            const int answer = MessageBox(w, "Nested?", "ZEVA", MB_YESNO);
            EXPECT_TRUE(IsWindowVisible(w)) << "the dialog is still there";
            EXPECT_TRUE(IsWindowEnabled(w)) << "and enabled again";
            // The box's answer becomes the dialog's result, so the IDNO clicked in the inner loop
            // comes out of the outer DoModal.
            EndDialog(w, answer);
        } else {
            EXPECT_EQ(GetWindow(w, GW_OWNER), dialogSeen);
            EXPECT_FALSE(IsWindowEnabled(dialogSeen)) << "the box disables the dialog that owns it";
            Click(CentreOf(GetDlgItem(w, IDNO)));
        }
    });
    CFormDialog outer;
    EXPECT_EQ(outer.DoModal(), IDNO);
}

// An id with no template behind it makes DoModal return -1 at once, so no hook is needed to end a
// loop.
TEST_F(Dialogs, DoModalWithoutTemplateFails)
{
    CDialog dialog(UINT{4242});
    EXPECT_EQ(dialog.DoModal(), -1);
}

// Two fields with range rules. DoDataExchange serves both directions, writing the members to the
// controls and reading them back.
class CLimitDialog : public CDialog {
public:
    CLimitDialog() : CDialog(IDD_LIMIT) {}
    int m_days = 30;
    double m_rate = 1.5;
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The range check follows directly on its own field's transfer, because a failed check
        // puts the focus on the control exchanged last. Checking both fields at the end would
        // blame the second for an error in the first.
        DDX_Text(pDX, IDC_VALUE, m_days);
        DDV_MinMaxInt(pDX, m_days, 1, 365);
        DDX_Text(pDX, IDC_CHECK, m_rate);
        DDV_MinMaxDouble(pDX, m_rate, 0.0, 10.0);
    }
};

// Types values, presses Enter on OK and checks which rule is reported, where the focus goes and
// whether the dialog stays open.
TEST_F(Dialogs, FailedValidationNamesTheRuleAndFocusesTheControl)
{
    struct Case {
        const char* days;
        const char* rate;
        const char* message; // null: accepted
        int focus;
    };
    // The days are read first, so the rate's rules are reached only with a valid 12. "400" is an
    // integer but out of range, "12x" is no integer at all, and " 12 " shows that blanks around a
    // number are accepted.
    const Case cases[] = {
        {"400", "1", "Please enter an integer between 1 and 365.", IDC_VALUE},
        {"12x", "1", "Please enter an integer.", IDC_VALUE},
        {"12", "", "Please enter a number.", IDC_CHECK},
        {"12", "11.5", "Please enter a number between 0 and 10.", IDC_CHECK},
        {" 12 ", "2.25", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        CLimitDialog dialog;
        // Modeless on purpose: EndDialog hides such a dialog instead of destroying it, so its
        // members and visibility can still be read after OK. DestroyWindow at the end of the pass
        // removes it.
        ASSERT_TRUE(dialog.Create(IDD_LIMIT));
        // Covers an assertion that leaves the test before the DestroyWindow below.
        m_windows.push_back(dialog.m_hWnd);
        dialog.ShowWindow(SW_SHOW);
        char text[16];
        GetDlgItemText(dialog.m_hWnd, IDC_VALUE, text, sizeof text);
        EXPECT_STREQ(text, "30") << "OnInitDialog writes the members";
        SetDlgItemText(dialog.m_hWnd, IDC_VALUE, c.days);
        SetDlgItemText(dialog.m_hWnd, IDC_CHECK, c.rate);
        // Starting on OK makes the later focus check meaningful, since a failed rule has to move
        // the focus to the offending field.
        dialog.GotoDlgCtrl(dialog.GetDlgItem(IDOK));
        // In place before the key is sent, so that a message raised by validation is recorded and
        // can be counted and read.
        ScopedMessageBoxRecorder boxes;
        Key(dialog.m_hWnd, VK_RETURN);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_STREQ(boxes.Calls()[0].text.GetString(), c.message);
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog.m_hWnd, c.focus));
            EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog stays";
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(dialog.m_days, 12);
            EXPECT_EQ(dialog.m_rate, 2.25);
            EXPECT_FALSE(dialog.IsWindowVisible()) << "OK ended the dialog";
        }
        dialog.DestroyWindow();
    }
}

// A custom control class: remembers what it was created with.
struct GaugeSeen {
    // Number of WM_CREATE messages; the test resets the whole structure before it creates its
    // dialog.
    int count = 0;
    CREATESTRUCT cs{};
} g_gauge;

// Window procedure of the test's own control class. It copies the creation data by value because
// the structure is valid during WM_CREATE only; the test reads handles and sizes from the copy,
// not its strings.
LRESULT CALLBACK GaugeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        ++g_gauge.count;
        g_gauge.cs = *reinterpret_cast<CREATESTRUCT*>(lParam);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Covers controls that are not built in: a registered class, a control made by a factory, an
// owner-drawn button, and classes that cannot be created with and without DS_NOFAILCREATE.
TEST_F(Dialogs, CustomClassesByNameAndAControlThatCannotBeMade)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &GaugeProc;
    wc.lpszClassName = "QxTestGauge";
    RegisterClass(&wc);
    // The record is global, so a second run in the same process would otherwise start with the old
    // count.
    g_gauge = {};
    // The ActiveX control of the template comes from the control factory, with its properties.
    std::vector<BYTE> chartData;
    RECT chartRect{};
    // The setter returns the factory it replaces. This one notes the property bytes and the
    // rectangle, then makes a plain static in their place, passing the id as the menu argument so
    // that GetDlgItem can find it.
    const auto previous = QxSetDialogControlFactory([&](HWND d, const QxDialogItem& item, const RECT& r) {
        chartData = item.data;
        chartRect = r;
        return CreateWindowEx(0, "Static", "chart", item.style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, d, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)),
                              nullptr, nullptr);
    });
    DialogLog log;
    const HWND dialog = Modeless(IDD_GAUGE, &log);
    // Restored before the first assertion: a failed ASSERT leaves the test, and the factory would
    // still refer to its locals. The later creation without a factory depends on it as well.
    QxSetDialogControlFactory(previous);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(GetDlgItem(dialog, IDC_CHART), nullptr);
    EXPECT_EQ(chartData, (std::vector<BYTE>{0x76, 0x03, 4, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}));
    // 65 * 6 / 4 = 97.5, rounded to 98.
    EXPECT_EQ(chartRect.left, 98); // 65 dialog units
    EXPECT_EQ(g_gauge.count, 1);
    EXPECT_EQ(g_gauge.cs.hwndParent, dialog);
    // For a child window the menu field of the creation data carries the control id.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_gauge.cs.hMenu), static_cast<uintptr_t>(IDC_GAUGE));
    EXPECT_EQ(g_gauge.cs.cx, 120); // 80 dialog units
    // 20 * 13 / 8 = 32.5, rounded to 33.
    EXPECT_EQ(g_gauge.cs.cy, 33);  // 20 dialog units
    // Without a factory a control by CLSID cannot be made, and neither can its dialog.
    EXPECT_EQ(CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_GAUGE), nullptr, nullptr, 0),
              nullptr);

    // An owner-drawn button asks its dialog to draw it.
    UpdateWindow(dialog);
    // RDW_UPDATENOW paints before the call returns, so the WM_DRAWITEM is already in the log on
    // the next line.
    RedrawWindow(GetDlgItem(dialog, IDC_DRAWN), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(log.drawn.empty());
    // The last entry belongs to the redraw just forced; earlier paints may have left others.
    const DRAWITEMSTRUCT& dis = log.drawn.back();
    EXPECT_EQ(dis.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(dis.CtlID, static_cast<UINT>(IDC_DRAWN));
    EXPECT_EQ(dis.hwndItem, GetDlgItem(dialog, IDC_DRAWN));
    EXPECT_EQ(dis.rcItem.right, 75);
    EXPECT_NE(dis.hDC, nullptr);

    // A class nobody registered fails the dialog, unless the template allows it.
    EXPECT_EQ(
        CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_MISSING_CLASS), nullptr, nullptr, 0),
        nullptr);
    // The template is built as a local object, so its style can be changed here before the dialog
    // is created from it.
    QxDialogTemplate t = QxDialogTemplate::FromResource(
        *QxFindDialogResource(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_MISSING_CLASS)));
    t.style |= DS_NOFAILCREATE;
    const HWND tolerant = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, nullptr, nullptr, 0);
    ASSERT_NE(tolerant, nullptr);
    m_windows.push_back(tolerant);
    // The control of the unknown class is simply left out, while the rest of the template, OK
    // included, is created.
    EXPECT_EQ(GetDlgItem(tolerant, IDC_GAUGE), nullptr);
    EXPECT_NE(GetDlgItem(tolerant, IDOK), nullptr);
}

// Takes a template meant for a child pane and, by changing its style in memory, creates it as a
// floating window with a caption.
TEST_F(Dialogs, ChildTemplateEditedIntoACaptionedWindow)
{
    const HWND host = TopLevel();
    DialogLog log;
    const HWND pane = Modeless(IDD_PANE, &log, host);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(GetParent(pane), host);
    EXPECT_TRUE(GetWindowLongPtr(pane, GWL_STYLE) & WS_CHILD);

    const QxRcDialog* r = QxFindDialogResource(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_PANE));
    ASSERT_NE(r, nullptr);
    QxDialogTemplate t = QxDialogTemplate::FromResource(*r);
    // WS_CHILD has to be cleared before WS_POPUP is set, since a window is one or the other.
    // DS_CONTROL goes too, as it marks a dialog that lives inside another.
    t.style = (t.style & ~(WS_CHILD | DS_CONTROL)) | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.caption = "Floating";
    CDialog floating;
    ASSERT_TRUE(floating.CreateIndirect(t));
    m_windows.push_back(floating.m_hWnd);
    // Without WS_CHILD and without an owner the window has no parent to report, unlike the pane
    // above.
    EXPECT_EQ(::GetParent(floating.m_hWnd), nullptr);
    EXPECT_TRUE(floating.GetStyle() & WS_CAPTION);
    RECT client{};
    floating.GetClientRect(&client);
    // The template's size describes the client area, so the caption and the thick frame are added
    // outside it: 150 pixels are still 100 dialog units.
    EXPECT_EQ(client.right, 150);
    EXPECT_EQ(client.bottom, 81);
    EXPECT_NE(floating.GetDlgItem(IDOK), nullptr);
    floating.DestroyWindow();
}

// Compares single pixels of a drawn form with the system colours that its edges, marks and faces
// should have.
TEST_F(Dialogs, FaceButtonsAndBitmapAreDrawn)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
    // With the focus on a control that is not a push button, OK keeps the default frame and Cancel
    // the plain one, which the edge checks rely on.
    SetFocus(GetDlgItem(dialog, IDC_VALUE));
    PumpUntilIdle();
    const WindowPicture p = Snapshot(dialog);
    RECT wr{};
    GetWindowRect(dialog, &wr);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // The picture is in window coordinates, frame included, while the controls are measured in
    // client coordinates. This offset is the size of the frame and caption at the top left.
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    auto at = [&](int x, int y) { return p.at(ox + x, oy + y); };
    auto atChild = [&](int id, int x, int y) {
        const RECT r = ChildRect(dialog, id);
        return at(r.left + x, r.top + y);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(at(300, 100), face);
    // The default button: a dark outer frame; a plain one: light top-left, dark bottom-right.
    const RECT ok = ChildRect(dialog, IDOK), cancel = ChildRect(dialog, IDCANCEL);
    EXPECT_EQ(at(ok.left, ok.top + 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(ok.right - 1, ok.top + 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(cancel.left, cancel.top + 5), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(at(cancel.right - 1, cancel.top + 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(cancel.left + 10, cancel.top + 3), face);
    // The check box: a white box with its mark.
    const RECT check = ChildRect(dialog, IDC_CHECK);
    // The 13 pixel box is centred in the control's height. The check box is 62 - 46 = 16 high, so
    // the box starts at (16 - 13) / 2 = 1 and the mark is looked for at row 1 + 7 = 8.
    const int boxTop = (check.bottom - check.top - 13) / 2;
    EXPECT_EQ(atChild(IDC_CHECK, 10, boxTop + 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(atChild(IDC_CHECK, 5, boxTop + 7), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(atChild(IDC_CHECK, 0, boxTop + 6), GetSysColor(COLOR_3DSHADOW));
    // The bitmap static shows the bitmap.
    EXPECT_EQ(atChild(IDC_PICTURE, 4, 3), RGB(0, 128, 255));
    EXPECT_EQ(atChild(IDC_PICTURE, 0, 0), RGB(192, 192, 192));
    // The group box's etched line.
    const RECT group = ChildRect(dialog, IDC_GROUP);
    // The etched line is two pixels wide, shadow then highlight; it is sampled on the left side,
    // 20 pixels above the bottom.
    EXPECT_EQ(at(group.left, group.bottom - 20), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(at(group.left + 1, group.bottom - 20), GetSysColor(COLOR_3DHIGHLIGHT));
}

// Follows the ownership of images: what setting one returns tells the caller which bitmap is now
// his to free.
TEST_F(Dialogs, ButtonAndStaticImages)
{
    DialogLog log;
    const HWND dialog = Modeless(IDD_FORM, &log);
    ASSERT_NE(dialog, nullptr);
    const HWND picture = GetDlgItem(dialog, IDC_PICTURE);
    const HBITMAP own = reinterpret_cast<HBITMAP>(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_NE(own, nullptr);
    const HBITMAP other = CreateBitmap(20, 10, 1, 32, nullptr);
    // The template's own image is the static's; replacing it answers no previous image to free.
    EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(other)), 0);
    EXPECT_EQ(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(other));
    const RECT r = ChildRect(dialog, IDC_PICTURE);
    EXPECT_EQ(r.right - r.left, 20);
    // This time the replaced image is the test's own, so it is handed back, unlike the template's
    // image above.
    EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(other));

    const HWND apply = GetDlgItem(dialog, IDC_APPLY);
    EXPECT_EQ(SendMessage(apply, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(other)), 0);
    EXPECT_EQ(SendMessage(apply, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(other));
    // The button gives up the bitmap before DeleteObject frees it, so it is not left holding a
    // dead handle.
    SendMessage(apply, BM_SETIMAGE, IMAGE_BITMAP, 0);
    DeleteObject(other);
    // BM_SETCHECK on a push button changes nothing; three states only for three-state buttons.
    SendMessage(apply, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(apply, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessage(GetDlgItem(dialog, IDC_CHECK), BM_SETCHECK, BST_INDETERMINATE, 0);
    // An automatic check box has two states, so the indeterminate value is stored as checked.
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, IDC_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// Loads strings, a menu and bitmaps straight from the module's resources, and checks truncation,
// missing ids and colour mapping.
TEST(DialogResources, StringsMenusAndMappedBitmaps)
{
    const HINSTANCE module = AfxGetResourceHandle();
    char text[8];
    // The buffer of 8 takes 7 characters and the terminator, so the string is cut to "module " and
    // the return value counts what was copied.
    EXPECT_EQ(LoadString(module, IDS_GREETING, text, sizeof text), 7);
    EXPECT_STREQ(text, "module ");
    // A missing string returns 0 and also empties the buffer, which still held the text of the
    // previous call.
    EXPECT_EQ(LoadString(module, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "");

    const HMENU menu = LoadMenu(module, MAKEINTRESOURCE(IDR_POPUP));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    const HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    // Positions count from 0 and separators take one too: the second command is at 1 and the
    // separator at 2, both within the count of 4.
    EXPECT_EQ(GetMenuItemID(popup, 1), static_cast<UINT>(ID_CMD_SECOND));
    EXPECT_TRUE(GetMenuState(popup, ID_CMD_GREY, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR);
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(popup)) << "a menu takes its popups with it";

    // The 3-D mapping turns the resource's light grey into the face colour of the day.
    const int element = COLOR_3DFACE;
    const COLORREF face = RGB(10, 200, 30);
    // Has to come before LoadImage, because the mapping is done while the bitmap is loaded.
    SetSysColors(1, &element, &face);
    const auto mapped = static_cast<HBITMAP>(
        LoadImage(module, MAKEINTRESOURCE(IDB_SWATCH), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    // The same resource loaded without mapping, to show that the grey comes from the resource and
    // the new colour from the flag.
    const HBITMAP plain = LoadBitmap(module, MAKEINTRESOURCE(IDB_SWATCH));
    ASSERT_NE(mapped, nullptr);
    ASSERT_NE(plain, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mapped);
    EXPECT_EQ(GetPixel(dc, 0, 0), face);
    // A colour that is not one of the mapped greys passes through unchanged.
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 128, 255));
    SelectObject(dc, plain);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(192, 192, 192));
    // A bitmap cannot be deleted while it is selected into a device context, so the original
    // object goes back in before the DC and both bitmaps are freed.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mapped);
    DeleteObject(plain);
    // These tests have no fixture to do it, so the changed face colour is reset here.
    QxResetSystemTables();
    EXPECT_EQ(LoadBitmap(module, MAKEINTRESOURCE(1)), nullptr);
}

// Resource lookup falls back to the library's own table when the module has no entry. The test
// then builds a dialog from such an entry, first without a menu and then with one.
TEST(DialogResources, TheLibrarysTableAnswersWhatTheModuleLacks)
{
    const HINSTANCE module = AfxGetResourceHandle();
    char text[32];
    EXPECT_EQ(LoadString(module, IDS_GREETING, text, sizeof text), 15);
    EXPECT_STREQ(text, "module greeting") << "the module's own string wins";
    EXPECT_EQ(LoadString(module, 9019, text, sizeof text), 2);
    EXPECT_STREQ(text, "OK");
    const QxRcDialog* box = QxFindDialogResource(module, MAKEINTRESOURCE(917));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->caption, "  QXMessage Box...");
    EXPECT_EQ(box->exStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    // A dialog with no controls is still a dialog.
    QxDialogTemplate t = QxDialogTemplate::FromResource(*box);
    const HWND h = CreateDialogIndirectParam(module, &t, nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    RECT client{};
    GetClientRect(h, &client);
    // 222 by 78 pixels are 148 by 48 dialog units: 148 * 6 / 4 and 48 * 13 / 8, both without
    // rounding.
    EXPECT_EQ(client.right, 222);
    EXPECT_EQ(client.bottom, 78);
    DestroyWindow(h);
    // A template's menu becomes the dialog's bar and goes with it.
    t.menuId = IDR_POPUP;
    // Same template, now with a menu id. The window must grow by the height of the bar for the
    // client area to stay at 78.
    const HWND withMenu = CreateDialogIndirectParam(module, &t, nullptr, nullptr, 0);
    ASSERT_NE(withMenu, nullptr);
    const HMENU bar = GetMenu(withMenu);
    ASSERT_NE(bar, nullptr);
    GetClientRect(withMenu, &client);
    EXPECT_EQ(client.bottom, 78) << "the client area keeps its size below the bar";
    DestroyWindow(withMenu);
    EXPECT_FALSE(IsMenu(bar));
}

// Inherits the fixture for its teardown, which removes the modal hook that the boxes below are
// answered through.
class MessageBoxes : public Dialogs {};

// A worker thread asks a question while the GUI thread waits. The box has to appear on the GUI
// thread, and its answer has to travel back to the worker.
TEST_F(MessageBoxes, BoxAskedOnAWorkerShowsOnTheGuiThreadAndAnswers)
{
    const DWORD gui = QxCurrentThreadId();
    struct Case {
        UINT type;
        int click; // the button the user clicks; 0 presses Enter
        int answer;
    };
    const Case cases[] = {
        {MB_YESNOCANCEL, IDNO, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY},
    };
    // Replaces the function that supplies the caption and keeps the former one, which is put back
    // after the loop.
    const auto previous = SetAfxMessageBoxCaption([] { return CString("Tickerbook"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DWORD shownOn = 0;
        std::string caption, text;
        int buttons = 0;
        QxSetModalHook([&](HWND box) {
            shownOn = GetWindowThreadProcessId(box, nullptr);
            char s[64];
            GetWindowText(box, s, sizeof s);
            caption = s;
            // 0xFFFF is the id of the box's text, the word form of the usual -1 for statics.
            GetDlgItemText(box, 0xFFFF, s, sizeof s);
            text = s;
            // Counts the buttons by trying the standard ids from IDOK to IDCONTINUE; each one
            // present adds 1, giving 3 for Yes, No and Cancel and 2 for the other types here.
            for (int id = IDOK; id <= IDCONTINUE; ++id)
                buttons += GetDlgItem(box, id) != nullptr;
            if (c.click)
                Click(CentreOf(GetDlgItem(box, c.click)));
            else
                KeyPress(Qt::Key_Return);
        });
        // -1 means "not answered yet", as no button has that id. It is atomic because the worker
        // writes it while this thread polls.
        std::atomic<int> answer{-1};
        std::thread worker([&] { answer = AfxMessageBox("Save the portfolio?", c.type); });
        // The waiting thread must keep serving sent messages, since that is how the worker's
        // request reaches it. A plain join here would leave both threads waiting for each other.
        WaitServingSentMessages([&] { return answer.load() != -1; }, 5, 10000);
        worker.join();
        EXPECT_EQ(answer.load(), c.answer);
        EXPECT_EQ(shownOn, gui);
        EXPECT_EQ(caption, "Tickerbook");
        EXPECT_EQ(text, "Save the portfolio?");
        EXPECT_EQ(buttons, static_cast<int>((c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? 3 : 2));
    }
    SetAfxMessageBoxCaption(previous);
}

// A box's buttons answer their underlined letters, typed without Alt and with it.
TEST_F(MessageBoxes, TheButtonsLettersAnswerTheBox)
{
    // The same letter is tried bare and with Alt, and the box must take both as a press of its
    // button.
    const struct {
        int key;
        const char* text;
        int modifiers;
        int answer;
    } cases[] = {
        {Qt::Key_N, "n", 0, IDNO},
        {Qt::Key_Y, "y", 0, IDYES},
        {Qt::Key_N, "n", Qt::AltModifier, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QxSetModalHook([&](HWND) {
            KeyPress(c.key, c.text, c.modifiers);
            // The release follows the press so that the key does not stay down for the next case.
            KeyRelease(c.key, c.text, c.modifiers);
        });
        EXPECT_EQ(MessageBox(nullptr, "Save changes to Untitled?", "Fetch Desk", MB_YESNOCANCEL), c.answer);
    }
}

// A box without Cancel offers no way out but its buttons: the frame's close command is greyed and
// Esc does nothing. A box with OK alone is different, and Esc answers it.
TEST_F(MessageBoxes, YesNoBoxCannotBeClosedFromItsFrame)
{
    bool closeGreyed = false;
    QxSetModalHook([&](HWND box) {
        closeGreyed = (GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        KeyPress(Qt::Key_Escape); // ignored: the box has no Cancel
        EXPECT_TRUE(IsWindowVisible(box));
        // The box is still open after Esc, so a real answer has to end the loop.
        Click(CentreOf(GetDlgItem(box, IDYES)));
    });
    EXPECT_EQ(MessageBox(nullptr, "Delete?", "ZEVA", MB_YESNO), IDYES);
    EXPECT_TRUE(closeGreyed);
    // Esc answers a plain box with OK.
    QxSetModalHook([](HWND) { KeyPress(Qt::Key_Escape); });
    EXPECT_EQ(MessageBox(nullptr, "Done.", "ZEVA", MB_OK), IDOK);
}

} // namespace

namespace {

// Answers WM_NOTIFY the usual way, through the window's DWLP_MSGRESULT, and WM_APP through the
// dialog layer's own setter.
INT_PTR CALLBACK AnsweringProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_NOTIFY) {
        // A dialog procedure's return value says whether it handled the message, not what the
        // reply is. The reply goes into DWLP_MSGRESULT, and TRUE tells the dialog to send it back.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 42);
        return TRUE;
    }
    if (message == WM_APP) {
        QxSetDialogLong(dialog, DWLP_MSGRESULT, 7);
        return TRUE;
    }
    // TRUE for WM_INITDIALOG, FALSE for the rest, which leaves those to the default handling.
    return message == WM_INITDIALOG;
}

// Answers WM_NOTIFY with 99 instead of 42, so the reply shows which procedure is in charge.
INT_PTR CALLBACK ReplacementProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_NOTIFY) return FALSE;
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 99);
    return TRUE;
}

// Builds a template in memory, with no controls and no WS_VISIBLE, so the dialog answers messages
// without being shown. The caller has to add the result to m_windows.
HWND AnsweringDialog(const std::string& windowClass)
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 60;
    t.windowClass = windowClass;
    return CreateDialogIndirectParam(AfxGetResourceHandle(), &t, nullptr, &AnsweringProc, 0);
}

} // namespace

// The general window long functions and the dialog layer's own pair must work on the same slots,
// whichever is used to write or read.
TEST_F(Dialogs, ReplySetThroughTheWindowLongReachesTheSender)
{
    const HWND dialog = AnsweringDialog("");
    ASSERT_NE(dialog, nullptr);
    m_windows.push_back(dialog);
    NMHDR hdr{};
    EXPECT_EQ(SendMessage(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr)), 42);
    EXPECT_EQ(SendMessage(dialog, WM_APP, 0, 0), 7);

    // Both ways of reading and writing reach the same values.
    SetWindowLongPtr(dialog, DWLP_USER, 1234);
    EXPECT_EQ(QxGetDialogLong(dialog, DWLP_USER), 1234);
    QxSetDialogLong(dialog, DWLP_USER, 5678);
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), 5678);
    // The slot for the procedure holds the one given at creation, and writing to it below replaces
    // that.
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&AnsweringProc));

    // A procedure put in through the window long is the one that answers next.
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&ReplacementProc));
    EXPECT_EQ(SendMessage(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr)), 99);
}

// A dialog class normally reserves DLGWINDOWEXTRA bytes per window for these slots. This class
// leaves cbWndExtra at 0, and the dialog's reply, user value and procedure must work all the same.
TEST_F(Dialogs, DialogOfAClassWithoutExtraBytesStillAnswers)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefDlgProc;
    wc.lpszClassName = "QxTestBareDialog";
    RegisterClass(&wc);
    const HWND dialog = AnsweringDialog("QxTestBareDialog");
    ASSERT_NE(dialog, nullptr);
    m_windows.push_back(dialog);
    EXPECT_EQ(SendMessage(dialog, WM_APP, 0, 0), 7);
    QxSetDialogLong(dialog, DWLP_USER, 31);
    EXPECT_EQ(QxGetDialogLong(dialog, DWLP_USER), 31);
    EXPECT_EQ(QxGetDialogLong(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&AnsweringProc));
}

namespace {

// One template item in a single column: x, width and height are fixed and only y varies. The order
// of the items in the list is also their tab order.
QxDialogItem Item(const char* cls, UINT id, DWORD style, short y, const char* text = "")
{
    QxDialogItem item;
    item.windowClass = cls;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = 7;
    item.y = y;
    item.cx = 90;
    item.cy = 14;
    return item;
}

// Ids for the outer dialog's edit and the page's controls. They are distinct, so a logged id tells
// which control it came from.
constexpr UINT kOuterEdit = 30, kPageFirst = 40, kPageNotes = 41, kPageLast = 42, kPageButton = 43;

// Records the buttons pressed (BN_CLICKED), not the edits' notifications.
INT_PTR CALLBACK ButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        QxSetDialogLong(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    auto* log = reinterpret_cast<DialogLog*>(QxGetDialogLong(dialog, DWLP_USER));
    // Edits send WM_COMMAND as well, with codes of their own; the check on the high word keeps
    // them out of the log.
    if (log && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        log->commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// A captioned dialog (an edit, OK, Cancel) holding a page: a child dialog with two edits around a
// multi-line one that takes Enter, as a wizard's page does.
struct Wizard {
    // The dialog procedures hold pointers to these logs. The destructor destroys the windows in
    // its body, before the logs themselves go.
    DialogLog outerLog, pageLog;
    HWND outer = nullptr, page = nullptr;

    // In a dialog, or (a tool over a view) in a plain window.
    explicit Wizard(DWORD notesStyle = ES_WANTRETURN, bool inDialog = true)
    {
        QxDialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
        t.cx = 220;
        t.cy = 160;
        t.fontFace = "MS Shell Dlg";
        t.pointSize = 8;
        t.items = {Item(WC_EDIT, kOuterEdit, WS_TABSTOP | WS_BORDER, 7),
                   Item("Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 130, "OK"),
                   Item("Button", IDCANCEL, WS_TABSTOP, 145, "Cancel")};
        // The plain window has neither a dialog procedure nor an edit or buttons of its own, so
        // Enter and Esc on the page find no OK or Cancel outside it.
        outer = inDialog ? CreateDialogIndirectParam(nullptr, &t, nullptr, &ButtonProc,
                                                     reinterpret_cast<LPARAM>(&outerLog))
                         : CreateWindowEx(0, WC_DIALOG, "View", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300,
                                          nullptr, nullptr, nullptr, nullptr);
        QxDialogTemplate p;
        p.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
        p.x = 100;
        p.cx = 110;
        p.cy = 120;
        p.fontFace = "MS Shell Dlg";
        p.pointSize = 8;
        p.items = {Item(WC_EDIT, kPageFirst, WS_TABSTOP | WS_BORDER, 7),
                   Item(WC_EDIT, kPageNotes, WS_TABSTOP | WS_BORDER | ES_MULTILINE | notesStyle, 25),
                   Item(WC_EDIT, kPageLast, WS_TABSTOP | WS_BORDER, 60),
                   Item("Button", kPageButton, WS_TABSTOP, 80, "Go")};
        // Created after the outer dialog's controls, so the page comes last among its children and
        // its controls follow OK and Cancel in the tab order.
        page = CreateDialogIndirectParam(nullptr, &p, outer, &ButtonProc, reinterpret_cast<LPARAM>(&pageLog));
        ShowWindow(outer, SW_SHOW);
        SetActiveWindow(outer);
        PumpUntilIdle();
    }
    ~Wizard()
    {
        // Destroying the outer window takes the page, its child, along.
        DestroyWindow(outer);
        PumpUntilIdle();
    }
    HWND Page(UINT id) const { return GetDlgItem(page, static_cast<int>(id)); }
    // A key pressed in the hosted widget of the focused edit, as the keyboard sends it.
    static void Type(int key, const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        KeyPress(key, text, static_cast<int>(mods));
        KeyRelease(key, text, static_cast<int>(mods));
        PumpUntilIdle();
    }
};

std::string TextOf(HWND hwnd)
{
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

} // namespace

// Tab has to treat the page's controls as part of one circle with the dialog's own, in both
// directions, and must not get stuck in the multi-line edit.
TEST_F(Dialogs, TabCrossesIntoAndOutOfAPageAndOutOfItsMultiLineEdit)
{
    Wizard w;
    // The page's controls take part in the dialog's order after the dialog's own.
    const HWND order[] = {GetDlgItem(w.outer, IDOK),
                          GetDlgItem(w.outer, IDCANCEL),
                          w.Page(kPageFirst),
                          w.Page(kPageNotes),
                          w.Page(kPageLast),
                          w.Page(kPageButton),
                          GetDlgItem(w.outer, kOuterEdit)};
    // The start is the dialog's first control, so the seven presses end where they began.
    SetFocus(GetDlgItem(w.outer, kOuterEdit));
    for (const HWND next : order) {
        Wizard::Type(Qt::Key_Tab, "\t");
        EXPECT_EQ(GetFocus(), next) << GetDlgCtrlID(next);
    }
    // Back again with Shift+Tab, out of the dialog's first control into the page's last.
    Wizard::Type(Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), w.Page(kPageButton));
    EXPECT_TRUE(TextOf(w.Page(kPageNotes)).empty()) << "no tab went into the notes";

    // In the multi-line edit: Enter is a new line (ES_WANTRETURN), Ctrl+Tab a tab, Tab moves on.
    SetFocus(w.Page(kPageNotes));
    Wizard::Type(Qt::Key_A, "a");
    Wizard::Type(Qt::Key_Return, "\r");
    Wizard::Type(Qt::Key_B, "b");
    Wizard::Type(Qt::Key_Tab, "\t", Qt::ControlModifier);
    // Enter arrives as a single \n and Ctrl+Tab as a tab character; the plain Tab that follows
    // moves the focus and leaves this text as it is.
    EXPECT_EQ(TextOf(w.Page(kPageNotes)), "a\nb\t");
    Wizard::Type(Qt::Key_Tab, "\t");
    EXPECT_EQ(GetFocus(), w.Page(kPageLast));
    Wizard::Type(Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), w.Page(kPageNotes));
    EXPECT_EQ(TextOf(w.Page(kPageNotes)), "a\nb\t");
    // Enter in the notes edit was a new line there and did not also press the dialog's default
    // button.
    EXPECT_TRUE(w.outerLog.commands.empty());
}

// Decides who gets Enter and Esc: the multi-line edit, a focused button, or the default and Cancel
// buttons of the dialog around the page, if there is one.
TEST_F(Dialogs, EnterAndEscapeInADialogAndInADialogInsideAnotherWindow)
{
    struct Case {
        const char* what;
        bool inDialog;    // the page in a dialog, else in a plain window (a tool over a view)
        DWORD notesStyle; // of the page's multi-line edit
        UINT focus;       // kOuterEdit is the dialog's own
        int key;
        std::vector<UINT> outer, inPage; // the buttons each dialog hears pressed
        const char* notes;
    };
    // With notesStyle 0 the same Enter in the notes goes two ways: inside a dialog it presses IDOK
    // and the text stays empty, in a plain window there is no button for it and the edit takes it
    // as "\n".
    const Case cases[] = {
        {"Enter in the dialog's edit presses its default button",
         true,
         0,
         kOuterEdit,
         Qt::Key_Return,
         {IDOK},
         {},
         ""},
        {"Escape in the dialog's edit cancels it", true, 0, kOuterEdit, Qt::Key_Escape, {IDCANCEL}, {}, ""},
        {"Enter in a page's multi-line edit without ES_WANTRETURN is the dialog's",
         true,
         0,
         kPageNotes,
         Qt::Key_Return,
         {IDOK},
         {},
         ""},
        {"with ES_WANTRETURN it is a new line",
         true,
         ES_WANTRETURN,
         kPageNotes,
         Qt::Key_Return,
         {},
         {},
         "\n"},
        {"a tool without OK does not end on Enter", false, 0, kPageFirst, Qt::Key_Return, {}, {}, ""},
        {"nor on Escape", false, 0, kPageFirst, Qt::Key_Escape, {}, {}, ""},
        {"with no button for it, Enter in its multi-line edit is the edit's",
         false,
         0,
         kPageNotes,
         Qt::Key_Return,
         {},
         {},
         "\n"},
        {"a tool's focused button takes Enter", false, 0, kPageButton, Qt::Key_Return, {}, {kPageButton}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pair of windows per case, so neither logs nor typed text carry over.
        Wizard w(c.notesStyle, c.inDialog);
        ShowWindow(w.outer, SW_SHOW);
        SetActiveWindow(w.outer);
        // The control is looked up in the window that owns it; the outer edit exists only in the
        // cases that have a dialog.
        SetFocus(c.focus == kOuterEdit ? GetDlgItem(w.outer, static_cast<int>(c.focus)) : w.Page(c.focus));
        Wizard::Type(c.key, c.key == Qt::Key_Return ? "\r" : "\x1b");
        // The whole lists are compared, so a second press or a button heard by the wrong dialog
        // fails as well.
        EXPECT_EQ(w.outerLog.commands, c.outer);
        EXPECT_EQ(w.pageLog.commands, c.inPage);
        EXPECT_TRUE(IsWindowVisible(w.page)) << "the page stays";
        EXPECT_EQ(TextOf(w.Page(kPageNotes)), c.notes);
    }
}
