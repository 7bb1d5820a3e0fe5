// The cross-correlation tool's window: browsing, one pair at the slider's lag, the hover list, the
// lag search on its thread and a batch that the closing window waits for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>

#include "interfaces/_DQXSlider.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "servers/zevatools/host/AllFilesSelection.h"
#include "servers/zevatools/tests/CorrelationTestFiles.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/tools/ToolCrossCorrelationAnalysis.h"

namespace {

using corrtest::WriteDelayedWalk;

// Modal dialogs are answered by a hook, so a test can call a handler that opens one and carry on
// when it returns. File dialogs take their input from m_typed, and message texts end up in
// m_boxes.
class ToolCrossCorrelationAnalysisTest : public toolsrig::ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Has to be in place before a handler opens a dialog, since a modal loop would otherwise
        // wait for a user.
        QxSetModalHook([this](HWND w) { Answer(w); });
    }
    void TearDown() override
    {
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        ToolsTest::TearDown();
    }
    // Picks the answer by the window's class. Message boxes are recorded and accepted, the
    // confirmation is counted and cancelled, and file dialogs get the next typed name.
    void Answer(HWND w)
    {
        CWnd* window = CWnd::FromHandlePermanent(w);
        if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
            m_boxes.push_back(box->m_strMessage.GetString());
            box->EndWithResult(IDOK);
        } else if (auto* confirm = dynamic_cast<CUseAllFilesConfirmationDlg*>(window)) {
            ++m_confirmations;
            // Cancel is the answer that takes the file called All.csv rather than the whole
            // folder, as the browsing test shows.
            confirm->EndDialog(IDCANCEL);
        } else if (dynamic_cast<CFileDialog*>(window)) {
            // A test must queue one entry for each file dialog it causes.
            ASSERT_FALSE(m_typed.empty());
            // Copied before the pop, because the dialog is given a pointer to the characters.
            const std::string typed = m_typed.front();
            m_typed.pop_front();
            ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
            ::SendMessage(w, WM_COMMAND, IDOK, 0);
        }
    }
    void MakeTool()
    {
        m_tool = std::make_unique<CToolCrossCorrelationAnalysis>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
        m_tool->ShowTool(SW_SHOW);
    }
    void WaitForWorker()
    {
        // The wait serves sent messages, as a worker that sends one to this thread would otherwise
        // block, and both would wait for ever.
        while (m_tool->IsWorkerRunning())
            WaitServingSentMessages([this] { return !m_tool->IsWorkerRunning(); }, 50, INFINITE);
        // Messages posted by the worker may still be queued after it ends; they are handled before
        // the test looks at the results.
        PumpUntilIdle();
    }
    CString Verdict()
    {
        CString text;
        m_tool->m_Verdict.GetWindowText(text);
        return text;
    }

    comtest::TempDir m_dir;
    std::unique_ptr<CToolCrossCorrelationAnalysis> m_tool;
    // Used from the front, in the order in which the dialogs open.
    std::deque<std::string> m_typed;
    int m_confirmations = 0;
};

TEST_F(ToolCrossCorrelationAnalysisTest, BrowsingFilesAndFolders)
{
    const std::string a = WriteDelayedWalk(m_dir, "aaa.csv", 0);
    WriteDelayedWalk(m_dir, "bbb.csv", 3);
    MakeTool();
    // One answer for each of the next three browses: a file, the folder shortcut and a file that
    // does not exist.
    m_typed = {a, "^", m_dir.File("gone.csv")};
    m_tool->OnBrowse(1);
    EXPECT_EQ(m_tool->m_strLocation1, a.c_str());
    // The first browse stores this mark along with showing its hint, which keeps the hint from
    // coming back.
    EXPECT_EQ(CToolsBase::ReadToolSetting("Messages", "CrossCorrAnalysisFirstTimeBrowseMsg", 0), 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].find("Type in ^ (Shift-6) or [All]"), 0u);
    m_tool->OnBrowse(2);
    EXPECT_EQ(m_tool->m_strLocation2, (m_dir.Path() + "/*.csv").c_str());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].find("To assure the best results possible,"), 0u);
    m_tool->OnBrowse(2);
    // A bad name clears the location instead of leaving the earlier folder in place.
    EXPECT_TRUE(m_tool->m_strLocation2.IsEmpty());
    EXPECT_EQ(m_boxes.back(), "Invalid File");

    // "All" in a folder holding an All.csv asks which is meant; "Use All.csv File" takes the file.
    const std::string all = WriteDelayedWalk(m_dir, "All.csv", 1);
    m_typed = {all};
    m_tool->OnBrowse(2);
    // Counted over the whole test, so 1 also shows that none of the earlier browses asked.
    EXPECT_EQ(m_confirmations, 1);
    EXPECT_EQ(m_tool->m_strLocation2, all.c_str());
    EXPECT_EQ(m_boxes.size(), 3u); // the hint came only once
}

TEST_F(ToolCrossCorrelationAnalysisTest, APairAtTheSlidersLagAndTheHoverList)
{
    const std::string a = WriteDelayedWalk(m_dir, "aaa.csv", 0);
    const std::string b = WriteDelayedWalk(m_dir, "bbb.csv", 3);
    MakeTool();
    m_tool->SetLocation(1, a.c_str());
    m_tool->SetLocation(2, b.c_str());
    // AnalyzeFilePair takes its lag from the slider. The second file is the first delayed by 3, so
    // at 3 the two match completely.
    m_tool->m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 3);
    ASSERT_TRUE(m_tool->AnalyzeFilePair());
    // Only the start of the verdict is compared, as a position of 0 means the text begins with it;
    // the forecast after it is left open.
    EXPECT_EQ(Verdict().Find("BBB Cross Correlated to AAA by +3 Day(s).\nTherefore AAA Predicts BBB will "),
              0);
    EXPECT_EQ(m_tool->GetValueText(0), "100.00%");
    // Column 1 lies inside the first three: file 1's entry would precede its first.
    m_tool->m_Plot.m_Hover.nColumn = 1;
    m_tool->m_Plot.m_Hover.nRow = 0;
    m_tool->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(m_tool->m_Plot.GetDlgCtrlID()), 0);
    EXPECT_EQ(m_tool->GetValueText(7), "na");
    EXPECT_EQ(m_tool->GetValueText(9), "na");
    EXPECT_NE(m_tool->GetValueText(10), "na");
    EXPECT_EQ(m_tool->GetValueText(2), "5 Days");
    EXPECT_EQ(m_tool->GetValueText(8 + 3), "na"); // Time2 of daily data

    // At lag 0 neither file leads the other, so the verdict makes no forecast.
    m_tool->m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 0);
    ASSERT_TRUE(m_tool->AnalyzeFilePair());
    EXPECT_EQ(Verdict(), "Both are in sync, no predictive capabilities.");
}

TEST_F(ToolCrossCorrelationAnalysisTest, AutoFindSearchesOnItsThreadAndSettlesOnTheBestLag)
{
    const std::string a = WriteDelayedWalk(m_dir, "aaa.csv", 0);
    const std::string b = WriteDelayedWalk(m_dir, "bbb.csv", 5);
    MakeTool();
    // The delayed file is put first on purpose. The best lag then turns negative, -5, yet the
    // verdict must still name AAA as the predictor, with a positive +5.
    m_tool->SetLocation(1, b.c_str());
    m_tool->SetLocation(2, a.c_str());
    m_tool->OnAutoFind();
    // The slider settles only when the search is over, so it must not be read earlier.
    WaitForWorker();
    LONG pos = 0;
    m_tool->m_Slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &pos);
    EXPECT_EQ(pos, -5) << Verdict().GetString();
    EXPECT_EQ(Verdict().Find("BBB Cross Correlated to AAA by +5 Day(s).\nTherefore AAA Predicts BBB will "),
              0);
}

TEST_F(ToolCrossCorrelationAnalysisTest, ClosingDuringABatchWaitsForItsThread)
{
    for (int k = 0; k < 4; ++k)
        WriteDelayedWalk(m_dir, "f" + std::to_string(k) + ".csv", k);
    MakeTool();
    const CString folder = (m_dir.Path() + "/*.csv").c_str();
    // A folder in both places makes the search a batch over pairs of files instead of a single
    // pair.
    m_tool->SetLocation(1, folder);
    m_tool->SetLocation(2, folder);
    m_tool->OnAutoFind();
    EXPECT_TRUE(m_tool->IsWorkerRunning());
    // Asked before the batch begins; the hook answers with OK.
    EXPECT_EQ(m_boxes.front(), "Export Results?");
    // No wait follows, so the thread must already have ended when DestroyWindow returns. TearDown
    // then finds no window handle and does not destroy it again.
    m_tool->DestroyWindow();
    EXPECT_FALSE(m_tool->IsWorkerRunning());
}

} // namespace

TEST_F(ToolCrossCorrelationAnalysisTest, TheButtonsAndTheSliderKeepTheirPlacesAtEverySize)
{
    MakeTool();
    // Converts to the tool's client coordinates, so that rectangles of different controls can be
    // compared.
    auto placed = [this](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        m_tool->ScreenToClient(&r);
        return r;
    };
    // Maximised on a large screen, back, and smaller than the dialog was made for (640 x 480).
    const CSize changes[] = {{700, 400}, {-700, -400}, {-120, -90}};
    for (const CSize& change : changes) {
        SCOPED_TRACE(testing::Message() << change.cx << "," << change.cy);
        m_tool->ResizeTool(change.cx, change.cy, FALSE);
        const CRect autoFind = placed(m_tool->m_AutoFind), browse1 = placed(m_tool->m_Browse1),
                    browse2 = placed(m_tool->m_Browse2), slider = placed(m_tool->m_Slider),
                    list = placed(m_tool->m_List);
        // Only receives the common area; the checks use the return value, which is false when the
        // rectangles do not meet.
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(&autoFind, &browse1));
        EXPECT_FALSE(overlap.IntersectRect(&autoFind, &browse2));
        EXPECT_FALSE(overlap.IntersectRect(&autoFind, &list)) << "above the list";
        EXPECT_GE(autoFind.top, browse2.bottom) << "under Browse 2";
        EXPECT_EQ(autoFind.left, browse2.left);
        EXPECT_FALSE(overlap.IntersectRect(&slider, &autoFind));
        EXPECT_GT(slider.Width(), 50) << "room for the lag range";
        EXPECT_LT(slider.right, autoFind.left);
    }
}

TEST_F(ToolCrossCorrelationAnalysisTest, TheLagSliderTakesTheMouseUntilABatchShowsItsProgress)
{
    MakeTool();
    // WindowFromPoint passes over hidden windows, so a progress bar would be found here only if it
    // were visible and on top of the slider.
    const auto under = [](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return ::WindowFromPoint(r.CenterPoint());
    };
    // The two progress bars share the slider's place; they show only while a folder batch runs.
    EXPECT_FALSE(m_tool->m_LagProgress.IsWindowVisible());
    EXPECT_FALSE(m_tool->m_PairsProgress.IsWindowVisible());
    const HWND slider = m_tool->m_Slider.GetSafeHwnd();
    const HWND hit = under(m_tool->m_Slider);
    // The window hit may be a child that the control created inside the slider's own window, so
    // both cases count.
    EXPECT_TRUE(hit == slider || ::IsChild(slider, hit)) << "the thumb in the middle is the slider's";
}
