/*
 * Builds a portfolio in memory with one investment and four transactions, opens the editor on it
 * and saves two of its tabs side by side. Everything done to the open dialog happens in the modal
 * hook: it pictures the first tab, probes it if asked, switches to the second, pictures that and
 * closes the dialog, which lets DoModal return. The outcome comes back through a local variable
 * the hook captures.
 */
#include "tools/showcase/InvestmentEditorPage.h"

#include <cstdio>

#include "app/portfolioui/EditInstCompanyDetails.h"
#include "app/portfolioui/EditInstTransactions.h"
#include "app/portfolioui/InvestmentEditorDlg.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/Clock.h"
#include "platform/gui/Dialogs.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The answer is always false, so a failure can be reported and recorded in one expression, as in
// ok = test || Fail(text).
bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: investment editor: %s\n", what);
    return false;
}

// Month, year and hour are fixed, so the day alone orders the transactions. A split's share counts
// are not parameters; the caller sets them afterwards.
TTransaction Transaction(int action, int day, float shares, float price, float commission)
{
    TTransaction t;
    t.Action = action;
    t.Date = CTime(2026, 3, day, 12, 0, 0);
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    return t;
}

// Whether the picture shows something other than the background in the rectangle.
bool HasInk(const QImage& image, HWND page, HWND window, const RECT& client, COLORREF background)
{
    // Stops at the first pixel that differs. CLR_INVALID is passed over, so a point without a
    // colour never counts as ink, and an empty rectangle answers false.
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            if (const COLORREF c = At(image, InPage(page, window, POINT{x, y}));
                c != background && c != CLR_INVALID)
                return true;
    return false;
}

// Positions come from the live windows and colours from the picture, so this must run while the
// dialog is open and still on the tab that was pictured.
bool Verify(const QImage& image, CInvestmentEditorDlg& editor, CEditInstTransactions& transactions)
{
    bool ok = true;
    // The selected tab's face, beside its label.
    CRect tab;
    editor.m_Tabs.GetItemRect(editor.m_Tabs.GetCurSel(), &tab);
    const COLORREF face = At(image, InPage(editor.GetSafeHwnd(), editor.m_Tabs.GetSafeHwnd(),
                                           POINT{tab.left + 3, tab.bottom - 3}));
    if (face != editor.m_Tabs.GetFaceColor()) ok = Fail("the selected tab is not on the tabs' face colour");
    // The first row holds its date's text.
    CRect row;
    transactions.m_List.GetSubItemRect(0, kTransDateColumn, LVIR_BOUNDS, row);
    // The background is taken from the cell's own upper right corner, where no text is expected,
    // so the row may have whatever colour the list gives it.
    const COLORREF rowBack = At(image, InPage(editor.GetSafeHwnd(), transactions.m_List.GetSafeHwnd(),
                                              POINT{row.right - 2, row.top + 1}));
    if (!HasInk(image, editor.GetSafeHwnd(), transactions.m_List.GetSafeHwnd(), row, rowBack))
        ok = Fail("the first transaction row is empty");
    // The Date header carries its sort arrow.
    if (CHeaderCtrlExt* header = transactions.m_List.GetHeaderCtrlExt()) {
        CRect cell;
        header->GetItemRect(kTransDateColumn, &cell);
        // Covers the cell's right end from 18 to 2 pixels before its edge: a cell from 100 to 220
        // gives 202 to 218. The column must be wide enough for its caption to end before that, or
        // letters would pass for the arrow.
        CRect textless(cell.right - 18, cell.top + 2, cell.right - 2, cell.bottom - 2);
        const COLORREF headerBack = At(
            image, InPage(editor.GetSafeHwnd(), header->GetSafeHwnd(), POINT{cell.left + 1, cell.top + 1}));
        if (!HasInk(image, editor.GetSafeHwnd(), header->GetSafeHwnd(), textless, headerBack))
            ok = Fail("no sort arrow on the Date header");
    } else {
        ok = Fail("no header");
    }
    return ok;
}

} // namespace

bool WriteInvestmentEditorPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    // The form's trade date is today's: one fixed day keeps the picture the same from run to run.
    const QxFixedNowScope today(CTime(2026, 3, 24, 12, 0, 0).GetTime());
    CPortfolio portfolio;
    // Group and investment are handed to their parents with AddGroup and AddInvestment; nothing
    // here deletes them.
    auto* group = new CPortfolioGroup();
    group->Name = "Holdings";
    portfolio.AddGroup(group);
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol("MSFT");
    inv->SetName("Microsoft Corp");
    inv->LastPrice = 402.5f;
    inv->Industry = "Software";
    inv->SectorCode = 9;
    inv->EmployeeCount = 221000;
    inv->Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 380.25f, 9.95f));
    inv->Transactions.AddTransaction(Transaction(kActionDividend, 9, 0, 75.0f, 0));
    TTransaction split = Transaction(kActionSplit, 16, 0, 0, 0);
    split.SplitNewShares = 2;
    split.SplitOldShares = 1;
    inv->Transactions.AddTransaction(split);
    // Dated after the 2 for 1 split: the 100 shares bought at 380.25 have become 200 at 190.125,
    // so selling 50 leaves 150.
    inv->Transactions.AddTransaction(Transaction(kActionSellLong, 23, 50, 201.1f, 9.95f));
    group->AddInvestment(inv);

    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString());
    editor.SetPortfolio(&portfolio);
    // Chosen before DoModal, because the hook pictures the Transactions tab without switching to
    // it.
    editor.m_nFirstPage = kTransactionsPageCode;
    bool ok = false;
    QxSetModalHook([&](HWND d) {
        // A modal window other than the editor is neither pictured nor closed here.
        if (CWnd::FromHandlePermanent(d) != &editor) return;
        auto* transactions = static_cast<CEditInstTransactions*>(editor.GetPage(kTransactionsPageCode));
        // RDW_UPDATENOW paints the dialog and its children before the call returns, so the picture
        // does not catch controls still waiting to be drawn.
        editor.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpUntilIdle();
        const QImage first = WindowPicture(editor.GetSafeHwnd(), path + ".transactions.png", fromScreen);
        ok = !first.isNull() || Fail("no picture of the Transactions tab");
        if (ok && verify) ok = Verify(first, editor, *transactions);
        editor.m_Tabs.SetCurSel(editor.FindPageTab(kCompanyDetailsPageCode));
        // Selecting a tab from code sends no change notification, so the handler that swaps the
        // pages is called by hand.
        editor.OnTabSelChange();
        editor.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpUntilIdle();
        const QImage second = WindowPicture(editor.GetSafeHwnd(), path + ".details.png", fromScreen);
        // The saving stands first, so the joined picture is written even after a failed probe,
        // while ok keeps that failure.
        ok = SavePicturesSideBySide(first, second, 10, path) && ok;
        editor.OnExit();
    });
    editor.DoModal();
    // The hook refers to locals of this function and must not outlast them.
    QxSetModalHook({});
    PumpUntilIdle();
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok;
}
