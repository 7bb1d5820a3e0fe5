/*
 * Drives the customize dialog from inside its own modal loop. Run installs a hook, the hook hands
 * the open dialog to the test's lambda, and the lambda types into fields, switches pages and calls
 * the button handlers. The dialog works on the fixture's names, colours and periods through the
 * pointers in m_data, so tests check those members after Run or, where a change applies at once,
 * within the lambda. The line width and the volume rule travel through members of the dialog
 * instead. Message boxes, the colour dialog and drawn text are caught by a recorder and by hooks.
 */
#include "graphs/CustomizeTechGraphDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "graphs/GraphsResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class CustomizeTechGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        QxRegisterFakeQXControls();
        for (int i = 0; i < 30; ++i) {
            CString name;
            name.Format("Entry %d", i);
            m_names.push_back(name);
            m_colors.push_back(RGB(8 * i, 4 * i, 255 - 8 * i));
        }
        // The last two entries are the ends of the preview's gradient; the colour list shows only
        // the 28 before them.
        m_names[28] = "Graph Top";
        m_names[29] = "Graph Bottom";
        m_colors[28] = RGB(255, 255, 255);
        m_colors[29] = RGB(0, 128, 255);
        // These are pointers, so a test may change names, colours or periods before Run and read
        // the results afterwards without filling m_data again.
        m_data = {&m_names, &m_colors, &m_record, &m_ma3Period, &m_ma3Type, &m_zigZagAngle};
    }
    void TearDown() override { QxSetModalHook({}); }

    // Runs the dialog; inside calls `inside` once with the dialog (other modal windows go to
    // `nested`); answers the dialog's result.
    INT_PTR Run(const std::function<void(CCustomizeTechGraphDlg&)>& inside,
                const std::function<void(HWND)>& nested = {})
    {
        bool seen = false;
        QxSetModalHook([&](HWND d) {
            // FromHandlePermanent finds only windows that have a C++ object in the permanent map,
            // so a window without one gives null and goes to nested, as does one of another class.
            auto* dialog = dynamic_cast<CCustomizeTechGraphDlg*>(CWnd::FromHandlePermanent(d));
            if (!dialog) {
                if (nested) nested(d);
                return;
            }
            if (seen) return;
            // Set before the call so that the hook, if called again for this dialog while the
            // lambda runs, does not enter it twice.
            seen = true;
            inside(*dialog);
        });
        CCustomizeTechGraphDlg dialog(&m_data, nullptr);
        dialog.m_nLineWidth = m_lineWidth;
        dialog.m_nVolumeFillRule = 1;
        const INT_PTR result = dialog.DoModal();
        QxSetModalHook({});
        // Without this, a hook that never met the dialog would skip the lambda's checks and the
        // test could still pass.
        EXPECT_TRUE(seen);
        m_lineWidth = dialog.m_nLineWidth;
        return result;
    }
    static CString Text(CDialog& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text;
    }

    comtest::ComScope m_com;
    std::vector<CString> m_names;
    std::vector<COLORREF> m_colors;
    TTupleInfo<double> m_record;
    int m_ma3Period = 100;
    int m_ma3Type = 4;
    int m_zigZagAngle = 0;
    int m_lineWidth = 2;
    stTechGraphCustomizeData m_data;
};

TEST_F(CustomizeTechGraph, AValueOutOfRangeKeepsTheDialogOpenWithItsPageInFront)
{
    // Each refused value is one above the upper limit and each accepted value is the limit itself,
    // so the limit counts as allowed.
    struct Case {
        int page;
        int id;
        const char* refused;
        const char* accepted;
        const char* message;
    } cases[] = {
        {CCustomizeTechGraphDlg::kIndicatorsPage, IDC_TG_STOCH1, "11", "10", "between 2 and 10"},
        {CCustomizeTechGraphDlg::kIndicatorsPage, IDC_TG_ZIGZAG, "81%", "80%", "between 1 and 80"},
        {CCustomizeTechGraphDlg::kMovingAveragesPage, IDC_TG_MA3PERIOD, "201", "200", "between 2 and 200"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of one covers the refusal and shows that the
        // accepted value raises no message.
        ScopedMessageBoxRecorder boxes;
        const INT_PTR result = Run([&](CCustomizeTechGraphDlg& d) {
            CEditTechGraphBaseDlg* page = d.GetPage(c.page);
            page->SetDlgItemText(c.id, c.refused);
            // With another page brought to the front, OnOK has to switch back to the page with the
            // bad field and focus that field.
            d.ShowPage(CCustomizeTechGraphDlg::kAppearancePage);
            d.OnOK();
            ASSERT_TRUE(::IsWindow(d.m_hWnd)) << c.refused;
            EXPECT_EQ(d.GetSelectedPage(), c.page);
            EXPECT_TRUE(page->IsWindowVisible());
            EXPECT_FALSE(d.m_Appearance.IsWindowVisible());
            EXPECT_EQ(::GetFocus(), page->GetDlgItem(c.id)->GetSafeHwnd());
            page->SetDlgItemText(c.id, c.accepted);
            d.OnOK();
        });
        EXPECT_EQ(result, IDOK) << c.accepted;
        ASSERT_EQ(boxes.Count(), 1u) << c.refused;
        EXPECT_GE(boxes.Calls()[0].text.Find(c.message), 0) << boxes.Calls()[0].text.GetString();
    }
    EXPECT_EQ(m_record.StochasticPeriod1, 10);
    // The field holds per cent, the record a fraction: 80% is stored as 0.80. The results of
    // earlier cases survive the later runs because all of them work on the same record.
    EXPECT_DOUBLE_EQ(m_record.ZigZagThreshold, 0.80);
    EXPECT_EQ(m_ma3Period, 200);
}

TEST_F(CustomizeTechGraph, MacdPeriodsAreOrderedTheOtherPairsAreNot)
{
    const INT_PTR result = Run([&](CCustomizeTechGraphDlg& d) {
        const std::pair<int, const char*> typed[] = {
            {IDC_TG_MACD1, "26"},     {IDC_TG_MACD2, "12"},   {IDC_TG_MACDH1, "30"}, {IDC_TG_MACDH2, "8"},
            {IDC_TG_CHAIKIN1, "20"},  {IDC_TG_CHAIKIN2, "5"}, {IDC_TG_STOCH1, "9"},  {IDC_TG_STOCH2, "4"},
            {IDC_TG_BBOFFSET, "2.5"}, {IDC_TG_AROON, "21"},
        };
        for (const auto& t : typed)
            d.m_Indicators.SetDlgItemText(t.first, t.second);
        d.OnOK();
    });
    ASSERT_EQ(result, IDOK);
    // The pairs typed in reverse, 26 and 12, 30 and 8, come back with the smaller period first.
    EXPECT_EQ(m_record.MacdPeriod1, 12);
    EXPECT_EQ(m_record.MacdPeriod2, 26);
    EXPECT_EQ(m_record.MacdhPeriod1, 8);
    EXPECT_EQ(m_record.MacdhPeriod2, 30);
    // These two pairs keep the order in which they were typed, 20 and 5, 9 and 4.
    EXPECT_EQ(m_record.ChaikinPeriod1, 20);
    EXPECT_EQ(m_record.ChaikinPeriod2, 5);
    EXPECT_EQ(m_record.StochasticPeriod1, 9);
    EXPECT_EQ(m_record.StochasticPeriod2, 4);
    EXPECT_DOUBLE_EQ(m_record.BollingerOffset, 2.5);
    EXPECT_EQ(m_record.AroonPeriod, 21);
}

TEST_F(CustomizeTechGraph, TheThresholdShowsInPerCentAndComesBackUnchanged)
{
    // 0.29 * 100 is 28.999999999999996 in double arithmetic, so plain truncation would show 28%
    // and bring back 0.28 on OK.
    m_record.ZigZagThreshold = 0.29;
    m_record.BollingerOffset = 2.5;
    const INT_PTR result = Run([&](CCustomizeTechGraphDlg& d) {
        EXPECT_EQ(Text(d.m_Indicators, IDC_TG_ZIGZAG), CString("29%"));
        EXPECT_EQ(Text(d.m_Indicators, IDC_TG_BBOFFSET), CString("2.50"));
        EXPECT_EQ(Text(d.m_Indicators, IDC_TG_RSI), CString("14"));
        d.OnOK();
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(m_record.ZigZagThreshold, 0.29);
    EXPECT_DOUBLE_EQ(m_record.BollingerOffset, 2.5);
}

TEST_F(CustomizeTechGraph, DefaultsResetTheShownPageOnly)
{
    m_record.RsiPeriod = 33;
    m_record.ZigZagThreshold = 0.05;
    // The selection has to survive OnDefaults, so a reset may not simply assign a fresh record.
    m_record.Select(81, TRUE);
    m_record.MA1Period = 7;
    m_record.MA1Type = 3;
    m_ma3Period = 60;
    Run([&](CCustomizeTechGraphDlg& d) {
        EXPECT_TRUE(d.m_Defaults.IsWindowVisible());
        d.OnDefaults(); // the indicators page is in front
        // OnDefaults writes to the record at once, without waiting for OK, and refreshes the
        // page's fields.
        EXPECT_EQ(m_record.RsiPeriod, 14);
        EXPECT_DOUBLE_EQ(m_record.ZigZagThreshold, 0.18);
        EXPECT_EQ(m_record.Selection[81], 1);
        EXPECT_EQ(m_record.MA1Period, 7);
        EXPECT_EQ(m_record.MA1Type, 3);
        EXPECT_EQ(m_ma3Period, 60);
        EXPECT_EQ(Text(d.m_Indicators, IDC_TG_RSI), CString("14"));
        EXPECT_EQ(Text(d.m_Indicators, IDC_TG_ZIGZAG), CString("18%"));

        d.ShowPage(CCustomizeTechGraphDlg::kMovingAveragesPage);
        d.OnDefaults();
        EXPECT_EQ(m_record.MA1Period, 30);
        EXPECT_EQ(m_record.MA2Period, 50);
        EXPECT_EQ(m_ma3Period, 100);
        const int types[] = {1, 0, 4};
        const int ids[] = {IDC_TG_MA1TYPE, IDC_TG_MA2TYPE, IDC_TG_MA3TYPE};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(::SendDlgItemMessage(d.m_MovingAverages.m_hWnd, ids[i], CB_GETCURSEL, 0, 0), types[i]);
        EXPECT_EQ(Text(d.m_MovingAverages, IDC_TG_MA3PERIOD), CString("100"));
        EXPECT_EQ(m_record.RsiPeriod, 14);

        // Appearance has no defaults.
        d.ShowPage(CCustomizeTechGraphDlg::kAppearancePage);
        EXPECT_FALSE(d.m_Defaults.IsWindowVisible());
        d.ShowPage(CCustomizeTechGraphDlg::kIndicatorsPage);
        EXPECT_TRUE(d.m_Defaults.IsWindowVisible());
    });
}

TEST_F(CustomizeTechGraph, TheColourListShowsTwentyEightBoldRowsReadableOnTheirColour)
{
    // Text is black above a grey level of 200 and white at 200 or below. The level is the plain
    // mean of the parts: yellow gives (255 + 255 + 0) / 3 = 170 and so white text, where a
    // brightness-weighted grey of about 226 would give black.
    m_colors[0] = RGB(250, 250, 250);
    m_colors[1] = RGB(10, 10, 10);
    m_colors[2] = RGB(201, 201, 201); // grey level 201
    m_colors[3] = RGB(200, 200, 200); // grey level 200
    m_colors[4] = RGB(255, 255, 0);   // grey level 170
    Run([&](CCustomizeTechGraphDlg& d) {
        CListCtrlExt& list = d.m_Appearance.m_ColorList;
        ASSERT_EQ(list.GetItemCount(), 28);
        EXPECT_EQ(d.m_Appearance.m_nListedColors, 28);
        d.ShowPage(CCustomizeTechGraphDlg::kAppearancePage);
        struct Drawn {
            COLORREF color;
            LONG weight;
        };
        std::map<CString, Drawn> drawn;
        QxSetTextOutHook([&](const QxTextOutRecord& r) {
            // The font is read inside the hook, while it is still selected into the DC that draws
            // the row.
            LOGFONT font{};
            ::GetObject(::GetCurrentObject(r.dc, OBJ_FONT), sizeof font, &font);
            drawn[r.text] = {r.color, font.lfWeight};
        });
        list.Invalidate(TRUE);
        // UpdateWindow paints before it returns, so the visible rows are recorded while the hook
        // is set. The page had to be shown first, since a hidden window is not painted.
        list.UpdateWindow();
        QxSetTextOutHook({});
        const std::pair<int, COLORREF> expected[] = {{0, RGB(0, 0, 0)},
                                                     {1, RGB(255, 255, 255)},
                                                     {2, RGB(0, 0, 0)},
                                                     {3, RGB(255, 255, 255)},
                                                     {4, RGB(255, 255, 255)}};
        for (const auto& e : expected) {
            ASSERT_TRUE(drawn.count(m_names[e.first])) << e.first;
            EXPECT_EQ(drawn[m_names[e.first]].color, e.second) << e.first;
            EXPECT_EQ(drawn[m_names[e.first]].weight, FW_BOLD) << e.first;
            EXPECT_EQ(list.GetCell(e.first, 0)->crBk, m_colors[e.first]);
        }
        EXPECT_FALSE(drawn.count("Graph Top"));
        EXPECT_FALSE(drawn.count("Graph Bottom"));
    });
}

TEST_F(CustomizeTechGraph, TheSelectedTabDropsFivePixelsInBold)
{
    Run([&](CCustomizeTechGraphDlg& d) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
        // The font starts at normal weight, so bold text in the record can only come from
        // DrawTabItem.
        CFont* old = dc.SelectObject(&font);
        for (UINT state : {static_cast<UINT>(ODS_SELECTED), 0u}) {
            DRAWITEMSTRUCT item{};
            item.hDC = dc.GetSafeHdc();
            item.itemID = 2;
            item.itemState = state;
            item.rcItem = {10, 20, 110, 40};
            std::vector<std::pair<QxTextOutRecord, LONG>> drawn;
            QxSetTextOutHook([&](const QxTextOutRecord& r) {
                LOGFONT f{};
                ::GetObject(::GetCurrentObject(r.dc, OBJ_FONT), sizeof f, &f);
                drawn.push_back({r, f.lfWeight});
            });
            d.DrawTabItem(&item);
            QxSetTextOutHook({});
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].first.text, CString("Appearance"));
            EXPECT_EQ(drawn[0].first.rect.top, state ? 25 : 24);
            EXPECT_EQ(drawn[0].second, state ? FW_BOLD : FW_NORMAL);
            EXPECT_TRUE(drawn[0].first.format & DT_CENTER);
        }
        // The DC gets its own font back, so that the test's font is not destroyed while still
        // selected.
        dc.SelectObject(old);
    });
}

TEST_F(CustomizeTechGraph, TheColourDialogRecoloursARowOrOnlyDeselectsIt)
{
    // The nested lambda reads this by reference each time the colour dialog opens, so changing it
    // later turns the answer from OK to Cancel.
    bool answerOk = true;
    Run(
        [&](CCustomizeTechGraphDlg& d) {
            CListCtrlExt& list = d.m_Appearance.m_ColorList;
            d.ShowPage(CCustomizeTechGraphDlg::kAppearancePage);
            // Scrolled by five rows so that a list that jumps back to the top after an edit would
            // be noticed.
            list.Scroll(CSize(0, 5 * CEditTechGraphAppearance::kRowHeight));
            const int top = list.GetTopIndex();
            EXPECT_EQ(top, 5);
            list.SelectItem(7, FALSE);
            // The colour dialog opens, is answered by the nested lambda and closes within this
            // call, so the result can be checked right after it.
            d.m_Appearance.EditListColor();
            EXPECT_EQ(m_colors[7], RGB(1, 2, 3));
            EXPECT_EQ(list.GetCell(7, 0)->crBk, RGB(1, 2, 3));
            EXPECT_EQ(list.GetCell(7, 0)->crText, RGB(255, 255, 255));
            EXPECT_EQ(list.GetTopIndex(), top);
            EXPECT_FALSE(list.IsItemSelected(7));

            answerOk = false;
            const COLORREF before = m_colors[8];
            list.SelectItem(8, FALSE);
            d.m_Appearance.EditListColor();
            EXPECT_EQ(m_colors[8], before);
            EXPECT_EQ(list.GetCell(8, 0)->crBk, before);
            EXPECT_FALSE(list.IsItemSelected(8));
        },
        [&](HWND colour) {
            ::SendMessage(colour, QXCDM_SETCOLOR, 0, RGB(1, 2, 3));
            ::SendMessage(colour, WM_COMMAND, answerOk ? IDOK : IDCANCEL, 0);
        });
}

TEST_F(CustomizeTechGraph, ThePreviewRepeatsItsFirstCurveOverTheGradient)
{
    // Both ends of the gradient have a blue of 255, so a pixel of this colour, with blue 0, cannot
    // come from the background.
    m_colors[0] = RGB(200, 0, 0);
    std::vector<std::vector<COLORREF>> pictures;
    for (int run = 0; run < 2; ++run)
        Run([&](CCustomizeTechGraphDlg& d) {
            CTechAnalysisWnd& preview = d.m_Appearance.m_Preview;
            RECT client{};
            preview.GetClientRect(&client);
            // A failed ASSERT leaves only the lambda and adds no picture, which the size check
            // after the loop catches.
            ASSERT_GT(client.right, 10);
            ASSERT_GT(client.bottom, 10);
            std::vector<COLORREF> picture;
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x)
                    picture.push_back(preview.m_MemDC.GetPixel(x, y));
            pictures.push_back(picture);
            // The gradient runs from Graph Top to Graph Bottom; the curve keeps 3 pixels off the edges.
            EXPECT_EQ(preview.m_MemDC.GetPixel(1, 0), RGB(255, 255, 255));
            const COLORREF bottom = preview.m_MemDC.GetPixel(1, client.bottom - 1);
            EXPECT_NEAR(GetRValue(bottom), 0, 8);
            EXPECT_NEAR(GetGValue(bottom), 128, 8);
            EXPECT_NEAR(GetBValue(bottom), 255, 8);
            int curve = 0;
            for (COLORREF c : picture)
                curve += c == RGB(200, 0, 0);
            EXPECT_GT(curve, client.right / 2);
        });
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(CustomizeTechGraph, OKTakesTheLineWidthAndTheVolumeRule)
{
    int rule = -1;
    const INT_PTR result = Run([&](CCustomizeTechGraphDlg& d) {
        EXPECT_EQ(Text(d.m_Appearance, IDC_TG_LINEWIDTH), CString("2"));
        EXPECT_EQ(d.m_Appearance.m_VolumeBar.GetCurSel(), 1);
        d.m_Appearance.SetDlgItemText(IDC_TG_LINEWIDTH, "4");
        d.m_Appearance.m_VolumeBar.SetCurSel(2);
        d.OnOK();
        // Read here because the dialog is local to Run, which copies back only the line width.
        rule = d.m_nVolumeFillRule;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_lineWidth, 4);
    EXPECT_EQ(rule, 2);
}

} // namespace
