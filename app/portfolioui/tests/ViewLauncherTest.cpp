// The launch panel offscreen over a fresh settings store and temporary files: which side shows
// what, the layout, the names and tips of the rows, the buttons' commands, and what a deletion
// removes.
#include "app/portfolioui/ViewLauncher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/core/PredictionFile.h"
#include "app/portfolioui/PortfolioDialogsResource.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "app/wizard/FileDeletionDlg.h"
#include "app/wizard/WizardResource.h"
#include "foundation/files/FileHeader.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"

namespace fs = std::filesystem;

namespace {

// A security-data object whose section is just the data location's text.
class CTextTickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    // Reads the text that WritePredictionFile puts last. Storing, or a null archive, is refused
    // with E_FAIL.
    STDMETHODIMP Serialize(CArchive* ar) override
    {
        if (!ar || ar->IsStoring()) return E_FAIL;
        *ar >> m_strLocation;
        return S_OK;
    }
    // The comma sets the out value first and then yields S_OK. The caller owns the new string and
    // frees it, as COM expects.
    STDMETHODIMP get_DataFileLoc(BSTR* v) override { return *v = SysAllocString(m_strLocation), S_OK; }
    CString m_strLocation;
};

ITickerbook* MakeTextTickerbook()
{
    auto* book = new CTextTickerbook;
    // The object is handed out with one reference, which the receiver has to release.
    book->AddRef();
    return book;
}

// A 3.02 prediction file that names its data file.
void WritePredictionFile(const std::string& path, const std::string& dataFile)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    double version = kPredictionFileVersion;
    char signature[kPredictionFileSignatureLength];
    std::copy_n(kPredictionFileSignature, kPredictionFileSignatureLength, signature);
    SerializeFileHeader(ar, version, TRange<double>(3.01, 3.02), signature, kPredictionFileSignatureLength, 0,
                        "CZEVADoc");
    // A zero and the data file's path follow the header; CTextTickerbook reads the path back as
    // its whole section.
    ar << 0 << CString(dataFile.c_str());
    // Closing flushes the archive's buffer, so it has to happen while the file is still open.
    ar.Close();
}

// Records the commands it is sent.
class CCommandRecorder : public CWnd {
public:
    std::vector<UINT> commands;
    BOOL Make() { return CreateEx(0, nullptr, "recorder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the command id; the high word holds a notification code and is
        // left out. The message still goes on to CWnd.
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ViewLauncherTest : public ::testing::Test {
protected:
    // The area is the panel's parent, and the reference window inside it lends the panel its size.
    // The main view is registered with the program manager before a panel is made.
    void SetUp() override
    {
        pvtest::ResetStore();
        ASSERT_TRUE(
            m_area.CreateEx(0, nullptr, "area", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        ASSERT_TRUE(m_reference.CreateEx(0, nullptr, "list", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600,
                                         m_area.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_main.Make());
        ASSERT_TRUE(m_view.Make());
        m_pm.SetMainView(&m_main);
    }
    // The modal hook goes first, as it may refer to locals of a test that has ended. The panel is
    // destroyed before the windows it points to, and the final pump clears what is still queued
    // for them.
    void TearDown() override
    {
        QxSetModalHook({});
        if (m_panel) m_panel->DestroyWindow();
        m_panel.reset();
        m_pm.ClearMainView();
        m_view.DestroyWindow();
        m_main.DestroyWindow();
        m_reference.DestroyWindow();
        m_area.DestroyWindow();
        PumpUntilIdle();
    }

    // Creates the file, by default with one character in it, and returns its full path. To get a
    // missing file, the tests build a path from m_dir without calling this.
    std::string File(const std::string& name, const std::string& text = "x")
    {
        const std::string path = m_dir / name;
        qxtest::WriteFile(path, text);
        return path;
    }
    static void SetRecent(LPCSTR section, const std::vector<std::string>& entries)
    {
        // An empty string writes nothing but keeps its number: {a, "", c} sets File1 and File3 and
        // leaves a gap at File2.
        for (size_t i = 0; i < entries.size(); ++i) {
            CString name;
            name.Format("File%d", static_cast<int>(i) + 1);
            if (!entries[i].empty()) WriteProfileString(section, name, entries[i].c_str());
        }
    }
    static std::vector<std::string> Recent(LPCSTR section)
    {
        std::vector<std::string> out;
        // Reads all nine slots and steps over empty ones, unlike the panel, which stops at the
        // first gap. The result gives the order of the entries, not their numbers.
        for (int i = 1; i <= 9; ++i) {
            CString name;
            name.Format("File%d", i);
            const CString entry = GetProfileString(section, name, "");
            if (!entry.IsEmpty()) out.push_back(entry.GetString());
        }
        return out;
    }
    // The panel made and shown; its first lists arrive from the worker.
    CViewLauncher& Show()
    {
        // The callbacks are set before Create, so they are in place whenever the panel first needs
        // them. The opening ones only note the call and answer TRUE as if it had worked.
        m_panel = std::make_unique<CViewLauncher>();
        m_panel->MakeSecurityData = MakeTextTickerbook;
        m_panel->OpenPredictionFile = [this](const CString& path) {
            m_opened.push_back(path.GetString());
            return TRUE;
        };
        m_panel->OpenPortfolioEntry = [this](int index) {
            m_openedPortfolios.push_back(index);
            return TRUE;
        };
        m_panel->GetOpenPortfolio = [this] { return &m_open; };
        EXPECT_TRUE(m_panel->Create(&m_area, &m_view, &m_reference, &m_pm));
        m_panel->ShowLauncher(SW_SHOW);
        // Served until the worker's lists arrive; the bound only keeps a hung test from running on.
        const auto end = std::chrono::steady_clock::now() + qxtest::kHangGuard;
        // A worker reads the lists and this thread has to receive them, so the loop pumps and then
        // sleeps for a moment. If the bound runs out, the expectation below fails.
        while (m_panel->m_nRefreshes == 0 && std::chrono::steady_clock::now() < end) {
            PumpUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(m_panel->m_nRefreshes, 1);
        return *m_panel;
    }
    CRect InPanel(CWnd& control) const
    {
        CRect r;
        // The window rectangle comes in screen coordinates; converting it to the panel's lets
        // controls be compared wherever the panel lies.
        control.GetWindowRect(&r);
        m_panel->ScreenToClient(&r);
        return r;
    }
    static CString Tip(CViewLauncher& panel, int list, int row, int column, int buffer = 1024)
    {
        // Filled with zeros, so a request that the panel leaves unanswered reads back as an empty
        // string. The size includes the terminating zero.
        std::vector<char> text(static_cast<size_t>(buffer), '\0');
        NMLVGETINFOTIP tip{};
        tip.hdr.idFrom = static_cast<UINT_PTR>(list);
        tip.hdr.code = LVN_GETINFOTIP;
        tip.hdr.hwndFrom = panel.GetDlgItem(list)->GetSafeHwnd();
        tip.pszText = text.data();
        tip.cchTextMax = buffer;
        tip.iItem = row;
        tip.iSubItem = column;
        // Sends the same notification a list view sends when the mouse rests on a cell, so no real
        // hovering is needed.
        panel.SendMessage(WM_NOTIFY, static_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&tip));
        return CString(text.data());
    }
    // A click on a row's cell of a list.
    static void ClickRow(CViewLauncher& panel, CListCtrlExt& list, int row, int column)
    {
        CRect cell;
        // The centre of the cell is used as the click point, so it is sure to lie inside. Column 1
        // holds the name and column 2 the delete icon.
        ASSERT_TRUE(list.GetCellRect(row, column, LVIR_BOUNDS, &cell));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list.GetSafeHwnd();
        click.hdr.idFrom = static_cast<UINT_PTR>(list.GetDlgCtrlID());
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        click.iSubItem = column;
        click.ptAction = cell.CenterPoint();
        panel.SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }
    // Answers the deletion dialog with the given check boxes ticked and OK (or Cancel).
    static void AnswerDeletion(std::vector<int> ticked, BOOL ok)
    {
        // Captured by value, because the hook runs later, when the timer opens the dialog and this
        // function has long returned.
        QxSetModalHook([ticked, ok](HWND w) {
            auto* d = dynamic_cast<CFileDeletionDlg*>(CWnd::FromHandlePermanent(w));
            // Other modal windows are left alone; only the deletion dialog gets its boxes ticked
            // and its button released.
            if (!d) return;
            for (int id : ticked)
                SetQXControlBool(d->GetDlgItem(id), DISPID_QXCHECK_Check, TRUE);
            ::SendMessage(::GetDlgItem(d->m_hWnd, ok ? IDC_DELETION_OK : IDC_DELETION_CANCEL), WM_LBUTTONUP,
                          0, 0);
        });
    }

    // Declared first and so destroyed last: the fake controls have to outlive the panel and every
    // window that uses them.
    pvtest::ScopedFakeQXControls m_controls;
    qxtest::TempDir m_dir;
    CWnd m_area;
    CWnd m_reference;
    CCommandRecorder m_main;
    CCommandRecorder m_view;
    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    // Stands for the portfolio now open in the program. The panel receives its address through
    // GetOpenPortfolio, so it must live longer than the panel.
    CPortfolio m_open;
    std::unique_ptr<CViewLauncher> m_panel;
    std::vector<std::string> m_opened;
    std::vector<int> m_openedPortfolios;
};

} // namespace

TEST_F(ViewLauncherTest, EachSideShowsItsListOrItsCreateButtonAndStopsAtTheFirstEmptyEntry)
{
    const std::string a = File("a.zvn"), c = File("c.zvn");
    // The gap at the second entry ends the reading, so c is not listed although its file exists;
    // that is why the count below is 1.
    SetRecent(CViewLauncher::kPredictionSection, {a, "", c});
    CViewLauncher& panel = Show();
    EXPECT_EQ(panel.m_Portfolio.Count(), 0);
    ASSERT_EQ(panel.m_Prediction.Count(), 1);
    EXPECT_EQ(panel.m_PredictionList.GetItemCount(), 1);
    // The portfolio side has no entries and shows its create button in place of the group and the
    // list. The prediction side has one entry and does the opposite.
    EXPECT_TRUE(panel.m_Buttons[0].IsWindowVisible());
    EXPECT_FALSE(panel.m_PortfolioGroup.IsWindowVisible());
    EXPECT_FALSE(panel.m_PortfolioList.IsWindowVisible());
    EXPECT_FALSE(panel.m_Buttons[1].IsWindowVisible());
    EXPECT_TRUE(panel.m_PredictionGroup.IsWindowVisible());
    EXPECT_TRUE(panel.m_PredictionList.IsWindowVisible());
    // The group box lies over cell 1, enlarged by 5 and 6 pixels.
    const CRect cell0 = InPanel(panel.m_Buttons[0]);
    const CRect group = InPanel(panel.m_PredictionGroup);
    EXPECT_EQ(group.top, cell0.top);
    EXPECT_EQ(group.left, cell0.right + 5 + 1);
    EXPECT_EQ(group.Height(), cell0.Height() + 6);
    EXPECT_EQ(InPanel(panel.m_PredictionList),
              CRect(group.left + 5, group.top + 34, group.right - 10, group.bottom - 14));
}

TEST_F(ViewLauncherTest, TheCellsFollowTheReferenceWindowsSize)
{
    CViewLauncher& panel = Show();
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {517, 333}};
    for (const auto& s : sizes) {
        m_reference.MoveWindow(0, 0, s.width, s.height, TRUE);
        panel.Resize(0, 10000);
        // For 800 x 600 this gives w = 794 and h = 594, so cw = 393 and ch = 192. With 517 x 333
        // neither division comes out even, which checks the rounding down to 251 and 103.
        const int w = s.width - 6, h = s.height - 6;
        const int cw = (w - 8) / 2, ch = (h - 16) / 3;
        CRect window;
        panel.GetWindowRect(&window);
        EXPECT_EQ(window.Size(), CSize(s.width, s.height));
        for (int i = 0; i < 6; ++i) {
            CRect expected(5, 9, 5 + cw, 7 + ch);
            // Two columns, three rows: odd cells move right and every second cell moves down. At
            // 800 x 600, cell 3 moves by 401 and 198, from (5, 9, 398, 199) to (406, 207, 799,
            // 397).
            expected.OffsetRect(i % 2 ? cw + 8 : 0, (ch - 2 + 8) * (i / 2));
            EXPECT_EQ(InPanel(panel.m_Buttons[static_cast<size_t>(i)]), expected) << s.width << " cell " << i;
        }
    }
}

TEST_F(ViewLauncherTest, RowsShowTheNameWithoutItsExtensionShortenedInTheMiddle)
{
    const std::string b = File("b.zvn");
    // Start and Finish bring the name to 131 characters without its extension, so a result below
    // 130 must have been shortened.
    const std::string name(120, 'n');
    const std::string longName = File("Start" + name + "Finish.zvn");
    SetRecent(CViewLauncher::kPredictionSection, {b, longName});
    CViewLauncher& panel = Show();
    EXPECT_STREQ(panel.GetEntryDisplayName(b.c_str()), "b");
    const CString shown = panel.GetEntryDisplayName(longName.c_str());
    EXPECT_LT(shown.GetLength(), 130);
    EXPECT_EQ(shown.Left(5), "Start");
    EXPECT_EQ(shown.Right(6), "Finish");
    // The dots must not cut into the first five characters, which the check on Left(5) expects
    // whole.
    EXPECT_GE(shown.Find("..."), 5);

    // The cell request gives the row its name, colours and font.
    stListCellRequest cell;
    cell.pList = &panel.m_PredictionList;
    cell.nItem = 0;
    cell.nSubItem = 1;
    // The panel fills in the request that wParam points to and answers 1.
    EXPECT_EQ(panel.SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&cell), 0), 1);
    EXPECT_STREQ(cell.strText, "b");
    EXPECT_EQ(cell.crText, CViewLauncher::kRowTextColor);
    // The list has rows 0 and 1 only; a row past the end is answered with -1.
    cell.nItem = 2;
    EXPECT_EQ(panel.SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&cell), 0), -1);
}

TEST_F(ViewLauncherTest, AMissingFilesRowIsLightRed)
{
    const std::string here = File("here.zvn");
    SetRecent(CViewLauncher::kPredictionSection, {here, m_dir / "gone.zvn"});
    CViewLauncher& panel = Show();
    EXPECT_EQ(panel.m_Prediction.Exists, (std::vector<int>{1, 0}));
    for (int row : {0, 1}) {
        stListCellRequest cell;
        cell.pList = &panel.m_PredictionList;
        cell.nItem = row;
        cell.nSubItem = 1;
        panel.SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&cell), 0);
        // Compares two truth values, so it fails both when the missing row lacks the colour and
        // when the existing one has it.
        EXPECT_EQ(cell.crBk == CViewLauncher::kMissingRowColor, row == 1) << row;
        EXPECT_EQ(cell.crBk, cell.crBk2);
    }
}

TEST_F(ViewLauncherTest, TipsNameThePathOrItsDeletionAndPauseAfterAnExistingFileOpened)
{
    const std::string a = File("a.zvn");
    const std::string gone = m_dir / "gone.zvn";
    SetRecent(CViewLauncher::kPredictionSection, {a, gone});
    CViewLauncher& panel = Show();
    EXPECT_STREQ(Tip(panel, IDC_LAUNCH_PREDICTION_LIST, 0, 1), a.c_str());
    // Over the delete icon the same path appears under the word Delete, on a line of its own.
    EXPECT_STREQ(Tip(panel, IDC_LAUNCH_PREDICTION_LIST, 0, 2), ("Delete\n" + a).c_str());
    // A buffer of 12 holds 8 characters of the path, three dots and the terminating zero.
    const CString cut = Tip(panel, IDC_LAUNCH_PREDICTION_LIST, 0, 1, 12);
    EXPECT_STREQ(cut, (a.substr(0, 8) + "...").c_str());
    EXPECT_STREQ(Tip(panel, IDC_LAUNCH_PREDICTION_LIST, -1, 1), "");

    ClickRow(panel, panel.m_PredictionList, 0, 1);
    EXPECT_EQ(m_opened, std::vector<std::string>{a});
    // Opening the existing file has paused the tips, so the request comes back empty. The click on
    // the missing file further down opens nothing, and that row gives its tip.
    EXPECT_STREQ(Tip(panel, IDC_LAUNCH_PREDICTION_LIST, 0, 1), "");
    ClickRow(panel, panel.m_PredictionList, 1, 1);
    EXPECT_EQ(m_opened.size(), 1u) << "a missing file is not opened";
    EXPECT_STREQ(Tip(panel, IDC_LAUNCH_PREDICTION_LIST, 1, 1), gone.c_str());
}

TEST_F(ViewLauncherTest, AMissingFilesDeleteIconRemovesItsEntryAndAnExistingOnesOpensTheDialogOnTimer55)
{
    const std::string a = File("a.nnp");
    const std::string gone = m_dir / "gone.nnp";
    SetRecent(CViewLauncher::kPortfolioSection, {gone, a});
    CViewLauncher& panel = Show();
    int dialogs = 0;
    // The hook refers to locals of this test. That holds because TearDown clears it before
    // anything else can open a dialog.
    QxSetModalHook([&](HWND w) {
        if (auto* d = dynamic_cast<CFileDeletionDlg*>(CWnd::FromHandlePermanent(w))) {
            ++dialogs;
            EXPECT_EQ(d->m_nMode, CFileDeletionDlg::kPortfolioFileMode);
            EXPECT_STREQ(d->m_strPath, a.c_str());
            d->EndDialog(IDCANCEL);
        }
    });
    // For a missing file there is nothing to ask, so the entry goes without a dialog. The existing
    // file then moves up to row 0, which is why the next click uses the same row.
    ClickRow(panel, panel.m_PortfolioList, 0, 2);
    PumpUntilIdle();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Recent(CViewLauncher::kPortfolioSection), std::vector<std::string>{a});
    ASSERT_EQ(panel.m_Portfolio.Count(), 1);

    ClickRow(panel, panel.m_PortfolioList, 0, 2);
    // The click only notes the row. The timer message, sent by hand here, opens the dialog, and
    // afterwards -1 means that no deletion is pending.
    EXPECT_EQ(panel.m_nPendingPortfolio, 0);
    EXPECT_EQ(dialogs, 0) << "the dialog waits for the timer";
    panel.SendMessage(WM_TIMER, CViewLauncher::kDeleteTimer, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(panel.m_nPendingPortfolio, -1);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(Recent(CViewLauncher::kPortfolioSection), std::vector<std::string>{a});
}

TEST_F(ViewLauncherTest, APredictionFilesDeletionTakesOnlyRegularFilesAndOnlyAfterTheConfirmation)
{
    // With nothing ticked, only the list entry goes and no question is asked. Answering No keeps
    // everything, the entry included. Data reached through a symbolic link is not deleted and not
    // asked about, though the entry still goes.
    const struct {
        const char* name;
        std::vector<int> ticked;
        BOOL link;   // the data location is a symbolic link to the data file
        int confirm; // the confirmation's answer; 0: none expected
        BOOL fileGone, dataGone, entryGone;
    } cases[] = {
        {"entry only", {}, FALSE, 0, FALSE, FALSE, TRUE},
        {"file and data", {IDC_DELETION_FILE, IDC_DELETION_DATA_FILES}, FALSE, IDYES, TRUE, TRUE, TRUE},
        {"data refused", {IDC_DELETION_DATA_FILES}, FALSE, IDNO, FALSE, FALSE, FALSE},
        {"data behind a link", {IDC_DELETION_DATA_FILES}, TRUE, 0, FALSE, FALSE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store and makes its files anew, since the case before may
        // have deleted them.
        pvtest::ResetStore();
        const std::string data = File("prices.csv");
        const std::string link = m_dir / "link.csv";
        // A link left by an earlier round would make create_symlink fail, as it does not replace
        // an existing name.
        fs::remove(link);
        if (c.link) fs::create_symlink(data, link);
        const std::string prediction = m_dir / "p.zvn";
        WritePredictionFile(prediction, c.link ? link : data);
        SetRecent(CViewLauncher::kPredictionSection, {prediction});
        Show();
        // Supplies the scripted answer and counts the message boxes; where no question is
        // expected, the list of answers is empty.
        ScopedMessageBoxRecorder boxes(c.confirm ? std::vector<int>{c.confirm} : std::vector<int>{});
        AnswerDeletion(c.ticked, TRUE);
        ClickRow(*m_panel, m_panel->m_PredictionList, 0, 2);
        m_panel->SendMessage(WM_TIMER, CViewLauncher::kDeleteTimer, 0);
        EXPECT_EQ(boxes.Count(), c.confirm ? 1u : 0u);
        if (c.confirm) {
            EXPECT_GE(boxes.Calls()[0].text.Find(data.c_str()), 0);
        }
        EXPECT_EQ(!fs::exists(prediction), c.fileGone);
        EXPECT_EQ(!fs::exists(data), c.dataGone);
        if (c.link) {
            // Asks about the link itself, because fs::exists would follow it to the data file.
            EXPECT_TRUE(fs::is_symlink(link));
        }
        EXPECT_EQ(Recent(CViewLauncher::kPredictionSection).empty(), c.entryGone);
        // Show builds a new panel and expects it to have refreshed once, so every case gets its
        // own.
        m_panel->DestroyWindow();
        m_panel.reset();
    }
}

TEST_F(ViewLauncherTest, APortfoliosDeletionKeepsWhatTheOpenPortfolioUsesAndListsIt)
{
    const std::string d1 = File("d1.csv"), d2 = File("d2.csv"), pd1 = File("pd1.csv");
    const std::string p1 = m_dir / "p1.zvn";
    WritePredictionFile(p1, pd1);
    CPortfolio named;
    // The saved portfolio names four kinds of file: AAA has the data file d1 and the prediction
    // file p1, which in turn names pd1 as its data, and BBB has d2.
    pvtest::AddInvestment(named, 0, "AAA")->SetDataLocation(d1.c_str());
    named.GetInvestment(0, 0)->PredictionFile = p1.c_str();
    pvtest::AddInvestment(named, 0, "BBB")->SetDataLocation(d2.c_str());
    const std::string portfolioFile = m_dir / "named.nnp";
    // SavePortfolioFile returns an error text, which is empty on success.
    ASSERT_TRUE(SavePortfolioFile(portfolioFile.c_str(), named).IsEmpty());
    // The open portfolio uses d2 as well, so d2 has to survive although every box is ticked.
    pvtest::AddInvestment(m_open, 0, "BBB")->SetDataLocation(d2.c_str());
    SetRecent(CViewLauncher::kPortfolioSection, {portfolioFile});
    CViewLauncher& panel = Show();

    // No comes first and has to leave every file and the entry in place, as the Yes round works on
    // the same files with the same panel.
    for (int answer : {IDNO, IDYES}) {
        ScopedMessageBoxRecorder boxes({answer});
        AnswerDeletion({IDC_DELETION_FILE, IDC_DELETION_DATA_FILES, IDC_DELETION_PREDICTION_FILES,
                        IDC_DELETION_PREDICTION_DATA},
                       TRUE);
        ClickRow(panel, panel.m_PortfolioList, 0, 2);
        panel.SendMessage(WM_TIMER, CViewLauncher::kDeleteTimer, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        const CString text = boxes.Calls()[0].text;
        // The word divides the message: paths to be deleted come before it, those spared because
        // they are in use come after it.
        const int kept = text.Find("Kept");
        ASSERT_GT(kept, 0);
        EXPECT_GT(text.Find(d2.c_str()), kept);
        for (const std::string& gone : {d1, pd1, p1, portfolioFile})
            EXPECT_LT(text.Find(gone.c_str()), kept) << gone;
        const BOOL deleted = answer == IDYES;
        for (const std::string& file : {d1, pd1, p1, portfolioFile})
            EXPECT_EQ(fs::exists(file), !deleted) << file;
        // Holds in both rounds: even after Yes the shared data file stays.
        EXPECT_TRUE(fs::exists(d2));
        EXPECT_EQ(Recent(CViewLauncher::kPortfolioSection).empty(), deleted);
    }
}

TEST_F(ViewLauncherTest, TheConfirmationNamesTwentyPathsAndCountsTheRest)
{
    TLauncherDeletion plan;
    for (int i = 0; i < 23; ++i)
        plan.Add(File("f" + std::to_string(i)).c_str(), nullptr);
    // f0 is already in the plan and the next path is a directory; neither is added, so the count
    // stays at 23.
    plan.Add((m_dir / "f0").c_str(), nullptr);
    plan.Add(m_dir.Path().c_str(), nullptr);
    ASSERT_EQ(plan.Delete.size(), 23u);
    // f0 to f19 are written out, and the remaining 23 - 20 = 3 are only counted.
    const CString text = plan.Confirmation(CViewLauncher::kListedDeletions);
    EXPECT_GE(text.Find((m_dir / "f19").c_str()), 0);
    EXPECT_LT(text.Find((m_dir / "f20").c_str()), 0);
    EXPECT_GE(text.Find("and 3 more"), 0);
    // With nothing to delete the text is empty, so there is nothing to ask.
    EXPECT_TRUE(TLauncherDeletion().Confirmation(20).IsEmpty());
}

TEST_F(ViewLauncherTest, TheButtonsSendTheirCommandsToTheMainViewOrThePortfolioView)
{
    CViewLauncher& panel = Show();
    for (UINT id : {IDC_LAUNCH_NEW_PORTFOLIO, IDC_LAUNCH_NEW_PREDICTION, IDC_LAUNCH_OPEN_PORTFOLIO,
                    IDC_LAUNCH_OPEN_PREDICTION, IDC_LAUNCH_ADD_INVESTMENTS, IDC_LAUNCH_IMPORT_SYMBOLS})
        ::SendMessage(::GetDlgItem(panel.m_hWnd, static_cast<int>(id)), WM_LBUTTONUP, 0, 0);
    // The first four buttons reach the main view in the order clicked; the last two, which work on
    // the open portfolio, reach the portfolio view.
    EXPECT_EQ(m_main.commands, (std::vector<UINT>{32820, 32873, 32821, 57601}));
    EXPECT_EQ(m_view.commands, (std::vector<UINT>{32770, 32768}));

    // Without a handler or a view nothing is sent.
    panel.m_pMessageHandler = nullptr;
    panel.m_pPortfolioView = nullptr;
    ::SendMessage(::GetDlgItem(panel.m_hWnd, IDC_LAUNCH_NEW_PORTFOLIO), WM_LBUTTONUP, 0, 0);
    ::SendMessage(::GetDlgItem(panel.m_hWnd, IDC_LAUNCH_ADD_INVESTMENTS), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(m_main.commands.size(), 4u);
    EXPECT_EQ(m_view.commands.size(), 2u);
}

TEST_F(ViewLauncherTest, ShowLauncherFromAnotherThreadIsDoneOnThePanelsOwn)
{
    CViewLauncher& panel = Show();
    panel.ShowLauncher(SW_HIDE);
    ASSERT_FALSE(panel.IsWindowVisible());
    // Joined at once, so the call has returned before the check. It only passes the request on,
    // and the panel's own thread shows the window during the pump.
    std::thread([&] { panel.ShowLauncher(SW_SHOW); }).join();
    EXPECT_FALSE(panel.IsWindowVisible()) << "not yet: the panel's thread does it";
    PumpUntilIdle();
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(panel.m_nRefreshes, 1) << "the lists are read at the first show only";
}

TEST_F(ViewLauncherTest, TheProgramsOwnRecentFileListForgetsARemovedEntry)
{
    const std::string a = File("a.zvn");
    const std::string gone = m_dir / "gone.zvn";
    SetRecent(CViewLauncher::kPredictionSection, {gone, a});
    CWinApp app;
    // Loaded after the entries were stored, so the program's list holds both of them in memory,
    // the missing one first.
    app.LoadStdProfileSettings(9);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    ASSERT_STREQ((*app.m_pRecentFileList)[0], gone.c_str());
    CViewLauncher& panel = Show();
    // The delete icon of the missing file must also take it out of the list in memory; otherwise
    // the WriteList below would put the entry back into the store.
    ClickRow(panel, panel.m_PredictionList, 0, 2);
    EXPECT_EQ(Recent(CViewLauncher::kPredictionSection), std::vector<std::string>{a});
    // Its next write keeps the removal.
    app.m_pRecentFileList->WriteList();
    EXPECT_EQ(Recent(CViewLauncher::kPredictionSection), std::vector<std::string>{a});
}
