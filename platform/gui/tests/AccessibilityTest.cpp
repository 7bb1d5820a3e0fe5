/*
 * Drives windows, controls, menus and bars with Win32 calls and checks what Qt's accessibility
 * interfaces then say about them. The fixture routes accessible events through Listen into
 * g_heard, and commands come back through the window procedures into m_log. A typical test builds
 * its windows, pumps until idle so that queued announcements are out, clears g_heard, acts, pumps
 * again and then compares. The event list, the event hook and the modal hook are global, so SetUp
 * and TearDown must bracket each test.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Accessibility_p.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/tests/DialogsResource.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

// Named apart: test sources are compiled in batches with their siblings' anonymous helpers.
namespace accessibilitytest {
namespace {

// What assistive technology was told.
struct Heard {
    QAccessible::Event type;
    // Kept for comparing by identity only; HeardOf never follows the pointer, since the object may
    // be gone by the time the list is read.
    QAccessibleInterface* iface;
    // For StateChanged a set bit says that this flag changed, not that it is now on. Other event
    // types leave the bits clear.
    QAccessible::State changed;
};
std::vector<Heard> g_heard;

// The hook the fixture installs. The type is checked before the cast because only a StateChanged
// event carries changedStates.
void Listen(QAccessibleEvent* e)
{
    QAccessible::State changed;
    if (e->type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
    g_heard.push_back(Heard{e->type(), e->accessibleInterface(), changed});
}

// True if at least one event since the last g_heard.clear() matches. Order and repeats are not
// looked at, so a test that needs "not announced" has to clear the list first. An empty predicate
// accepts whatever flags changed.
bool HeardOf(QAccessible::Event type, const QAccessibleInterface* iface,
             const std::function<bool(const QAccessible::State&)>& changed = {})
{
    for (const Heard& h : g_heard)
        if (h.type == type && h.iface == iface && (!changed || changed(h.changed))) return true;
    return false;
}

struct DialogLog {
    std::vector<UINT> commands;
};

// The log's address arrives as the lParam of WM_INITDIALOG and is kept in DWLP_USER; messages sent
// before that find a null log and are skipped. Commands are noted but answered with FALSE and
// nothing here ends the dialog, so a test can press Cancel and go on using it.
INT_PTR CALLBACK LoggingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    auto* log = reinterpret_cast<DialogLog*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && log) log->commands.push_back(LOWORD(wParam));
    return FALSE;
}

// Gives null when the layer has no entry for the window or the entry has no widget. Qt keeps one
// interface per object and hands out the same one again, which is why tests can compare these
// pointers.
QAccessibleInterface* Of(HWND hwnd)
{
    const auto e = qxwin::Layer().Entry(hwnd);
    return e && e->widget ? QAccessible::queryAccessibleInterface(e->widget) : nullptr;
}

// Every object below root, depth first, in the order a reader meets them.
void Walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out)
{
    // A parent is stored before its children, so a position in out is also a position in reading
    // order. Null children are skipped.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* c = root->child(i)) {
            out.push_back(c);
            Walk(c, out);
        }
}

// Looks below root, not at root itself, and returns the first exact match in reading order. The
// tree is walked anew on each call, so objects that appeared or vanished since the last call are
// seen without any refresh.
QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    std::vector<QAccessibleInterface*> all;
    Walk(root, all);
    for (QAccessibleInterface* i : all)
        if (i->role() == role && i->text(QAccessible::Name) == name) return i;
    return nullptr;
}

QRect Screen(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A RECT's right and bottom lie just outside the area, while a QRect built from two points
    // includes both. Left 10 and right 110 become 10 to 109, which is again 100 wide.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect ClientToScreenRect(HWND hwnd, RECT r)
{
    // A null target window means screen coordinates, and the RECT is mapped as two points. The
    // parameter is a copy, so the caller's client rectangle stays as it was.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Holds what the tests share: the command log, the windows to destroy and the hook that was in
// place before. Windows keep a raw pointer to m_log, so TearDown destroys them while the fixture,
// and with it the log, still exists.
class Accessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_heard.clear();
        m_previous = QxSetAccessibleEventHook(&Listen);
    }
    void TearDown() override
    {
        // The modal hook goes first because tests install lambdas that capture their own locals by
        // reference, and those are already gone here. Listen is taken out only after the windows
        // are destroyed and the queue has run dry, so late events still land in g_heard.
        QxSetModalHook({});
        for (HWND h : m_windows)
            if (IsWindow(h)) DestroyWindow(h);
        PumpUntilIdle();
        QxSetAccessibleEventHook(m_previous);
        QxResetSystemTables();
    }
    // Shows and activates the dialog and then pumps, so that the events of its creation are out
    // before a test starts to listen. Returns null if creation fails, which the tests check with
    // an ASSERT before going on.
    HWND Dialog()
    {
        const HWND h = CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_ACCESS), nullptr,
                                         &LoggingProc, reinterpret_cast<LPARAM>(&m_log));
        if (h) {
            m_windows.push_back(h);
            ShowWindow(h, SW_SHOW);
            SetActiveWindow(h);
            PumpUntilIdle();
        }
        return h;
    }
    // The object a reader meets for a control: a hosted edit or combo box is the Qt widget inside.
    QAccessibleInterface* Control(HWND dialog, int id)
    {
        // The class name decides the level: for an edit or combo box the outer object is just the
        // host window, and its first child has the role, name and state that the tests compare.
        // For other classes the window's own object is used.
        QAccessibleInterface* o = Of(GetDlgItem(dialog, id));
        char cls[32] = {};
        GetClassName(GetDlgItem(dialog, id), cls, sizeof cls);
        if (o && (std::string(cls) == WC_EDIT || std::string(cls) == WC_COMBOBOX)) return o->child(0);
        return o;
    }
    DialogLog m_log;
    std::vector<HWND> m_windows;
    QxAccessibleEventHook m_previous = nullptr;
};

// Compares each control's role, name, state, place in the tree and screen rectangle with a table.
// The table must stay in the dialog's tab order, because a control has to come after the one in
// the row above it.
TEST_F(Accessibility, DialogControlsReadAsTheirClassStylesAndLabelsSay)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    QAccessibleInterface* top = Of(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->role(), QAccessible::Dialog);
    EXPECT_EQ(top->text(QAccessible::Name), "Find Symbol");
    EXPECT_EQ(top->rect(), Screen(dialog));

    using S = QAccessible::State;
    struct Case {
        int id;
        QAccessible::Role role;
        const char* name;
        std::function<bool(const S&)> holds;
        const char* what;
    };
    const auto any = [](const S&) { return true; };
    const Case cases[] = {
        {IDC_LABEL, QAccessible::StaticText, "Symbol:", any, ""},
        {IDC_SYMBOL, QAccessible::EditableText, "Symbol:", [](const S& s) { return !s.readOnly; },
         "an edit is named by the label before it"},
        {IDC_NOTES, QAccessible::EditableText, "Notes", [](const S& s) { return s.readOnly && s.multiLine; },
         "a read-only multi-line edit"},
        {IDC_KIND, QAccessible::ComboBox, "Kind:", any, "a combo box is named by its label"},
        {IDC_CHECK, QAccessible::CheckBox, "Weekly & daily",
         [](const S& s) { return s.checkable && !s.checked; }, "'&&' is a plain ampersand"},
        {IDC_GROUP, QAccessible::Grouping, "Range", any, ""},
        {IDC_RADIO1, QAccessible::RadioButton, "All", [](const S& s) { return s.checkable && s.focusable; },
         ""},
        {IDC_LIST, QAccessible::List, "Prices", [](const S& s) { return s.focusable && s.multiSelectable; },
         "a list is named by its label"},
        {IDC_TREE, QAccessible::Tree, "", any, "another control before it is no label"},
        {IDC_TABS, QAccessible::PageTabList, "", any, ""},
        {IDC_PROGRESS, QAccessible::ProgressBar, "", any, ""},
        {IDC_UNLABELLED, QAccessible::EditableText, "", any, "no static before it: no name"},
        {IDC_APPLY, QAccessible::PushButton, "Apply",
         [](const S& s) { return s.disabled && !s.defaultButton; }, "a disabled button"},
        {IDOK, QAccessible::PushButton, "OK", [](const S& s) { return s.defaultButton && !s.disabled; },
         "the default button"},
        {IDCANCEL, QAccessible::PushButton, "Cancel",
         [](const S& s) { return !s.defaultButton && !s.invisible; }, ""},
    };
    std::vector<QAccessibleInterface*> all;
    Walk(top, all);
    // Starts below any index, so a first control found at position 0 passes the "greater than"
    // test.
    ptrdiff_t previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QAccessibleInterface* o = Control(dialog, c.id);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->role(), c.role);
        EXPECT_EQ(o->text(QAccessible::Name), QString(c.name)) << c.what;
        EXPECT_TRUE(c.holds(o->state())) << c.what;
        // Found in the dialog's tree, in tab order, with the dialog above it.
        const auto at = std::find(all.begin(), all.end(), o);
        ASSERT_NE(at, all.end()) << "in the dialog's tree";
        EXPECT_GT(at - all.begin(), previous) << "in tab order";
        previous = at - all.begin();
        // Climbs instead of testing the direct parent, because a hosted edit or combo box has its
        // host window's object between itself and the dialog. The loop ends at top or, if the
        // chain is broken, at null, which then fails the comparison.
        QAccessibleInterface* up = o->parent();
        while (up && up != top)
            up = up->parent();
        EXPECT_EQ(up, top);
        // Where a click reaches it.
        const QRect window = Screen(GetDlgItem(dialog, c.id));
        EXPECT_TRUE(window.contains(o->rect())) << "inside its window on the screen";
        // Only an object that stands for the window's own widget has to fill the window exactly; a
        // hosted one need only lie inside it.
        if (o->object() == qxwin::Layer().Entry(GetDlgItem(dialog, c.id))->widget) {
            EXPECT_EQ(o->rect(), window);
        }
    }
}

TEST_F(Accessibility, AComboBoxIsNamedByItsLabelAndValuedByItsChoice)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND combo = GetDlgItem(dialog, IDC_KIND);
    for (const char* item : {"Stock", "Fund", "Index"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // The index counts from zero, so 1 chooses "Fund", which must turn up as the value while the
    // name stays the label.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    PumpUntilIdle();
    QAccessibleInterface* o = Control(dialog, IDC_KIND);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->role(), QAccessible::ComboBox);
    EXPECT_EQ(o->text(QAccessible::Name), "Kind:") << "not its current text";
    EXPECT_EQ(o->text(QAccessible::Value), "Fund");
    EXPECT_TRUE(o->state().expandable && !o->state().expanded);
    ASSERT_EQ(o->childCount(), 1) << "its list";
    EXPECT_GT(o->child(0)->childCount(), 0);
}

TEST_F(Accessibility, TheQtControlsADialogHostsAreItsOwn)
{
    // The print dialog's client area is made of Qt's controls: a reader finds them in the dialog,
    // named by their labels, and follows the keyboard into them.
    bool inside = false;
    // The hook runs inside DoModal, while the dialog is up. An ASSERT in it leaves only the
    // lambda, not the test, so the result is carried out through inside, which stays false unless
    // the rectangle check was reached and held.
    QxSetModalHook([&](HWND d) {
        QAccessibleInterface* dialog = Of(d);
        ASSERT_NE(dialog, nullptr);
        QAccessibleInterface* toFile = Find(dialog, QAccessible::CheckBox, "Print to PDF file:");
        ASSERT_NE(toFile, nullptr);
        EXPECT_NE(Find(dialog, QAccessible::SpinBox, "Copies:"), nullptr);
        EXPECT_NE(Find(dialog, QAccessible::Button, "OK"), nullptr);
        // focusChild is asked on the dialog and has to reach down through the container that holds
        // Qt's controls: the combo box's parent is that container, and the container's parent is
        // the dialog.
        QAccessibleInterface* focus = dialog->focusChild();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->role(), QAccessible::ComboBox) << "the printer has the keyboard";
        EXPECT_EQ(focus->parent() ? focus->parent()->parent() : nullptr, dialog);
        // Where it is on the screen, so that a click there reaches it.
        inside = Screen(d).contains(toFile->rect()) && !toFile->rect().isEmpty();
        // Ends the modal loop from within; DoModal then returns IDCANCEL, which is checked below.
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CPrintDialog print(FALSE);
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    EXPECT_TRUE(inside);
}

TEST_F(Accessibility, AProgressBarHasItsValueAndAnnouncesItsChanges)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND progress = GetDlgItem(dialog, IDC_PROGRESS);
    // PBM_SETRANGE32 takes the low end in wParam and the high end in lParam. A range that does not
    // start at 0 shows that minimum and value are passed on as they are and not turned into a
    // percentage.
    SendMessage(progress, PBM_SETRANGE32, 10, 250);
    SendMessage(progress, PBM_SETPOS, 40, 0);
    PumpUntilIdle();
    QAccessibleInterface* o = Control(dialog, IDC_PROGRESS);
    ASSERT_TRUE(o && o->valueInterface());
    EXPECT_EQ(o->valueInterface()->currentValue().toInt(), 40);
    EXPECT_EQ(o->valueInterface()->minimumValue().toInt(), 10);
    EXPECT_EQ(o->valueInterface()->maximumValue().toInt(), 250);
    // Drops the announcement of the move to 40, so that the ValueChanged found below can only come
    // from the move to 90.
    g_heard.clear();
    SendMessage(progress, PBM_SETPOS, 90, 0);
    PumpUntilIdle();
    EXPECT_TRUE(HeardOf(QAccessible::ValueChanged, o));
    EXPECT_EQ(o->valueInterface()->currentValue().toInt(), 90);
}

// Each row makes one change and names the event, the object it is about, the flags that must have
// changed and the state that must hold afterwards. The rows run in turn on one dialog and their
// effects stay: Apply is enabled by the second row and hidden by the last.
TEST_F(Accessibility, ChangesAreAnnouncedOnceTheQueueIsIdle)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    QAccessibleInterface* check = Control(dialog, IDC_CHECK);
    QAccessibleInterface* apply = Control(dialog, IDC_APPLY);
    QAccessibleInterface* ok = Control(dialog, IDOK);
    QAccessibleInterface* symbol = Control(dialog, IDC_SYMBOL);
    ASSERT_TRUE(check && apply && ok && symbol);
    struct Case {
        const char* what;
        std::function<void()> act;
        QAccessible::Event type;
        QAccessibleInterface* iface;
        // Sees the flags that flipped, not their new values. Enabling Apply therefore expects
        // s.disabled to be set here, while after() checks that apply->state().disabled is now
        // false.
        std::function<bool(const QAccessible::State&)> changed;
        std::function<bool()> after;
    };
    const Case cases[] = {
        {"a check set by its message", [&] { CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED); },
         QAccessible::StateChanged, check, [](const QAccessible::State& s) { return s.checked; },
         [&] { return check->state().checked; }},
        {"a button enabled", [&] { EnableWindow(GetDlgItem(dialog, IDC_APPLY), TRUE); },
         QAccessible::StateChanged, apply, [](const QAccessible::State& s) { return s.disabled; },
         [&] { return !apply->state().disabled; }},
        {"a new caption",
         [&] { SetDlgItemText(dialog, IDC_CHECK, "&Monthly"); },
         QAccessible::NameChanged,
         check,
         {},
         [&] { return check->text(QAccessible::Name) == "Monthly"; }},
        {"a new label renames its edit",
         [&] { SetDlgItemText(dialog, IDC_LABEL, "&Ticker:"); },
         QAccessible::NameChanged,
         symbol,
         {},
         [&] { return symbol->text(QAccessible::Name) == "Ticker:"; }},
        {"the focus moved",
         [&] { SetFocus(GetDlgItem(dialog, IDOK)); },
         QAccessible::Focus,
         ok,
         {},
         [&] { return ok->state().focused; }},
        {"a window hidden", [&] { ShowWindow(GetDlgItem(dialog, IDC_APPLY), SW_HIDE); },
         QAccessible::StateChanged, apply, [](const QAccessible::State& s) { return s.invisible; },
         [&] { return apply->state().invisible; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_heard.clear();
        c.act();
        PumpUntilIdle();
        EXPECT_TRUE(HeardOf(c.type, c.iface, c.changed));
        EXPECT_TRUE(c.after());
    }
    // The list is emptied again because the rows above did produce StateChanged events for other
    // objects, and this part must show that a plain repaint adds none for the check box.
    g_heard.clear();
    InvalidateRect(GetDlgItem(dialog, IDC_CHECK), nullptr, TRUE);
    PumpUntilIdle();
    EXPECT_FALSE(HeardOf(QAccessible::StateChanged, check)) << "a repaint that changed nothing is no news";
}

// Covers the rule that an action is delivered later, through the message queue, and that a
// disabled button or a button in a disabled dialog neither offers nor performs one.
TEST_F(Accessibility, PressingAButtonPostsItsClick)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    QAccessibleInterface* cancel = Control(dialog, IDCANCEL);
    QAccessibleInterface* apply = Control(dialog, IDC_APPLY);
    ASSERT_TRUE(cancel && cancel->actionInterface() && apply);
    EXPECT_TRUE(cancel->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(apply->actionInterface()->actionNames().isEmpty()) << "a disabled button offers nothing";
    // Sent without regard to the empty action list: a caller may skip asking for the names, so
    // doAction itself has to refuse. The log below holds exactly one command, which shows that
    // this press left nothing behind.
    apply->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(m_log.commands.empty()) << "the click comes after the call returns";
    PumpUntilIdle();
    EXPECT_EQ(m_log.commands, std::vector<UINT>{IDCANCEL});

    QAccessibleInterface* check = Control(dialog, IDC_CHECK);
    check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    PumpUntilIdle();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), BST_CHECKED);

    // Under a modal window (its dialog disabled) a control cannot be worked, as with the mouse.
    m_log.commands.clear();
    // Only the dialog is disabled; Cancel's own enabled flag is untouched. The object therefore
    // has to take its parent window into account to offer no action.
    EnableWindow(dialog, FALSE);
    EXPECT_TRUE(cancel->actionInterface()->actionNames().isEmpty());
    cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_TRUE(m_log.commands.empty());
    EnableWindow(dialog, TRUE);
}

// Checks a report list through its headers, rows and selection. Rows are named by their first
// column, and the other columns go into the description after their heading, as in "Last: 190.5".
TEST_F(Accessibility, ListViewColumnsItemsAndSelection)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = GetDlgItem(dialog, IDC_LIST);
    CListCtrl list;
    // The CListCtrl only borrows the dialog's control. Detach at the end gives it back before list
    // goes out of scope, so the window stays the dialog's to destroy.
    ASSERT_TRUE(list.Attach(hwnd));
    list.InsertColumn(0, "&Symbol", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Last", LVCFMT_LEFT, 60);
    const char* rows[][2] = {{"AAPL", "190.5"}, {"MSFT", "410.25"}, {"IBM", "133"}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, rows[i][0]);
        list.SetItemText(i, 1, rows[i][1]);
    }
    PumpUntilIdle();
    QAccessibleInterface* o = Of(hwnd);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(Find(o, QAccessible::ColumnHeader, "Symbol"), nullptr) << "column headers by name";
    ASSERT_NE(Find(o, QAccessible::ColumnHeader, "Last"), nullptr);
    std::vector<QAccessibleInterface*> items;
    // Rows are picked by role because the list's children need not all be rows.
    for (int i = 0; i < o->childCount(); ++i)
        if (o->child(i)->role() == QAccessible::ListItem) items.push_back(o->child(i));
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(QAccessible::Name), rows[i][0]);
        EXPECT_EQ(items[i]->text(QAccessible::Description), QString("Last: ") + rows[i][1]);
        EXPECT_EQ(items[i]->parent(), o);
        // The three rows must be the last children, in order. With five children, for example,
        // they sit at 5 - 3 + i, which is 2, 3 and 4.
        EXPECT_EQ(o->indexOfChild(items[i]), o->childCount() - 3 + i);
        RECT r{};
        // LVM_GETITEMRECT reads left as the choice of which part to measure and then overwrites
        // the structure with the result, so it has to be set before each call.
        r.left = LVIR_BOUNDS;
        ASSERT_TRUE(list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(items[i]->rect(), ClientToScreenRect(hwnd, r));
        EXPECT_FALSE(items[i]->state().selected);
    }

    g_heard.clear();
    // The first pair of flags is the new state and the second is the mask of flags to change, so
    // the row's other state bits are left alone.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    PumpUntilIdle();
    EXPECT_TRUE(items[1]->state().selected);
    EXPECT_TRUE(HeardOf(QAccessible::SelectionAdd, items[1]));

    // Pressing an item clicks it, as the mouse would: it alone is selected.
    items[2]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_TRUE(items[2]->state().selected);
    EXPECT_FALSE(items[1]->state().selected);
    EXPECT_TRUE(HeardOf(QAccessible::SelectionRemove, items[1]));
    EXPECT_TRUE(HeardOf(QAccessible::Focus, items[2])) << "the list has the focus: its current item says so";

    // Read back without pumping in between: the name must come from the control's present text,
    // not from something stored when the row was first seen.
    list.SetItemText(0, 0, "");
    EXPECT_EQ(items[0]->text(QAccessible::Name), "190.5")
        << "a row with an empty first column by its first text";
    list.DeleteItem(2);
    // The interface was fetched while the row existed. A reader may hold on to it in the same way,
    // so after the deletion it must still answer isValid, and the answer must be no.
    EXPECT_FALSE(items[2]->isValid()) << "a deleted item is gone";
    list.Detach();
}

// Builds two roots, one with two children, and follows the branch from collapsed to expanded and
// back. Items in a collapsed branch stay in the accessible tree, marked invisible, so a reader can
// still count and name them.
TEST_F(Accessibility, TreeItemsNestAndShowExpandedAndSelected)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = GetDlgItem(dialog, IDC_TREE);
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Attach(hwnd));
    const HTREEITEM stocks = tree.InsertItem("Stocks");
    const HTREEITEM aapl = tree.InsertItem("AAPL", stocks);
    tree.InsertItem("MSFT", stocks);
    tree.InsertItem("Funds");
    PumpUntilIdle();
    QAccessibleInterface* o = Of(hwnd);
    // Four items were inserted, but the two under "Stocks" belong to that item's object and not to
    // the tree's.
    ASSERT_EQ(o->childCount(), 2) << "the roots";
    QAccessibleInterface* root = o->child(0);
    EXPECT_EQ(root->role(), QAccessible::TreeItem);
    EXPECT_EQ(root->text(QAccessible::Name), "Stocks");
    EXPECT_TRUE(root->state().expandable && root->state().collapsed && !root->state().expanded);
    ASSERT_EQ(root->childCount(), 2);
    QAccessibleInterface* child = root->child(0);
    EXPECT_EQ(child->text(QAccessible::Name), "AAPL");
    EXPECT_EQ(child->parent(), root);
    EXPECT_TRUE(child->state().invisible) << "inside a collapsed branch";
    EXPECT_FALSE(o->child(1)->state().expandable) << "a leaf";

    g_heard.clear();
    tree.Expand(stocks, TVE_EXPAND);
    tree.SelectItem(aapl);
    PumpUntilIdle();
    EXPECT_TRUE(root->state().expanded && !root->state().collapsed);
    EXPECT_TRUE(
        HeardOf(QAccessible::StateChanged, root, [](const QAccessible::State& s) { return s.expanded; }));
    EXPECT_FALSE(child->state().invisible);
    EXPECT_TRUE(child->state().selected);
    RECT r{};
    // TRUE asks for the rectangle of the item's text only, so the accessible rectangle is the
    // label and not the full row.
    ASSERT_TRUE(tree.GetItemRect(aapl, &r, TRUE));
    EXPECT_EQ(child->rect(), ClientToScreenRect(hwnd, r));

    // Closing the branch hides the selected "AAPL", and the tree control moves the selection up to
    // the parent it collapsed; this is why root is expected to be selected below.
    root->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    PumpUntilIdle();
    EXPECT_TRUE(root->state().collapsed) << "toggled closed";
    EXPECT_TRUE(root->state().selected);
    tree.Detach();
}

// Starts with the second tab current and presses the first through its object. Both sides are then
// compared, the control's own GetCurSel and the object's selected flag, so neither can change
// alone.
TEST_F(Accessibility, TabsAreNamedAndTheCurrentOneSelected)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = GetDlgItem(dialog, IDC_TABS);
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Attach(hwnd));
    tabs.InsertItem(0, "&Chart");
    tabs.InsertItem(1, "Table");
    tabs.SetCurSel(1);
    PumpUntilIdle();
    QAccessibleInterface* o = Of(hwnd);
    ASSERT_EQ(o->childCount(), 2);
    EXPECT_EQ(o->child(0)->role(), QAccessible::PageTab);
    EXPECT_EQ(o->child(0)->text(QAccessible::Name), "Chart");
    EXPECT_FALSE(o->child(0)->state().selected);
    EXPECT_TRUE(o->child(1)->state().selected);
    o->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_EQ(tabs.GetCurSel(), 0) << "pressed as clicked";
    EXPECT_TRUE(o->child(0)->state().selected);
    tabs.Detach();
}

// A frame with a menu bar.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is null until the test stores the log after creation, so commands that arrive
    // earlier are not noted. The message still goes on to DefWindowProc.
    if (message == WM_COMMAND)
        if (auto* log = reinterpret_cast<DialogLog*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            log->commands.push_back(LOWORD(wParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Reads the same menu in three ways: as an item of the bar, as the closed menu's children below
// that item, and as the open pop-up window. One table serves the last two, with only the invisible
// flag differing.
TEST_F(Accessibility, MenuBarAndPopupMenusExposeTheirItems)
{
    // A class name can be registered once per process. The static keeps the first result, so
    // running the test again in the same process does not fail on a second registration.
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &FrameProc;
        wc.lpszClassName = "QxTestAccessibleFrame";
        return RegisterClassEx(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    const HWND frame = CreateWindowEx(0, "QxTestAccessibleFrame", "Quotes", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      40, 40, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    m_windows.push_back(frame);
    SetWindowLongPtr(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_log));
    const HMENU bar = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_POPUP));
    ASSERT_TRUE(SetMenu(frame, bar));
    const HMENU sub = GetSubMenu(bar, 0);
    // Gives the table below its one checked row, "Second".
    CheckMenuItem(sub, ID_CMD_SECOND, MF_CHECKED);
    SetActiveWindow(frame);
    PumpUntilIdle();

    QAccessibleInterface* top = Of(frame);
    EXPECT_EQ(top->role(), QAccessible::Window);
    EXPECT_EQ(top->text(QAccessible::Name), "Quotes");
    QAccessibleInterface* close = Find(top, QAccessible::PushButton, "Close");
    ASSERT_NE(close, nullptr) << "the caption's buttons";
    QAccessibleInterface* menuBar = nullptr;
    for (int i = 0; i < top->childCount(); ++i)
        if (top->child(i)->role() == QAccessible::MenuBar) menuBar = top->child(i);
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->childCount(), 1);
    QAccessibleInterface* popupItem = menuBar->child(0);
    EXPECT_EQ(popupItem->role(), QAccessible::MenuItem);
    EXPECT_EQ(popupItem->text(QAccessible::Name), "Popup");
    EXPECT_TRUE(popupItem->state().hasPopup);
    RECT r{};
    // GetMenuItemRect answers in screen coordinates, so the result is compared without mapping;
    // the pop-up's rectangles further down are client coordinates and do need it.
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &r));
    EXPECT_EQ(popupItem->rect(), QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));

    struct Item {
        QAccessible::Role role;
        const char* name;
        bool disabled, checked;
    };
    const Item expected[] = {{QAccessible::MenuItem, "First", false, false},
                             {QAccessible::MenuItem, "Second", false, true},
                             {QAccessible::Separator, "", false, false},
                             {QAccessible::MenuItem, "Grey", true, false}};
    // The closed menu's items, read from the bar; then the same items in the open pop-up.
    const auto compare = [&](QAccessibleInterface* menu, bool shown) {
        ASSERT_EQ(menu->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface* item = menu->child(i);
            EXPECT_EQ(item->role(), expected[i].role);
            EXPECT_EQ(item->text(QAccessible::Name), expected[i].name);
            EXPECT_EQ(item->state().disabled, expected[i].disabled);
            EXPECT_EQ(item->state().checked, expected[i].checked);
            // Items of a closed menu exist for a reader but are invisible, and the flag turns
            // around once the pop-up is open.
            EXPECT_EQ(item->state().invisible, !shown);
            EXPECT_EQ(item->parent(), menu);
        }
    };
    compare(popupItem, false);

    bool opened = false;
    // Runs while the pop-up is open and stands in for the user: it reads the items and then
    // chooses one. opened records that it ran at all, since the checks inside would otherwise be
    // skipped without a failure.
    QxSetModalHook([&](HWND popup) {
        opened = true;
        QAccessibleInterface* menu = Of(popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
        compare(menu, true);
        HMENU shown = nullptr;
        std::vector<RECT> rects;
        // Fetches the menu and item rectangles that the open window really uses, so the accessible
        // objects are checked against the pop-up itself. Index 1 is "Second" in both, which needs
        // the separator to count as an item in both.
        ASSERT_TRUE(QxOpenPopupMenu(popup, &shown, &rects, nullptr));
        EXPECT_EQ(shown, sub);
        EXPECT_EQ(menu->child(1)->rect(), ClientToScreenRect(popup, rects[1]));
        menu->child(3)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction()); // greyed: nothing
        // Pressed after the greyed item. The log must end up with ID_CMD_SECOND alone, so both a
        // stray command from "Grey" and a lost one from here would be seen.
        menu->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    popupItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    // The hook captures locals by reference and would also run for a later menu, so it is removed
    // as soon as this one has closed.
    QxSetModalHook({});
    PumpUntilIdle();
    EXPECT_TRUE(opened) << "pressing the bar item opens its menu";
    EXPECT_EQ(m_log.commands, std::vector<UINT>{ID_CMD_SECOND});

    // An item of a closed menu does what choosing it does.
    m_log.commands.clear();
    popupItem->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_EQ(m_log.commands, std::vector<UINT>{ID_CMD_FIRST});
    // The menu is taken off the frame before it is destroyed, because a window destroys the menu
    // it still has when it goes itself, and the frame lives until TearDown.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

// A frame that draws its own caption buttons and says where they are through its hit testing (or,
// with the flag, when asked).
bool g_answersRects = false;
LRESULT CALLBACK OwnCaptionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST) {
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        // The message carries screen coordinates, so they are first made relative to the window.
        // For the test's 300 wide frame, close covers x from 276 to 291 and minimise x from 256 to
        // 271, both with y from 4 to 17.
        const int x = GET_X_LPARAM(lParam) - wr.left, y = GET_Y_LPARAM(lParam) - wr.top;
        const int right = wr.right - wr.left;
        if (y >= 4 && y < 18 && x >= right - 24 && x < right - 8) return HTCLOSE;
        if (y >= 4 && y < 18 && x >= right - 44 && x < right - 28) return HTMINBUTTON;
    }
    // Asked where its buttons are, it names its maximise button only: found by asking, not hit testing.
    static const UINT askRect = RegisterWindowMessage(QX_CAPTION_BUTTON_RECT_MESSAGE);
    if (message == askRect && g_answersRects) {
        // FALSE means "no such button", so once the frame answers, Close and Minimize are reported
        // missing even though hit testing would still find them.
        if (wParam != SC_MAXIMIZE) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = RECT{200, 4, 216, 18};
        return TRUE;
    }
    // The low four bits of a system command belong to the system, so they are masked off before
    // comparing with SC_ values. Returning 0 without the default handling keeps SC_CLOSE from
    // destroying the frame in the middle of the test.
    if (auto* log = reinterpret_cast<DialogLog*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        log && message == WM_SYSCOMMAND) {
        log->commands.push_back(static_cast<UINT>(wParam & 0xFFF0));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Accessibility, CaptionButtonsAreFoundWhereTheFrameSaysTheyAre)
{
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &OwnCaptionProc;
        wc.lpszClassName = "QxTestOwnCaption";
        return RegisterClassEx(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    // No system menu: the layer draws no buttons of its own.
    const HWND frame = CreateWindowEx(0, "QxTestOwnCaption", "Own", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60,
                                      60, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    m_windows.push_back(frame);
    SetWindowLongPtr(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_log));
    PumpUntilIdle();
    QAccessibleInterface* top = Of(frame);
    QAccessibleInterface* close = Find(top, QAccessible::PushButton, "Close");
    QAccessibleInterface* minimize = Find(top, QAccessible::PushButton, "Minimize");
    ASSERT_TRUE(close && minimize);
    EXPECT_EQ(Find(top, QAccessible::PushButton, "Maximize"), nullptr) << "only the buttons it has";
    RECT wr{};
    GetWindowRect(frame, &wr);
    const QRect r = close->rect();
    // A point 16 from the right edge is the middle of the close area, which runs from 24 to 8
    // before the edge. The two bounds below keep the rectangle from reaching beyond that area.
    EXPECT_TRUE(r.contains(wr.right - 16, r.center().y())) << "where its hit testing says";
    EXPECT_GE(r.left(), wr.right - 24);
    EXPECT_LE(r.right(), wr.right - 8);
    // Both presses are made before the queue is pumped, so the log also shows that they arrive in
    // the order in which they were made.
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    minimize->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_EQ(m_log.commands, (std::vector<UINT>{SC_CLOSE, SC_MINIMIZE}));

    // Nothing is pumped after the switch: the next Find has to ask the frame afresh. The frame's
    // answer is relative to its window, so {200, 4, 216, 18} becomes a 16 by 14 rectangle at
    // wr.left + 200, wr.top + 4.
    g_answersRects = true;
    QAccessibleInterface* maximize = Find(top, QAccessible::PushButton, "Maximize");
    ASSERT_NE(maximize, nullptr) << "where the frame says it is";
    EXPECT_EQ(maximize->rect(), QRect(wr.left + 200, wr.top + 4, 16, 14));
    EXPECT_EQ(Find(top, QAccessible::PushButton, "Close"), nullptr)
        << "what it says replaces what hit tests find";
    // A global that the window procedure reads on later messages too, so it is put back for
    // whatever runs next.
    g_answersRects = false;
}

// Asks QxAccessibleName directly. A control with a caption of its own uses that, an edit or list
// takes the static before it, and a control with neither gets an empty name instead of a guess.
TEST_F(Accessibility, TheLabelRuleNamesOnlyWhatTextDoesNot)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int id;
        const char* name;
    };
    const Case cases[] = {
        {IDC_SYMBOL, "Symbol:"}, {IDC_LIST, "Prices"}, {IDC_CHECK, "Weekly & daily"}, {IDOK, "OK"},
        {IDC_TREE, ""},          {IDC_UNLABELLED, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(QxAccessibleName(GetDlgItem(dialog, c.id)), c.name) << c.id;
    // A hidden label is not read.
    ShowWindow(GetDlgItem(dialog, IDC_LABEL), SW_HIDE);
    // The edit has no second source to fall back on: its name becomes empty and is not taken from
    // the hidden text.
    EXPECT_EQ(QxAccessibleName(GetDlgItem(dialog, IDC_SYMBOL)), "");
    // Text typed into an edit is its value, never its name.
    SetDlgItemText(dialog, IDC_UNLABELLED, "typed");
    EXPECT_EQ(QxAccessibleName(GetDlgItem(dialog, IDC_UNLABELLED)), "");
}

TEST_F(Accessibility, CaptionsReadAsNamesWithoutMarkersOrBreaks)
{
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const HWND button = GetDlgItem(dialog, IDOK);
    struct Case {
        const char* caption;
        const char* name;
    };
    // In these literals "\\n" is a backslash followed by the letter n, as it can stand in a
    // resource string, while "\r\n" is a real line break. Both turn into one space. A backslash
    // before another letter, as in the path, is kept, and a single '&' is dropped even at the end.
    const Case cases[] = {
        {"&Open", "Open"},
        {"Save && E&xit", "Save & Exit"},
        {"Create New\\nZEVA File", "Create New ZEVA File"},   // a break the caption draws
        {"Create New\\\\nZEVA File", "Create New ZEVA File"}, // written twice escaped
        {"Two\r\nlines", "Two lines"},
        {"  Alarm Icon ", "Alarm Icon"},
        {"C:\\data\\file", "C:\\data\\file"}, // other backslashes stay
        {"Trailing&", "Trailing"},
    };
    // One button is given each caption in turn, and the name is read straight after, with no
    // pumping, so it must be worked out from the present text.
    for (const Case& c : cases) {
        SetWindowText(button, c.caption);
        EXPECT_EQ(QxAccessibleName(button), c.name) << c.caption;
    }
    // An image static's text is its resource number, not a name.
    const HWND picture = CreateWindowEx(0, "Static", "#512", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 16, 16,
                                        dialog, nullptr, nullptr, nullptr);
    // The picture is a child of the dialog and is destroyed with it, so it is not added to
    // m_windows.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Of(picture)->role(), QAccessible::Graphic);
    EXPECT_EQ(QxAccessibleName(picture), "");
}

// A frame that notes the commands it gets.
class NotingFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base class sees it, so a command counts as received even if nothing
        // handles it.
        commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    // CFrameWnd deletes itself at this point, which suits frames made with new. These frames are
    // locals of a test, so the override must stay empty.
    void PostNcDestroy() override {}
};

// Puts a tool bar and a status bar on one frame. Button names come from the string of the command
// id, and pane names from the pane's text.
TEST_F(Accessibility, ToolButtonsAreNamedByTheirTipsAndStatusPanesByTheirText)
{
    NotingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    frame.m_hResourceInstance = AfxGetResourceHandle();
    CToolBar tools;
    ASSERT_TRUE(tools.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT buttons[] = {ID_CMD_FIRST, ID_SEPARATOR, ID_CMD_SECOND};
    ASSERT_TRUE(tools.SetButtons(buttons, 3));
    // Indexes count the separator, so 2 is ID_CMD_SECOND. The TBBS_DISABLED bit is added to the
    // style the button has, so its other bits stay.
    tools.SetButtonStyle(2, tools.GetButtonStyle(2) | TBBS_DISABLED);
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(status.SetIndicators(panes, 2));
    // An owner-drawn pane paints itself, so its text may never be drawn by the bar; the name must
    // come from what SetPaneText stored. The first pane's leading blank is there to be trimmed.
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_OWNERDRAW, 80);
    status.SetPaneText(0, " Ready");
    status.SetPaneText(1, "10:30 AM");
    frame.RecalcLayout();
    PumpUntilIdle();

    QAccessibleInterface* bar = Of(tools.m_hWnd);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    ASSERT_EQ(bar->childCount(), 3);
    struct Case {
        QAccessible::Role role;
        const char* name;
        bool disabled;
    };
    const Case expected[] = {{QAccessible::PushButton, "First Thing", false},
                             {QAccessible::Separator, "", false},
                             {QAccessible::PushButton, "Second thing", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* b = bar->child(i);
        EXPECT_EQ(b->role(), expected[i].role);
        EXPECT_EQ(b->text(QAccessible::Name), expected[i].name)
            << "the tip after the prompt, else the prompt";
        EXPECT_EQ(b->state().disabled, expected[i].disabled);
        RECT r{};
        tools.GetItemRect(i, &r);
        // GetItemRect answers in the bar's client coordinates, so it is mapped to the screen
        // before comparing.
        EXPECT_EQ(b->rect(), ClientToScreenRect(tools.m_hWnd, r));
    }
    // The disabled button is pressed first. If it did send its command, that would stand ahead of
    // ID_CMD_FIRST in the log and fail the comparison.
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); // disabled
    bar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PumpUntilIdle();
    EXPECT_EQ(frame.commands, std::vector<UINT>{ID_CMD_FIRST}) << "pressed as clicked";

    QAccessibleInterface* line = Of(status.m_hWnd);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    ASSERT_EQ(line->childCount(), 2);
    EXPECT_EQ(line->child(0)->text(QAccessible::Name), "Ready");
    EXPECT_EQ(line->child(1)->text(QAccessible::Name), "10:30 AM") << "an owner-drawn pane keeps its text";
    // The frame is a local and not in m_windows, so TearDown would not destroy it. It is closed
    // here, while the bar objects that belong to its child windows are still alive.
    frame.DestroyWindow();
}

// Commands without a string of their own: a program whose tool bar has no tips still names its
// buttons, by the items of its menu with the same command, however deep they sit.
TEST_F(Accessibility, AToolButtonWithoutAStringIsNamedByItsMenuItem)
{
    // Ids with no string to take a tip from. The first two are in the menu below, and kUnlisted is
    // in neither place.
    constexpr UINT kLocate = 0x8102, kClean = 0x8103, kUnlisted = 0x8104;
    NotingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    frame.m_hResourceInstance = AfxGetResourceHandle();
    // Three levels deep: the bar holds "Stocks", which holds "More", which holds kClean. A search
    // that looked only at the first pop-up would find kLocate and miss kClean.
    const HMENU bar = CreateMenu(), stocks = CreatePopupMenu(), more = CreatePopupMenu();
    AppendMenu(stocks, MF_STRING, kLocate, "&Locate\tCtrl+L");
    AppendMenu(more, MF_STRING, kClean, "Cl&ean && Sort...");
    AppendMenu(stocks, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(stocks), "&Stocks");
    ASSERT_TRUE(SetMenu(frame.m_hWnd, bar));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT buttons[] = {ID_CMD_FIRST, kLocate, kClean, kUnlisted};
    ASSERT_TRUE(tools.SetButtons(buttons, 4));
    frame.RecalcLayout();
    PumpUntilIdle();

    QAccessibleInterface* strip = Of(tools.m_hWnd);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->childCount(), 4);
    // The shortcut after the tab is left out, so "&Locate\tCtrl+L" is spoken as "Locate". "Cl&ean
    // && Sort..." loses its marker and keeps one real ampersand. A command found nowhere leaves an
    // empty name, and its button is still there as a child.
    const char* expected[] = {"First Thing", "Locate", "Clean & Sort...", ""};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(strip->child(i)->text(QAccessible::Name), expected[i])
            << i << ": the string's tip first, else the menu item's spoken text";
    SetMenu(frame.m_hWnd, nullptr);
    // Destroying the bar also destroys the pop-ups attached to it, so stocks and more need no call
    // of their own.
    DestroyMenu(bar);
    frame.DestroyWindow();
}

} // namespace
} // namespace accessibilitytest
