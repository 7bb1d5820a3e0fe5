/*
 * Drives the investment editor's General page through its real controls: symbol, type, exchange,
 * interval, data file and prediction file. Page() builds it on a host window over the working copy
 * m_inv; the helpers then act as the user by setting a control and, where needed, sending its
 * notification. Changes can reach m_inv at once, while ExchangeData(FALSE) does the full save with
 * its checks. Answer() must be called before a step that opens a message box or file dialog. Files
 * live in a temporary folder that SetUp fills and TearDown removes.
 */
#include "app/portfolioui/EditInstGeneral.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/ingestor/tests/FakeFetchlink.h"
#include "uilib/QXMessageBox.h"

namespace {

using pagetest::BackOf;
using pagetest::CaptionOf;
using pagetest::EnabledOf;

namespace fs = std::filesystem;

// Receives the finished data-update jobs in the portfolio view's place.
class CUpdateDoneWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != UM_FETCHDONE) return CWnd::WindowProc(message, wParam, lParam);
        // The message hands over the job itself, so the receiver has to free it. The path is
        // copied out before the job goes at the end of this block.
        std::unique_ptr<TDownloadJob> job(reinterpret_cast<TDownloadJob*>(lParam));
        arrived.push_back({wParam, job ? job->m_strDataFilePath : CString()});
        return 0;
    }
    std::vector<std::pair<WPARAM, CString>> arrived;
};

class EditInstGeneralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        setlocale(LC_ALL, "C");
        // The process id keeps test runs going on at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("general_page_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "shared");
        fs::create_directories(m_dir / "data");
        // The tests pick exchanges by index, 1 for the row with ".L" and 2 for one without a key,
        // so the order of these rows matters.
        std::ofstream(m_dir / "shared" / "Exchanges.csv")
            << "United States of America,New York Stock Exchange,N/A,0,Direct\n"
               "United Kingdom,London Stock Exchange,.L,15,Feed\n"
               "United States of America,Nasdaq,N/A,0,Direct\n";
        std::ofstream(m_dir / "shared" / "MarketIndexes.dat")
            << "^GSPC,S&P 500 Index\n^DJI,Dow Jones Industrials\n";
        // Set before a page is built, so that the page finds the two lists written above.
        setenv("QX_DATA_DIR", (m_dir / "shared").c_str(), 1);
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 20, 20, 720, 560, nullptr, nullptr));
        ASSERT_TRUE(m_host.tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 700, 540), &m_host, 6045));
    }
    void TearDown() override
    {
        QxSetModalHook({});
        m_page.reset();
        m_host.DestroyWindow();
        PumpUntilIdle();
        unsetenv("QX_DATA_DIR");
        fs::remove_all(m_dir);
    }
    // Notices from building and showing the page are dropped, so a test sees only those its own
    // actions cause. The next call destroys this page and with it the reference returned here.
    CEditInstGeneral& Page(BOOL existing, BOOL importTemplate = FALSE)
    {
        m_page = std::make_unique<CEditInstGeneral>();
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.tabs, nullptr, &m_inv, nullptr, existing,
                                       importTemplate, nullptr));
        m_page->ShowPage(SW_SHOW);
        m_host.Drain();
        m_host.notices.clear();
        return *m_page;
    }
    CString Data(const char* name) const { return CString((m_dir / "data" / name).c_str()); }
    // Setting the text is enough, as the page reacts to the edit's own change notice. Leave() and
    // Choose() send theirs by hand: moving the focus is not simulated, and CB_SETCURSEL does not
    // notify the parent.
    void Type(const char* text) { m_page->m_SymbolEdit.SetWindowText(text); }
    CString Symbol() const
    {
        CString text;
        m_page->m_SymbolEdit.GetWindowText(text);
        return text;
    }
    void Leave()
    {
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GEN_SYMBOL, EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(m_page->m_SymbolEdit.GetSafeHwnd()));
    }
    void Choose(CComboBox& box, int id, int index)
    {
        box.SetCurSel(index);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    CString ItemText(CComboBox& box, int i)
    {
        CString text;
        box.GetLBText(i, text);
        return text;
    }
    // Message boxes answer `answer`, file dialogs `path`; both are recorded.
    void Answer(int answer, const std::string& path = std::string())
    {
        // The answer and path are captured by value because the hook stays in place long after
        // this call returns. A later Answer() replaces it.
        QxSetModalHook([this, answer, path](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage);
                box->EndWithResult(answer);
                return;
            }
            // What is not a message box is taken to be a file dialog. Its proposed name and folder
            // are read before it is answered; if the name can't be had, m_proposed keeps its
            // earlier value.
            char name[512] = {};
            if (SendMessage(d, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name)) >= 0)
                m_proposed = name;
            char folder[512] = {};
            SendMessage(d, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
            m_proposedFolder = folder;
            if (path.empty()) {
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // Puts the path into the dialog's name field and presses OK, as a user would. An empty
            // path has already cancelled it above.
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    }

    pvtest::ScopedFakeQXControls m_controls;
    pagetest::CPageHostWnd m_host;
    CZEVAPortfolioInvestment m_inv;
    std::unique_ptr<CEditInstGeneral> m_page;
    fs::path m_dir;
    std::vector<CString> m_messages;
    std::string m_proposed, m_proposedFolder;
};

TEST_F(EditInstGeneralTest, TypedSymbolsAreTidiedOnceAndEnableAutoFillOnlyWithData)
{
    CEditInstGeneral& page = Page(FALSE);
    // Tidying turns a leading "$" into "^" and the letters into capitals, here "$abc" into "^ABC";
    // further down, "abc;" loses its semicolon.
    Type("$abc");
    EXPECT_EQ(Symbol(), "^ABC");
    EXPECT_EQ(m_inv.GetSymbol(), "^ABC");
    EXPECT_FALSE(page.m_bSymbolEchoGuard) << "the page's own write was taken as its echo";
    EXPECT_TRUE(EnabledOf(page.m_AutoFillButton));
    Type("abc;");
    EXPECT_EQ(Symbol(), "ABC");

    // With the guard up, the next change is taken for the page's own write: "xyz" stays in small
    // letters and the investment keeps "ABC". That one change uses the guard up, so the empty text
    // after it is handled as usual.
    page.m_bSymbolEchoGuard = TRUE; // as just after the page wrote the edit itself
    Type("xyz");
    EXPECT_EQ(Symbol(), "xyz") << "the echo is ignored once";
    EXPECT_EQ(m_inv.GetSymbol(), "ABC");
    Type("");
    EXPECT_FALSE(EnabledOf(page.m_AutoFillButton));
    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeCash);
    Type("pty");
    EXPECT_FALSE(EnabledOf(page.m_AutoFillButton)) << "cash has no data";
}

TEST_F(EditInstGeneralTest, LeavingTheSymbolDerivesTheType)
{
    CEditInstGeneral& page = Page(FALSE);
    Type("vfinx");
    Leave();
    EXPECT_EQ(page.GetType(), kTypeFund);
    // Puts the type back to stock, so that only the new symbol can turn it into an index.
    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeStock);
    Type("^gspc");
    Leave();
    EXPECT_EQ(page.GetType(), kTypeIndex);
    // An index is picked from a list that takes the edit's place. Its name comes from the
    // MarketIndexes.dat written in SetUp.
    EXPECT_TRUE(page.m_IndexList.IsWindowVisible());
    EXPECT_FALSE(page.m_SymbolEdit.IsWindowVisible());
    CString name;
    page.m_NameEdit.GetWindowText(name);
    EXPECT_EQ(name, "S&P 500 Index");
}

TEST_F(EditInstGeneralTest, TypeChangesKeepOneBlankExchangeAndRestoreTheStockOne)
{
    CEditInstGeneral& page = Page(FALSE);
    const int exchanges = page.m_ExchangeList.GetCount();
    Choose(page.m_ExchangeList, IDC_GEN_EXCHANGE, 2);
    // Two such types in a row: the count must be one more than at the start both times, since the
    // blank entry may not be added again on the second change.
    for (int type : {kTypeIndex, kTypeFuture}) {
        Choose(page.m_TypeList, IDC_GEN_TYPE, type);
        EXPECT_EQ(page.m_ExchangeList.GetCount(), exchanges + 1) << type;
        EXPECT_EQ(page.m_ExchangeList.GetCurSel(), 0);
        EXPECT_EQ(ItemText(page.m_ExchangeList, 0), "");
        EXPECT_FALSE(page.m_ExchangeList.IsWindowEnabled());
    }
    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeStock);
    EXPECT_EQ(page.m_ExchangeList.GetCount(), exchanges);
    // With the blank entry gone from the top, index 2 names the same exchange as it did before the
    // type changes.
    EXPECT_EQ(page.m_ExchangeList.GetCurSel(), 2);
    EXPECT_TRUE(page.m_ExchangeList.IsWindowEnabled());

    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeCash);
    EXPECT_FALSE(page.m_RememberQuotesCheck.IsWindowVisible());
    EXPECT_FALSE(page.m_RealTimeCheck.IsWindowVisible());
    EXPECT_TRUE(page.m_CashLabel.IsWindowVisible());
    EXPECT_TRUE(page.m_CashEdit.IsWindowVisible());
    EXPECT_EQ(CaptionOf(page.m_CashLabel), "Cash Value:");
    EXPECT_EQ(CaptionOf(page.m_SymbolLabel), "Abbreviation:");
    EXPECT_EQ(m_inv.Kind, 1);
    m_host.Drain();
    int settingChanges = 0;
    for (const auto& notice : m_host.notices)
        if (notice.message == UM_SETTINGCHANGED) {
            ++settingChanges;
            EXPECT_EQ(notice.wParam, 3u);
        }
    // One for each type chosen since Page() cleared the notices: index, future, stock and cash.
    // Choosing the exchange sends none of this kind.
    EXPECT_EQ(settingChanges, 4);
}

TEST_F(EditInstGeneralTest, TheExchangeKeyBecomesTheSymbolsSuffix)
{
    CEditInstGeneral& page = Page(FALSE);
    Choose(page.m_ExchangeList, IDC_GEN_EXCHANGE, 1); // key L
    Type("ABC");
    page.m_NameEdit.SetWindowText("Alpha");
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.GetSymbol(), "ABC.L");

    // The symbol itself ends in the key's letter. Only the ".L" may go, which leaves "ABCL";
    // trimming every trailing "L" and dot would leave "ABC".
    Type("ABCL.L");
    Choose(page.m_ExchangeList, IDC_GEN_EXCHANGE, 2); // no key
    // The suffix goes as soon as the exchange is chosen, without a save.
    EXPECT_EQ(m_inv.GetSymbol(), "ABCL");
    EXPECT_EQ(Symbol(), "ABCL");
}

TEST_F(EditInstGeneralTest, IntervalsAndTheirDataFiles)
{
    m_inv.SetSymbol("ABC");
    m_inv.BarMinutes = 5;
    m_inv.SetDataLocation(Data("ABC~5.csv"));
    CEditInstGeneral& page = Page(TRUE);
    EXPECT_EQ(ItemText(page.m_IntervalList, page.m_IntervalList.GetCurSel()), "  5 min.");
    EXPECT_EQ(BackOf(page.m_DataPath), kPathMissingColor) << "no such file yet";
    // Entry 0 is daily data, stored as 0 minutes. The data file's name follows on saving:
    // "ABC~5.csv" becomes "ABC.csv".
    Choose(page.m_IntervalList, IDC_GEN_INTERVAL, 0);
    EXPECT_EQ(m_inv.BarMinutes, 0);
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.GetDataLocation(), Data("ABC.csv"));

    struct Case {
        int stored;
        bool custom;
        int saved;
    } const cases[] = {{3, true, 3}, {120, true, 120}, {15, false, 15}};
    // 3 and 120 minutes have no entry in the list, so the page shows the spin control with that
    // number; 15 has one. Saving an untouched page must give the stored number back in all three
    // cases.
    for (const Case& c : cases) {
        m_inv.BarMinutes = c.stored;
        CEditInstGeneral& again = Page(TRUE);
        EXPECT_EQ(again.m_CustomIntervalSpin.IsWindowVisible() != FALSE, c.custom) << c.stored;
        if (c.custom) {
            EXPECT_EQ(static_cast<int>(again.m_CustomIntervalSpin.GetPos()), c.stored);
        }
        ASSERT_TRUE(again.ExchangeData(FALSE));
        EXPECT_EQ(m_inv.BarMinutes, c.saved) << c.stored;
    }
    m_inv.BarMinutes = 3;
    CEditInstGeneral& daily = Page(TRUE);
    // The spin control's highest value is saved as 0, the same as choosing daily.
    daily.m_CustomIntervalSpin.SetPos(kCustomIntervalMax);
    ASSERT_TRUE(daily.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.BarMinutes, 0) << "a whole day is daily data";
}

TEST_F(EditInstGeneralTest, TheProposedDataFileIsTheFoldersOwnWhateverItsCase)
{
    const struct {
        const char* onDisk; // null: no file yet
        const char* proposed;
    } cases[] = {{"ttrc.csv", "ttrc.csv"}, {"TTRC.csv", "TTRC.csv"}, {nullptr, "TTRC.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        // Both spellings are removed first, so that a file from the case before can't be the one
        // proposed.
        for (const char* name : {"ttrc.csv", "TTRC.csv"})
            fs::remove(m_dir / "data" / name);
        if (c.onDisk) std::ofstream(m_dir / "data" / c.onDisk) << "Date,Open,High,Low,Close,Volume\n";
        // The last case left its symbol and data location in the investment, and the new page
        // would start from them.
        m_inv.Reset();
        CEditInstGeneral& page = Page(FALSE);
        page.m_strDataFolder = Data("");
        // Data("") ends in a slash, while the page's folder is kept without one.
        page.m_strDataFolder.TrimRight("/");
        Type("ttrc");
        ASSERT_TRUE(page.ExchangeData(FALSE));
        // The symbol is in capitals in all cases, even when the file keeps its small letters.
        EXPECT_EQ(m_inv.GetSymbol(), "TTRC");
        EXPECT_EQ(m_inv.GetDataLocation(), Data(c.proposed));
    }
}

TEST_F(EditInstGeneralTest, AFutureHasNoDailyEntryAndKeepsHourly)
{
    CEditInstGeneral& page = Page(FALSE);
    Choose(page.m_IntervalList, IDC_GEN_INTERVAL, 1); // Hourly
    EXPECT_EQ(m_inv.BarMinutes, 60);
    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeFuture);
    // Without the daily entry everything moves up by one: Hourly is entry 1 for a stock and 0 for
    // a future. The selection has to be carried over by its minutes, not by its index, or 60 would
    // be lost.
    EXPECT_EQ(page.m_IntervalList.GetCount(), kFuturesIntervalCount);
    EXPECT_EQ(ItemText(page.m_IntervalList, 0), "  Hourly");
    EXPECT_EQ(page.m_IntervalList.GetCurSel(), 0);
    EXPECT_EQ(m_inv.BarMinutes, 60);
    Type("ESM6");
    page.ToggleCustomInterval();
    page.m_CustomIntervalSpin.SetPos(15);
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.BarMinutes, 15);
}

TEST_F(EditInstGeneralTest, AForeignStockAsksBeforeIntradayAndNoKeepsDaily)
{
    CEditInstGeneral& page = Page(FALSE);
    Type("VOD.L");
    Answer(IDNO);
    // The No ends the choice: the page puts the list back to entry 0 and the investment stays at 0
    // minutes.
    Choose(page.m_IntervalList, IDC_GEN_INTERVAL, 12); // 5 min.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("Intraday History Data is not available"), 0);
    EXPECT_EQ(page.m_IntervalList.GetCurSel(), 0);
    EXPECT_EQ(m_inv.BarMinutes, 0);
}

TEST_F(EditInstGeneralTest, ThePredictionFileBrowse)
{
    const std::string existing = (m_dir / "data" / "ABC.zvn").string();
    std::ofstream(existing) << "not a prediction file";
    m_inv.SetSymbol("ABC");
    m_inv.PredictionFile = "/elsewhere/old.zvn";
    m_inv.SetDataLocation(Data("ABC.csv"));
    CEditInstGeneral& page = Page(TRUE);
    // A file named "-" is the way to have no prediction file: the stored path is emptied and the
    // page is marked.
    Answer(IDOK, (m_dir / "data" / "-").string());
    page.OnBrowsePredictionFile();
    EXPECT_EQ(page.m_strPredictionFile, "");
    EXPECT_TRUE(page.IsModified());

    Answer(IDOK, existing);
    page.OnBrowsePredictionFile();
    EXPECT_EQ(page.m_strPredictionFile, existing.c_str());
    // Choosing a prediction file empties the data location and folder that came with the
    // investment.
    EXPECT_EQ(page.m_strDataLocation, "");
    EXPECT_EQ(page.m_strDataFolder, "");

    m_inv.PredictionFile.Empty();
    // The same file was accepted a moment ago; only a page built to import a template looks at its
    // content and refuses it.
    CEditInstGeneral& import = Page(FALSE, TRUE);
    Answer(IDOK, existing);
    import.OnBrowsePredictionFile();
    // One message in the whole test, so the two browses before this one raised none.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("This is not a Template ZEVA File"), 0);
    EXPECT_EQ(import.m_strPredictionFile, "");
}

TEST_F(EditInstGeneralTest, SavingRefusesMissingSymbolsButNotAMissingDataFolder)
{
    CEditInstGeneral& page = Page(FALSE);
    Answer(IDOK);
    EXPECT_FALSE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_messages, std::vector<CString>{"Please Enter Symbol"});

    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeCash);
    // Cash is saved with a name alone; the symbol is still empty here.
    page.m_NameEdit.SetWindowText("Savings");
    m_messages.clear();
    EXPECT_TRUE(page.ExchangeData(FALSE));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_inv.GetName(), "Savings");
    EXPECT_EQ(m_inv.SecurityType, kTypeCash);

    Choose(page.m_TypeList, IDC_GEN_TYPE, kTypeStock);
    Type("ABC");
    page.m_strDataFolder.Empty();
    page.m_strDataLocation.Empty();
    // A missing data location brings up a message but doesn't stop the save, unlike a missing
    // symbol. The investment is then stored with an empty location.
    EXPECT_TRUE(page.ExchangeData(FALSE));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("No data file location was specified."), 0);
    EXPECT_EQ(m_inv.GetDataLocation(), "");
}

TEST_F(EditInstGeneralTest, F2ExportsTheRememberedQuotesOnlyInEditMode)
{
    const std::string opener = (m_dir / "opener.sh").string();
    qxtest::WriteRecordingScript(opener);
    setenv("QX_OPENER", opener.c_str(), 1);
    CEditInstGeneral& add = Page(FALSE);
    Answer(IDCANCEL);
    MSG key{add.GetSafeHwnd(), WM_KEYDOWN, VK_F2, 0, 0, {}};
    // FALSE leaves the key to others, as a page for a new investment has no use for F2.
    EXPECT_FALSE(static_cast<CWnd&>(add).PreTranslateMessage(&key));
    PumpUntilIdle();
    EXPECT_TRUE(m_proposed.empty()) << "no dialog in add mode";

    m_inv.SetSymbol("ABC");
    m_inv.SetDataLocation(Data("ABC.csv"));
    // Gives the export one remembered quote to write.
    m_inv.QuoteCount = 1;
    m_inv.QuoteHistory[0].Last = 10.5f;
    CEditInstGeneral& edit = Page(TRUE);
    const std::string target = (m_dir / "data" / "ABC Quotes.csv").string();
    Answer(IDOK, target);
    // The message was made for the first page, whose window was destroyed when Page() was called
    // again.
    key.hwnd = edit.GetSafeHwnd();
    EXPECT_TRUE(static_cast<CWnd&>(edit).PreTranslateMessage(&key));
    PumpUntilIdle();
    EXPECT_EQ(m_proposed, "ABC Quotes.csv");
    EXPECT_EQ(m_proposedFolder, (m_dir / "data").string()) << "the data file's folder";
    EXPECT_TRUE(fs::exists(target));
    // The exported file is handed to the opener, which runs as a separate process, so its record
    // has to be waited for.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(opener).back(), target);
    unsetenv("QX_OPENER");
}

TEST_F(EditInstGeneralTest, EachDataLocationIsUpdatedOnceAndTheJobGoesToTheView)
{
    // Declared before the fake so that it is destroyed after it.
    comtest::ComScope com;
    loadertest::FakeFetchlink fetchlink;
    CUpdateDoneWnd view;
    // A message-only window is enough, since the view's part here is only to receive the finished
    // job.
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    m_inv.SetSymbol("ABC");
    m_inv.SetDataLocation(Data("ABC.csv"));
    CEditInstGeneral& page = Page(TRUE);
    // Has to come before the first save, because that save starts the update.
    page.SetDataUpdateWindow(&view);
    // Three saves of one data location may start only one update, which the single job and the
    // single call to the fake confirm below.
    for (int save = 0; save < 3; ++save)
        ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_TRUE(page.m_bDataUpdateStarted);
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        // The finished job arrives as a window message, so messages must be pumped while waiting
        // or it would never be delivered.
        PumpUntilIdle();
        return !view.arrived.empty();
    }));
    // Gives a second job, if one was wrongly started, a chance to arrive before they are counted.
    PumpUntilIdle();
    ASSERT_EQ(view.arrived.size(), 1u);
    EXPECT_EQ(view.arrived[0].first, 1u);
    EXPECT_EQ(view.arrived[0].second, Data("ABC.csv"));
    EXPECT_EQ(fetchlink.script.updateCalls, 1);
    EXPECT_EQ(fetchlink.script.seen.m_bRunInline, 1);
    view.DestroyWindow();
}

} // namespace
