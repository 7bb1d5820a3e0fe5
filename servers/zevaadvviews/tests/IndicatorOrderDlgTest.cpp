/*
 * Drives the modal indicator order dialog from within its own message loop. Run builds the dialog
 * over the fixture's order, and a modal hook lets the test act on it before OK or Cancel is
 * clicked; the outcome lands in result_order. Clicks and drags are simulated with window messages.
 * The cases in a loop all expect to start from the same rows, so the dialog must not change the
 * order vector it was given.
 */
#include "servers/zevaadvviews/IndicatorOrderDlg.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/tests/AdvViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class IndicatorOrderTest : public advviews::AdvViewsTest {
protected:
    void SetUp() override
    {
        advviews::AdvViewsTest::SetUp();
        QxRegisterFakeQXControls();
    }
    // Runs the dialog over `order`; inside acts on it, then OK (or Cancel) ends it.
    INT_PTR Run(const std::function<void(CIndicatorOrderDlg&)>& inside, bool ok = true)
    {
        CIndicatorOrderDlg dialog(order, &h.parent, &settings, &h.engines);
        QxSetModalHook([&](HWND w) {
            auto* d = dynamic_cast<CIndicatorOrderDlg*>(CWnd::FromHandlePermanent(w));
            // Another window may run modally too; the hook ignores any that is not this dialog.
            if (!d) return;
            inside(*d);
            // Whatever the test set off is finished before the closing click, which is what lets
            // DoModal return.
            PumpUntilIdle();
            Click(*d, ok ? IDC_INDORDER_OK : IDC_INDORDER_CANCEL);
        });
        const INT_PTR result = dialog.DoModal();
        QxSetModalHook({});
        // Read after Cancel as well, so tests can check that the order came back unchanged.
        result_order = dialog.GetOrder();
        return result;
    }
    // Returns void because ASSERT_NE leaves the function with a plain return.
    static void Click(CWnd& dialog, UINT id)
    {
        CWnd* control = dialog.GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    static void Select(CIndicatorOrderDlg& d, int row)
    {
        d.GetList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Drags row `from` and lets go over the point.
    static void Drag(CIndicatorOrderDlg& d, int from, CPoint drop)
    {
        CIndicatorListCtrl& list = d.GetList();
        // The drag starts with the notification a list control would send, not with mouse
        // movement. The drop is a button release sent to the list, so the point is in the list's
        // client coordinates.
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = list.m_hWnd;
        nm.hdr.idFrom = IDC_INDORDER_LIST;
        nm.hdr.code = LVN_BEGINDRAG;
        nm.iItem = from;
        d.SendMessage(WM_NOTIFY, IDC_INDORDER_LIST, reinterpret_cast<LPARAM>(&nm));
        ASSERT_TRUE(list.IsDragging());
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
        EXPECT_FALSE(list.IsDragging());
        PumpUntilIdle();
    }
    static CPoint RowPoint(CIndicatorOrderDlg& d, int row)
    {
        CRect r;
        d.GetList().GetItemRect(row, &r, LVIR_BOUNDS);
        return r.CenterPoint();
    }

    std::vector<int> order{110, 113, 44, 85, 115};
    std::vector<int> result_order;
    TIndicatorSettings settings;
};

TEST_F(IndicatorOrderTest, RowsShowTheNamesWithTheSetsPeriods)
{
    settings.MA1Period = 12;
    settings.SDPeriod = 20;
    // Code 44 takes its period from MA1Period, 45 from MA2Period and 85 from SDPeriod, while 115
    // and 113 show none.
    order = {44, 45, 115, 85, 113};
    settings.MA2Period = 30;
    std::vector<std::string> names;
    Run([&](CIndicatorOrderDlg& d) {
        for (int row = 0; row < d.GetList().GetItemCount(); ++row)
            names.push_back(d.GetList().GetItemText(row, 0).GetString());
    });
    EXPECT_EQ(names, (std::vector<std::string>{"12 Day Standard MA", "30 Day Standard MA", "Moving Average",
                                               "Standard Deviation 20 Days", "Close"}));
    // An intraday book turns the unit from days into bars, with the same settings and order.
    h.book->intraday = 1;
    names.clear();
    Run([&](CIndicatorOrderDlg& d) { names.push_back(d.GetList().GetItemText(0, 0).GetString()); });
    EXPECT_EQ(names, (std::vector<std::string>{"12 Bar Standard MA"}));
}

TEST_F(IndicatorOrderTest, ButtonsMoveTheSelectedRowAndStopAtTheEnds)
{
    // Row 0 cannot go up and row 4 cannot go down. A selected value of -1 means that no row is
    // selected, and the button then moves nothing.
    const struct {
        int selected;
        UINT button;
        std::vector<int> expected;
    } cases[] = {
        {0, IDC_INDORDER_UP, {110, 113, 44, 85, 115}},    {4, IDC_INDORDER_DOWN, {110, 113, 44, 85, 115}},
        {1, IDC_INDORDER_UP, {113, 110, 44, 85, 115}},    {1, IDC_INDORDER_DOWN, {110, 44, 113, 85, 115}},
        {-1, IDC_INDORDER_DOWN, {110, 113, 44, 85, 115}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&](CIndicatorOrderDlg& d) {
                      if (c.selected >= 0) Select(d, c.selected);
                      Click(d, c.button);
                  }),
                  IDOK);
        EXPECT_EQ(result_order, c.expected) << c.selected << " " << c.button;
    }
}

TEST_F(IndicatorOrderTest, DraggingDownPutsTheRowAtTheTargetsIndexAndUpBeforeIt)
{
    // Taking 110 out of row 0 leaves 113, 44, 85, 115, and putting it back at index 2 gives 113,
    // 44, 110, 85, 115. Upwards, 115 lands at index 1 and pushes 113 down.
    const struct {
        int from, onto;
        std::vector<int> expected;
    } cases[] = {
        {0, 2, {113, 44, 110, 85, 115}}, // down onto row 2: index 2 of the rows without it
        {4, 1, {110, 115, 113, 44, 85}}, // up: before the target
        {2, 2, {110, 113, 44, 85, 115}}, // onto itself
    };
    for (const auto& c : cases) {
        Run([&](CIndicatorOrderDlg& d) { Drag(d, c.from, RowPoint(d, c.onto)); });
        EXPECT_EQ(result_order, c.expected) << c.from << " onto " << c.onto;
    }
    // Empty space below the rows.
    Run([&](CIndicatorOrderDlg& d) {
        CRect client;
        d.GetList().GetClientRect(&client);
        // Two pixels above the list's bottom edge there is no row under the point, so the drop has
        // no target and nothing moves.
        Drag(d, 1, CPoint(client.CenterPoint().x, client.bottom - 2));
    });
    EXPECT_EQ(result_order, order);
}

TEST_F(IndicatorOrderTest, CancelLeavesTheCallersOrder)
{
    EXPECT_EQ(Run(
                  [&](CIndicatorOrderDlg& d) {
                      // The row really moves in the dialog first, so Cancel has a change to
                      // discard.
                      Select(d, 1);
                      Click(d, IDC_INDORDER_UP);
                  },
                  false),
              IDCANCEL);
    EXPECT_EQ(result_order, order);
}

} // namespace
