// The investment editor's Transactions page: the form's types and their fields, the rows the
// transactions give, the checks before an add, the list's edits and the shared sort direction.
#include "app/portfolioui/EditInstTransactions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/QXMessageBox.h"

namespace {

// Drives the Transactions page of the investment editor through its handlers and messages, with no
// user present. The fixture hosts real pages on a tab window, and a modal hook answers the boxes
// and file dialogs that would otherwise wait for input. Tests put transactions into an investment,
// open a page on it, act on the form or the list, and then compare the investment, the row texts
// and the recorded messages. The sort direction is shared by all pages, so it is reset around each
// test and must be set before the page that should load with it.
TTransaction Transaction(int action, int day, float shares, float price, float commission = 0)
{
    TTransaction t;
    t.Action = action;
    // Month and hour are fixed, so the day alone decides the order of two transactions. The time
    // is local, which is why the file test replaces it with fixed UTC seconds.
    t.Date = CTime(2026, 3, day, 10, 0, 0);
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    return t;
}

// Owns the host window, a default investment and the pages of one test. Several pages may be open
// at once, which the tests of the shared direction and of the import rely on.
class EditInstTransactionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        // The host must exist before the tabs, which are its child, and both before a page is
        // created on them.
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 20, 20, 720, 560, nullptr, nullptr));
        ASSERT_TRUE(m_host.tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 700, 540), &m_host, 6045));
        m_inv.SetSymbol("ABC");
        m_inv.LastPrice = 25.5f;
        // A modal box would block the test, so its text is recorded and it is ended with OK.
        // Windows of other kinds are left alone here; a test that opens a file dialog installs the
        // hook of Answer instead.
        QxSetModalHook([this](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage.str());
                box->EndWithResult(IDOK);
            }
        });
        // The direction outlives the pages, so a value left by an earlier test would change the
        // row order here. With 0 the latest date comes first.
        SetTransactionSortDirection(0);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture does.
        QxSetModalHook({});
        // Pages are destroyed while their parent window still exists; messages left in the queue
        // are then drained before the next test.
        m_pages.clear();
        m_host.DestroyWindow();
        PumpUntilIdle();
        SetTransactionSortDirection(0);
    }
    // Opens a page on the given investment, or on m_inv when the pointer is null. The reference
    // stays valid when more pages are opened, because the vector holds pointers and its growth
    // does not move the pages.
    CEditInstTransactions& Page(CZEVAPortfolioInvestment* inv = nullptr)
    {
        m_pages.push_back(std::make_unique<CEditInstTransactions>());
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(
            m_pages.back()->CreatePage(&m_host, &m_host.tabs, nullptr, inv ? inv : &m_inv, nullptr, TRUE));
        m_pages.back()->ShowWindow(SW_SHOW);
        return *m_pages.back();
    }
    // The user picks a type in the box, then types into the form.
    static void Fill(CEditInstTransactions& page, int position, const char* shares, const char* price,
                     const char* commission = "")
    {
        page.m_TypeBox.SetCurSel(position);
        // SetCurSel sends no change notification, so the handler is called by hand. It must run
        // before the texts are set, since a change of type may fill in proposals that would
        // overwrite them.
        page.OnTypeChanged();
        // A null text keeps what the type change put into the field, while an empty one would
        // clear it. The commission is written each time, and by default emptied.
        if (shares) page.m_SharesEdit.SetWindowText(shares);
        if (price) page.m_PriceEdit.SetWindowText(price);
        page.m_CommissionEdit.SetWindowText(commission);
    }
    // Gives the cells from the type column to the last one. The date is left out because its text
    // depends on the locale.
    static std::vector<std::string> Row(CEditInstTransactions& page, int row)
    {
        std::vector<std::string> cells;
        for (int column = kTransTypeColumn; column < kTransColumnCount; ++column)
            cells.push_back(page.m_List.GetItemText(row, column).str());
        return cells;
    }
    static std::string Text(const CEdit& edit)
    {
        CString text;
        edit.GetWindowText(text);
        return text.str();
    }

    // Message boxes answer `answer`, file dialogs `path` (an empty path cancels them).
    void Answer(const std::string& path, int answer = IDOK)
    {
        // Takes the place of the hook from SetUp. The answer and path are captured by value, as
        // the hook stays in use long after this call has returned.
        QxSetModalHook([this, answer, path](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage.str());
                box->EndWithResult(answer);
                return;
            }
            char name[512] = {};
            // CDM_GETSPEC returns a negative value on failure, in which case m_proposed keeps its
            // earlier text.
            if (SendMessage(d, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name)) >= 0)
                m_proposed = name;
            if (path.empty()) {
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // Puts the path into the dialog's file name field and then presses OK, as a user
            // would. The text must come first, because OK reads it.
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    }

    // Declared first and so destroyed last, which keeps the fake controls in place until the
    // windows below are gone.
    pvtest::ScopedFakeQXControls m_controls;
    pagetest::CPageHostWnd m_host;
    CZEVAPortfolioInvestment m_inv;
    std::vector<std::unique_ptr<CEditInstTransactions>> m_pages;
    std::vector<std::string> m_messages;
    std::string m_proposed;
};

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives an empty
// string, which a comparison with expected contents then reports.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Turns each pair of hex digits into one byte: "0aff" gives the two bytes 10 and 255. A single
// digit left at the end is ignored.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Two records of ABC: a buy of 100 at 12.50 with 9.95 commission and a dividend of 0.35, one day
// apart (2026-03-02 and -03 10:00 UTC).
const std::string kTwoRecordFile =
    FromHex("56535472616e7346696c65000500000003414243020000000500000000000000"
            "000000000000000033331f4100000000a05fa56900000000000000000000c842"
            "00004841ffffffff000000000500000000000000000000000000000000000000"
            "0000000020b1a6690000000000000000000000003333b33effffffff04000000");
// Seconds since 1970 in UTC, 86400 apart. They make the exported bytes independent of the time
// zone of the machine.
constexpr int64_t kMarch2 = 1772445600;
constexpr int64_t kMarch3 = 1772532000;

} // namespace

TEST_F(EditInstTransactionsTest, ASplitIsStoredAsItsShareCountsAndListedAsThem)
{
    CEditInstTransactions& page = Page();
    // Null for both counts leaves the proposals of the type change in the fields, so the checks
    // below see them untouched.
    Fill(page, kActionSplit, nullptr, nullptr);
    EXPECT_EQ(Text(page.m_SharesEdit), "2") << "a new split proposes 2 for 1";
    EXPECT_EQ(Text(page.m_PriceEdit), "1");
    EXPECT_FALSE(page.m_CommissionEdit.IsWindowEnabled());
    page.OnAdd();
    // An ASSERT, because the next line dereferences the transaction.
    ASSERT_EQ(m_inv.Transactions.GetTransactionCount(), 1);
    const TTransaction& split = *m_inv.Transactions.GetTransaction(0);
    EXPECT_EQ(split.Action, kActionSplit);
    EXPECT_EQ(split.SplitNewShares, 2);
    EXPECT_EQ(split.SplitOldShares, 1);
    // The counts have fields of their own; Shares and Price stay zero, although the form and the
    // list show the counts in those two places.
    EXPECT_EQ(split.Shares, 0.0f);
    EXPECT_EQ(split.Price, 0.0f);
    EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"Split", "2", "1", "", "", ""}));
    EXPECT_TRUE(page.IsModified());

    // The fraction is cut off, not rounded: 2.9 has to give 2, where rounding would give 3.
    Fill(page, kActionSplit, "2.9", "1");
    page.OnAdd();
    ASSERT_EQ(m_inv.Transactions.GetTransactionCount(), 2);
    EXPECT_EQ(m_inv.Transactions.GetTransaction(1)->SplitNewShares, 2) << "new shares are whole";
}

TEST_F(EditInstTransactionsTest, EachTypeListsItsOwnColumns)
{
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 12.5f, 9.95f));
    m_inv.Transactions.AddTransaction(Transaction(kActionDividend, 3, 0, 0.35f));
    m_inv.Transactions.AddTransaction(Transaction(kActionSharesOut, 4, 10, 0));
    m_inv.Transactions.AddTransaction(Transaction(kActionSellLong, 5, 50, 14.0f, 9.95f));
    // Set before the page is opened, because the rows are put in order while it loads. Ascending
    // order makes row numbers follow the days 2 to 5.
    SetTransactionSortDirection(1);
    CEditInstTransactions& page = Page();
    // A buy adds its commission: 100 * 12.50 + 9.95 = 1259.95, and divided by 100 shares that is
    // 12.59950 each.
    EXPECT_EQ(Row(page, 0),
              (std::vector<std::string>{"Buy Long", "100.0000", "12.50000", "9.95", "1259.95", "12.59950"}));
    EXPECT_EQ(Row(page, 1), (std::vector<std::string>{"Dividend", "", "0.35000", "", "", ""}));
    EXPECT_EQ(Row(page, 2), (std::vector<std::string>{"Shares Out", "10.0000", "", "", "", ""}));
    // A sale subtracts it: 50 * 14.00 - 9.95 = 690.05, or 13.80100 for each of the 50 shares.
    EXPECT_EQ(Row(page, 3),
              (std::vector<std::string>{"Sell Long", "50.0000", "14.00000", "9.95", "690.05", "13.80100"}));
    EXPECT_EQ(page.m_List.GetItemText(0, kTransDateColumn).str(),
              CTime(2026, 3, 2, 10, 0, 0).Format("%x").str());
    // A loaded page proposes the last price.
    EXPECT_EQ(Text(page.m_PriceEdit), "25.5000");
    EXPECT_EQ(Text(page.m_SharesEdit), "0.0000");
}

TEST_F(EditInstTransactionsTest, AnInvalidAmountIsRefusedWithTheFocusOnTheFaultyField)
{
    CEditInstTransactions& page = Page();
    // The type also serves as the position in the box, which holds for an ordinary investment but
    // not for cash. A null marks a field that the case does not type into.
    const struct {
        int type;
        const char* shares;
        const char* price;
        bool sharesAtFault;
    } cases[] = {
        {kActionBuyLong, "0", "10", true},      {kActionBuyLong, "5", "0", false},
        {kActionShortSell, "-3", "10", true},   {kActionDividend, nullptr, "0", false},
        {kActionSharesOut, "0", nullptr, true}, {kActionSplit, "0", "1", true},
        {kActionSplit, "3", "0", false},
    };
    for (const auto& c : cases) {
        m_messages.clear();
        Fill(page, c.type, c.shares, c.price);
        page.OnAdd();
        // Exactly one message is expected, so a case with one bad field must not be reported
        // twice.
        EXPECT_EQ(m_messages, std::vector<std::string>{"Please select a valid value"}) << c.type;
        const CEdit& faulty = c.sharesAtFault ? page.m_SharesEdit : page.m_PriceEdit;
        EXPECT_EQ(::GetFocus(), faulty.GetSafeHwnd()) << c.type << " " << (c.shares ? c.shares : "");
        EXPECT_EQ(m_inv.Transactions.GetTransactionCount(), 0);
    }
    // Valid ones of each kind go in.
    Fill(page, kActionDividend, nullptr, "0.35");
    page.OnAdd();
    Fill(page, kActionBuyLong, "10", "20", "5");
    page.OnAdd();
    EXPECT_EQ(m_inv.Transactions.GetTransactionCount(), 2);
    EXPECT_EQ(m_inv.Transactions.GetTransaction(1)->Commission, 5.0f);
}

TEST_F(EditInstTransactionsTest, ACashInvestmentOffersOnlyItsTwoTypes)
{
    CZEVAPortfolioInvestment cash;
    // Set before the page is opened, since the type box is filled from it then.
    cash.SecurityType = kTypeCash;
    cash.Transactions.AddTransaction(Transaction(kActionMiscExpense, 2, 0, 40));
    CEditInstTransactions& page = Page(&cash);
    ASSERT_EQ(page.m_TypeBox.GetCount(), 2);
    CString text;
    page.m_TypeBox.GetLBText(1, text);
    EXPECT_EQ(text.str(), "Misc. Expense");
    // The amount of an expense has four decimals in the price column, while a dividend per share
    // has five.
    EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"Misc. Expense", "", "40.0000", "", "", ""}));
    page.SelectRow(0);
    // Position and type code differ here: selecting the row must turn code 10 into position 1, and
    // GetSelectedType must turn it back.
    EXPECT_EQ(page.m_TypeBox.GetCurSel(), 1) << "type 10 is the second entry";
    EXPECT_EQ(page.GetSelectedType(), kActionMiscExpense);

    // The investment becomes a stock: the box takes the nine ordinary types.
    cash.SecurityType = kTypeStock;
    // Assigning the field tells the page nothing, so the refill is called directly.
    page.FillTypeCombo();
    EXPECT_EQ(page.m_TypeBox.GetCount(), 9);
}

TEST_F(EditInstTransactionsTest, TheListsEditsUpdateAndDeleteTheirTransactions)
{
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 12.5f));
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 3, 20, 13.0f));
    CEditInstTransactions& page = Page();
    EXPECT_EQ(page.GetSelectedRow(), -1);
    const int newest = 0; // descending: the later date first
    page.SelectRow(newest);
    EXPECT_EQ(page.GetSelectedRow(), newest);
    EXPECT_EQ(Text(page.m_SharesEdit), "20.0000");
    page.m_SharesEdit.SetWindowText("25");
    page.OnUpdate();
    // A list row and the index of its transaction are the same number, so the investment's own
    // transactions must be in the order of the list.
    EXPECT_EQ(m_inv.Transactions.GetTransaction(newest)->Shares, 25.0f);
    EXPECT_EQ(page.m_List.GetItemText(newest, kTransSharesColumn).str(), "25.0000");
    EXPECT_EQ(page.GetSelectedRow(), -1);

    // Moving to another row keeps what was typed for the first.
    page.SelectRow(0);
    page.m_PriceEdit.SetWindowText("13.25");
    // Leaving row 0 stores its pending price of 13.25 without a call to OnUpdate.
    page.SelectRow(1);
    EXPECT_EQ(m_inv.Transactions.GetTransaction(0)->Price, 13.25f);
    EXPECT_EQ(page.GetSelectedRow(), 1);

    // Row 1, the buy of 100 shares from day 2, is selected and goes; the one changed to 25 shares
    // stays.
    page.OnDelete();
    ASSERT_EQ(m_inv.Transactions.GetTransactionCount(), 1);
    EXPECT_EQ(m_inv.Transactions.GetTransaction(0)->Shares, 25.0f);
    EXPECT_EQ(page.m_List.GetItemCount(), 1);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(EditInstTransactionsTest, ADateHeaderClickTogglesTheDirectionOfEveryPage)
{
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 12.5f));
    m_inv.Transactions.AddTransaction(Transaction(kActionSellLong, 9, 50, 14.0f));
    CEditInstTransactions& first = Page();
    EXPECT_EQ(Row(first, 0)[0], "Sell Long") << "pages load newest first";
    const auto clickDate = [](CEditInstTransactions& page) {
        NMLISTVIEW info{};
        info.iSubItem = kTransDateColumn;
        page.SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(page.m_List.GetListId()),
                         reinterpret_cast<LPARAM>(&info));
    };
    // The first click makes Date the sort column and leaves the direction at 0; the second one, on
    // the same column, flips it to 1.
    clickDate(first); // the page now sorts by Date
    EXPECT_EQ(first.GetSortColumn(), kTransDateColumn);
    EXPECT_EQ(GetTransactionSortDirection(), 0);
    clickDate(first);
    EXPECT_EQ(GetTransactionSortDirection(), 1);
    EXPECT_EQ(Row(first, 0)[0], "Buy Long");

    CZEVAPortfolioInvestment other;
    // A copy, so the second page orders its own transactions and cannot simply show what the first
    // has already turned round.
    other.Transactions = m_inv.Transactions;
    CEditInstTransactions& second = Page(&other);
    EXPECT_EQ(Row(second, 0)[0], "Buy Long") << "another page loads in the shared direction";
    // A header click from another list is not this page's.
    NMLISTVIEW info{};
    info.iSubItem = kTransTypeColumn;
    second.SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(first.m_List.GetListId()),
                       reinterpret_cast<LPARAM>(&info));
    // No header of this page has been clicked yet, so -1 has to remain.
    EXPECT_EQ(second.GetSortColumn(), -1);
}

TEST_F(EditInstTransactionsTest, TheSelectedRowsGoToATransactionFileAndComeBackIntoAnother)
{
    comtest::TempDir folder;
    const std::string path = folder.Path() + "/abc.trns";
    TTransaction buy = Transaction(kActionBuyLong, 2, 100, 12.5f, 9.95f);
    buy.Date = CTime(kMarch2);
    TTransaction dividend = Transaction(kActionDividend, 3, 0, 0.35f);
    dividend.Date = CTime(kMarch3);
    m_inv.Transactions.AddTransaction(buy);
    m_inv.Transactions.AddTransaction(dividend);
    // This sale stays unselected and must not appear in the file, which holds two records.
    m_inv.Transactions.AddTransaction(Transaction(kActionSellLong, 9, 50, 14.0f));
    SetTransactionSortDirection(1);
    CEditInstTransactions& page = Page();
    page.m_List.SelectItem(0, FALSE);
    page.m_List.SelectItem(1, FALSE);
    // The hook and its path stay in place for the rest of the test, so the imports below read the
    // file written here.
    Answer(path);
    page.OnExport();
    EXPECT_EQ(m_proposed, "ABC's Transactions");
    EXPECT_EQ(ReadBytes(path), kTwoRecordFile);
    EXPECT_TRUE(m_messages.empty());

    // Into another symbol's investment only after a yes.
    CZEVAPortfolioInvestment xyz;
    xyz.SetSymbol("XYZ");
    CEditInstTransactions& other = Page(&xyz);
    {
        // These questions are caught by the recorder and its scripted answers, not by the hook
        // that fills m_messages.
        ScopedMessageBoxRecorder boxes({IDNO});
        other.OnImport();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.str().find("You are trying to import them into \"XYZ\""),
                  std::string::npos);
        EXPECT_EQ(xyz.Transactions.GetTransactionCount(), 0);
    }
    {
        ScopedMessageBoxRecorder boxes({IDYES});
        other.OnImport();
        EXPECT_EQ(xyz.Transactions.GetTransactionCount(), 2);
        EXPECT_EQ(other.m_List.GetItemCount(), 2) << "the page reloads";
        EXPECT_TRUE(other.IsModified());
    }
    // An investment without a symbol takes them without asking.
    CZEVAPortfolioInvestment unnamed;
    CEditInstTransactions& third = Page(&unnamed);
    ScopedMessageBoxRecorder boxes;
    third.OnImport();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(unnamed.Transactions.GetTransactionCount(), 2);
    EXPECT_EQ(unnamed.Transactions.GetTransaction(0)->Price, 12.5f) << "ascending: the buy's day first";
}

TEST_F(EditInstTransactionsTest, AForeignEmptyOrCutFileAddsNothingAndSaysNothing)
{
    comtest::TempDir folder;
    // The first file has another signature, the second keeps the first 20 bytes followed by four
    // zero bytes, and the third loses its last ten bytes.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"foreign.trns", "NotATransFile" + std::string(40, '\0')},
        {"empty.trns", kTwoRecordFile.substr(0, 20) + std::string(4, '\0')},
        {"cut.trns", kTwoRecordFile.substr(0, kTwoRecordFile.size() - 10)},
    };
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 12.5f));
    CEditInstTransactions& page = Page();
    for (const auto& f : files) {
        const std::string path = folder.Path() + "/" + f.name;
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the import opens the file.
        std::ofstream(path, std::ios::binary) << f.bytes;
        m_host.notices.clear();
        // A question about the symbol would get a yes, so nothing but the contents of the file can
        // stop the import.
        ScopedMessageBoxRecorder boxes({IDYES});
        Answer(path);
        page.OnImport();
        EXPECT_TRUE(m_messages.empty()) << f.name;
        EXPECT_EQ(m_inv.Transactions.GetTransactionCount(), 1) << f.name;
        EXPECT_FALSE(page.IsModified()) << f.name << ": no reload";
    }
}

TEST_F(EditInstTransactionsTest, AnExportThatCannotBeWrittenKeepsTheEarlierFileByteForByte)
{
    // File permissions do not hold root back, so the export would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    comtest::TempDir folder;
    m_inv.Transactions.AddTransaction(Transaction(kActionBuyLong, 2, 100, 12.5f));
    CEditInstTransactions& page = Page();
    const std::string locked = folder.Path() + "/locked";
    std::filesystem::create_directory(locked);
    const std::string earlier = locked + "/abc.trns";
    std::ofstream(earlier, std::ios::binary) << kTwoRecordFile;
    // The folder can be entered and read but takes no new files, while the file in it remains
    // writable. An export that truncated it in place would therefore lose the earlier bytes.
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    page.m_List.SelectItem(0, FALSE);
    Answer(earlier);
    {
        ScopedMessageBoxRecorder replace({IDYES});
        page.OnExport();
    }
    // Write access has to return before the temporary folder can be removed with its contents.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(earlier), kTwoRecordFile);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Failed to Create File"});
}
