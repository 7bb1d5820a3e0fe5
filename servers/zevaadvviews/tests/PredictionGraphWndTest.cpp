/*
 * Drives a real prediction graph window, child of an equally large popup, with the fixture's fake
 * engines and checks its series arrays, price and volume ranges, labels and painted pixels. Bars
 * go from the fake book through LoadSeries into the window's arrays, SizeLines then sizes the
 * lines, the tests fill them, and the two pane drawings turn them into pixels. Loading and sizing
 * have to come before drawing. Colours are read back from the window's memory DC, and expected
 * positions are worked out from the plot rectangle, split ratio and margins that the window holds.
 */
#include "servers/zevaadvviews/PredictionGraphWnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"

namespace {

using predgraph::Engines;

constexpr int kWidth = 600, kHeight = 400;

class PredictionGraphWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
        ASSERT_TRUE(graph.CreateEx(0, CPredictionGraphWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0,
                                   kWidth, kHeight, parent.m_hWnd, reinterpret_cast<HMENU>(2018)));
        graph.SetOwner(nullptr);
        graph.SetSources(&e.container, nullptr);
    }
    // The child goes before its parent, and both go while the engines given to SetSources still
    // exist, since the fixture's members are destroyed only after TearDown.
    void TearDown() override
    {
        graph.DestroyWindow();
        parent.DestroyWindow();
    }
    // Loads bars history bars beyond the lead-in and fills the lines as the view does.
    void Load(int bars)
    {
        e.book->MakeDaily(bars);
        ASSERT_TRUE(graph.LoadSeries());
        // The first 150 bars are the lead-in, so bars must exceed 150 for anything to show. With
        // 250 bars h is 100, and the line starts at close 100 + 150 = 250.
        const int h = bars - 150;
        graph.SizeLines(kMaxPredictionLines, h, kPredictionFutureSlots, 0);
        std::copy_n(graph.m_pClose + 150, h, graph.m_PriceLine.m_pValues);
        if (graph.m_pVolume) std::copy_n(graph.m_pVolume + 150, h, graph.m_VolumeLine.m_pValues);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(graph.m_MemDC.GetSafeHdc(), x, y); }
    // Whether the colour shows anywhere in the column between two heights.
    bool ColumnHolds(int x, int top, int bottom, COLORREF colour) const
    {
        for (int y = top; y < bottom; ++y)
            if (At(x, y) == colour) return true;
        return false;
    }
    void Redraw(int mode, int count, const int* list)
    {
        // The background comes first so that colours left by an earlier drawing don't count; a
        // test that draws twice and then expects a colour to be gone relies on it.
        graph.RepaintBackground(FALSE);
        graph.DrawPricePane(mode, count, list);
        graph.DrawVolumePane(mode, count, list);
    }

    Engines e;
    CWnd parent;
    CPredictionGraphWnd graph;
};

TEST_F(PredictionGraphWndTest, AReloadWithFewerEntriesKeepsTheArraysAndAGainedVolumeMakesThemAnew)
{
    e.book->MakeDaily(300, false);
    ASSERT_TRUE(graph.LoadSeries());
    EXPECT_EQ(graph.GetCapacity(), 300 + 215);
    EXPECT_EQ(graph.m_pVolume, nullptr);
    // Kept to compare addresses: the same pointer after the shorter reload shows that the array
    // was reused, not merely refilled with equal values.
    const float* closes = graph.m_pClose;
    e.book->MakeDaily(250, false);
    ASSERT_TRUE(graph.LoadSeries());
    EXPECT_EQ(graph.m_pClose, closes);
    EXPECT_EQ(graph.GetCapacity(), 300 + 215);
    EXPECT_EQ(graph.m_nEntries, 250);
    EXPECT_EQ(graph.m_pClose[249], 349.0f);
    e.book->MakeDaily(250, true);
    ASSERT_TRUE(graph.LoadSeries());
    // The arrays are sized afresh here, to 250 + 215 = 465, where the reload without volume had
    // kept 515.
    EXPECT_EQ(graph.GetCapacity(), 250 + 215);
    ASSERT_NE(graph.m_pVolume, nullptr);
    EXPECT_EQ(graph.m_pVolume[10], 1100.0f);
    e.book->MakeDaily(0);
    EXPECT_FALSE(graph.LoadSeries());
}

TEST_F(PredictionGraphWndTest, FutureTimesFollowTheCalendarOfTheSymbolsMarket)
{
    predgraph::ScopedLocalZone zone("America/New_York");
    // The fixed clock is global to the process, unlike the zone, which the scoped object restores;
    // it has to be cleared again before other tests run.
    QxSetFixedNow(CTime(2023, 6, 1, 12, 0, 0).GetTime());
    // Fewer than 90 bars: no future times.
    e.book->MakeDaily(60);
    ASSERT_TRUE(graph.LoadSeries());
    EXPECT_TRUE(std::all_of(graph.m_pTimes + 60, graph.m_pTimes + 150, [](__int64 t) { return t == 0; }));

    // A stock's daily bars go on on weekdays only, after the last bar.
    e.book->MakeDaily(200);
    ASSERT_TRUE(graph.LoadSeries());
    for (int i = 200; i < 290; ++i) {
        const CTime t(graph.m_pTimes[i]);
        EXPECT_GT(graph.m_pTimes[i], graph.m_pTimes[i - 1]) << i;
        EXPECT_NE(t.GetDayOfWeek(), 1) << i;
        EXPECT_NE(t.GetDayOfWeek(), 7) << i;
    }

    // A forex symbol's hourly bars step by the interval, here in the middle of a week.
    e.book->stockSymbol = "EUR/USD";
    e.book->interval = 60;
    e.book->intraday = 1;
    e.book->MakeDaily(100);
    // Overwrites the weekday dates with bars a minute apart from Monday midnight. The hundredth
    // stands at 99 × 60 s = 01:39, so the first future time is 02:00; the 90 hourly steps end on
    // Thursday, clear of the weekend.
    for (size_t i = 0; i < e.book->dates.size(); ++i)
        e.book->dates[i] = CTime(2023, 3, 6, 0, 0, 0).GetTime() + static_cast<__int64>(i) * 60;
    ASSERT_TRUE(graph.LoadSeries());
    EXPECT_EQ(graph.m_pTimes[100], CTime(2023, 3, 6, 2, 0, 0).GetTime()); // the next whole hour
    for (int i = 101; i < 190; ++i)
        EXPECT_EQ(graph.m_pTimes[i] - graph.m_pTimes[i - 1], 3600) << i;
    QxClearFixedNow();
}

// The margin is computed from the plot height of the previous drawing, so the same data gives two
// ranges in a row. The span is 349 - 250 = 99; a plot 250 pixels high, for example, would add 99 ×
// 5 / 250 = 1.98 at each end.
TEST_F(PredictionGraphWndTest, TheFirstDrawingHasNoRangeMarginAndTheNextWidensItByFivePixels)
{
    Load(250); // closes 250 .. 349 shown
    graph.DrawPricePane(0, 0, nullptr);
    EXPECT_FLOAT_EQ(graph.m_fPriceMin, 250.0f);
    EXPECT_FLOAT_EQ(graph.m_fPriceMax, 349.0f);
    const int height = graph.m_rcPlot.Height();
    ASSERT_GT(height, 0);
    graph.DrawPricePane(0, 0, nullptr);
    const float pad = static_cast<float>(RoundToDecimals(99.0 * 5 / height, 2));
    EXPECT_FLOAT_EQ(graph.m_fPriceMin, 250.0f - pad);
    EXPECT_FLOAT_EQ(graph.m_fPriceMax, 349.0f + pad);
}

TEST_F(PredictionGraphWndTest, BarTypesWithoutOpensDrawTheCloseLineOverTheRangeOfHighsAndLows)
{
    e.book->MakeDaily(250, true, false);
    ASSERT_TRUE(graph.LoadSeries());
    graph.SizeLines(kMaxPredictionLines, 100, kPredictionFutureSlots, 0);
    // Only the line is flattened; the highs and lows still come from the book, 349 + 2 = 351 and
    // 250 - 2 = 248, so the range shows which of the two it was taken from.
    std::fill_n(graph.m_PriceLine.m_pValues, 100, 300.0f); // a flat close line
    graph.m_nGraphType = 1;
    graph.DrawPricePane(0, 0, nullptr);
    EXPECT_FLOAT_EQ(graph.m_fPriceMax, 351.0f); // the highest high
    EXPECT_FLOAT_EQ(graph.m_fPriceMin, 248.0f); // the lowest low
    // The flat line crosses the plot's first slots at the height of 300.
    const CRect& p = graph.m_rcPlot;
    // Heights map linearly, the maximum at the plot's top: 52 / 103 puts 300 just above the
    // middle. The search allows one pixel either way for rounding.
    const int y = static_cast<int>(p.bottom + (300.0 - 248.0) / (351.0 - 248.0) * (p.top - p.bottom));
    const int x = p.left + 20;
    EXPECT_TRUE(ColumnHolds(x, y - 1, y + 2, kDefaultCloseColor));
}

TEST_F(PredictionGraphWndTest, MarkersStandAtTheLastBarAndThePeriodStartsInBothPanes)
{
    Load(350); // H = 200, 290 slots
    e.optimizer->evaluationPeriod = 40;
    e.networks->testEntries = 60;
    Redraw(0, 0, nullptr);
    const CRect& p = graph.m_rcPlot;
    // Counting back from the last bar, green is 199, yellow 199 - 40 = 159 and red 159 - 60 = 99.
    const TPeriodMarkers k = CalcPeriodMarkers(290, 40, 60);
    const auto priceX = [&](int slot) {
        return PriceMarkerX(p.left, p.right, slot, 290, graph.m_dSlotWidth);
    };
    // Between the frame and the plot only the markers draw.
    const int above = p.top - 3;
    EXPECT_EQ(At(priceX(k.green), above), kMarkerGreen);
    EXPECT_EQ(At(priceX(k.yellow), above), kMarkerYellow);
    EXPECT_EQ(At(priceX(k.red), above), kMarkerRed);

    // A test period from slot 0: no red marker in the price pane, all three below.
    e.networks->testEntries = 159;
    Redraw(0, 0, nullptr);
    const TPeriodMarkers late = CalcPeriodMarkers(290, 40, 159);
    ASSERT_EQ(late.red, 0);
    for (int x = p.left; x < p.right; ++x)
        EXPECT_NE(At(x, above), kMarkerRed) << x;
    RECT r{};
    graph.GetScaledClientRect(&r, TRUE, FALSE);
    // The plot rectangle describes the price pane, so the volume pane's area is worked out here
    // from the split ratio, axis width, gap and margins.
    const int volumeTop = static_cast<int>((1 - graph.m_dSplitRatio) * r.bottom) + 10;
    const int left = static_cast<int>(r.left + graph.m_dLeftAxisWidth + graph.m_dMargin);
    const int width = static_cast<int>(r.right - graph.m_dRightGap - graph.m_dMargin) - left;
    for (const auto& [slot, colour] :
         {std::pair{late.green, kMarkerGreen}, std::pair{late.yellow, kMarkerYellow},
          std::pair{late.red, kMarkerRed}})
        EXPECT_TRUE(ColumnHolds(VolumeMarkerX(left, width, slot, 290), volumeTop, r.bottom - 15, colour))
            << slot;
}

TEST_F(PredictionGraphWndTest, AVolumePaneBelowElevenPixelsShowsItsFrameOnly)
{
    Load(350);
    RECT r{};
    graph.GetScaledClientRect(&r, TRUE, FALSE);
    const int left = static_cast<int>(r.left + 40), right = static_cast<int>(r.right - 20);
    const auto barsIn = [&](int top, int bottom) {
        for (int x = left; x < right; x += 3)
            if (ColumnHolds(x, top, bottom, kVolumeBarColor)) return true;
        return false;
    };
    Redraw(0, 0, nullptr);
    // Finding bars at the initial split shows that the scan works, which gives the later negative
    // result its meaning.
    EXPECT_TRUE(barsIn(static_cast<int>(0.73 * r.bottom) + 12, r.bottom - 16));
    graph.m_dSplitRatio = 0.08; // 400 - 15 - (368 + 10) = 7 pixels
    Redraw(0, 0, nullptr);
    EXPECT_FALSE(barsIn(static_cast<int>(0.92 * r.bottom), r.bottom - 15));
}

TEST_F(PredictionGraphWndTest, VolumesAboveTenThousandAreLabelledInThousands)
{
    for (const auto& [volume, label] : {std::pair{40000.0f, "40"}, std::pair{8000.0f, "8000"}}) {
        Load(250);
        // With equal volumes the deviation is 0 and the cap equals the mean, so the range's
        // maximum is the volume itself and the top label is predictable.
        std::fill_n(graph.m_VolumeLine.m_pValues, 100, volume);
        std::vector<CString> texts;
        QxSetTextOutHook([&](const QxTextOutRecord& r) {
            // Texts starting higher up belong to the price pane and are left out, so a price label
            // can't satisfy the search.
            if (r.bounds.top > graph.m_rcPlot.bottom + 20) texts.push_back(r.text);
        });
        Redraw(0, 0, nullptr);
        // The hook holds a reference to texts, so it is removed before that vector goes out of
        // scope at the end of the pass.
        QxSetTextOutHook({});
        EXPECT_NE(std::find(texts.begin(), texts.end(), CString(label)), texts.end()) << label;
        EXPECT_FLOAT_EQ(graph.m_VolumeRange.maximum, volume);
    }
}

TEST_F(PredictionGraphWndTest, NoHistorySlotsLeaveEveryLineEmptyAndTheGraphBlank)
{
    e.book->MakeDaily(120);
    ASSERT_TRUE(graph.LoadSeries());
    // 120 bars don't fill the lead-in, so the history count is -30; the lines must come out with
    // no values at all, not even the future slots.
    graph.SizeLines(kMaxPredictionLines, 120 - 150, kPredictionFutureSlots, 0);
    EXPECT_EQ(graph.m_PriceLine.m_nCount, 0);
    EXPECT_EQ(graph.m_CombinedLine.m_nCount, 0);
    ASSERT_NE(graph.SolutionLine(0), nullptr);
    EXPECT_EQ(graph.SolutionLine(0)->m_nCount, 0);
    EXPECT_EQ(graph.SolutionLine(kMaxPredictionLines), nullptr);
    Redraw(0, 0, nullptr);
    // The centre pixel serves as the background sample; every seventh pixel of the same row must
    // match it, so a line or marker crossing there would show up.
    const COLORREF background = At(kWidth / 2, kHeight / 2);
    for (int x = 0; x < kWidth; x += 7)
        EXPECT_EQ(At(x, kHeight / 2), background) << x;
}

} // namespace
