/*
 * Creates the retirement calculator in the rig's view and checks its layout, its help context and
 * its repainting. A text output hook, installed before the tool is created, records the colour
 * each time the prompt is drawn, so the length of m_prompts counts the repaints. Creation itself
 * draws the prompt once, and the tests count on from there.
 */
#include "servers/zevatools/tools/ToolRetirementCalc.h"

#include <gtest/gtest.h>

#include "platform/gui/TextOutHook.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

using namespace toolsrig;

namespace {

class RetirementTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        QxSetTextOutHook([this](const QxTextOutRecord& r) {
            if (r.text == kRetirementPrompt) m_prompts.push_back(r.color);
        });
        m_tool = std::make_unique<CToolRetirementCalc>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes before the window and the object do.
        QxSetTextOutHook({});
        if (m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        ToolsTest::TearDown();
    }
    std::unique_ptr<CToolRetirementCalc> m_tool;
    std::vector<COLORREF> m_prompts;
};

} // namespace

TEST_F(RetirementTest, TheFormFillsTheViewWithTheResultsWindowAlongTheBottom)
{
    ASSERT_EQ(m_prompts, std::vector<COLORREF>{RGB(127, 0, 0)});
    CRect results, tool;
    m_tool->m_Results.GetWindowRect(&results);
    m_tool->GetClientRect(&tool);
    m_tool->ClientToScreen(&tool);
    // Grown by the view area's size beyond the template: it reaches the client's far edges.
    EXPECT_GE(results.right, tool.right);
    EXPECT_GE(results.bottom, tool.bottom);
    EXPECT_LT(results.top, tool.bottom - 150);
    EXPECT_EQ(m_tool->m_Results.m_pCommandWnd, m_tool.get());
    EXPECT_EQ(m_tool->m_nContextMenuId, 3504);
}

TEST_F(RetirementTest, TheFirstShowSetsTheHelpContextOnce)
{
    m_tool->m_nIDHelp = 0;
    // A hidden show must leave the value alone; the first visible one sets it.
    m_tool->ShowTool(SW_HIDE);
    EXPECT_EQ(m_tool->m_nIDHelp, 0u);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_tool->m_nIDHelp, 3715u);
    // A value the tool would not set itself: if it survives the second show, the help context was
    // not written again.
    m_tool->m_nIDHelp = 1;
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_tool->m_nIDHelp, 1u);
}

TEST_F(RetirementTest, OnlyARepaintingResizeDrawsThePromptAgain)
{
    CRect before;
    m_tool->m_Results.GetWindowRect(&before);
    // The arguments are changes in size, not sizes: 20 wider and 10 higher here, then taken back
    // by the negative call.
    m_tool->ResizeTool(20, 10, FALSE);
    CRect after;
    m_tool->m_Results.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width() + 20);
    EXPECT_EQ(after.Height(), before.Height() + 10);
    EXPECT_EQ(m_prompts.size(), 1u);
    m_tool->ResizeTool(-20, -10, TRUE);
    EXPECT_EQ(m_prompts.size(), 2u);
}
