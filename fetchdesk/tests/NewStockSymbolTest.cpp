// The New Symbol dialog: each typed symbol becomes a row of the list with "?" and the path of its
// data file in the chosen folder; Browse chooses that folder and keeps it in the profile.
#include "fetchdesk/NewStockSymbol.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fetchdesk/FetchdeskResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/Profile.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// The dialog under test adds its rows straight into m_list, so the tests read their results from
// that control. The data folder reaches the dialog through the profile, which is why each test
// that needs one writes DataDirectory before the dialog object is built.
class NewStockSymbolTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // Comes before any WriteProfileString, because the key decides where the profile functions
        // read and write.
        SetRegistryKey("Quarvex Tech");
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 500, 240, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 220), &m_host, 1011));
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(m_list.InsertColumn(i, "", LVCFMT_LEFT, 80), i);
    }
    void TearDown() override
    {
        // The list is a child of the host, so it goes first; destroying the host would take the
        // list's window with it.
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        FakeControlsDialogTest::TearDown();
    }
    // Runs the dialog; `inside` works it while it is open, then it is cancelled.
    void Run(const std::function<void(CNewStockSymbol*)>& inside)
    {
        // A new dialog for each run, so the folder is picked up afresh from the profile.
        CNewStockSymbol dialog(&m_list, &m_host);
        // `inside` must leave the dialog open: the Cancel click that follows is what ends the
        // modal loop and gives IDCANCEL.
        EXPECT_EQ(RunModal<CNewStockSymbol>(dialog,
                                            [&](CNewStockSymbol* d) {
                                                inside(d);
                                                Click(d, IDC_NEWSYMBOL_CANCEL);
                                            }),
                  IDCANCEL);
    }
    // Sends the button release alone, which is enough to set off these buttons. SendMessage
    // returns after the handler has finished, so the results can be checked on the next line, and
    // for Browse the whole folder dialog runs inside this call.
    static void Click(CNewStockSymbol* d, UINT id)
    {
        ::SendMessage(::GetDlgItem(d->m_hWnd, static_cast<int>(id)), WM_LBUTTONUP, 0, 0);
    }
    static void Add(CNewStockSymbol* d, const char* typed)
    {
        d->m_SymbolEdit.SetWindowText(typed);
        Click(d, IDC_NEWSYMBOL_ADD);
    }
    // Columns 1 to 3 only, so index 0 of the result is the symbol in column 1, index 1 the "?" in
    // column 2 and index 2 the file path in column 3.
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> cells;
        for (int column = 1; column < 4; ++column)
            cells.push_back(m_list.GetItemText(row, column).GetString());
        return cells;
    }

    // Declared first and so destroyed last, after the window objects.
    TempRegistry m_registry;
    CWnd m_host;
    CListCtrlExt m_list;
};

TEST_F(NewStockSymbolTest, EachSymbolBecomesARowWithItsDataFileInTheFolder)
{
    // The folder may end in a slash or not without doubling it, and an empty folder leaves the
    // bare file name. A leading @ stays in the symbol column but becomes 24H in the file name.
    // Empty input is ignored silently, while a space or ".." is refused with one message box.
    const struct {
        const char* folder;
        const char* typed;
        std::vector<std::string> row; // empty: no row
        size_t boxes;
    } cases[] = {
        {"/data/prices", "msft", {"MSFT", "?", "/data/prices/MSFT.csv"}, 0},
        {"/data/prices/", "msft", {"MSFT", "?", "/data/prices/MSFT.csv"}, 0},
        {"/data/prices", "@es", {"@ES", "?", "/data/prices/24HES.csv"}, 0},
        {"", "ibm", {"IBM", "?", "IBM.csv"}, 0},
        {"/data/prices", "", {}, 0},
        {"/data/prices", "ib m", {}, 1},
        {"/data/prices", "..", {}, 1},
    };
    // The list outlives each case and is emptied here; the recorder is made anew in each pass, so
    // its count covers one case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.typed);
        m_list.DeleteAllItems();
        ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", c.folder));
        ScopedMessageBoxRecorder boxes;
        // Starting values that fail the checks below if the lambda never runs.
        CString left = "(not run)";
        bool open = false;
        Run([&](CNewStockSymbol* d) {
            Add(d, c.typed);
            d->m_SymbolEdit.GetWindowText(left);
            // Read while the dialog is still up, since Run cancels it as soon as the lambda
            // returns.
            open = ::IsWindow(d->m_hWnd) && ::IsWindowVisible(d->m_hWnd);
        });
        EXPECT_TRUE(open) << "the dialog stays open for the next symbol";
        EXPECT_EQ(boxes.Count(), c.boxes);
        if (c.row.empty()) {
            EXPECT_EQ(m_list.GetItemCount(), 0);
            continue;
        }
        ASSERT_EQ(m_list.GetItemCount(), 1);
        EXPECT_EQ(Row(0), c.row);
        EXPECT_EQ(m_list.GetCheck(0), TRUE);
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = 0;
        ASSERT_TRUE(m_list.GetItem(&item));
        EXPECT_EQ(item.iImage, 0);
        EXPECT_EQ(left, "") << "the edit is emptied";
    }
}

TEST_F(NewStockSymbolTest, SymbolsFollowOneAnotherAtTheEndOfTheList)
{
    ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", "/data"));
    // A row already present shows that new symbols are appended: AAPL lands in row 1 and GE in row
    // 2.
    ASSERT_EQ(m_list.InsertItem(0, ""), 0);
    Run([](CNewStockSymbol* d) {
        Add(d, "aapl");
        Add(d, "ge");
    });
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(Row(1)[0], "AAPL");
    EXPECT_EQ(Row(2)[2], "/data/GE.csv");
}

TEST_F(NewStockSymbolTest, BrowseChoosesTheFolderAndKeepsItInTheProfile)
{
    char pattern[] = "/tmp/newsymbol-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    // Copied after mkdtemp, which replaces the X's in pattern in place.
    const std::string chosen = pattern;
    ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", "/data"));
    CNewStockSymbol dialog(&m_list, &m_host);
    // The hook runs for both modal windows, one inside the other. Its first call clicks Browse,
    // which opens the folder dialog and calls the hook again with that window; the second call
    // enters the folder and presses OK. Only then does the first call go on to add msft, so the
    // row must already use the new folder.
    QxSetModalHook([&](HWND window) {
        if (CWnd::FromHandlePermanent(window) == &dialog) {
            Click(&dialog, IDC_NEWSYMBOL_BROWSE);
            Add(&dialog, "msft");
            Click(&dialog, IDC_NEWSYMBOL_CANCEL);
            return;
        }
        // The folder dialog.
        SendMessage(window, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(chosen.c_str()));
        SendMessage(window, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The hook holds references to locals of this test, so it is cleared before they go out of
    // scope.
    QxSetModalHook({});

    // The dialog itself ended with Cancel, so these checks also show that Cancel does not undo a
    // folder chosen with Browse.
    EXPECT_EQ(dialog.GetDataFolder().str(), chosen);
    EXPECT_EQ(GetProfileString("Settings", "DataDirectory").str(), chosen);
    ASSERT_EQ(m_list.GetItemCount(), 1);
    EXPECT_EQ(Row(0)[2], chosen + "/MSFT.csv");
    std::filesystem::remove_all(chosen);
}

TEST_F(NewStockSymbolTest, ACancelledBrowseKeepsTheFolder)
{
    ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", "/data"));
    CNewStockSymbol dialog(&m_list, &m_host);
    QxSetModalHook([&](HWND window) {
        if (CWnd::FromHandlePermanent(window) == &dialog) {
            Click(&dialog, IDC_NEWSYMBOL_BROWSE);
            Click(&dialog, IDC_NEWSYMBOL_CANCEL);
            return;
        }
        SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QxSetModalHook({});
    EXPECT_EQ(dialog.GetDataFolder(), "/data");
    EXPECT_EQ(GetProfileString("Settings", "DataDirectory"), "/data");
}

} // namespace

// Symbols typed one after another: Enter adds the one typed, a click on Add too, and each time the
// edit has the focus for the next.
TEST_F(NewStockSymbolTest, EnterAddsAndTheNextSymbolIsTypedIntoTheEdit)
{
    Run([&](CNewStockSymbol* d) {
        const HWND edit = d->m_SymbolEdit.m_hWnd;
        d->m_SymbolEdit.SetWindowText("ibm");
        ::SetFocus(edit);
        // Handed directly to PreTranslateMessage, where a message loop would offer the key; TRUE
        // means the dialog took it and it must not be dispatched further.
        MSG enter{edit, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
        EXPECT_TRUE(d->PreTranslateMessage(&enter));
        PumpUntilIdle();
        ASSERT_EQ(m_list.GetItemCount(), 1) << "Enter added the symbol";
        EXPECT_EQ(Row(0)[0], "IBM");
        EXPECT_TRUE(d->IsWindowVisible()) << "and the dialog stays";
        EXPECT_EQ(::GetFocus(), edit);
        // A click on Add gives the button the focus; the edit takes it back for the next symbol.
        d->m_SymbolEdit.SetWindowText("msft");
        ::SetFocus(::GetDlgItem(d->m_hWnd, IDC_NEWSYMBOL_ADD));
        Click(d, IDC_NEWSYMBOL_ADD);
        ASSERT_EQ(m_list.GetItemCount(), 2);
        EXPECT_EQ(::GetFocus(), edit);
    });
}
