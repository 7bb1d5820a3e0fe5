/*
 * Feeds small grids to a contour plot in a 300 by 200 child window and checks the cell colours and
 * the hover reports. SetData takes the values, their count, the columns, the rows and a redraw
 * flag, and the pixels are read straight afterwards at the cell centres. Mouse messages make the
 * plot fill its hover record and notify the parent, which copies the record while handling the
 * notification.
 */
#include "uilib/ContourPlotWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr int kPlotId = 815;

// Reads the hovered cell back when the plot reports it, as owners do.
class CHoverReader : public CWnd {
public:
    const stContourHover* hover = nullptr;
    std::vector<stContourHover> seen;
    std::vector<WPARAM> ids;

protected:
    LRESULT OnHover(WPARAM wParam, LPARAM)
    {
        ids.push_back(wParam);
        // The record belongs to the plot and is reused for the next report, so it is copied at
        // once. The pointer is set in SetUp and stays valid because the fixture owns both windows.
        if (hover) seen.push_back(*hover);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHoverReader, CWnd)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CHoverReader::OnHover)
END_MESSAGE_MAP()

class ContourPlotWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        // For a child window the menu argument carries the control id, which comes back as wParam
        // in the hover notification.
        ASSERT_TRUE(m_plot.CreateEx(0, "CContourPlotWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                    m_parent.m_hWnd, reinterpret_cast<HMENU>(kPlotId)));
        m_parent.hover = &m_plot.m_Hover;
    }
    void TearDown() override
    {
        m_plot.DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    COLORREF At(int x, int y) const { return QxWindowSurface(m_plot.m_hWnd)->Pixel(x, y); }

    CHoverReader m_parent;
    CContourPlotWnd m_plot;
};

} // namespace

TEST_F(ContourPlotWnd, SymmetricScaleAndTheMiddleColour)
{
    constexpr COLORREF kMiddle = RGB(0, 0, 255);
    m_plot.m_crMiddle = kMiddle;
    // Three cells of 100 × 200: -2, 0 and 5 on the symmetric scale -5 .. 5.
    const double values[] = {-2, 0, 5};
    ASSERT_TRUE(m_plot.SetData(values, 3, 3, 1, TRUE));
    EXPECT_EQ(At(150, 100), kMiddle); // 0 scales to exactly 127.5
    EXPECT_EQ(At(250, 100), m_plot.m_crHigh);
    // The larger magnitude, 5, sets both ends of the scale, so -2 lies at (-2 + 5) / 10 = 0.3. The
    // colour there is a direct blend from low to high; the middle colour plays no part in it.
    EXPECT_EQ(At(50, 100), BlendColors(m_plot.m_crLow, m_plot.m_crHigh, 0.3));
    EXPECT_DOUBLE_EQ(m_plot.m_dCellWidth, 100);

    // Without the symmetric scale the plot runs from -5 (the minimum is negative) to the maximum 5
    // all the same; with all values positive it starts at the minimum.
    m_plot.m_bSymmetric = FALSE;
    const double positive[] = {2, 3, 4};
    ASSERT_TRUE(m_plot.SetData(positive, 3, 3, 1, TRUE));
    EXPECT_EQ(At(50, 100), m_plot.m_crLow);
    EXPECT_EQ(At(250, 100), m_plot.m_crHigh);
}

TEST_F(ContourPlotWnd, FloatValuesDrawAsDoubles)
{
    // The values are exact in both float and double, so the two plots have to agree to the pixel.
    // Two columns and two rows give cells of 150 by 100, with centres at x 75 and 225 and y 50 and
    // 150.
    const float floats[] = {-1.5f, 4, 2.25f, 0};
    const double doubles[] = {-1.5, 4, 2.25, 0};
    ASSERT_TRUE(m_plot.SetData(floats, 4, 2, 2, TRUE));
    std::vector<COLORREF> fromFloats;
    for (int y : {50, 150})
        for (int x : {75, 225})
            fromFloats.push_back(At(x, y));
    ASSERT_TRUE(m_plot.SetData(doubles, 4, 2, 2, TRUE));
    size_t k = 0;
    for (int y : {50, 150})
        for (int x : {75, 225})
            EXPECT_EQ(At(x, y), fromFloats[k++]) << x << "," << y;
}

TEST_F(ContourPlotWnd, MouseBeyondTheGridReportsTheLastColumn)
{
    const double values[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(m_plot.SetData(values, 6, 3, 2, TRUE));
    // Cells are 100 by 100 here, so (299, 150) falls in column 2, row 1, and its index is 1 * 3 +
    // 2 = 5. The next move, at x 5000, is held to column 2 of row 0, where the value is 3.
    m_plot.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(299, 150));
    m_plot.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5000, 10));
    ASSERT_EQ(m_parent.seen.size(), 2u);
    EXPECT_EQ(m_parent.ids[0], static_cast<WPARAM>(kPlotId));
    EXPECT_EQ(m_parent.seen[0].nColumn, 2);
    EXPECT_EQ(m_parent.seen[0].nRow, 1);
    EXPECT_EQ(m_parent.seen[0].nIndex, 5);
    EXPECT_EQ(m_parent.seen[0].dValue, 6);
    EXPECT_EQ(m_parent.seen[1].nColumn, 2);
    EXPECT_EQ(m_parent.seen[1].nRow, 0);
    EXPECT_EQ(m_parent.seen[1].dValue, 3);
}

TEST_F(ContourPlotWnd, NoValuesEmptiesThePlot)
{
    const double values[] = {1, 2};
    ASSERT_TRUE(m_plot.SetData(values, 2, 2, 1, TRUE));
    // The pointer is still good, so the count of 0 alone makes the call fail. It also drops the
    // earlier values: the cell shows the background and a mouse move reports nothing.
    EXPECT_EQ(m_plot.SetData(values, 0, 2, 1, TRUE), FALSE);
    EXPECT_EQ(At(50, 50), m_plot.m_crBack);
    m_plot.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(m_parent.seen.empty());
}
