// The investment editor, run modally offscreen: its modes (captions, buttons, tabs), the page
// shown first, the tabs that follow the investment's type, Enter and Escape, the walk through the
// portfolio and the buttons while a page is busy.
#include "app/portfolioui/InvestmentEditorDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/ArchivedTexts.h"
#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/EditInstTransactions.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/net/ServiceHosts.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PredictionFileRequest.h"
#include "uilib/QXMessageBox.h"

namespace {

using pagetest::EnabledOf;

// Runs the investment editor modally and acts on it from a hook that is called when a modal window
// comes up. Run hands the open editor to the test's function, answers message boxes and file
// dialogs on the way, and closes the editor afterwards so that DoModal can return. Edits go into a
// working copy, and the tests compare it with the portfolio to see what was saved or dropped.
// Further fixtures open the same editor through the portfolio view or rename an investment in it,
// and follow the results into files, the main window's messages and a local web server.
class InvestmentEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The hooks refer to objects of a test, so none may remain once the windows are torn down.
        QxSetModalHook({});
        m_owner.DestroyWindow();
        PumpUntilIdle();
    }
    // Runs the editor; `inside` runs while it is up (once), message boxes answer `answer`.
    INT_PTR Run(CInvestmentEditorDlg& editor, const std::function<void(CInvestmentEditorDlg&)>& inside,
                int answer = IDYES)
    {
        bool ran = false;
        // Capturing locals by reference is sound because the hook is removed before Run returns.
        // It is entered again while `inside` runs, whenever the editor opens a box or a file
        // dialog.
        QxSetModalHook([&](HWND d) {
            // Message boxes are tested first, since the next check treats a window that is not the
            // editor as a file dialog.
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_questions.push_back(box->m_strMessage.str());
                box->EndWithResult(answer);
                return;
            }
            if (CWnd::FromHandlePermanent(d) != &editor) {
                // A file dialog: it proposes a name and gets the test's path (or is cancelled).
                char name[512] = {};
                // A negative result means that no name was read, and m_proposed then keeps its old
                // value.
                if (SendMessage(d, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name)) >= 0)
                    m_proposed = name;
                if (m_filePath.empty()) {
                    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(m_filePath.c_str()));
                SendMessage(d, WM_COMMAND, IDOK, 0);
                return;
            }
            if (ran) return;
            // Set before the call, so that a second call for the editor during `inside` does not
            // start it again.
            ran = true;
            inside(editor);
            // Without this the modal loop would go on for good. A test that has already closed the
            // editor is left alone, as its result must not be replaced.
            if (editor.GetSafeHwnd() && ::IsWindowVisible(editor.GetSafeHwnd())) editor.OnExit();
        });
        const INT_PTR result = editor.DoModal();
        QxSetModalHook({});
        return result;
    }
    // Goes from each tab to its page code and from there to the name, so both the set of pages and
    // their order are compared.
    static std::vector<std::string> Tabs(CInvestmentEditorDlg& editor)
    {
        std::vector<std::string> names;
        for (int item = 0; item < editor.m_Tabs.GetItemCount(); ++item)
            names.push_back(GetEditorPageName(editor.GetPageOfTab(item)).str());
        return names;
    }
    static std::string Caption(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text.str();
    }

    // The first member is destroyed last, so the fake controls outlive the windows that use them.
    pvtest::ScopedFakeQXControls m_controls;
    CWnd m_owner;
    CPortfolio m_portfolio;
    // Collects the text of each message box, plain notices included, in the order they came up.
    std::vector<std::string> m_questions;
    // An empty path cancels a file dialog; otherwise the dialog is given this path and accepted.
    std::string m_filePath;
    std::string m_proposed;
};

const std::vector<std::string> kAllTabs{"General", "Alerts", "Transactions", "Company Details", "Comments"};

} // namespace

TEST_F(InvestmentEditorTest, EachModeHasItsCaptionButtonsAndTabs)
{
    CZEVAPortfolioInvestment* stock = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    stock->Name = "Alpha Inc";
    CZEVAPortfolioInvestment* unnamed = pvtest::AddInvestment(m_portfolio, 0, "XYZ");
    CZEVAPortfolioInvestment* blank = pvtest::AddInvestment(m_portfolio, 0, "");
    CZEVAPortfolioInvestment templateInvestment;
    // The stored investment and the position select the mode together: no investment means add, an
    // investment with a position means edit, and an investment at -1 is the import template.
    const struct {
        CZEVAPortfolioInvestment* stored;
        int position;
        // The caption takes the name, then the symbol, then the word Security: the three stored
        // investments cover these steps in turn.
        const char* caption;
        std::vector<std::string> tabs;
        bool backNextShown;
        bool importShown;
    } cases[] = {
        {nullptr, -1, "    Add Investment", kAllTabs, false, true},
        {stock, 0, "    Edit Alpha Inc", kAllTabs, true, true},
        {unnamed, 1, "    Edit XYZ", kAllTabs, true, true},
        {blank, 2, "    Edit Security", kAllTabs, true, true},
        {&templateInvestment, -1, "    Symbol Import Template", {"General", "Comments"}, false, false},
    };
    for (const auto& c : cases) {
        CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, c.stored, c.position, CString(), &m_owner);
        // Given before DoModal, because the captions and buttons are checked as soon as the editor
        // is up.
        editor.SetPortfolio(&m_portfolio);
        Run(editor, [&](CInvestmentEditorDlg& e) {
            EXPECT_EQ(Caption(e), c.caption);
            EXPECT_EQ(Tabs(e), c.tabs) << c.caption;
            // IsWindowVisible returns a BOOL, and the comparison with 0 makes it a bool that can
            // be matched with the expected one.
            EXPECT_EQ(e.m_BackButton.IsWindowVisible() != 0, c.backNextShown) << c.caption;
            EXPECT_EQ(e.m_ImportButton.IsWindowVisible() != 0, c.importShown) << c.caption;
            EXPECT_EQ(pagetest::CaptionOf(e.m_AddButton).str(),
                      c.position >= 0 ? "Update" : (c.stored ? "Import" : "Add"));
        });
    }
}

TEST_F(InvestmentEditorTest, TheTabsFollowTheInvestmentsType)
{
    const struct {
        int type;
        std::vector<std::string> tabs;
    } cases[] = {
        {kTypeStock, kAllTabs},
        {kTypeCash, {"General", "Transactions", "Comments"}},
        {kTypeFund, {"General", "Alerts", "Transactions", "Comments"}},
        {kTypeIndex, {"General", "Alerts", "Transactions", "Comments"}},
    };
    for (const auto& c : cases) {
        CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
        inv->SecurityType = c.type;
        // Each case adds one more investment with the same symbol, so the position is looked up by
        // pointer and grows from 0 to 3.
        CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, m_portfolio.FindInvestmentIndex(inv),
                                    CString(), &m_owner);
        editor.SetPortfolio(&m_portfolio);
        Run(editor, [&](CInvestmentEditorDlg& e) { EXPECT_EQ(Tabs(e), c.tabs) << c.type; });
    }

    // Opened on index 1 of a cash investment, the editor shows Transactions.
    CZEVAPortfolioInvestment* cash = pvtest::AddInvestment(m_portfolio, 0, "CASH");
    cash->SecurityType = kTypeCash;
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, cash, m_portfolio.FindInvestmentIndex(cash),
                                CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    // A tab index, not a page code. Cash has the tabs General, Transactions and Comments, so 1
    // means Transactions here, while a stock has Alerts in that place.
    editor.m_nFirstPage = 1;
    Run(editor, [&](CInvestmentEditorDlg& e) {
        EXPECT_EQ(e.GetCurrentPage(), kTransactionsPageCode);
        // The General page turns it into a stock: Alerts and Company Details join at once.
        auto* general = static_cast<CEditInstGeneral*>(e.GetPage(kGeneralPageCode));
        // Selecting in the list from code sends no notification, so the handler is called
        // directly. Pending messages are then processed before the tabs are read.
        const auto chooseType = [&](int type) {
            general->m_TypeList.SetCurSel(type);
            general->OnTypeChange();
            PumpUntilIdle();
        };
        chooseType(kTypeStock);
        EXPECT_EQ(Tabs(e), kAllTabs);
        chooseType(kTypeCash);
        EXPECT_EQ(Tabs(e), (std::vector<std::string>{"General", "Transactions", "Comments"}));
        // The value 1 stands for a changed name, as the rename test below shows, and must not
        // rebuild the tabs.
        e.SendMessage(UM_SETTINGCHANGED, 1, 0);
        EXPECT_EQ(Tabs(e).size(), 3u) << "other settings leave the tabs";
    });
}

TEST_F(InvestmentEditorTest, EscapeDoesNothingAndEnterAsksOnlyAboutChanges)
{
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    {
        CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString(), &m_owner);
        editor.SetPortfolio(&m_portfolio);
        const INT_PTR result = Run(editor, [&](CInvestmentEditorDlg& e) {
            MSG escape{e.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, POINT{0, 0}};
            // TRUE means that the message is used up. Otherwise the normal dialog handling would
            // turn Escape into Cancel and close the editor.
            EXPECT_TRUE(e.PreTranslateMessage(&escape));
            EXPECT_TRUE(::IsWindowVisible(e.GetSafeHwnd()));
            // Stands for Enter. No page has been modified, so the editor closes with IDOK and
            // without a question.
            e.OnOK();
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(m_questions.empty());
    }
    // A modified page: Cancel keeps the editor open with its edits, Yes saves and closes.
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    // Run gives the same answer to each box, but this test needs Cancel first and Yes afterwards,
    // so it has a hook and a counter of its own.
    int answers = 0;
    QxSetModalHook({});
    bool ran = false;
    QxSetModalHook([&](HWND d) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
            m_questions.push_back(box->m_strMessage.str());
            box->EndWithResult(answers++ == 0 ? IDCANCEL : IDYES);
            return;
        }
        if (ran || CWnd::FromHandlePermanent(d) != &editor) return;
        ran = true;
        CEditInstBaseDlg* notes = editor.GetPage(kCommentsPageCode);
        // Marking the page is enough to bring up the question; no text has to be changed.
        notes->SetModified(kCommentsPageCode, TRUE);
        editor.OnOK();
        EXPECT_TRUE(::IsWindowVisible(editor.GetSafeHwnd())) << "Cancel keeps it open";
        EXPECT_TRUE(notes->IsModified()) << "with its edits";
        // The page is still modified after Cancel, so this second attempt asks again. Yes then
        // ends the modal loop, which is why two questions are expected below.
        editor.OnOK();
    });
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(m_questions, (std::vector<std::string>{"Save Changes?", "Save Changes?"}));
}

TEST_F(InvestmentEditorTest, BackAndNextWalkThroughThePortfolioAndStopAtItsEnds)
{
    CZEVAPortfolioInvestment* first = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 0, "BBB");
    // The third investment is in another group, so the walk from BBB to CCC has to cross a group
    // border.
    CZEVAPortfolioInvestment* last = pvtest::AddInvestment(m_portfolio, 1, "CCC");
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, first, 0, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    Run(
        editor,
        [&](CInvestmentEditorDlg& e) {
            // At position 0 there is nothing before, so Back is disabled; Next is disabled in the
            // same way at position 2.
            EXPECT_FALSE(EnabledOf(e.m_BackButton));
            EXPECT_TRUE(EnabledOf(e.m_NextButton));
            e.OnNext();
            EXPECT_EQ(Caption(e), "    Edit BBB");
            EXPECT_TRUE(EnabledOf(e.m_BackButton));
            e.OnNext();
            EXPECT_EQ(Caption(e), "    Edit CCC") << "across groups";
            EXPECT_FALSE(EnabledOf(e.m_NextButton));
            e.OnBack();
            EXPECT_EQ(Caption(e), "    Edit BBB");
            // No to "Save Changes?" drops the edits before the next one shows.
            e.WorkingCopy().Name = "Changed";
            e.GetPage(kCommentsPageCode)->SetModified(kCommentsPageCode, TRUE);
            e.OnNext();
            EXPECT_EQ(Caption(e), "    Edit CCC");
        },
        IDNO);
    // One question for four moves: the three made from unmodified pages ask nothing.
    EXPECT_EQ(m_questions, std::vector<std::string>{"Save Changes?"});
    EXPECT_EQ(last->GetSymbol().str(), "CCC");
    EXPECT_TRUE(m_portfolio.GetInvestmentAt(1)->Name.IsEmpty());
}

TEST_F(InvestmentEditorTest, NextAndBackShowEachInvestmentsOwnTransactions)
{
    CZEVAPortfolioInvestment* first = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    CZEVAPortfolioInvestment* second = pvtest::AddInvestment(m_portfolio, 0, "BBB");
    pvtest::AddInvestment(m_portfolio, 0, "CCC");
    TTransaction buy;
    buy.Action = kActionBuyLong;
    buy.Shares = 90;
    buy.Price = 43;
    buy.Date = CTime(1700000000);
    ASSERT_GE(first->Transactions.AddTransaction(buy), 0);
    buy.Shares = 7;
    // Two identical transactions go in and both must be kept, which gives BBB a count that differs
    // from those of its neighbours.
    ASSERT_GE(second->Transactions.AddTransaction(buy), 0);
    ASSERT_GE(second->Transactions.AddTransaction(buy), 0);
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, first, 0, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    std::vector<int> shown;
    Run(editor, [&](CInvestmentEditorDlg& e) {
        // Compares the list with the working copy at each stop, so rows left over from the
        // previous investment would show up as a difference.
        auto rows = [&] {
            auto* page = static_cast<CEditInstTransactions*>(e.GetPage(kTransactionsPageCode));
            EXPECT_EQ(page->m_List.GetItemCount(), e.WorkingCopy().Transactions.GetTransactionCount());
            return page->m_List.GetItemCount();
        };
        shown.push_back(rows());
        e.OnNext();
        shown.push_back(rows());
        e.OnNext();
        shown.push_back(rows());
        e.OnBack();
        e.OnBack();
        shown.push_back(rows());
    });
    // One for AAA, two for BBB, none for CCC, and one again after two steps back. The zero proves
    // that the list is emptied when the new investment has no transactions.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(first->Transactions.GetTransactionCount(), 1) << "walking changes no investment";
    EXPECT_EQ(second->Transactions.GetTransactionCount(), 2);
}

TEST_F(InvestmentEditorTest, APageBusyTwiceThenDoneRestoresTheButtonsAsBefore)
{
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    pvtest::AddInvestment(m_portfolio, 0, "DEF");
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    Run(editor, [&](CInvestmentEditorDlg& e) {
        // Back is disabled at position 0, so the old states must be restored one by one; enabling
        // all four buttons would fail.
        const std::vector<BOOL> before{EnabledOf(e.m_AddButton), EnabledOf(e.m_BackButton),
                                       EnabledOf(e.m_NextButton), EnabledOf(e.m_ExitButton)};
        // A 0 reports a busy page and a 1 reports that it is done.
        e.SendMessage(UM_PAGEBUSY, 0, 0);
        EXPECT_FALSE(EnabledOf(e.m_ExitButton));
        EXPECT_FALSE(EnabledOf(e.m_NextButton));
        // The buttons are already disabled now. If their states were stored again here, the done
        // message would bring back disabled buttons. One done also ends two busy messages, so they
        // are not counted.
        e.SendMessage(UM_PAGEBUSY, 0, 0);
        e.SendMessage(UM_PAGEBUSY, 1, 0);
        const std::vector<BOOL> after{EnabledOf(e.m_AddButton), EnabledOf(e.m_BackButton),
                                      EnabledOf(e.m_NextButton), EnabledOf(e.m_ExitButton)};
        EXPECT_EQ(after, before);
    });
}

TEST_F(InvestmentEditorTest, ExitInAddModeClosesAtOnceAndDiscardsTheEntry)
{
    pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, nullptr, -1, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    const INT_PTR result = Run(editor, [&](CInvestmentEditorDlg& e) {
        // The entry has both a changed value and a modified page, yet add mode must close without
        // the question that edit mode would ask.
        e.WorkingCopy().BarMinutes = 5;
        e.GetPage(kCommentsPageCode)->SetModified(kCommentsPageCode, TRUE);
        e.OnExit();
    });
    // A result of its own, distinct from the IDOK that Enter gives.
    EXPECT_EQ(result, CInvestmentEditorDlg::kExitResult);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(m_portfolio.GetInvestmentCount(), 1) << "the entry is discarded";
}

TEST_F(InvestmentEditorTest, AddPutsTheInvestmentIntoThePortfolioAndStaysOpenForTheNext)
{
    pvtest::AddInvestment(m_portfolio, 0, "ABC");
    // The symbol passed here fills the new entry, so the test can apply it without typing one.
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, nullptr, -1, "NEW", &m_owner);
    editor.SetPortfolio(&m_portfolio);
    Run(editor, [&](CInvestmentEditorDlg& e) {
        auto* general = static_cast<CEditInstGeneral*>(e.GetPage(kGeneralPageCode));
        general->m_IntervalList.SetCurSel(1);
        general->OnIntervalChange();
        // Stores the entry and leaves the editor open, with the General page in front and a blank
        // entry for the next investment.
        e.OnApply();
        EXPECT_TRUE(::IsWindowVisible(e.GetSafeHwnd()));
        EXPECT_EQ(e.GetCurrentPage(), kGeneralPageCode);
        EXPECT_TRUE(e.WorkingCopy().GetSymbol().IsEmpty()) << "empty fields for the next one";
        // ABC is at position 0, so the added investment comes to 1.
        EXPECT_EQ(e.GetAddedPosition(), 1);
        // An ASSERT in a lambda leaves just the lambda; Run then closes the editor, and the same
        // check after it guards the access that follows.
        ASSERT_EQ(m_portfolio.GetInvestmentCount(), 2);
        EXPECT_GT(m_portfolio.GetInvestmentAt(1)->BarMinutes, 0);
        EXPECT_EQ(e.WorkingCopy().BarMinutes, m_portfolio.GetInvestmentAt(1)->BarMinutes)
            << "the interval stays";
    });
    ASSERT_EQ(m_portfolio.GetInvestmentCount(), 2);
    EXPECT_EQ(m_portfolio.GetInvestmentAt(1)->GetSymbol().str(), "NEW");
}

TEST_F(InvestmentEditorTest, AnExportedInvestmentImportsIntoAnEditorInAddMode)
{
    comtest::TempDir folder;
    // There is no symbol, so the export proposes a fixed file name and does not fall back on the
    // name Savings.
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "");
    inv->Name = "Savings";
    // Used twice: the export writes to this path and the import in the second editor reads it
    // back.
    m_filePath = folder.Path() + "/savings.inst";
    {
        CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString(), &m_owner);
        editor.SetPortfolio(&m_portfolio);
        Run(editor, [&](CInvestmentEditorDlg& e) { e.OnExport(); });
        EXPECT_EQ(m_proposed, "Exported Investment");
    }
    CZEVAPortfolioInvestment* other = pvtest::AddInvestment(m_portfolio, 0, "XYZ");
    // This editor starts in edit mode on XYZ. The import has to switch it to add mode, or
    // accepting would overwrite XYZ with the imported data.
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, other, 1, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    Run(editor, [&](CInvestmentEditorDlg& e) {
        e.OnImport();
        EXPECT_FALSE(e.IsEditing()) << "an imported investment is a new one";
        EXPECT_EQ(e.WorkingCopy().Name.str(), "Savings");
        EXPECT_EQ(Caption(e), "    Add Investment");
        EXPECT_FALSE(e.m_BackButton.IsWindowVisible());
    });
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(InvestmentEditorTest, AnInvestmentFileOfAnotherVersionOrCutShortChangesNothing)
{
    comtest::TempDir folder;
    // Builds the first 16 bytes of a file: a 12-byte signature and the version as a four-byte
    // integer in the machine's byte order.
    const auto header = [](int version) {
        // The length is given because the text ends in zero bytes; without it the string would
        // stop at the first of them and have 10 bytes.
        std::string bytes("QXInstFile\0\0", 12);
        bytes.append(reinterpret_cast<const char*>(&version), 4);
        return bytes;
    };
    // Versions on both sides of 14 are turned away. The last case is cut to 14 bytes, which leaves
    // two of the four version bytes, so it gets the message about an unreadable file instead.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {header(1), "Incorrect File Version\nInvestment not imported"},
        {header(15), "Incorrect File Version\nInvestment not imported"},
        {header(14).substr(0, 14), "The investment file could not be read.\nInvestment not imported"},
    };
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    for (const auto& c : cases) {
        m_filePath = folder.Path() + "/bad.inst";
        std::ofstream(m_filePath, std::ios::binary) << c.bytes;
        m_questions.clear();
        CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, inv, 0, CString(), &m_owner);
        editor.SetPortfolio(&m_portfolio);
        Run(editor, [&](CInvestmentEditorDlg& e) {
            e.OnImport();
            // The editor must stay in edit mode on ABC; a successful import would have changed
            // both.
            EXPECT_TRUE(e.IsEditing());
            EXPECT_EQ(e.WorkingCopy().GetSymbol().str(), "ABC");
        });
        EXPECT_EQ(m_questions, std::vector<std::string>{c.message});
    }
}

// ---- the portfolio view's entries --------------------------------------------------------------------

namespace {

// Opens the editor through the portfolio view's messages and not directly, so the way from a
// command to the right page is covered as well.
class ViewEditorEntries : public pvtest::ViewFixture {
protected:
    // The editors the view opens: their captions and first pages; each is closed at once.
    void RecordEditors()
    {
        QxSetModalHook([this](HWND d) {
            auto* editor = dynamic_cast<CInvestmentEditorDlg*>(CWnd::FromHandlePermanent(d));
            if (!editor) return;
            CString caption;
            // Caption and page are read first, because OnExit closes the window they come from.
            editor->GetWindowText(caption);
            m_opened.push_back({caption.str(), editor->GetCurrentPage()});
            editor->OnExit();
        });
    }
    void TearDown() override
    {
        // Removed before the base class tears down its windows, since the hook refers to this
        // fixture.
        QxSetModalHook({});
        pvtest::ViewFixture::TearDown();
    }
    pvtest::ScopedFakeQXControls m_controls;
    std::vector<std::pair<std::string, int>> m_opened;
};

} // namespace

TEST_F(ViewEditorEntries, EachEntryOpensTheEditorOnItsPageAndARemovedInvestmentOpensNothing)
{
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CPortfoliosView& view = MakeView();
    RecordEditors();
    // The message carries a handle, not a pointer, so the view can find out that the investment
    // has been removed.
    const auto handle = static_cast<WPARAM>(inv->GetHandle());
    // SendMessage returns after the modal editor has closed, so the three editors are recorded one
    // after the other in this order.
    view.SendMessage(UM_EDITINVESTMENT, handle, 0);
    view.SendMessage(UM_OPENINVESTMENTEDITOR, handle, 0);
    view.SendMessage(UM_EDITTRADES, handle, 0);
    EXPECT_EQ(m_opened, (std::vector<std::pair<std::string, int>>{{"    Edit ABC", kGeneralPageCode},
                                                                  {"    Edit ABC", kAlertsPageCode},
                                                                  {"    Edit ABC", kTransactionsPageCode}}));

    m_opened.clear();
    m_portfolio.GetGroup(0)->RemoveInvestment(0, TRUE);
    // The handle is out of date now. No editor may open for it, and the investment itself must not
    // be touched.
    view.SendMessage(UM_OPENINVESTMENTEDITOR, handle, 0);
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(ViewEditorEntries, AddInvestmentOpensTheEditorInAddModeAndItsInvestmentsReachTheView)
{
    CPortfoliosView& view = MakeView();
    ASSERT_EQ(m_portfolio.GroupCount, 0);
    std::vector<std::string> captions;
    QxSetModalHook([&](HWND d) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
            captions.push_back(box->m_strMessage.str());
            box->EndWithResult(IDOK);
            return;
        }
        auto* editor = dynamic_cast<CInvestmentEditorDlg*>(CWnd::FromHandlePermanent(d));
        if (!editor) return;
        CString caption;
        editor->GetWindowText(caption);
        captions.push_back(caption.str());
        auto* general = static_cast<CEditInstGeneral*>(editor->GetPage(kGeneralPageCode));
        // Two investments are applied in one session, the second into the blank entry that the
        // first apply leaves behind.
        for (const char* symbol : {"TTRC", "MSFT"}) {
            general->m_SymbolEdit.SetWindowText(symbol);
            editor->OnApply();
        }
        editor->OnExit();
    });
    // The menu, the context menu and the launch panel all send this command to the view.
    view.SendMessage(WM_COMMAND, ID_PV_ADDINVESTMENT, 0);
    QxSetModalHook({});
    // Message boxes are recorded in the same list, so a single entry also shows that neither apply
    // brought up a box.
    EXPECT_EQ(captions, std::vector<std::string>{"    Add Investment"});
    ASSERT_EQ(m_portfolio.GroupCount, 1) << "the first group is made for the first investment";
    ASSERT_EQ(m_portfolio.GetInvestmentCount(), 2);
    EXPECT_EQ(m_portfolio.GetInvestmentAt(0)->GetSymbol().str(), "TTRC");
    EXPECT_EQ(m_portfolio.GetInvestmentAt(1)->GetSymbol().str(), "MSFT");
    // The list must be in step with the portfolio, although the investments were added while the
    // editor was still open.
    EXPECT_EQ(view.GetList().GetItemCount(), m_portfolio.GetListRowCount());
}

TEST(InvestmentEditorTexts, TheCannotUpdateMessageNamesTheRefusedTexts)
{
    // Covers the seven combinations with at least one refused text. Two names are joined by "and";
    // three have a comma after the first.
    const struct {
        BOOL symbol, name, location;
        const char* names;
    } cases[] = {
        {TRUE, FALSE, FALSE, "Symbol"},
        {FALSE, TRUE, FALSE, "Name"},
        {FALSE, FALSE, TRUE, "Data Location"},
        {TRUE, TRUE, FALSE, "Symbol and Name"},
        {TRUE, FALSE, TRUE, "Symbol and Data Location"},
        {FALSE, TRUE, TRUE, "Name and Data Location"},
        {TRUE, TRUE, TRUE, "Symbol, Name and Data Location"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            FormatCannotUpdateMessage(c.symbol, c.name, c.location).str(),
            std::string("Cannot update the ") + c.names +
                " in the \nZEVA file because the original variable was \nempty. Select this ZEVA File as the "
                "current \nZEVA File and than try updating this information \nagain in the Investment Editor")
            << c.names;
}

namespace {

// The open file's security data object: records the name it is given.
class CNamingBook : public FakeTickerbook {
public:
    STDMETHOD(put_SecuritysName)(BSTR newVal) override
    {
        // Copied into a string of its own, because the BSTR belongs to the caller and may be freed
        // after the call.
        names.push_back(CString(newVal).str());
        return S_OK;
    }
    std::vector<std::string> names;
};

// Here the editor also gets the fixture's m_pm and m_engines, where the tests above pass null, so
// that a rename can reach the open file and the main window.
class EditorRenames : public ViewEditorEntries {
protected:
    // Renames the investment on the General page and accepts with Enter, answering Yes.
    void RenameThroughEditor(CZEVAPortfolioInvestment* inv, const char* name)
    {
        CInvestmentEditorDlg editor(nullptr, &m_pm, &m_engines, inv, m_portfolio.FindInvestmentIndex(inv),
                                    CString(), &m_main);
        editor.SetPortfolio(&m_portfolio);
        bool ran = false;
        QxSetModalHook([&](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage.str());
                box->EndWithResult(IDYES);
                return;
            }
            if (ran || CWnd::FromHandlePermanent(d) != &editor) return;
            ran = true;
            auto* general = static_cast<CEditInstGeneral*>(editor.GetPage(kGeneralPageCode));
            general->m_NameEdit.SetWindowText(name);
            // Makes OnOK ask whether to save; the hook answers Yes, and the new name is stored on
            // the way out.
            general->SetModified(kGeneralPageCode, TRUE);
            editor.OnOK();
        });
        EXPECT_EQ(editor.DoModal(), IDOK);
        QxSetModalHook({});
        // Processes the messages that were posted during the save, so the caller finds them
        // already delivered.
        PumpUntilIdle();
    }
    std::vector<std::string> m_messages;
};

// A missing file reads as an empty string, which cannot equal the contents expected below.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST_F(EditorRenames, TheOpenFilesEngineTakesTheNewNameAndEveryoneHearsOfIt)
{
    // Lives on the stack, so the pointer in m_engines is cleared as soon as the editor is done and
    // before the book goes out of scope.
    CNamingBook book;
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    inv->Name = "Alpha Inc";
    // No such file is needed: with this investment current, the new name goes to the open object
    // and not to the disk.
    inv->PredictionFile = "/nowhere/ABC.zvn";
    m_portfolio.SetCurrentInvestment(inv);
    RenameThroughEditor(inv, "Beta Corp");
    m_engines.m_pTickerbook = nullptr;
    EXPECT_EQ(book.names, std::vector<std::string>{"Beta Corp"});
    EXPECT_EQ(inv->Name.str(), "Beta Corp");
    const auto changes = m_main.Of(UM_SETTINGCHANGED);
    ASSERT_FALSE(changes.empty());
    // The last notice is the one compared, as other settings may be announced before it.
    EXPECT_EQ(changes.back().wParam, 1u) << "the name";
}

TEST_F(EditorRenames, AClosedFilesArchivedNameIsRewrittenAndAMissingOneIsRefused)
{
    comtest::TempDir folder;
    const std::string file = folder.Path() + "/ABC.zvn";
    // Plain bytes on both sides of the archived name show that the rewrite touches nothing else.
    // Both names have nine characters, so the length stays the same.
    const std::string before = "head" + EncodeArchivedText("Alpha Inc").str() + "tail";
    std::ofstream(file, std::ios::binary) << before;
    CZEVAPortfolioInvestment* other = pvtest::AddInvestment(m_portfolio, 0, "OTHER");
    // Another investment is current, so the file of ABC counts as closed and has to be changed on
    // disk.
    m_portfolio.SetCurrentInvestment(other);
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    inv->Name = "Alpha Inc";
    inv->PredictionFile = file.c_str();
    RenameThroughEditor(inv, "Beta Corp");
    EXPECT_EQ(FileBytes(file), "head" + EncodeArchivedText("Beta Corp").str() + "tail");
    EXPECT_EQ(inv->Name.str(), "Beta Corp");

    // A file that stored no name cannot take one: the name stays empty and the user is told.
    CZEVAPortfolioInvestment* unnamed = pvtest::AddInvestment(m_portfolio, 0, "XYZ");
    // The same file serves again, but this investment has no old name that could be found and
    // replaced in it.
    unnamed->PredictionFile = file.c_str();
    m_messages.clear();
    RenameThroughEditor(unnamed, "Gamma");
    EXPECT_TRUE(unnamed->Name.IsEmpty());
    // Searched for among all messages, because the question about saving is recorded in the same
    // list.
    EXPECT_NE(
        std::find(m_messages.begin(), m_messages.end(), FormatCannotUpdateMessage(FALSE, TRUE, FALSE).str()),
        m_messages.end());
}

TEST_F(ViewEditorEntries, ANewInvestmentIsReportedOnlyWithConsentAndAlwaysLogged)
{
    // Creating an application object changes the module state. It is copied first and put back
    // after the inner block, when the object is gone, so later tests do not see it.
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    {
        CZEVAApp app;
        app.m_strVersion = "2.50.0.0";
        qxtest::LoopbackHttpServer server;
        server.AnswerPrefix("/Feedback/Info.aspx", qxtest::Ok("ok"));
        const std::string host = server.Origin();
        // Sends the service's requests to the local server. This must be done before an investment
        // is added, and the size includes the closing zero that a REG_SZ value needs.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
        CPortfoliosView& view = MakeView();
        // Adds without the editor, through the method of the view that takes a new investment.
        const auto add = [&](const char* symbol, const char* dataFile) {
            auto* inv = new CZEVAPortfolioInvestment();
            inv->SetSymbol(symbol);
            inv->SetDataLocation(dataFile);
            return view.OnInvestmentAdded(-1, inv, TRUE, FALSE);
        };
        m_pm.m_bAllowFeedback = 0;
        // The interval comes from the file name: the 5 after the tilde in ABC~5.csv is expected in
        // the log as ii=5.
        ASSERT_TRUE(add("ABC", "/data/ABC~5.csv"));
        EXPECT_EQ(m_portfolio.GetInvestmentCount(), 1);
        const std::string log = app.m_strKeyInformation.str();
        EXPECT_NE(log.find("\tNew Inst Created: pv=2.50; "), std::string::npos) << log;
        // The log shows the fields as readable text, so the separator of a web query must not
        // remain in it.
        EXPECT_EQ(log.find('&'), std::string::npos) << log;
        EXPECT_NE(log.find("ss=ABC"), std::string::npos) << log;
        EXPECT_NE(log.find("ii=5"), std::string::npos) << log;
        // Gives a wrongly posted request the chance to go out before the count is checked.
        PumpUntilIdle();
        EXPECT_EQ(server.RequestCount(), 0u) << "nothing leaves the machine without consent";

        m_pm.m_bAllowFeedback = 1;
        ASSERT_TRUE(add("DEF", ""));
        // The request is sent in the background, so the test waits for it to arrive instead of
        // reading the count at once.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return server.RequestCount() == 1u; }));
        EXPECT_NE(server.Requests()[0].target.find("ss=DEF"), std::string::npos)
            << server.Requests()[0].target;
        // Otherwise later tests would still be directed to a server that stops at the end of this
        // block.
        RegDeleteKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER));
    }
    *AfxGetStaticModuleState() = saved;
}

TEST_F(ViewEditorEntries, ThePredictionFileRequestReachesTheMainViewOnceWithTheInvestmentsTexts)
{
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    inv->Name = "Alpha Inc";
    inv->SetNotes("Held since 2019.");
    inv->SetDataLocation("/data/ABC.csv");
    CPortfoliosView& view = MakeView();
    INT_PTR result = 0;
    // The hook never calls OnExit: the editor must close itself after the request, and the result
    // checked below is that of an exit.
    QxSetModalHook([&](HWND d) {
        if (auto* editor = dynamic_cast<CInvestmentEditorDlg*>(CWnd::FromHandlePermanent(d)))
            editor->SendMessage(UM_CREATEPREDICTIONFILE, 0, 0);
    });
    result = view.EditItem(inv, 0);
    QxSetModalHook({});
    // The request reaches the main window as a posted message, so the queue has to be processed
    // before it can be counted.
    PumpUntilIdle();
    EXPECT_EQ(result, CInvestmentEditorDlg::kExitResult);
    const auto requests = m_main.Of(UM_CREATEPREDICTIONFILE);
    ASSERT_EQ(requests.size(), 1u);
    // The message carries a bare pointer and its receiver owns the request, so the test takes it
    // over and frees it.
    std::unique_ptr<TPredictionFileRequest> request(
        reinterpret_cast<TPredictionFileRequest*>(requests[0].wParam));
    EXPECT_EQ(request->Symbol.str(), "ABC");
    EXPECT_EQ(request->Name.str(), "Alpha Inc");
    EXPECT_EQ(request->Notes.str(), "Held since 2019.");
    EXPECT_EQ(request->DataLocation.str(), "/data/ABC.csv");
    // The view remembers by handle which investment the new file is meant for.
    EXPECT_EQ(view.GetPendingCreation(), inv->GetHandle());
    // Without an investment at the position nothing is asked for.
    EXPECT_FALSE(view.RequestNewPredictionFile(7, std::make_unique<TPredictionFileRequest>()));
}

TEST_F(InvestmentEditorTest, AClickOnAPageTabShowsItsPage)
{
    CInvestmentEditorDlg editor(nullptr, nullptr, nullptr, nullptr, -1, CString(), &m_owner);
    editor.SetPortfolio(&m_portfolio);
    int shown = -1;
    Run(editor, [&](CInvestmentEditorDlg& e) {
        int item = -1;
        // Looks the tab up by its page code, so the test does not depend on the order of the tabs.
        // If it is missing, item stays -1 and the next line ends the lambda.
        for (int i = 0; i < e.m_Tabs.GetItemCount(); ++i)
            if (e.GetPageOfTab(i) == kTransactionsPageCode) item = i;
        ASSERT_GE(item, 0);
        CRect r;
        e.m_Tabs.GetItemRect(item, &r);
        const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
        // A click is sent as button down and button up at the centre of the tab, so the control's
        // own hit test has to find it.
        e.m_Tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        e.m_Tabs.SendMessage(WM_LBUTTONUP, 0, at);
        // With -1 the editor is asked for the page of the tab that is selected now. It is read
        // here because the tabs are gone once Run returns.
        shown = e.GetPageOfTab(-1);
    });
    EXPECT_EQ(shown, kTransactionsPageCode);
}
