/*
 * Drives the portfolio view as a user would, through commands, clicks, drags and key presses, and
 * compares the resulting portfolio with a plain text layout. Most changes are not made at once:
 * the view queues a list action, and the tests call RunActions to carry it out before they look.
 * Dialogs and message boxes are answered by a modal hook that the fixture installs, with m_answer
 * as the reply and m_messages as the record. Work that leaves the view, such as opening files,
 * editing or adding files, goes to callbacks that the tests supply. Row numbers change with every
 * move or collapse, so helpers look them up when they are needed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfolioViewOptionsDlg.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/QXMessageBox.h"

namespace {

namespace fs = std::filesystem;

// The portfolio as text: each group's name and its symbols, "Group 1: A B".
std::vector<std::string> Layout(const CPortfolio& portfolio)
{
    // The space goes in front of each symbol, so an empty group reads "Group 3:" with nothing
    // after the colon.
    std::vector<std::string> out;
    for (int g = 0; g < portfolio.GroupCount; ++g) {
        const CPortfolioGroup* group = portfolio.GetGroup(g);
        std::string line = group->Name.str() + ":";
        for (int i = 0; i < group->GetInvestmentCount(); ++i)
            line += " " + group->GetInvestment(i)->GetSymbol().str();
        out.push_back(line);
    }
    return out;
}

// Holds the view, the portfolio and the answers to its dialogs. A test usually calls Build,
// selects a row, sends a command, lets RunActions work off the queue and then compares Layout.
class PortfolioCommands : public pvtest::ViewFixture {
protected:
    void SetUp() override
    {
        pvtest::ViewFixture::SetUp();
        // Called for the modal windows that a command opens, which would otherwise wait for a
        // user. A message box is recorded and answered with m_answer, the options dialog is closed
        // with OK, and a context menu is sent Escape. The message box test comes first, since it
        // also does the recording.
        QxSetModalHook([this](HWND d) {
            if (pvtest::AnswerMessageBox(d, m_messages, m_answer)) {
                return;
            } else if (auto* options =
                           dynamic_cast<CPortfolioViewOptionsDlg*>(CWnd::FromHandlePermanent(d))) {
                options->EndDialog(IDOK);
            } else if (m_view && m_view->m_pTrackedMenu) {
                ::PostMessage(d, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture does.
        QxSetModalHook({});
        pvtest::ViewFixture::TearDown();
    }
    // Groups of symbols; every group expanded.
    void Build(const std::vector<std::vector<const char*>>& groups)
    {
        for (size_t g = 0; g < groups.size(); ++g) {
            auto* group = new CPortfolioGroup();
            group->Name.Format("Group %d", static_cast<int>(g) + 1);
            group->SetExpanded(1);
            // The group must be in the portfolio before its investments, because AddInvestment
            // finds it by index.
            m_portfolio.AddGroup(group);
            for (const char* symbol : groups[g])
                pvtest::AddInvestment(m_portfolio, static_cast<int>(g), symbol);
        }
        MakeView();
        m_view->RefreshList();
    }
    void RunActions()
    {
        // The limit of 20 rounds ends the loop even if an action keeps queuing another one. The
        // test then fails on its expectations instead of hanging.
        for (int i = 0; i < 20 && m_view->GetQueuedListActionCount() > 0; ++i)
            m_view->SendMessage(UM_PROCESSLISTACTIONS, 0, 0);
    }
    // Selects in the list control itself, as the commands work on the selected row.
    void Select(int row) { m_view->GetList().SelectItem(row, TRUE); }
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    int RowOf(const char* symbol)
    {
        // Looked up afresh on each call, since a move, a sort or a collapsed group shifts the
        // rows.
        return m_portfolio.GetInvestmentRow(m_view->FindSymbolInvestment(symbol));
    }
    int GroupRow(int group) { return m_portfolio.GetGroupRow(m_portfolio.GetGroup(group)); }
    // A left-button drag from one row to another, through the view's own mouse messages.
    void Drag(int from, int to)
    {
        CListCtrlExt& list = m_view->GetList();
        CRect item;
        // A failed ASSERT here leaves only this helper; the calling test runs on and fails at its
        // own checks.
        ASSERT_TRUE(list.GetItemRect(to, &item, LVIR_BOUNDS));
        CPoint at = item.CenterPoint();
        // The centre of the row is in the list's coordinates, but the view handles the mouse
        // messages. The point goes through screen coordinates to get from one to the other.
        list.ClientToScreen(&at);
        m_view->ScreenToClient(&at);
        ASSERT_TRUE(m_view->BeginRowDrag(from, at));
        m_view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        m_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        // The button release queues the move, and the portfolio changes when the action is run.
        RunActions();
    }
    void Notify(UINT code, int row, int kind)
    {
        NMITEMACTIVATE info{};
        info.hdr.hwndFrom = m_view->GetList().GetSafeHwnd();
        info.hdr.idFrom = CPortfoliosView::kListId;
        info.hdr.code = code;
        info.iItem = row;
        // A list notification names the column by position, so the kind is translated first. A
        // hidden kind gives -1 and stops at the check below.
        info.iSubItem = m_view->GetListColumnOfKind(kind);
        ASSERT_GE(info.iSubItem, 0) << kind;
        m_view->SendMessage(WM_NOTIFY, CPortfoliosView::kListId, reinterpret_cast<LPARAM>(&info));
    }
    void HeaderClick(int kind)
    {
        NMLISTVIEW info{};
        info.iSubItem = m_view->GetListColumnOfKind(kind);
        // The structure is a local variable. That works because SendMessage returns after the
        // message has been handled; a posted message would find it gone.
        m_view->SendMessage(UM_LISTCOLUMNCLICK, CPortfoliosView::kListId, reinterpret_cast<LPARAM>(&info));
        RunActions();
    }

    pvtest::ScopedFakeQXControls m_controls;
    std::vector<std::string> m_messages;
    // The reply given to each message box. A test that needs Yes or No sets it before sending the
    // command.
    int m_answer = IDOK;
};

// ---- moves -----------------------------------------------------------------------------------------

TEST_F(PortfolioCommands, MovesByKeysDragsAndMenu)
{
    enum Kind { kUp, kDown, kDrag, kToGroup };
    struct Case {
        const char* name;
        Kind kind;
        int from; // a row: 0, 4 and 8 are the group rows, 10 the last
        int to;   // the drop row, or the group index of Move To Group
        std::vector<std::string> expected;
    };
    // The eleven rows are: 0 group 1, 1 A, 2 B, 3 totals, 4 group 2, 5 C, 6 D, 7 totals, 8 group
    // 3, 9 E, 10 totals.
    const std::vector<std::string> start = {"Group 1: A B", "Group 2: C D", "Group 3: E"};
    // The drop row decides where an investment lands. C dropped from row 5 onto row 4, its own
    // group's row, goes to the end of the group before. E dropped from row 9 onto row 0 goes to
    // the front of that group. Moving B down from row 2 passes the totals row and makes it the
    // first of group 2. Moves past either end, or to a group index that doesn't exist, leave the
    // layout as it was.
    const Case cases[] = {
        {"up on row 1 of the first group", kUp, 1, 0, start},
        {"down on the last row", kDown, 10, 0, start},
        {"up within a group", kUp, 2, 0, {"Group 1: B A", "Group 2: C D", "Group 3: E"}},
        {"down past the totals row", kDown, 2, 0, {"Group 1: A", "Group 2: B C D", "Group 3: E"}},
        {"onto the group row just above", kDrag, 5, 4, {"Group 1: A B C", "Group 2: D", "Group 3: E"}},
        {"onto a group row further up", kDrag, 9, 0, {"Group 1: E A B", "Group 2: C D", "Group 3:"}},
        {"first group onto the second", kDrag, 0, 4, {"Group 2: C D", "Group 1: A B", "Group 3: E"}},
        {"third group onto the first", kDrag, 8, 0, {"Group 3: E", "Group 1: A B", "Group 2: C D"}},
        {"move to group 1", kToGroup, 1, 1, {"Group 1: B", "Group 2: A C D", "Group 3: E"}},
        {"move to group 2", kToGroup, 6, 2, {"Group 1: A B", "Group 2: C", "Group 3: D E"}},
        {"move to a group that is not there", kToGroup, 1, 3, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old view goes before the groups it shows are removed. Build then makes a new one.
        m_view.reset();
        m_portfolio.RemoveAllGroups();
        Build({{"A", "B"}, {"C", "D"}, {"E"}});
        // Confirms the row numbers that the table relies on before anything is moved.
        ASSERT_EQ(m_portfolio.GetListRowCount(), 11);
        ASSERT_EQ(GroupRow(2), 8);
        switch (c.kind) {
        case kUp:
        case kDown:
            Select(c.from);
            Command(c.kind == kUp ? ID_PV_MOVEUP : ID_PV_MOVEDOWN);
            RunActions();
            break;
        case kDrag: Drag(c.from, c.to); break;
        case kToGroup:
            Select(c.from);
            // Opens the menu for the selected row, where the hook closes it with Escape. The
            // command for the wanted group is then sent directly, its id being the base id plus
            // the group index.
            ASSERT_TRUE(m_view->OpenContextMenu(CPoint(-1, -1)));
            Command(ID_PV_MOVETOGROUP + static_cast<UINT>(c.to));
            RunActions();
            break;
        }
        EXPECT_EQ(Layout(m_portfolio), c.expected);
        // Holds for the key and menu cases too, and shows that a drag has let go of its state
        // after the drop.
        EXPECT_FALSE(m_view->IsDragging());
    }
}

TEST_F(PortfolioCommands, AMovedInvestmentStaysTheCurrentOneAndIsSelected)
{
    Build({{"A", "B"}, {"C"}});
    m_portfolio.SetCurrentInvestment(m_view->FindSymbolInvestment("B"));
    Drag(RowOf("B"), GroupRow(1));
    ASSERT_EQ(Layout(m_portfolio), (std::vector<std::string>{"Group 1: A", "Group 2: B C"}));
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), m_view->FindSymbolInvestment("B"));
    // The row is looked up after the move, in which B went from row 2 to row 4. Selection has to
    // follow the investment and not stay at the old row number.
    EXPECT_EQ(m_view->GetSelectedRow(), RowOf("B"));
}

// ---- sorting ---------------------------------------------------------------------------------------

TEST_F(PortfolioCommands, ASecondClickReversesAndAnotherColumnKeepsTheDirection)
{
    // The prices are chosen so that falling price gives A C B, which matches neither symbol order.
    // A sort by the wrong column or in the wrong direction would show.
    Build({{"B", "C", "A"}, {"D"}});
    m_view->FindSymbolInvestment("A")->LastPrice = 3;
    m_view->FindSymbolInvestment("B")->LastPrice = 1;
    m_view->FindSymbolInvestment("C")->LastPrice = 2;
    CHeaderCtrlExt* header = m_view->GetList().GetHeaderCtrlExt();
    ASSERT_NE(header, nullptr);

    HeaderClick(kColSymbol);
    EXPECT_EQ(Layout(m_portfolio)[0], "Group 1: A B C");
    // The header check doubles as the sort arrow: 0 for rising, 1 for falling and -1 for a column
    // without an arrow.
    EXPECT_EQ(header->GetItemCheck(m_view->GetListColumnOfKind(kColSymbol)), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], CPortfoliosView::kSortCautionText);

    // A second click on the same column reverses the direction, and that direction is kept when
    // another column is clicked next.
    HeaderClick(kColSymbol);
    EXPECT_EQ(Layout(m_portfolio)[0], "Group 1: C B A");
    EXPECT_EQ(header->GetItemCheck(m_view->GetListColumnOfKind(kColSymbol)), 1);

    // The last price, still descending; the arrow leaves the symbol's column.
    HeaderClick(kColLastValue);
    EXPECT_EQ(Layout(m_portfolio)[0], "Group 1: A C B");
    EXPECT_EQ(header->GetItemCheck(m_view->GetListColumnOfKind(kColLastValue)), 1);
    EXPECT_EQ(header->GetItemCheck(m_view->GetListColumnOfKind(kColSymbol)), -1);
}

TEST_F(PortfolioCommands, ColumnsThatDoNotSortQueueNothingAndShowNothing)
{
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> groups;
        int kind;
        bool sorts;
    };
    // Sorting needs something to put in order. Group names need at least two groups and two
    // investments, a symbol needs two investments, and the training and icon columns don't sort at
    // all. A refused sort must also not show the caution.
    const Case cases[] = {
        {"group names of one group", {{"A", "B"}}, 0, false},
        {"group names, two groups one investment", {{"A"}, {}}, 0, false},
        {"group names, two groups two investments", {{"A"}, {"B"}}, 0, true},
        {"symbol of one investment", {{"A"}, {}}, 3, false},
        {"training column", {{"A", "B"}}, 1, false},
        {"status icons", {{"A", "B"}}, 5, false},
        {"last price, two investments", {{"A", "B"}}, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // View, groups and recorded messages are all reset, so that a case doesn't see the sort
        // column or the caution of the one before.
        m_view.reset();
        m_portfolio.RemoveAllGroups();
        m_messages.clear();
        Build(c.groups);
        EXPECT_EQ(m_view->SortByColumn(c.kind), c.sorts ? TRUE : FALSE);
        RunActions();
        EXPECT_EQ(m_view->GetSortColumn(), c.sorts ? c.kind : -1);
        EXPECT_EQ(m_messages.size(), c.sorts ? 1u : 0u);
    }
    // The other ids that never sort, whatever the portfolio holds.
    for (int kind : {2, 14, 33})
        EXPECT_FALSE(m_view->SortByColumn(kind)) << kind;
}

TEST_F(PortfolioCommands, GroupNamesSortTheGroups)
{
    Build({{"A"}, {"B"}, {"C"}});
    m_portfolio.GetGroup(0)->Name = "Tech";
    m_portfolio.GetGroup(1)->Name = "Banks";
    m_portfolio.GetGroup(2)->Name = "Oil";
    HeaderClick(kColExpand);
    // The investments travel with their groups: B was under the group now called Banks, C under
    // Oil and A under Tech.
    EXPECT_EQ(Layout(m_portfolio), (std::vector<std::string>{"Banks: B", "Oil: C", "Tech: A"}));
}

// ---- delete ----------------------------------------------------------------------------------------

TEST_F(PortfolioCommands, AnInvestmentWithTransactionsIsDeletedOnlyAfterYes)
{
    Build({{"A", "B"}});
    m_view->FindSymbolInvestment("A")->Transactions.AddTransaction(TTransaction{});
    // No comes first, because A has to survive that round to be deleted in the next.
    for (int answer : {IDNO, IDYES}) {
        m_answer = answer;
        m_messages.clear();
        Select(RowOf("A"));
        Command(ID_PV_DELETE);
        RunActions();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], CPortfoliosView::kDeleteTransactionsText);
        EXPECT_EQ(Layout(m_portfolio)[0], answer == IDNO ? "Group 1: A B" : "Group 1: B");
    }
}

TEST_F(PortfolioCommands, DataFilesGoOnlyWhenRegularAndNoLongerUsed)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pv-delete-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string own = (dir / "A.csv").string();
    const std::string target = (dir / "target.csv").string();
    const std::string link = (dir / "L.csv").string();
    const std::string shared = (dir / "shared.csv").string();
    for (const std::string& f : {own, target, shared})
        qxtest::WriteFile(f, "1,2,3\n");
    // L reads its data through this symbolic link, so neither the link nor the file behind it
    // counts as a regular data file of its own.
    fs::create_symlink(target, link);

    Build({{"A", "L", "S1"}, {"S2", "X"}});
    m_view->FindSymbolInvestment("A")->SetDataLocation(own.c_str());
    m_view->FindSymbolInvestment("L")->SetDataLocation(link.c_str());
    // S1 and S2 read the same file from different groups. Deleting S1 with the first group must
    // leave the file for S2.
    m_view->FindSymbolInvestment("S1")->SetDataLocation(shared.c_str());
    m_view->FindSymbolInvestment("S2")->SetDataLocation(shared.c_str());
    m_answer = IDYES;

    // The whole first group with its files: only the regular file nobody else reads goes.
    Select(GroupRow(0));
    Command(ID_PV_DELETE);
    RunActions();
    // One question covers the whole group, although three of its investments have data locations.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], CPortfoliosView::kDeleteDataFilesText);
    // Group 1 is gone, so its investments no longer count as readers. A.csv had no other reader
    // and is removed, the link and its target stay, and shared.csv is kept for S2.
    EXPECT_EQ(Layout(m_portfolio), (std::vector<std::string>{"Group 2: S2 X"}));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(shared));

    // The last reader of the shared file takes it along.
    Select(RowOf("S2"));
    Command(ID_PV_DELETE);
    RunActions();
    EXPECT_FALSE(fs::exists(shared));
    fs::remove_all(dir);
}

TEST_F(PortfolioCommands, DeletionBroadcastsItsOwnReloadAndFollowsTheCurrentInvestment)
{
    Build({{"A", "B"}});
    rttest::CRecordingParent other;
    ASSERT_TRUE(other.Make());
    // Registers a second window with the program manager, which makes it a receiver of the
    // broadcast that the deletion sends.
    m_pm.RegisterWindow(&other, "Other");
    // B needs a prediction file, since the view is expected to open it when B takes over as the
    // current investment.
    m_view->FindSymbolInvestment("B")->PredictionFile = "/files/B.zva";
    std::vector<CString> opened;
    m_view->SetPredictionFileOpener([&](const CString& path) {
        opened.push_back(path);
        return 1;
    });
    // Makes A the current investment, so the deletion removes the very one the program is working
    // with.
    m_portfolio.SetCurrentGroup(0);
    m_portfolio.SetCurrentInvestmentIndex(0);
    Select(RowOf("A"));
    Command(ID_PV_DELETE);
    RunActions();
    // The broadcast arrives through the message queue, so it is not there to be counted until the
    // queue has been pumped.
    PumpUntilIdle();

    EXPECT_EQ(Layout(m_portfolio)[0], "Group 1: B");
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), m_view->FindSymbolInvestment("B"));
    EXPECT_EQ(m_view->GetSelectedRow(), RowOf("B"));
    EXPECT_EQ(opened, std::vector<CString>{"/files/B.zva"});
    const auto heard = other.Of(UM_TRAINPORTFOLIO);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].wParam, 0u);
    // The message names the view as its sender, which lets a receiver tell its own reload from
    // another window's.
    EXPECT_EQ(heard[0].lParam, reinterpret_cast<LPARAM>(m_view.get()));
    // The window is a local object and must be taken off the manager's list before it is
    // destroyed.
    m_pm.UnregisterWindow(&other, "Other");
    other.DestroyWindow();
}

// ---- clicks ----------------------------------------------------------------------------------------

TEST_F(PortfolioCommands, ClicksToggleGroupsTrainingAndAskForTheAdvancedGraph)
{
    Build({{"A", "CASH"}});
    CZEVAPortfolioInvestment* a = m_view->FindSymbolInvestment("A");
    a->PredictionFile = "/files/A.zva";
    // All three flags start at 0, so the first click has to set each of them. The second click is
    // checked on Active alone.
    a->Active = 0;
    a->TrainPredictionSystem = 0;
    a->TrainTradeSystem = 0;
    m_view->FindSymbolInvestment("CASH")->SecurityType = 6;

    Notify(NM_CLICK, RowOf("A"), kColStatus);
    EXPECT_EQ(a->Active, 1);
    EXPECT_EQ(a->TrainPredictionSystem, 1);
    EXPECT_EQ(a->TrainTradeSystem, 1);
    Notify(NM_CLICK, RowOf("A"), kColStatus);
    EXPECT_EQ(a->Active, 0);

    Notify(NM_CLICK, RowOf("CASH"), kColTrend);
    // The entry with security type 6 gets no graph, so the click must leave the queue empty. The
    // same click on A queues one action.
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 0);
    Notify(NM_CLICK, RowOf("A"), kColTrend);
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 1);

    Notify(NM_CLICK, GroupRow(0), kColExpand);
    EXPECT_FALSE(m_portfolio.GetGroup(0)->IsExpanded());
    // Collapsed, the group leaves just its own row. Expanded, it has four: the group, A, CASH and
    // the totals.
    EXPECT_EQ(m_view->GetList().GetItemCount(), 1);
    Notify(NM_CLICK, GroupRow(0), kColExpand);
    EXPECT_EQ(m_view->GetList().GetItemCount(), 4);
}

// Adds a recording program for web links, an opener for prediction files and an editor that
// cancels. The tests can then tell which of these ways a double click on the status icon took.
class PortfolioNewsClicks : public PortfolioCommands {
protected:
    void SetUp() override
    {
        PortfolioCommands::SetUp();
        m_dir = fs::path(testing::TempDir()) / ("pv-news-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_opener = (m_dir / "opener").string();
        qxtest::WriteRecordingScript(m_opener);
        // The environment belongs to the whole process, so TearDown removes the variable again
        // before later tests run.
        setenv("QX_OPENER", m_opener.c_str(), 1);
        Build({{"A"}});
        m_inv = m_view->FindSymbolInvestment("A");
        m_inv->PredictionFile = "/files/A.zva";
        m_inv->AlertsTriggered = 1; // status code 8
        m_view->SetPredictionFileOpener([this](const CString& path) {
            m_opened.push_back(path);
            return 1;
        });
        m_view->SetItemEditor([this](CZEVAPortfolioInvestment*, int) {
            ++m_edited;
            return static_cast<INT_PTR>(IDCANCEL);
        });
        // A double click selects the row it hits.
        Select(RowOf("A"));
    }
    void TearDown() override
    {
        unsetenv("QX_OPENER");
        fs::remove_all(m_dir);
        PortfolioCommands::TearDown();
    }
    BOOL TakeEditRequest()
    {
        MSG msg{};
        // With the same message as lower and upper limit, PeekMessage takes an edit request from
        // the queue and leaves other messages there. The result is true when the request also
        // names this investment and carries 1.
        const BOOL got =
            PeekMessage(&msg, m_view->GetSafeHwnd(), UM_EDITINVESTMENT, UM_EDITINVESTMENT, PM_REMOVE);
        return got && msg.wParam == static_cast<WPARAM>(m_inv->GetHandle()) && msg.lParam == 1;
    }

    fs::path m_dir;
    std::string m_opener;
    CZEVAPortfolioInvestment* m_inv = nullptr;
    std::vector<CString> m_opened;
    int m_edited = 0;
};

TEST_F(PortfolioNewsClicks, WithoutALinkTheEditorIsAskedForAndTheFileSelected)
{
    // Makes sure the icon is the one for a triggered alert, on which the double click below
    // depends.
    ASSERT_EQ(AlarmIconIndex(*m_inv), 8);
    Notify(NM_DBLCLK, RowOf("A"), kColAlarmIcon);
    EXPECT_TRUE(TakeEditRequest());
    EXPECT_EQ(m_opened, std::vector<CString>{"/files/A.zva"});
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), m_inv);
}

TEST_F(PortfolioNewsClicks, AWebLinkOpensAndMarksTheNewsReadOtherLinksSelect)
{
    // A link that is not a web address is not handed to the opener. The double click then acts as
    // if there were no link: the prediction file is opened and the news stays unread.
    m_inv->LatestNews.m_Link = "javascript:x";
    Notify(NM_DBLCLK, RowOf("A"), kColAlarmIcon);
    EXPECT_TRUE(TakeEditRequest());
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_inv->LatestNews.m_Flag, 0);

    // Emptied so that the check further down proves that following the web link opens no
    // prediction file.
    m_opened.clear();
    m_inv->LatestNews.m_Link = "https://news.example/a?id=1";
    Notify(NM_DBLCLK, RowOf("A"), kColAlarmIcon);
    EXPECT_TRUE(TakeEditRequest());
    // The opener runs as a separate process, so its record may appear some time after the message
    // has been handled.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(m_opener).empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(m_opener), std::vector<std::string>{"https://news.example/a?id=1"});
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(m_inv->LatestNews.m_Flag, 1);
}

TEST_F(PortfolioCommands, SelectInvestmentOnTheOpenFileOpensTheEditor)
{
    Build({{"A", "B"}});
    m_view->FindSymbolInvestment("A")->PredictionFile = "/files/A.zva";
    std::vector<CString> opened;
    m_view->SetPredictionFileOpener([&](const CString& path) {
        opened.push_back(path);
        return 1;
    });
    std::vector<std::pair<std::string, int>> edited;
    m_view->SetItemEditor([&](CZEVAPortfolioInvestment* inv, int page) {
        edited.push_back({inv->GetSymbol().str(), page});
        return static_cast<INT_PTR>(IDCANCEL);
    });
    Select(RowOf("A"));
    // The first command opens A's prediction file. The second finds that file already open and
    // brings up the editor on page 0 instead.
    Command(ID_PV_SELECTINVESTMENT);
    EXPECT_EQ(opened, std::vector<CString>{"/files/A.zva"});
    EXPECT_TRUE(edited.empty());
    Command(ID_PV_SELECTINVESTMENT);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(edited, (std::vector<std::pair<std::string, int>>{{"A", 0}}));
    // Without a prediction file the editor opens at once.
    Select(RowOf("B"));
    Command(ID_PV_SELECTINVESTMENT);
    EXPECT_EQ(edited.size(), 2u);
}

// ---- a new group, graph options and the options dialog ---------------------------------------------

TEST_F(PortfolioCommands, AddGroupInTheNewPortfolioModeAddsAtOnceAndAsksForFiles)
{
    Build({{"A"}});
    int addFiles = 0;
    m_view->SetAddZEVAFileRunner([&] { ++addFiles; });
    // Takes the place of the editor dialog: it names the group copy and reports OK, upon which the
    // view adds the group.
    m_view->SetGroupEditorRunner([](CPortfolioGroupEditor& editor) {
        editor.m_GroupCopy.Name = "Fresh";
        return static_cast<INT_PTR>(IDOK);
    });
    m_view->SetNewPortfolioMode(TRUE);
    Command(ID_PV_ADDGROUP);
    // In this mode the group is added during the command itself. That's why the layout can be
    // checked without RunActions.
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 0);
    EXPECT_EQ(Layout(m_portfolio), (std::vector<std::string>{"Group 1: A", "Fresh:"}));
    EXPECT_EQ(m_messages, std::vector<std::string>{CPortfoliosView::kAddZEVAFilesText});
    EXPECT_EQ(addFiles, 1);
    EXPECT_EQ(m_view->GetSelectedRow(), GroupRow(1));

    // Outside that mode the group waits for its list action and nothing more is asked.
    m_view->SetNewPortfolioMode(FALSE);
    Command(ID_PV_ADDGROUP);
    // The count is still 2 here, because the new group is waiting in the queue; RunActions then
    // makes it 3.
    EXPECT_EQ(m_portfolio.GroupCount, 2);
    RunActions();
    EXPECT_EQ(m_portfolio.GroupCount, 3);
    EXPECT_EQ(addFiles, 1);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(PortfolioCommands, GraphOptionCodesReachTheRecordTheSettersAndEveryGraph)
{
    // Stands in for the real-time graph windows and records the code and value of each option
    // passed on to a graph.
    struct TOption : pvtest::CNullRealTimeWindows {
        std::vector<std::pair<int, int>> seen;
        void SetOption(int, void*, int code, int value) override { seen.push_back({code, value}); }
    } windows;
    // The interface is shared by the program, and this one is a local object. The previous pointer
    // is kept and put back at the end.
    IRealTimeWindows* const previous = GetRealTimeWindows();
    SetRealTimeWindows(&windows);
    Build({{"A"}});
    char fakeGraph = 0;
    // The address serves purely as a non-null handle, so that the investment counts as having an
    // open graph. SetOption above doesn't look at it.
    m_view->FindSymbolInvestment("A")->BidAskTradeWnd = &fakeGraph;

    struct Case {
        int code;
        int value;
        std::function<int(CZEVAProgMngr&)> stored; // null: no stored value changes
        // True when the option is passed on to open graphs. Code 29 has it false and must reach
        // none of them.
        bool common;
    };
    // The codes lead to different places: some to the graph settings record, some to members of
    // the program manager, and those with null change no stored value that is checked here.
    const Case cases[] = {
        {2, 1, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().ShowAlerts; }, true},
        {3, 0, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().ShowAskLine; }, true},
        {5, 1, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().ShowDaysHighNLow; }, true},
        {10, 1, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().ShowOpen; }, true},
        {17, 1, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().ShowTransactions; }, true},
        {26, 2500, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().MaxQuotes; }, true},
        {27, 9, [](CZEVAProgMngr& p) { return p.GetAdvGraphSettings().TradePtSize; }, true},
        {6, 1, [](CZEVAProgMngr& p) { return static_cast<int>(p.m_bShowLargeClose); }, true},
        {28, 1, [](CZEVAProgMngr& p) { return static_cast<int>(p.m_bDrawMoneyFlowLine); }, true},
        {23, 1, [](CZEVAProgMngr& p) { return p.m_nRTGraphDateRange; }, true},
        {19, 1, nullptr, true},
        {14, 1, nullptr, true},
        {40, 1, nullptr, true},
        {29, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        windows.seen.clear();
        m_messages.clear();
        m_view->SendMessage(UM_ADVGRAPHOPTION, static_cast<WPARAM>(c.code), c.value);
        if (c.stored) {
            EXPECT_EQ(c.stored(m_pm), c.code == 23 ? 1 : c.value);
        }
        const std::vector<std::pair<int, int>> expected =
            c.common ? std::vector<std::pair<int, int>>{{c.code, c.value}}
                     : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(windows.seen, expected);
        // Code 26, the maximum number of quotes, is the one code in the table that brings up a
        // message.
        EXPECT_EQ(m_messages.size(), c.code == 26 ? 1u : 0u);
    }
    // The made-up handle is removed before the view is destroyed, so nothing tries to deal with it
    // as a real window.
    m_view->FindSymbolInvestment("A")->BidAskTradeWnd = nullptr;
    m_view.reset();
    SetRealTimeWindows(previous);
}

TEST_F(PortfolioCommands, AGraphRequestForAListedInvestmentWaitsForItsListAction)
{
    Build({{"A"}});
    // For codes 0 and 1 the second argument is an investment's handle and not a value. The view
    // queues an action and keeps the row in its deferred windows until that action runs.
    m_view->SendMessage(UM_ADVGRAPHOPTION, 1,
                        static_cast<LPARAM>(m_view->FindSymbolInvestment("A")->GetHandle()));
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 1);
    EXPECT_EQ(m_view->GetDeferredWindows().TechChartRow, RowOf("A"));
    // An investment that is gone asks for nothing.
    m_view->SendMessage(UM_ADVGRAPHOPTION, 0, 987654321);
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 1);
}

TEST_F(PortfolioCommands, OptionsOKTellsTheMainViewTheViewOptionsChanged)
{
    Build({{"A"}});
    // Drops what building the view has sent, so that the count below belongs to the options
    // command.
    m_main.posted.clear();
    Command(ID_PV_OPTIONS);
    PumpUntilIdle();
    const auto changes = m_main.Of(UM_SETTINGCHANGED);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, 11u);
}

TEST_F(PortfolioCommands, TheDeleteKeyDeletesTheSelectedRow)
{
    Build({{"A", "B"}});
    Select(RowOf("A"));
    // The key message is addressed to the list, but the view sees it first in PreTranslateMessage.
    // A true result means that the view has used the key and it goes no further.
    MSG key{m_view->GetList().GetSafeHwnd(), WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    EXPECT_TRUE(m_view->PreTranslateMessage(&key));
    RunActions();
    EXPECT_EQ(Layout(m_portfolio)[0], "Group 1: B");
}

TEST_F(PortfolioCommands, ACollapsedGroupRowCanBeEditedDeletedAndMoved)
{
    Build({{"A"}, {"B"}});
    m_portfolio.GetGroup(0)->SetExpanded(0);
    // The line above changes the group without telling the view, so the list has to be rebuilt
    // before row 0 is selected and the command states are worked out.
    m_view->RefreshList();
    Select(0);
    m_view->UpdateCommandStates();
    EXPECT_TRUE(m_view->IsCommandEnabled(1));
    EXPECT_FALSE(m_view->IsCommandEnabled(2));
    EXPECT_TRUE(m_view->IsCommandEnabled(3));
    Command(ID_PV_MOVEDOWN);
    RunActions();
    // The hidden investment moves with its collapsed group, so A is still under Group 1 in its new
    // place.
    EXPECT_EQ(Layout(m_portfolio), (std::vector<std::string>{"Group 2: B", "Group 1: A"}));
}

TEST_F(PortfolioCommands, TheEditorByIndexAndAChangedSymbolTellTheProgram)
{
    Build({{"A", "B"}});
    rttest::CRecordingParent other;
    ASSERT_TRUE(other.Make());
    m_pm.RegisterWindow(&other, "Other");
    std::vector<std::pair<std::string, int>> edited;
    m_view->SetItemEditor([&](CZEVAPortfolioInvestment* inv, int page) {
        edited.push_back({inv->GetSymbol().str(), page});
        // Renames B during the edit, while the edit of A changes nothing. Both report OK, so the
        // broadcast has to depend on the symbol and not on the result.
        if (inv->GetSymbol() == "B") inv->SetSymbol("C");
        return static_cast<INT_PTR>(IDOK);
    });
    // By index (no investment given): the second investment, on its General page.
    m_view->SendMessage(UM_EDITINVESTMENT, 0, 1);
    m_view->SendMessage(UM_EDITTRADES, static_cast<WPARAM>(m_view->FindSymbolInvestment("A")->GetHandle()),
                        0);
    PumpUntilIdle();
    EXPECT_EQ(edited, (std::vector<std::pair<std::string, int>>{{"B", 0}, {"A", 2}}));
    // Only the edit that changed a symbol is heard: a queued broadcast, posted by the program
    // manager's own thread.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !other.Of(UM_PORTFOLIOCHANGED).empty(); }));
    EXPECT_EQ(other.Of(UM_PORTFOLIOCHANGED).size(), 1u);
    // Taken off the manager's list first, as in the deletion test, because the window lives on
    // this test's stack.
    m_pm.UnregisterWindow(&other, "Other");
    other.DestroyWindow();
}

TEST_F(PortfolioCommands, OpenAllUnreadNewsAsksOnceAndNoOpensNothing)
{
    Build({{"A"}});
    CZEVAPortfolioInvestment* a = m_view->FindSymbolInvestment("A");
    a->LatestNews.m_Link = "https://news.example/a";
    // With No as the answer the link must not be followed, and the news flag staying at 0 shows
    // that the article still counts as unread.
    m_answer = IDNO;
    Command(ID_PV_OPENUNREADNEWS);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("unread news"), std::string::npos);
    EXPECT_EQ(a->LatestNews.m_Flag, 0);
}

} // namespace
