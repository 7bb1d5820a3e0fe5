/*
 * Drives the training options page through the test rig and checks what reaches the engine objects
 * and when. The usual path is to set the engine values, call Make so that the page loads them,
 * change controls or page members, and then Apply. Because the page is loaded by Make, engine
 * values have to be set before it and page members after it. The main fixture also swaps the
 * system's memory file for its own, since the page's questions depend on the memory found there. A
 * second fixture names control libraries, so that the sliders' value captions can be read.
 */
#include "servers/zevaconfig/EditAdvTrainingOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "foundation/system/SystemInfo.h"
#include "interfaces/_DQXSlider.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

// The order matters: the first four controls are expected to follow the batch check alone, the
// last three need both checks. The test tells the two groups apart by index, i < 4, so a new
// control has to go into its own group and the bound has to move with it.
constexpr UINT kSevenEpochIds[] = {IDC_ADV_OPTIMIZE_EPOCHS, IDC_ADV_HIGH_SLIDER, IDC_ADV_HIGH_VALUE,
                                   IDC_ADV_HIGH_LABEL,      IDC_ADV_LOW_SLIDER,  IDC_ADV_LOW_VALUE,
                                   IDC_ADV_LOW_LABEL};

class AdvTrainingPageTest : public PageTestBase<CEditAdvTrainingOptions> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
        // Taken before UseMemory, which builds on this copy and changes the memory file alone;
        // TearDown puts the same copy back.
        m_savedSources = GetSystemSources();
        // 16000000 kB is far above the 2GB the low memory warning speaks of, so a test sees that
        // warning only after it calls UseMemory with a smaller figure.
        UseMemory(16000000);
    }
    void TearDown() override
    {
        // The old sources go back before the file is removed, so the system settings never name a
        // file that is gone.
        SetSystemSources(m_savedSources);
        std::remove(m_memInfo.c_str());
        PageTestBase::TearDown();
    }
    // The machine's memory, as the kernel's file gives it in kB.
    void UseMemory(long kilobytes)
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the sources point to it. A second call in the same test truncates the
        // file and writes the new figures.
        std::ofstream(m_memInfo) << "MemTotal:       " << kilobytes
                                 << " kB\nMemAvailable:   " << kilobytes / 2 << " kB\n";
        TSystemSources sources = m_savedSources;
        // The pointer leads into a member string that is not changed after construction and
        // outlives TearDown, where the sources are restored.
        sources.memInfo = m_memInfo.c_str();
        SetSystemSources(sources);
    }
    int Pos(CQXSliderCtrl& slider)
    {
        LONG position = 0;
        slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
        return position;
    }
    // Setting the property moves the slider; the handler is then called directly, as the control's
    // position event would do. Any slider other than m_LowSlider is taken for the high one, and
    // Make must have run, because m_page is used.
    void Drag(CQXSliderCtrl& slider, int position)
    {
        slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
        if (&slider == &m_page->m_LowSlider)
            m_page->OnLowPosition(position);
        else
            m_page->OnHighPosition(position);
    }
    // Apply is enabled only on a modified page; the tests change members the user cannot reach.
    void Apply()
    {
        m_page->SetModified();
        Click(IDC_CONFIG_APPLY);
    }
    std::string Format(CQXSliderCtrl& slider) { return Property(slider, DISPID_QXSLIDER_FormatString); }

    TSystemSources m_savedSources;
    std::string m_memInfo = ::testing::TempDir() + "adv_training_meminfo";
};

} // namespace

TEST_F(AdvTrainingPageTest, ApplyWritesTheEpochRangeByTheOptimizeCheck)
{
    // With optimising off the range collapses to its high end, so 4 and 12 are stored as 12..12.
    // With it on both ends are kept.
    const struct {
        BOOL optimize;
        int low, high;
        int min, max;
    } cases[] = {
        {TRUE, 4, 12, 4, 12},
        {FALSE, 4, 12, 12, 12},
        {TRUE, 20, 8, 8, 20}, // a low end above the high end is stored swapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.optimize << " " << c.low << ".." << c.high);
        m_optimiser->batch = TRUE;
        m_optimiser->optimizeEpochs = c.optimize;
        Make();
        // Written straight into the members after Make, which would otherwise load the engine's
        // range over them. Sliders could not give 20 over 8, since dragging one end past the other
        // moves both.
        m_page->m_nEpochsLow = c.low;
        m_page->m_nEpochsHigh = c.high;
        Apply();
        EXPECT_EQ(m_optimiser->epochs.m_Min, c.min);
        EXPECT_EQ(m_optimiser->epochs.m_Max, c.max);
        EXPECT_EQ(m_optimiser->optimizeEpochs, c.optimize);
        ExpectClean();
    }
}

TEST_F(AdvTrainingPageTest, TheTwoChecksSwitchTheSevenEpochControls)
{
    // The high end follows the batch check alone. The low end needs both, so the second row,
    // optimise without batch, leaves all seven controls disabled.
    const struct {
        BOOL batch, optimize;
        bool high, low;
    } cases[] = {{FALSE, FALSE, false, false},
                 {FALSE, TRUE, false, false},
                 {TRUE, FALSE, true, false},
                 {TRUE, TRUE, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << " optimise " << c.optimize);
        m_optimiser->batch = c.batch;
        m_optimiser->optimizeEpochs = c.optimize;
        Make();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Enabled(kSevenEpochIds[i]) != 0, i < 4 ? c.high : c.low) << kSevenEpochIds[i];
        // The format string follows the optimise check by itself: in the second row the low slider
        // keeps "%0.0f" although it is disabled.
        EXPECT_EQ(Format(m_page->m_LowSlider), c.optimize ? "%0.0f" : "");
    }
    // Turning "Batch Training" on enables the high end at once, and "Optimize Epochs" the low end.
    m_optimiser->batch = FALSE;
    m_optimiser->optimizeEpochs = FALSE;
    Make();
    // No Apply comes between the toggles and the checks, so the controls have to follow the page's
    // own state and not the engine's.
    Toggle(IDC_ADV_BATCH_TRAINING);
    EXPECT_TRUE(Enabled(IDC_ADV_HIGH_SLIDER));
    EXPECT_FALSE(Enabled(IDC_ADV_LOW_SLIDER));
    Toggle(IDC_ADV_OPTIMIZE_EPOCHS);
    EXPECT_TRUE(Enabled(IDC_ADV_LOW_SLIDER));
    EXPECT_EQ(Format(m_page->m_LowSlider), "%0.0f");
    EXPECT_EQ(m_page->IsModified(), 1);
}

TEST_F(AdvTrainingPageTest, DraggingOneEndPastTheOtherMovesItAlong)
{
    m_optimiser->epochs = TRange<int>(5, 10);
    CEditAdvTrainingOptions* page = Make();
    EXPECT_EQ(Pos(page->m_LowSlider), 5);
    EXPECT_EQ(Pos(page->m_HighSlider), 10);
    // 9 is still below the high end at 10, which stays put. The next drag, to 14, passes it and
    // takes it along.
    Drag(page->m_LowSlider, 9);
    EXPECT_EQ(Pos(page->m_HighSlider), 10);
    Drag(page->m_LowSlider, 14);
    EXPECT_EQ(Pos(page->m_HighSlider), 14);
    EXPECT_EQ(page->m_nEpochsHigh, 10); // only the release stores
    // Releasing the low slider stores both ends, because the high one was pushed along and its
    // member still holds 10.
    page->OnLowStopSliding();
    EXPECT_EQ(page->m_nEpochsLow, 14);
    EXPECT_EQ(page->m_nEpochsHigh, 14);
    EXPECT_EQ(page->IsModified(), 1);

    // The same rule the other way: 6 lies below the low end at 14, so the low slider comes down to
    // 6.
    Drag(page->m_HighSlider, 6);
    EXPECT_EQ(Pos(page->m_LowSlider), 6);
    page->OnHighStopSliding();
    EXPECT_EQ(page->m_nEpochsHigh, 6);
    EXPECT_EQ(page->m_nEpochsLow, 6);
}

TEST_F(AdvTrainingPageTest, DynamicHiddenNeuronsAskEveryApply)
{
    const std::string question =
        "This will erase all saved memory, and   \n    completely reset the Synaptors\n"
        "      Do you want to continue?";
    const std::string warning =
        "Using Dynamic Hidden Neuron Creation\nis memory intensive.  Low memory will\n"
        "cause this process to run slow.  You\nshould have a minimum of 2GB of RAM\n";
    m_optimiser->cascade = TRUE;
    AnswerBoxes(IDYES);
    Make();
    EXPECT_TRUE(On(IDC_ADV_CASCADE));
    Apply();
    // The second Apply changes nothing, yet it asks and writes again: while the check is on, the
    // question belongs to Apply and not to a change of the value.
    Apply();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, question);
    EXPECT_EQ(m_optimiser->cascadePuts, (std::vector<BOOL>{TRUE, TRUE}));

    // 200 units: the warning comes first.
    UseMemory(200000);
    // Cleared so that the count below is for this Apply alone. The warning and the question have
    // to share one box, not come as two.
    m_boxes.clear();
    Apply();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, warning + question);

    // No: the check goes, the engine keeps its value, the rest is written.
    AnswerBoxes(IDNO);
    m_optimiser->cascadePuts.clear();
    // A second setting is changed as well, to show that No holds back the cascade value and not
    // the whole Apply.
    Set(IDC_ADV_BATCH_TRAINING, TRUE);
    Apply();
    EXPECT_FALSE(On(IDC_ADV_CASCADE));
    EXPECT_EQ(m_page->m_bCascadeTraining, 0);
    EXPECT_TRUE(m_optimiser->cascade);
    EXPECT_TRUE(m_optimiser->cascadePuts.empty());
    EXPECT_TRUE(m_optimiser->batch);
    // Unchecked: the engine's value is switched off, without a question.
    m_boxes.clear();
    Apply();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_optimiser->cascadePuts, (std::vector<BOOL>{FALSE}));
}

TEST_F(AdvTrainingPageTest, TheScalingMethodIsWrittenOnlyWhenItDiffers)
{
    m_book->scalingMethod = 1;
    Make();
    EXPECT_EQ(Selection(IDC_ADV_SCALING_METHOD), 1);
    Apply();
    // The put lists record the writes, not just the last value, so a needless write of the same 1
    // would show here.
    EXPECT_TRUE(m_book->scalingPuts.empty());
    EXPECT_TRUE(m_optimiser->scalingPuts.empty());
    Select(IDC_ADV_SCALING_METHOD, 2);
    Apply();
    EXPECT_EQ(m_book->scalingPuts, std::vector<int>{2});
    EXPECT_EQ(m_optimiser->scalingPuts, std::vector<int>{2});

    // The default has no entry; Apply writes it all the same.
    Click(IDC_CONFIG_DEFAULT);
    // -1 means that nothing is selected. The 5 written below therefore cannot come from the list;
    // the page has to hold the value apart from the selection.
    EXPECT_EQ(Selection(IDC_ADV_SCALING_METHOD), -1);
    EXPECT_EQ(m_book->scalingPuts.size(), 1u); // nothing before Apply
    Apply();
    EXPECT_EQ(m_book->scalingPuts, (std::vector<int>{2, 5}));
    EXPECT_EQ(m_optimiser->scalingPuts, (std::vector<int>{2, 5}));
    // Reloaded, 5 still selects nothing and stays as it is on the next Apply.
    Make();
    EXPECT_EQ(Selection(IDC_ADV_SCALING_METHOD), -1);
    Apply();
    // The missing selection must not count as a difference: the count stays at the two earlier
    // writes, 2 and 5.
    EXPECT_EQ(m_book->scalingPuts.size(), 2u);
}

TEST_F(AdvTrainingPageTest, DefaultSetsTheFileDefaultsAndApplyTellsTheProgramOnce)
{
    // These three differ from the defaults (batch off, indicators off, epochs 3..15), so the
    // checks after Default and after Apply each see a real change.
    m_optimiser->batch = TRUE;
    m_optimiser->optimizeIndicators = TRUE;
    m_optimiser->epochs = TRange<int>(7, 25);
    CEditAdvTrainingOptions* page = Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_EQ(Pos(page->m_LowSlider), 3);
    EXPECT_EQ(Pos(page->m_HighSlider), 15);
    EXPECT_TRUE(On(IDC_ADV_OPTIMIZE_EPOCHS));
    EXPECT_FALSE(On(IDC_ADV_BATCH_TRAINING));
    EXPECT_EQ(m_optimiser->epochs.m_Min, 7); // nothing reaches the engines before Apply
    EXPECT_TRUE(m_optimiser->optimizeIndicators);
    m_mainView.Clear();
    // The counter is read before Apply and compared by difference, since loading the page and
    // pressing Default may have touched it already.
    const int before = m_view.fileModified;
    Apply();
    EXPECT_EQ(m_optimiser->epochs.m_Min, 3);
    EXPECT_EQ(m_optimiser->epochs.m_Max, 15);
    EXPECT_FALSE(m_optimiser->batch);
    EXPECT_TRUE(m_optimiser->optimizeEpochs);
    EXPECT_FALSE(m_optimiser->optimizeIndicators);
    const auto reloads = Posted(UM_RELOADREQUEST);
    ASSERT_EQ(reloads.size(), 1u);
    // This page asks for the reload with 0, where the data processing page sends 1.
    EXPECT_EQ(reloads[0].wParam, 0u);
    EXPECT_EQ(m_view.fileModified - before, 1);
    ExpectClean();
}

TEST_F(AdvTrainingPageTest, APageWithoutTheOptimiserIsNotCreated)
{
    // The other tests fill "bg"; without the optimiser Init has to return 0 and leave no window
    // behind.
    Fill("b");
    CEditAdvTrainingOptions page;
    EXPECT_EQ(page.Init(&m_view, &m_area, &m_engines, &m_progMngr), 0);
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
}

TEST(AdvTrainingPageTable, TheFilesFirstViewMakesThePage)
{
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(4, 1);
    ASSERT_NE(made, nullptr);
    // The table returns a base pointer, so the cast is what proves which class was made. The name
    // is already set here, before Init has run.
    EXPECT_NE(dynamic_cast<CEditAdvTrainingOptions*>(made.get()), nullptr);
    EXPECT_EQ(made->m_strDialogName, CString("CEditAdvTrainingOptions"));
}

namespace {

class AdvTrainingPageWithControlsTest : public PageTestBase<CEditAdvTrainingOptions> {
protected:
    // Hands the base the control libraries by name; the first fixture passes none.
    AdvTrainingPageWithControlsTest()
        : PageTestBase({"QXSlider.so", "QXStatic.so", "QXButton.so", "QXGroup.so", "QXCheck.so"})
    {}
    void SetUp() override
    {
        // No memory file is set up here, because the test below never calls Apply and so never
        // gets to the memory question.
        PageTestBase::SetUp();
        Fill("bg");
    }
};

} // namespace

TEST_F(AdvTrainingPageWithControlsTest, TheEpochSlidersShowTheirValuesAndTheLowOneOnlyWhileOptimised)
{
    const struct {
        BOOL optimize;
        const char *low, *high;
    } cases[] = {{TRUE, "4", "12"}, {FALSE, "", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.optimize);
        m_optimiser->batch = TRUE;
        m_optimiser->optimizeEpochs = c.optimize;
        m_optimiser->epochs = TRange<int>(4, 12);
        Make();
        // With optimising off the low caption is empty although the engine's low end is still 4,
        // in line with the empty format string the slider has in that state.
        EXPECT_EQ(Caption(Item(IDC_ADV_LOW_VALUE)), c.low);
        EXPECT_EQ(Caption(Item(IDC_ADV_HIGH_VALUE)), c.high);
    }
}
