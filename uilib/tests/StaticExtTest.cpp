#include "uilib/StaticExt.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(200, 200, 200);

class StaticExt : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& l : m_labels)
            if (l->GetSafeHwnd()) l->DestroyWindow();
        PumpUntilIdle();
        QxResetSystemTables();
    }
    // A top-level label, so that system colour changes reach it.
    CStaticExt* Make(int width, int height, COLORREF background = kGrey)
    {
        auto l = std::make_unique<CStaticExt>(background);
        EXPECT_TRUE(
            l->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 50, 50, width, height, nullptr, nullptr));
        l->PrepareMemoryDC();
        m_labels.push_back(std::move(l));
        return m_labels.back().get();
    }
    static std::vector<QxTextOutRecord> Drawn(const qxtest::TextRecorder& r, const char* text)
    {
        std::vector<QxTextOutRecord> out;
        for (const auto& record : r.records)
            if (record.text == text) out.push_back(record);
        return out;
    }
    std::vector<std::unique_ptr<CStaticExt>> m_labels;
};

} // namespace

TEST_F(StaticExt, AnglesAboveAFullTurnAreReduced)
{
    CStaticExt* label = Make(100, 30);
    const struct {
        int set;
        int stored;
    } cases[] = {{725, 5}, {360, 360}, {-90, -90}, {270, 270}};
    for (const auto& c : cases) {
        label->SetAngle(c.set);
        EXPECT_EQ(label->m_nAngle, c.stored) << c.set;
        LOGFONT lf{};
        label->m_pFont->GetLogFont(&lf);
        EXPECT_EQ(lf.lfEscapement, c.stored * 10);
        EXPECT_EQ(lf.lfOrientation, c.stored * 10);
        EXPECT_EQ(lf.lfClipPrecision, c.stored > 0 ? CLIP_LH_ANGLES : 0);
    }
    EXPECT_EQ(label->SetAngle(0), 270);
}

TEST_F(StaticExt, FontSettersChangeOneFieldAndAnswerThePreviousValue)
{
    CStaticExt* label = Make(100, 30);
    EXPECT_EQ(label->SetFontHeight(-20), 15);
    EXPECT_EQ(label->SetFontWeight(700), 550);
    EXPECT_EQ(label->SetFontFace("Courier New plus a face name that is far too long").str(), "MS Sans Serif");
    LOGFONT lf{};
    label->m_pFont->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(std::string(lf.lfFaceName), std::string("Courier New plus a face name th")) << "31 characters";
}

TEST_F(StaticExt, NumbersAreColouredBySign)
{
    CStaticExt* label = Make(100, 30);
    label->m_bColorBySign = TRUE;
    const struct {
        BOOL keepMinus;
        double value;
        const char* shown;
        COLORREF color;
    } cases[] = {
        {FALSE, -3.5, "3.50", kRed},
        {TRUE, -3.5, "-3.50", kRed},
        {FALSE, 0.0, "0.00", kBlack},
        {FALSE, 12.25, "12.25", kBlack},
    };
    for (const auto& c : cases) {
        label->m_bKeepMinus = c.keepMinus;
        qxtest::TextRecorder recorder;
        label->SetNumber("%0.2f", c.value);
        const auto drawn = Drawn(recorder, c.shown);
        ASSERT_EQ(drawn.size(), 1u) << c.shown;
        EXPECT_EQ(drawn[0].color, c.color) << c.shown;
    }
}

TEST_F(StaticExt, SeveralCentredLinesAreCentredAsABlock)
{
    CStaticExt* label = Make(200, 120);
    label->SetCentered(TRUE);
    qxtest::TextRecorder recorder;
    label->SetText("Navigation\nPanel");
    const auto first = Drawn(recorder, "Navigation"), second = Drawn(recorder, "Panel");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const int top = first[0].bounds.top, bottom = second[0].bounds.bottom;
    EXPECT_LE(std::abs(top - (120 - bottom)), 1) << top << " " << bottom;
    EXPECT_GT(top, 20);
    for (const auto& line : {first[0], second[0]})
        EXPECT_LE(std::abs((line.bounds.left + line.bounds.right) / 2 - 100), 1);

    qxtest::TextRecorder single;
    label->SetText("Navigation");
    const auto one = Drawn(single, "Navigation");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].format & DT_SINGLELINE);
    EXPECT_LE(std::abs((one[0].bounds.top + one[0].bounds.bottom) / 2 - 60), 1);
}

TEST_F(StaticExt, AShadowIsDrawnOnlyInAnotherColour)
{
    CStaticExt* label = Make(100, 30);
    label->SetText("Caption");
    label->m_crShadow = kBlack; // the text colour
    {
        qxtest::TextRecorder recorder;
        label->SetShadow(TRUE);
        EXPECT_EQ(Drawn(recorder, "Caption").size(), 1u);
    }
    {
        qxtest::TextRecorder recorder;
        label->SetShadowColor(RGB(255, 255, 255));
        const auto drawn = Drawn(recorder, "Caption");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].color, RGB(255, 255, 255));
        EXPECT_EQ(drawn[0].rect.left, drawn[1].rect.left + 1) << "lower right";
        EXPECT_EQ(drawn[0].rect.top, drawn[1].rect.top + 1);
    }
    qxtest::TextRecorder recorder;
    EXPECT_EQ(label->SetShadow(TRUE), TRUE);
    EXPECT_TRUE(recorder.records.empty()) << "no redraw for the same value";
}

TEST_F(StaticExt, TheBackgroundFollowsSystemColoursOnlyWhenAsked)
{
    CStaticExt* following = Make(60, 20);
    CStaticExt* fixed = Make(60, 20);
    fixed->SetFollowSysColor(FALSE);
    following->SetText("A");
    fixed->SetText("B");
    const INT index = COLOR_BTNFACE;
    const COLORREF face = RGB(10, 120, 30);
    SetSysColors(1, &index, &face);
    EXPECT_EQ(following->m_crBack, face);
    EXPECT_EQ(QxWindowSurface(following->m_hWnd)->Pixel(58, 1), face);
    EXPECT_EQ(fixed->m_crBack, kGrey);
    EXPECT_EQ(QxWindowSurface(fixed->m_hWnd)->Pixel(58, 1), kGrey);
}

TEST_F(StaticExt, ResizingKeepsTheCornerAndRedrawsTheLargerPicture)
{
    CStaticExt* label = Make(60, 20, RGB(0, 0, 200));
    label->SetText("x");
    label->ResizeBy(nullptr, 40, 10);
    RECT r{};
    label->GetWindowRect(&r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 30);
    EXPECT_EQ(QxWindowSurface(label->m_hWnd)->Pixel(98, 28), RGB(0, 0, 200));
}

TEST_F(StaticExt, WithoutAColourTheLabelTakesTheButtonFace)
{
    CStaticExt label;
    EXPECT_EQ(label.m_crBack, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(label.m_crText, kBlack);
}

TEST_F(StaticExt, ItsWindowTextIsTheTextItDraws)
{
    CStaticExt* label = Make(100, 30);
    ::SetWindowText(label->m_hWnd, "from the template");
    char buffer[64] = {};
    EXPECT_EQ(::GetWindowText(label->m_hWnd, buffer, sizeof buffer), 17);
    EXPECT_STREQ(buffer, "from the template") << "never given a text, it keeps its window's";
    label->SetText("  Navigation");
    EXPECT_EQ(::GetWindowTextLength(label->m_hWnd), 12);
    EXPECT_EQ(::GetWindowText(label->m_hWnd, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "  Navigation");
    char small[5] = {};
    EXPECT_EQ(::GetWindowText(label->m_hWnd, small, sizeof small), 4);
    EXPECT_STREQ(small, "  Na") << "cut to the buffer, ended";
}
