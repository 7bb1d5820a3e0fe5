/*
 * Drives window-message controls that are hosted on Qt widgets, mainly edits, combo boxes and
 * date-time pickers, from both sides: with messages, as a program would, and with Qt events, as a
 * user would. Most tests create a child in a ControlHost, find its inner widget with HostedWidget,
 * and compare the control's text and state with the notifications the host recorded. PressIn sends
 * a key and lets pending work finish, so results can be read right after it. Focus is set before
 * keys are sent, and recorded commands are cleared where only later ones count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <string>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

using namespace qxtest;

namespace {

// A colour that a field would hardly have by default, so a matching pixel points to the parent's
// brush.
constexpr COLORREF kFieldColor = RGB(255, 230, 120);

// Searches below the window's own widget, at any depth, for the first child of type W. The answer
// is null for an unknown window and also when the content is of another type, which KeyWidget uses
// to tell the kinds apart.
template <class W> W* HostedWidget(HWND hwnd)
{
    const auto e = qxwin::Layer().Entry(hwnd);
    return e && e->widget ? e->widget->findChild<W*>() : nullptr;
}

// A key pressed in a Qt widget, as a user's key would arrive.
void PressIn(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A fatal assertion in a helper leaves only the helper: the calling test is marked as failed
    // but goes on.
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    // sendEvent delivers before it returns and does not take ownership, so the events can live on
    // the stack.
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
    PumpUntilIdle();
}

TEST(HostedEdit, SetTextAndTypingTellTheParent)
{
    ControlHost host;
    const HWND edit = host.Child(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 22);
    ASSERT_NE(edit, nullptr);
    SetWindowText(edit, "abc");
    EXPECT_EQ(host.commands, (std::vector<int>{EN_UPDATE, EN_CHANGE})) << "WM_SETTEXT changes the text too";
    EXPECT_EQ(WindowTextOf(edit), "abc");
    EXPECT_EQ(GetWindowTextLength(edit), 3);

    SetFocus(edit);
    host.commands.clear();
    auto* line = HostedWidget<QLineEdit>(edit);
    ASSERT_NE(line, nullptr);
    // Puts the caret behind "abc", so the typed letter is appended and the result is "abcd"
    // wherever the caret stood before.
    line->setCursorPosition(3);
    PressIn(line, Qt::Key_D, "d");
    EXPECT_EQ(WindowTextOf(edit), "abcd");
    EXPECT_EQ(host.commands, (std::vector<int>{EN_UPDATE, EN_CHANGE}));

    // Selection: a range, all, none; the answer packs start and end.
    SendMessage(edit, EM_SETSEL, 1, 3);
    DWORD start = 0, end = 0;
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELONG(1, 3));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    SendMessage(edit, EM_SETSEL, 0, -1);
    // Both pointers may be null, and then only the packed answer is given. An end of -1 means the
    // end of the text, here 4 for "abcd".
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(0, 4));
    // A start of -1 removes the selection. The test asks only that start and end agree, because
    // the caret's place is not what matters here.
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(LOWORD(SendMessage(edit, EM_GETSEL, 0, 0)), HIWORD(SendMessage(edit, EM_GETSEL, 0, 0)));
    EXPECT_TRUE(SendMessage(edit, EM_SCROLLCARET, 0, 0));
    // Characters 1 to 3 of "abcd" are "bc"; replacing them with "XY" gives "aXYd".
    SendMessage(edit, EM_SETSEL, 1, 3);
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(WindowTextOf(edit), "aXYd");
}

// The Qt content a window hosts ends with the window, also when its parent is destroyed with it.
TEST(HostedEdit, TheHostedLineEndsWithItsWindow)
{
    ControlHost host;
    const HWND first = host.Child(WC_EDIT, WS_BORDER, 10, 10, 150, 22);
    const HWND second = host.Child(WC_EDIT, WS_BORDER, 10, 40, 150, 22);
    // A QPointer turns null when its object is destroyed, so it can be checked after the window is
    // gone, where a plain pointer would dangle.
    QPointer<QLineEdit> line = HostedWidget<QLineEdit>(first);
    ASSERT_FALSE(line.isNull());
    DestroyWindow(first);
    // Pumping before the check also covers a widget whose deletion is deferred to the event loop.
    PumpUntilIdle();
    EXPECT_TRUE(line.isNull());

    line = HostedWidget<QLineEdit>(second);
    ASSERT_FALSE(line.isNull());
    DestroyWindow(host.hwnd);
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(line.isNull());
}

TEST(HostedEdit, NumberAndPasswordStyles)
{
    ControlHost host;
    const HWND number = host.Child(WC_EDIT, ES_NUMBER, 10, 10, 100, 22, 101);
    const HWND secret = host.Child(WC_EDIT, ES_PASSWORD, 10, 40, 100, 22, 102);
    // The letter must leave the field empty and the digit must go in, so "5" alone proves both.
    SetFocus(number);
    auto* line = HostedWidget<QLineEdit>(number);
    PressIn(line, Qt::Key_A, "a");
    PressIn(line, Qt::Key_5, "5");
    EXPECT_EQ(WindowTextOf(number), "5") << "only digits go into a number field";
    SetWindowText(secret, "hunter2");
    EXPECT_EQ(WindowTextOf(secret), "hunter2") << "the text reads back as it is";
    EXPECT_EQ(HostedWidget<QLineEdit>(secret)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
}

// Counts the focus losses that arrive through the message map and remembers which window took the
// focus.
class WatchedEdit : public CEdit {
public:
    int killed = 0;
    HWND next = nullptr;

protected:
    afx_msg void OnKillFocus(CWnd* pNewWnd)
    {
        ++killed;
        // The new window can be null when the focus goes nowhere. The handle is kept rather than
        // the object, since the test compares it with a handle.
        next = pNewWnd ? pNewWnd->m_hWnd : nullptr;
        // The base call lets the message go on to the control's normal handling after it has been
        // recorded.
        CEdit::OnKillFocus(pNewWnd);
    }
    DECLARE_MESSAGE_MAP()
};

// OnKillFocus is not virtual, so this entry is what connects it to the message.
BEGIN_MESSAGE_MAP(WatchedEdit, CEdit)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

TEST(HostedEdit, FocusLeavingReachesASubclassAndTheParent)
{
    ControlHost host;
    const HWND other = host.Child(WC_EDIT, 0, 10, 40, 100, 22, 102);
    WatchedEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(host.Child(WC_EDIT, 0, 10, 10, 100, 22, 101)));
    SetFocus(edit.m_hWnd);
    // Forgets what the first SetFocus caused, so the list below holds just the exchange between
    // the two edits: the loss first, then the gain.
    host.commands.clear();
    SetFocus(other);
    EXPECT_EQ(edit.killed, 1);
    EXPECT_EQ(edit.next, other);
    EXPECT_EQ(host.commands, (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
    // A click in the Qt field gives the window the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // The focus is on the other edit at this point, so GetFocus can only give this window if the
    // Qt event moved it.
    QApplication::sendEvent(HostedWidget<QLineEdit>(edit.m_hWnd), &in);
    EXPECT_EQ(GetFocus(), edit.m_hWnd);
    // Detaches the object while its window still exists; the object goes out of scope before the
    // host does.
    edit.UnsubclassWindow();
}

TEST(HostedEdit, ParentColoursAndFontsAreHonoured)
{
    ControlHost host;
    const HBRUSH brush = CreateSolidBrush(kFieldColor);
    // Answers only WM_CTLCOLOREDIT: the text colour goes into the device context and the brush is
    // the result. For other messages the handled flag is left alone. The lambda refers to the
    // local brush, so it has to be removed before the brush is deleted.
    host.onMessage = [&](UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message != WM_CTLCOLOREDIT) return 0;
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 160));
        handled = true;
        return reinterpret_cast<LRESULT>(brush);
    };
    const HWND edit = host.Child(WC_EDIT, 0, 10, 10, 120, 24);
    SetWindowText(edit, "x");
    PumpUntilIdle();
    InvalidateRect(edit, nullptr, FALSE);
    // The point lies near the right end of the 120 by 24 field, far from the single "x", so it
    // shows background and not text.
    EXPECT_EQ(PixelOf(edit, 110, 20), kFieldColor);
    // Every control keeps the font it is given.
    LOGFONT lf{};
    // A negative height asks for a character height in pixels, so -15 becomes the pixel size 15
    // expected at the end.
    lf.lfHeight = -15;
    std::strcpy(lf.lfFaceName, "Arial");
    const HFONT font = CreateFontIndirect(&lf);
    // One font serves all the classes, so it is deleted only after the last use. Each window is
    // destroyed within its own pass.
    for (const char* cls : {WC_EDIT, WC_COMBOBOX, DATETIMEPICK_CLASS, WC_LISTVIEW, WC_HEADER, WC_TREEVIEW,
                            WC_TABCONTROL, TOOLTIPS_CLASS}) {
        const HWND w = host.Child(cls, 0, 10, 60, 100, 60, 300);
        ASSERT_NE(w, nullptr) << cls;
        EXPECT_EQ(SendMessage(w, WM_GETFONT, 0, 0), 0) << cls << ": the system font until told";
        SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(w, WM_GETFONT, 0, 0)), font) << cls;
        DestroyWindow(w);
    }
    EXPECT_EQ(HostedWidget<QLineEdit>(edit)->font().pixelSize(), 11) << "a font not given stays the default";
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(HostedWidget<QLineEdit>(edit)->font().pixelSize(), 15);
    DeleteObject(font);
    // The handler goes first, so no later paint can be answered with a deleted brush.
    host.onMessage = nullptr;
    DeleteObject(brush);
}

// Records each key press the dialog sees before its controls do, then leaves the decision to the
// base class, whose result tells whether the key was used up.
class KeyDialog : public CDialog {
public:
    std::vector<WPARAM> keys;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Releases and characters also pass through here but are not kept, so one pressed key
        // gives one entry.
        if (pMsg->message == WM_KEYDOWN) keys.push_back(pMsg->wParam);
        return CDialog::PreTranslateMessage(pMsg);
    }
};

// Builds a dialog template in memory: edits 10 and 11, then a default OK button. All three are tab
// stops, and the item order is the tab order, so Tab leads from 10 to 11.
QxDialogTemplate TwoFields()
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 160;
    t.cy = 70;
    t.caption = "Keys";
    t.fontFace = "MS Shell Dlg";
    for (UINT id : {10u, 11u}) {
        QxDialogItem item;
        item.windowClass = WC_EDIT;
        item.id = id;
        item.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        item.x = 7;
        item.y = static_cast<short>(id == 10 ? 7 : 25);
        item.cx = 100;
        item.cy = 14;
        t.items.push_back(item);
    }
    QxDialogItem ok;
    ok.windowClass = "Button";
    ok.text = "OK";
    ok.id = IDOK;
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.x = 110;
    ok.y = 50;
    ok.cx = 45;
    ok.cy = 14;
    t.items.push_back(ok);
    return t;
}

TEST(HostedEdit, KeysPassTheDialogsPreTranslateMessageFirst)
{
    KeyDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(TwoFields()));
    dialog.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    const HWND first = ::GetDlgItem(dialog.m_hWnd, 10), second = ::GetDlgItem(dialog.m_hWnd, 11);
    SetFocus(first);
    auto* line = HostedWidget<QLineEdit>(first);
    PressIn(line, Qt::Key_F5);
    PressIn(line, Qt::Key_Q, "q");
    // The message carries a virtual key code, which for a letter is the capital, so typing "q" is
    // recorded as 'Q'.
    EXPECT_EQ(dialog.keys, (std::vector<WPARAM>{VK_F5, 'Q'}));
    EXPECT_EQ(WindowTextOf(first), "q") << "a key the dialog lets through reaches the field";
    // Tab is the dialog's: the focus moves on and no tab goes into the text.
    PressIn(line, Qt::Key_Tab, "\t");
    EXPECT_EQ(GetFocus(), second);
    // The Tab press carried "\t" as its text, so the field would have changed if the dialog had
    // let the key through.
    EXPECT_EQ(WindowTextOf(first), "q");
    dialog.DestroyWindow();
    PumpUntilIdle();
}

// ---- combo boxes -----------------------------------------------------------------------------------------
TEST(HostedCombo, SearchesWrapAndSelectionsClear)
{
    ControlHost host;
    // For a combo box the given height, 120, covers the dropped list as well; the rectangles
    // checked further down rely on this.
    const HWND combo = host.Child(WC_COMBOBOX, CBS_DROPDOWN | WS_VSCROLL, 10, 10, 150, 120);
    for (const char* s : {"Apple", "banana", "apple pie", "Cherry", "APPLE"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing is selected by adding";
    // A search starts behind the given item, so -1 begins at item 0. With start 0, "apple" as a
    // whole text skips "apple pie" (2) and finds "APPLE" (4), while as a prefix it stops at 2.
    struct Case {
        int start;
        const char* text;
        LRESULT exact, prefix;
    } cases[] = {
        {-1, "apple", 0, 0},     {0, "apple", 4, 2}, // from start + 1
        {4, "apple", 0, 0},                          // wraps to the beginning
        {2, "BANANA", 1, 1},                         // case does not matter, and wraps
        {-1, "appl", CB_ERR, 0}, {-1, "durian", CB_ERR, CB_ERR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(c.start),
                              reinterpret_cast<LPARAM>(c.text)),
                  c.exact)
            << c.start << " " << c.text;
        EXPECT_EQ(
            SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
            c.prefix)
            << c.start << " " << c.text;
    }
    host.commands.clear();
    // The prefix "ch" matches "Cherry", item 3, without regard to case; the item is selected and
    // its text fills the field.
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ch")),
              3);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(WindowTextOf(combo), "Cherry");
    // Clearing the selection answers CB_ERR even though it works, so the result alone is no sign
    // of failure.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(WindowTextOf(combo), "") << "no selection, an empty field";
    EXPECT_EQ(host.CommandsOf(CBN_SELCHANGE), 0) << "changes by message tell nobody";
    // Data per item; the window is as tall as its field, the list as the template said.
    SendMessage(combo, CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 77);
    RECT r{}, dropped{};
    GetWindowRect(combo, &r);
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The window was created 120 tall and must have shrunk to its field. A bound is used instead
    // of an exact height.
    EXPECT_LT(r.bottom - r.top, 40);
    EXPECT_EQ(dropped.bottom - dropped.top, 120);
    // Typing in the field.
    SetFocus(combo);
    // Cleared after SetFocus, so that a notification about the focus cannot enter the exact
    // comparison below.
    host.commands.clear();
    PressIn(HostedWidget<QComboBox>(combo)->lineEdit(), Qt::Key_Z, "z");
    EXPECT_EQ(host.commands, (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(WindowTextOf(combo), "z");
}

TEST(HostedCombo, SortedListsAndTheDropDown)
{
    ControlHost host;
    // Sorting ignores both case and the order of adding: "Apple" is 0, "fig" is 1 and "pear" is 2.
    // The index checks below depend on this.
    const HWND combo = host.Child(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 150, 120);
    for (const char* s : {"pear", "Apple", "fig"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // CB_GETLBTEXT is not told the buffer's size, so the buffer must hold the longest item and its
    // terminator.
    char text[16] = {};
    SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "fig");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 0, 0), 5);
    // A list's field shows only its items.
    EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kiwi")), CB_ERR);
    // Text that matches an item selects it, in any case: "PEAR" picks "pear", item 2.
    EXPECT_TRUE(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("PEAR")));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    PumpUntilIdle();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The list was never cleared in this test, so it also shows that adding items and selecting by
    // text sent no commands.
    EXPECT_EQ(host.commands, (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

// Counts selection changes in the control's own object, although the notification itself is
// addressed to the parent.
class ReflectingCombo : public CComboBox {
public:
    int changes = 0;

protected:
    afx_msg void OnSelChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingCombo, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, &ReflectingCombo::OnSelChange)
END_MESSAGE_MAP()

TEST(HostedCombo, SelectionChangesAreReflectedToTheControlsObject)
{
    // The parent is a CWnd instead of a ControlHost, because in MFC a reflected notification
    // passes through the parent's object.
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, WC_DIALOG, "Parent", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr));
    ReflectingCombo combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 160, 150}, &parent, 20));
    combo.AddString("one");
    combo.AddString("two");
    combo.SetCurSel(0);
    // Selecting by code must not count, so the single change seen later belongs to the key press.
    EXPECT_EQ(combo.changes, 0);
    combo.SetFocus();
    // A drop-down list has no line edit, so the key goes to the combo widget itself and moves the
    // selection from 0 to 1.
    PressIn(HostedWidget<QComboBox>(combo.m_hWnd), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.changes, 1) << "the user's change comes back to the combo's own object";
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, CString("two"));
    parent.DestroyWindow();
    PumpUntilIdle();
}

// ---- date-time pickers
// ---------------------------------------------------------------------------------------
TEST(HostedDateTime, SetAndGetTheTimeAndHearTheUser)
{
    ControlHost host;
    const HWND picker = host.Child(DATETIMEPICK_CLASS, DTS_UPDOWN, 10, 10, 150, 24);
    std::vector<SYSTEMTIME> changes;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        // The header is the first member of the larger structure, so the cast is valid once the
        // code has been checked. The time is copied, as the structure need not outlive the call.
        if (hdr->code == DTN_DATETIMECHANGE) changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(hdr)->st);
        return 0;
    };
    Attached<CDateTimeCtrl> object(picker);
    CDateTimeCtrl* ctrl = &object;
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 28;
    EXPECT_TRUE(ctrl->SetTime(&st));
    SYSTEMTIME back{};
    EXPECT_EQ(ctrl->GetTime(&back), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 28);
    // The weekday was left at 0 in the input, so the 3 has been worked out from the date.
    EXPECT_EQ(back.wDayOfWeek, 3) << "a Wednesday";
    EXPECT_TRUE(changes.empty()) << "a time set by code tells nobody";
    st.wMonth = 13;
    EXPECT_FALSE(ctrl->SetTime(&st)) << "an impossible date is refused";
    // The user steps the day.
    auto* edit = HostedWidget<QDateTimeEdit>(picker);
    ASSERT_NE(edit, nullptr);
    // The Up key steps the current section, so the day has to be chosen first. 2024 is a leap
    // year, so 28 February steps to the 29th and stays in the month. This also shows that the
    // refused date left the old one in place.
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    SetFocus(picker);
    PressIn(edit, Qt::Key_Up);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wDay, 29);
    EXPECT_EQ(changes[0].wMonth, 2);
}

} // namespace

namespace {

TEST(HostedEdit, MultiLineTextByLines)
{
    ControlHost host;
    const HWND edit = host.Child(WC_EDIT, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 10, 10, 200, 80);
    EXPECT_FALSE(GetWindowLongPtr(edit, GWL_STYLE) & WS_VSCROLL) << "the Qt widget brings its own bar";
    SetWindowText(edit, "first\nsecond line\nthird");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 1, 0), 6);
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 7, 0), 11) << "the line holding character 7";
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, 19, 0), 2);
    char buffer[32] = {};
    const WORD size = sizeof buffer;
    // EM_GETLINE reads the buffer's capacity from its first WORD, so the size must be stored
    // before the call. The copied line is not terminated, which is why the string is built from
    // the returned length.
    std::memcpy(buffer, &size, sizeof size);
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 11);
    EXPECT_EQ(std::string(buffer, 11), "second line");
    SendMessage(edit, EM_SETSEL, 6, 12);
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(6, 12));
    EXPECT_TRUE(SendMessage(edit, EM_SCROLLCARET, 0, 0));
    // Return goes into the text when the edit wants it.
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    // The read-only state must show in the window's style too, since callers can read it from
    // there.
    EXPECT_TRUE(GetWindowLongPtr(edit, GWL_STYLE) & ES_READONLY);
}

} // namespace

// ---- typed text and the editing keys -----------------------------------------------------------------
namespace {

// One way of creating a field that takes typed text. The tests below run the same keys through
// each kind; the name only labels failures.
struct EditKind {
    const char* name;
    const char* cls;
    DWORD style;
};
const EditKind kEditKinds[] = {
    {"single line", WC_EDIT, ES_AUTOHSCROLL},
    {"multi-line", WC_EDIT, ES_MULTILINE | ES_WANTRETURN},
    {"combo's edit", WC_COMBOBOX, CBS_DROPDOWN},
    {"password", WC_EDIT, ES_PASSWORD},
};

// The Qt widget that takes the keys of a hosted edit of any kind.
QWidget* KeyWidget(HWND hwnd)
{
    // The combo is tried first because its edit is reached through the combo widget. If nothing
    // fits, the result is null and PressIn reports it.
    if (auto* combo = HostedWidget<QComboBox>(hwnd)) return combo->lineEdit();
    if (auto* plain = HostedWidget<QPlainTextEdit>(hwnd)) return plain;
    return HostedWidget<QLineEdit>(hwnd);
}

TEST(HostedEdit, TypedCharactersAreTheKeysTextInEveryKind)
{
    // What the keyboard layout gives: shifted punctuation and the backslash under their own Qt keys,
    // letters of other layouts with keys Qt names but the system does not.
    struct Typed {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods;
    };
    const Typed typed[] = {
        {Qt::Key_At, "@", Qt::ShiftModifier},
        {Qt::Key_Colon, ":", Qt::ShiftModifier},
        {Qt::Key_ParenLeft, "(", Qt::ShiftModifier},
        {Qt::Key_ParenRight, ")", Qt::ShiftModifier},
        {Qt::Key_Underscore, "_", Qt::ShiftModifier},
        {Qt::Key_Ampersand, "&", Qt::ShiftModifier},
        {Qt::Key_Less, "<", Qt::ShiftModifier},
        {Qt::Key_Greater, ">", Qt::ShiftModifier},
        {Qt::Key_QuoteDbl, "\"", Qt::ShiftModifier},
        {Qt::Key_Exclam, "!", Qt::ShiftModifier},
        {Qt::Key_NumberSign, "#", Qt::ShiftModifier},
        {Qt::Key_Dollar, "$", Qt::ShiftModifier},
        {Qt::Key_Percent, "%", Qt::ShiftModifier},
        {Qt::Key_Question, "?", Qt::ShiftModifier},
        {Qt::Key_AsciiTilde, "~", Qt::ShiftModifier},
        {Qt::Key_BraceLeft, "{", Qt::ShiftModifier},
        {Qt::Key_BraceRight, "}", Qt::ShiftModifier},
        {Qt::Key_Bar, "|", Qt::ShiftModifier},
        {Qt::Key_Backslash, "\\", Qt::NoModifier},
        {Qt::Key_Eacute, "\xC3\xA9", Qt::NoModifier},
        {Qt::Key_Udiaeresis, "\xC3\xBC", Qt::NoModifier},
        {Qt::Key_currency, "\xE2\x82\xAC", Qt::NoModifier},
        {Qt::Key_A, "A", Qt::ShiftModifier},
    };
    // Joined as UTF-8 bytes, the form in which the window text is compared, so an accented letter
    // adds two bytes.
    std::string expected;
    for (const Typed& t : typed)
        expected += t.text;
    for (const EditKind& kind : kEditKinds) {
        // A new host for each kind starts with an empty field, so the text must equal the typed
        // characters exactly.
        ControlHost host;
        const HWND edit = host.Child(kind.cls, kind.style, 10, 10, 200, 60);
        ASSERT_NE(edit, nullptr) << kind.name;
        SetFocus(edit);
        QWidget* keys = KeyWidget(edit);
        for (const Typed& t : typed)
            PressIn(keys, t.key, QString::fromUtf8(t.text), t.mods);
        EXPECT_EQ(WindowTextOf(edit), expected) << kind.name;
    }
}

// A window of our own hears the text of a key as WM_CHAR, one message per UTF-8 byte, from a key
// and from an input method's commit alike.
TEST(Keyboard, CharactersOfKeysAndOfTheInputMethodReachTheFocus)
{
    // A window procedure must be a plain function, so the lambda cannot capture. It reaches the
    // test's log through this static pointer.
    static std::vector<std::pair<UINT, WPARAM>>* heard = nullptr;
    std::vector<std::pair<UINT, WPARAM>> log;
    heard = &log;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QxCharWindow";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (heard && (m == WM_CHAR || m == WM_KEYDOWN)) heard->emplace_back(m, w);
        return DefWindowProc(h, m, w, l);
    };
    RegisterClassEx(&wc);
    const HWND hwnd = CreateWindowEx(0, "QxCharWindow", "Chars", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100,
                                     nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    PumpUntilIdle();
    // This window hosts no inner control, so the events go to its own widget.
    QWidget* widget = qxwin::Layer().Entry(hwnd)->widget;
    struct Case {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods;
        // The key message names a key while the character message carries the text, so "@" is
        // expected as key '2' followed by WM_CHAR '@'.
        WPARAM vk;
    } cases[] = {
        {Qt::Key_At, "@", Qt::ShiftModifier, '2'},
        {Qt::Key_Backslash, "\\", Qt::NoModifier, VK_OEM_5},
        {Qt::Key_Eacute, "\xC3\xA9", Qt::NoModifier, 0xE7},
    };
    for (const Case& c : cases) {
        log.clear();
        PressIn(widget, c.key, QString::fromUtf8(c.text), c.mods);
        std::vector<std::pair<UINT, WPARAM>> want{{WM_KEYDOWN, c.vk}};
        // The cast to BYTE matters where char is signed: 0xC3 would otherwise widen to a huge
        // WPARAM. The accented letter gives one key message, then 0xC3 and 0xA9.
        for (const char* p = c.text; *p; ++p)
            want.emplace_back(WM_CHAR, static_cast<BYTE>(*p));
        EXPECT_EQ(log, want) << c.text;
    }
    log.clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xC3\xBC"));
    QApplication::sendEvent(widget, &commit);
    PumpUntilIdle();
    // A commit has no key behind it, so only the two characters are heard and no WM_KEYDOWN.
    EXPECT_EQ(log, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 0xC3}, {WM_CHAR, 0xBC}}));
    EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool()) << "the window takes composed text";
    // Stops the recording before the window is destroyed, and keeps the static pointer from
    // outliving the local log.
    heard = nullptr;
    DestroyWindow(hwnd);
    PumpUntilIdle();
}

TEST(HostedEdit, ClipboardAndUndoKeysInEveryKind)
{
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;  // the edit's text after the key
        const char* board; // the clipboard's after it
    };
    // The steps build on each other, starting with "abc" selected. Copy keeps the text, cut
    // empties it, and two pastes give "abc" and then "abcabc". Undo takes back only the second
    // paste, and Shift+Insert pastes again.
    const Step steps[] = {
        {Qt::Key_C, Qt::ControlModifier, "abc", "abc"}, {Qt::Key_X, Qt::ControlModifier, "", "abc"},
        {Qt::Key_V, Qt::ControlModifier, "abc", "abc"}, {Qt::Key_V, Qt::ControlModifier, "abcabc", "abc"},
        {Qt::Key_Z, Qt::ControlModifier, "abc", "abc"}, {Qt::Key_Insert, Qt::ShiftModifier, "abcabc", "abc"},
    };
    for (const EditKind& kind : kEditKinds) {
        ControlHost host;
        const HWND edit = host.Child(kind.cls, kind.style, 10, 10, 200, 60);
        SetFocus(edit);
        // A known content on the board shows whether a password field has written to it.
        QApplication::clipboard()->setText("start");
        SetWindowText(edit, "abc");
        QWidget* keys = KeyWidget(edit);
        // The edit bit is tested on the combo's style as well; CBS_DROPDOWN does not contain it,
        // so only the password row counts as secret.
        const bool secret = (kind.style & ES_PASSWORD) != 0;
        PressIn(keys, Qt::Key_A, QString(), Qt::ControlModifier); // everything selected
        for (const Step& s : steps) {
            PressIn(keys, s.key, QString(), s.mods);
            // A password is never copied out: the board keeps what it had, and a cut only deletes.
            const std::string board = secret ? std::string("start") : s.board;
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), board) << kind.name << " " << s.key;
            // The steps' texts do not fit a password field: its board still holds "start", so a
            // paste inserts that and not "abc".
            if (!secret) {
                EXPECT_EQ(WindowTextOf(edit), s.text) << kind.name << " " << s.key;
            }
        }
        // Ctrl+Insert copies and Shift+Delete cuts the selection.
        if (!secret) {
            SetWindowText(edit, "xyz");
            // New text needs a new selection, since both keys that follow act on what is selected.
            PressIn(keys, Qt::Key_A, QString(), Qt::ControlModifier);
            PressIn(keys, Qt::Key_Insert, QString(), Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "xyz") << kind.name;
            PressIn(keys, Qt::Key_Delete, QString(), Qt::ShiftModifier);
            EXPECT_EQ(WindowTextOf(edit), "") << kind.name;
        }
    }
}

} // namespace
