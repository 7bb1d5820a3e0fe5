/*
 * Draws the progress control into offscreen canvases and checks single pixels and recorded texts,
 * then sends its settings through a property bag and a stream and compares what comes back. Most
 * tests take a fresh control and call its drawing directly, without a window; those about parent
 * repaints, printing or window messages create one in a host and close it at the end. Many
 * expected pixels follow from the fresh control's values, such as range 0 to 100, position 66 and
 * a blue bar running left to right, so a changed default shifts them.
 */
#include "controls/progress/ProgressCtrl.h"

#include <gtest/gtest.h>

#include "controls/common/tests/ControlTestKit.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

using qxctl::QXProgressBar;

namespace {

// The canvas is pre-filled with this colour, so a pixel that still has it was not painted.
constexpr COLORREF kProbe = RGB(10, 200, 30);
// The bar colour of a fresh control, which no test sets before comparing with it.
constexpr COLORREF kBlue = RGB(0, 0, 255);

ComPtr<CQXProgressCtrl> NewControl()
{
    return qxtest::NewInitializedControl<CQXProgressCtrl>();
}

struct Canvas : qxtest::ControlCanvas {
    Canvas(int w, int h) : ControlCanvas(w, h, kProbe) {}
};

constexpr auto Drawn = qxtest::DrawnTexts;

// Goes straight to the painting routine, past the printing path that changes the scale. The bounds
// start at 0,0, so canvas pixels and control coordinates agree.
void Draw(CQXProgressCtrl& c, Canvas& canvas, int w, int h)
{
    c.DrawControl(canvas.dc, CRect(0, 0, w, h));
}

// Position 66 of 100 on a canvas 100 wide fills columns 0 to 65, so column 66 is the first one
// showing background. With no border, the bar also reaches the top and bottom rows.
TEST(ProgressCtrl, FreshControlFillsTwoThirdsBlueFromTheLeft)
{
    auto c = NewControl();
    Canvas canvas(100, 20);
    Draw(*c, canvas, 100, 20);
    const COLORREF background = c->m_background.m_crColor;
    // Without these two checks, the background comparisons below could pass on an unpainted canvas
    // or an overlong bar.
    EXPECT_NE(background, kProbe);
    EXPECT_NE(background, kBlue);
    EXPECT_EQ(canvas.at(0, 10), kBlue);
    EXPECT_EQ(canvas.at(65, 0), kBlue);
    EXPECT_EQ(canvas.at(65, 19), kBlue);
    EXPECT_EQ(canvas.at(66, 10), background);
    EXPECT_EQ(canvas.at(99, 10), background);
    EXPECT_EQ(c->BarsInUse(), 1);
    EXPECT_EQ(c->BarCapacity(), 11);
}

TEST(ProgressCtrl, DisabledShowsGreyAndTicksButNoBarAndNoCaption)
{
    auto c = NewControl();
    c->SetTickType(QXTICKTYPE_TOP);
    c->SetCaptionType(QXCAPTION_PROGRESSPERCT);
    c->SetEnabled(FALSE);
    Canvas canvas(100, 20);
    // Has to exist before the drawing call, whose text output it collects.
    qxtest::TextRecorder text;
    Draw(*c, canvas, 100, 20);
    EXPECT_TRUE(Drawn(text).empty());
    EXPECT_EQ(canvas.at(5, 15), RGB(200, 200, 200));
    EXPECT_EQ(canvas.at(10, 0), RGB(127, 127, 127)); // the first of nine ticks at 1/10
    EXPECT_EQ(canvas.at(10, 2), RGB(127, 127, 127));
    // A mark is 3 pixels long by default, so it covers rows 0 to 2 and the grey background resumes
    // at row 3.
    EXPECT_EQ(canvas.at(10, 3), RGB(200, 200, 200));
}

TEST(ProgressCtrl, PercentageCaption)
{
    struct Case {
        LONG low, high, current;
        const char* text;
    };
    // The second case is (50 - 0) / 200 = 25%. In the third, low and high are equal, which must
    // give 0% rather than a division by zero.
    for (const Case& k : {Case{0, 100, 66, "66%"}, Case{0, 200, 50, "25%"}, Case{50, 50, 66, "0%"}}) {
        auto c = NewControl();
        c->SetCaptionType(QXCAPTION_PROGRESSPERCT);
        c->SetRangeLow(k.low);
        c->SetRangeHigh(k.high);
        c->SetProgressPosCurrent(k.current);
        Canvas canvas(100, 20);
        qxtest::TextRecorder text;
        Draw(*c, canvas, 100, 20);
        ASSERT_FALSE(Drawn(text).empty());
        // The last recorded text is the caption itself; an outline or shadow would be drawn before
        // it.
        EXPECT_EQ(Drawn(text).back().text, k.text);
        if (k.low == k.high) {
            EXPECT_NE(canvas.at(2, 2), kBlue); // an empty range draws no bar
            EXPECT_NE(canvas.at(90, 18), kBlue);
        }
    }
}

// A format is used only if it takes exactly one integer. "%s%s" takes none and "%d%% %d" takes
// two, so both appear unchanged, while "%5d%%" pads the default position 66 to five places.
TEST(ProgressCtrl, CaptionFormatTakesOnlyOneInteger)
{
    struct Case {
        const char* format;
        const char* text;
    };
    for (const Case& k : {Case{"%d of 100", "66 of 100"}, Case{"%s%s", "%s%s"}, Case{"%d%% %d", "%d%% %d"},
                          Case{"%5d%%", "   66%"}}) {
        auto c = NewControl();
        c->SetCaptionType(QXCAPTION_PROGRESSFORMAT);
        c->SetCaptionFormat(k.format);
        EXPECT_EQ(c->CaptionText(), k.text) << k.format;
    }
    auto c = NewControl();
    c->SetCaptionType(QXCAPTION_PROGRESSPOS);
    // A position below the range is still shown as it stands, with its sign.
    c->SetProgressPosCurrent(-7);
    EXPECT_EQ(c->CaptionText(), "-7");
}

// A transparent control paints no background, so with the bar turned off the probe colour must
// survive. In a window, each visible change has to make the parent repaint, because the parent
// supplies what shows through.
TEST(ProgressCtrl, TransparentKeepsThePreFillAndRefreshesTheParent)
{
    auto c = NewControl();
    c->SetTransparent(TRUE);
    c->SetDrawProgressBar(FALSE);
    Canvas canvas(100, 20);
    Draw(*c, canvas, 100, 20);
    EXPECT_EQ(canvas.at(50, 10), kProbe);
    EXPECT_EQ(canvas.at(90, 10), kProbe);

    qxtest::ControlHost host;
    const RECT r{4, 4, 104, 24};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 7, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    EXPECT_NE(static_cast<DWORD>(::GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_TRANSPARENT, 0u);
    int parentPaints = 0;
    qxtest::CountParentPaints(host, parentPaints);
    c->SetProgressPosCurrent(10);
    c->SetColorsProgress("255,0,0;0,0,255;");
    // One parent paint for the position and one for the colours.
    EXPECT_EQ(parentPaints, 2);
    c->SetProgressPosCurrent(10);
    EXPECT_EQ(parentPaints, 2); // no change, no refresh
    // The counting handler writes to a local variable, so it is removed before closing the control
    // and before that variable goes out of scope.
    host.onMessage = nullptr;
    c->CtlClose();
}

// Three marks divide the width at 1/4, 2/4 and 3/4, that is at 25, 50 and 75. At the default
// length of 3 they cover rows 0 to 2 at the top and 17 to 19 at the bottom, which is why rows 3
// and 16 must be free.
TEST(ProgressCtrl, TickMarksAtEvenFractionsOfEachSide)
{
    auto c = NewControl();
    c->SetDrawProgressBar(FALSE);
    c->SetTickCount(3);
    c->SetColorTicks(RGB(255, 0, 0));
    c->SetTickType(QXTICKTYPE_TOP_AND_BOTTOM);
    Canvas canvas(100, 20);
    Draw(*c, canvas, 100, 20);
    for (int x : {25, 50, 75}) {
        EXPECT_EQ(canvas.at(x, 0), RGB(255, 0, 0)) << x;
        EXPECT_EQ(canvas.at(x, 2), RGB(255, 0, 0)) << x;
        EXPECT_NE(canvas.at(x, 3), RGB(255, 0, 0)) << x;
        EXPECT_EQ(canvas.at(x, 19), RGB(255, 0, 0)) << x;
        EXPECT_NE(canvas.at(x, 16), RGB(255, 0, 0)) << x;
    }
    EXPECT_NE(canvas.at(30, 0), RGB(255, 0, 0));

    auto side = NewControl();
    side->SetDrawProgressBar(FALSE);
    side->SetTickCount(1);
    side->SetTickWidth(3);
    side->SetTickType(QXTICKTYPE_LEFT_AND_RIGHT);
    Canvas c2(100, 40);
    Draw(*side, c2, 100, 40);
    // A single mark on a side 40 high is centred on row 20, and width 3 spreads it over rows 19 to
    // 21. Black is the default mark colour.
    for (int y : {19, 20, 21}) {
        EXPECT_EQ(c2.at(0, y), RGB(0, 0, 0)) << y;
        EXPECT_EQ(c2.at(99, y), RGB(0, 0, 0)) << y;
    }
    EXPECT_NE(c2.at(0, 23), RGB(0, 0, 0));
}

// The ring takes rows 0 and 1, so the mark walks inwards to row 2 and its three pixels end at row
// 4.
TEST(ProgressCtrl, TicksStartInsideAThinFrame)
{
    auto c = NewControl();
    c->SetDrawProgressBar(FALSE);
    c->SetBorderStyle(QXEDGE_THIN);
    c->SetBorderWidth(2);
    c->SetColorBorder(RGB(0, 255, 0));
    c->SetTickCount(1);
    c->SetColorTicks(RGB(255, 0, 0));
    c->SetTickType(QXTICKTYPE_TOP);
    Canvas canvas(100, 20);
    Draw(*c, canvas, 100, 20);
    EXPECT_EQ(canvas.at(50, 0), RGB(0, 255, 0)); // the frame ring
    EXPECT_EQ(canvas.at(50, 2), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(50, 4), RGB(255, 0, 0));
    EXPECT_NE(canvas.at(50, 5), RGB(255, 0, 0));
}

TEST(ProgressCtrl, StackedBarsAreColumnsWhenTheFirstRunsBottomToTop)
{
    auto c = NewControl();
    c->SetUseStackedProgressBars(TRUE);
    c->SetProgressDirection(QXPROGRESSDIRECTION_BOTTOMTOTOP);
    LONG up = QXPROGRESSDIRECTION_BOTTOMTOTOP, twenty = 20;
    // The indexed methods count bars from 1, so index 2 is the second bar, which this call brings
    // into use.
    c->IndexedProgressDirection(2, &up, nullptr);
    c->IndexedProgressPosCurrent(2, &twenty, nullptr);
    Canvas canvas(100, 50);
    Draw(*c, canvas, 100, 50);
    const COLORREF bg = c->m_background.m_crColor;
    EXPECT_EQ(canvas.at(25, 48), kBlue);
    // The bar is 33 pixels high and so begins at row 17: row 20 is filled and row 10 is not.
    EXPECT_EQ(canvas.at(25, 20), kBlue); // 66 % of 50 from the bottom
    EXPECT_EQ(canvas.at(25, 10), bg);
    EXPECT_EQ(canvas.at(75, 48), kBlue);
    // Here 20 % of 50 is 10 pixels, so the fill begins at row 40.
    EXPECT_EQ(canvas.at(75, 30), bg); // the second column holds 20 %

    // One vertical bar fills from the bottom up to its position.
    auto up75 = NewControl();
    up75->SetProgressDirection(QXPROGRESSDIRECTION_BOTTOMTOTOP);
    up75->SetProgressPosCurrent(75);
    Canvas tall(20, 100);
    Draw(*up75, tall, 20, 100);
    EXPECT_EQ(tall.at(10, 99), kBlue);
    EXPECT_EQ(tall.at(10, 25), kBlue);
    // Position 75 leaves 25 rows empty at the top, rows 0 to 24, and row 25 is the first one
    // filled.
    EXPECT_EQ(tall.at(10, 24), up75->m_background.m_crColor);

    // Left to right, the same two bars are rows.
    auto rows = NewControl();
    rows->SetUseStackedProgressBars(TRUE);
    rows->IndexedProgressPosCurrent(2, &twenty, nullptr);
    Canvas c2(100, 50);
    Draw(*rows, c2, 100, 50);
    // The upper row is filled to column 65 and the lower one, at 20 %, to column 19, so columns 60
    // and 10 tell the two apart.
    EXPECT_EQ(c2.at(60, 10), kBlue);
    EXPECT_EQ(c2.at(60, 40), rows->m_background.m_crColor);
    EXPECT_EQ(c2.at(10, 40), kBlue);
}

// A shadow in the text's own colour is left out, giving one text drawn; a white shadow behind
// black text gives two, the shadow first and the caption last.
TEST(ProgressCtrl, AutoShadowWithTheTextColourDrawsNoShadow)
{
    struct Case {
        COLORREF shadow;
        size_t draws;
    };
    for (const Case& k : {Case{RGB(0, 0, 0), 1}, Case{RGB(255, 255, 255), 2}}) {
        auto c = NewControl();
        c->SetForeColor(RGB(0, 0, 0));
        c->SetColorTextShadow(k.shadow);
        c->SetCaptionType(QXCAPTION_PROGRESSPOS);
        Canvas canvas(100, 20);
        qxtest::TextRecorder text;
        Draw(*c, canvas, 100, 20);
        const auto drawn = Drawn(text);
        ASSERT_EQ(drawn.size(), k.draws);
        EXPECT_EQ(drawn.back().color, RGB(0, 0, 0));
        if (k.draws == 2) {
            EXPECT_EQ(drawn.front().color, k.shadow);
        }
    }
}

TEST(ProgressCtrl, PrintingDoublesTheScaleAndReturnsItToOne)
{
    qxtest::ControlHost host;
    auto c = NewControl();
    const RECT r{0, 0, 100, 20};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 7, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    c->SetDrawProgressBar(FALSE);
    c->SetTickCount(1);
    c->SetTickType(QXTICKTYPE_TOP);
    c->SetColorTicks(RGB(255, 0, 0));
    const HDC printer = QxCreatePrinterDC("", 400, 200);
    ASSERT_NE(printer, nullptr);
    CDC dc;
    dc.Attach(printer);
    // IsPrinting reports this flag, and attaching a handle does not set it by itself. The drawing
    // code relies on it for its unit conversion and for the wide-pen marks.
    dc.m_bPrinting = TRUE;
    ASSERT_GT(dc.StartDoc("ticks"), 0);
    dc.StartPage();
    RECT page{0, 0, 200, 40};
    c->DrawProgress(&dc, &page);
    // The scale must be back at 1.0 after the call, or the next screen paint would come out at
    // twice the size.
    EXPECT_EQ(c->m_dScale, 1.0);
    EXPECT_EQ(c->Bar(0).scale, 2.0);                // the bar drew at the printing scale
    // The mark stands at half of 200 and covers rows 0 to 5, so row 6 must be free.
    EXPECT_EQ(dc.GetPixel(100, 5), RGB(255, 0, 0)); // a tick 3 x 2 long
    EXPECT_NE(dc.GetPixel(100, 6), RGB(255, 0, 0));
    dc.EndPage();
    dc.EndDoc();
    dc.DeleteDC();
    c->CtlClose();
}

TEST(ProgressCtrl, PrintingDoublesTheCornerRadii)
{
    qxtest::ControlHost host;
    auto c = NewControl();
    const RECT r{0, 0, 100, 20};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 7, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    c->SetDrawProgressBar(FALSE);
    c->SetBorderStyle(QXEDGE_THIN);
    c->SetCurvedBorder(TRUE);
    c->SetColorBorder(RGB(255, 0, 0));
    // On screen the rounding leaves the top edge after three pixels.
    Canvas screen(100, 20);
    Draw(*c, screen, 100, 20);
    EXPECT_NE(screen.at(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(screen.at(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(screen.at(50, 0), RGB(255, 0, 0));

    const HDC printer = QxCreatePrinterDC("", 400, 200);
    ASSERT_NE(printer, nullptr);
    CDC dc;
    dc.Attach(printer);
    dc.m_bPrinting = TRUE;
    ASSERT_GT(dc.StartDoc("radii"), 0);
    dc.StartPage();
    RECT page{0, 0, 200, 40};
    c->DrawProgress(&dc, &page);
    // At twice the radii it leaves it after six, with a ring twice as wide.
    EXPECT_NE(dc.GetPixel(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(7, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(50, 1), RGB(255, 0, 0));
    // The default ring is 1 pixel wide and prints as 2, covering rows 0 and 1.
    EXPECT_NE(dc.GetPixel(50, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(100, 0), RGB(255, 0, 0));
    EXPECT_EQ(c->m_dScale, 1.0);
    dc.EndPage();
    dc.EndDoc();
    dc.DeleteDC();
    c->CtlClose();
}

struct TickShape {
    LONG type, custom;
};

// Position 50 on a canvas 200 wide puts the edge at column 100, and the bar itself is off so that
// only the tick paints. A 12 by 14 shape around (100,15) must touch the 5 by 5 square at its
// centre and stay clear of columns 75 and 125, whichever way it is turned.
TEST(ProgressCtrl, EveryTickShapeSitsOnTheLeadingEdge)
{
    const TickShape shapes[] = {
        {QXPROGRESSTICKTYPE_LINE, 0},
        {QXPROGRESSTICKTYPE_RECTANGLE, 0},
        {QXPROGRESSTICKTYPE_CIRCLE, 0},
        {QXPROGRESSTICKTYPE_TRIANGLE, 0},
        {QXPROGRESSTICKTYPE_TRIANGLE_ROTATECLOCKWISE, 0},
        {QXPROGRESSTICKTYPE_TRIANGLE_ROTATECOUNTERCLOCKWISE, 0},
        {QXPROGRESSTICKTYPE_ROUNDRECTANGLE, 0},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_ELLIPSE},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_BUTTON},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_3D_BAR},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_3D_ROUNDED_BAR},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_ARROW},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECLOCKWISE},
        {QXPROGRESSTICKTYPE_CUSTOM, QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECOUNTERCLOCKWISE},
    };
    for (const TickShape& s : shapes) {
        auto c = NewControl();
        c->SetDrawProgressBar(FALSE);
        c->SetProgressPosCurrent(50);
        c->SetProgressTickType(s.type);
        c->SetProgressTickTypeCustom(s.custom);
        c->SetProgressTickWidth(12);
        c->SetProgressTickHeight(14);
        c->SetColorProgressTick(RGB(255, 0, 0));
        c->SetColorProgressTickOutline(RGB(0, 128, 0));
        Canvas canvas(200, 30);
        Draw(*c, canvas, 200, 30);
        const COLORREF bg = c->m_background.m_crColor;
        // Counting any changed pixel, rather than testing one, leaves room for shapes that cover
        // the centre differently.
        int inside = 0;
        for (int y = 13; y <= 17; ++y)
            for (int x = 98; x <= 102; ++x)
                inside += canvas.at(x, y) != bg;
        EXPECT_GT(inside, 0) << s.type << "/" << s.custom;
        EXPECT_EQ(canvas.at(125, 15), bg) << s.type << "/" << s.custom;
        EXPECT_EQ(canvas.at(75, 15), bg) << s.type << "/" << s.custom;
    }
    // With the default width -1 the width-sized shapes are a line across in the outline colour.
    auto c = NewControl();
    c->SetDrawProgressBar(FALSE);
    c->SetProgressPosCurrent(50);
    c->SetProgressTickType(QXPROGRESSTICKTYPE_RECTANGLE);
    c->SetColorProgressTickOutline(RGB(0, 128, 0));
    Canvas canvas(200, 30);
    Draw(*c, canvas, 200, 30);
    // The height is also left at its default here, so the line runs the full 30 rows, one pixel
    // wide.
    EXPECT_EQ(canvas.at(100, 0), RGB(0, 128, 0));
    EXPECT_EQ(canvas.at(100, 29), RGB(0, 128, 0));
    EXPECT_NE(canvas.at(101, 15), RGB(0, 128, 0));
}

TEST(ProgressCtrl, IndexedMethodsGrowTheBarsAndReadBeforeTheyWrite)
{
    auto c = NewControl();
    LONG forty = 40;
    // Naming bar 3 brings bars 1 to 3 into use at once; the skipped second bar keeps the default
    // position 66.
    c->IndexedProgressPosCurrent(3, &forty, nullptr);
    EXPECT_EQ(c->BarsInUse(), 3);
    EXPECT_EQ(c->Bar(1).current, 66);
    EXPECT_EQ(c->Bar(2).current, 40);
    c->SetProgressPosCurrent(10);
    Canvas canvas(100, 20);
    Draw(*c, canvas, 100, 20);
    EXPECT_EQ(canvas.at(60, 10), kBlue); // the second bar's 66 %, over the first bar's 10 %

    LONG got[2] = {-1, -1};
    c->SetModifiedFlag(FALSE);
    // A null first argument makes this a pure read, so the control must not be marked as modified.
    c->Range(nullptr, got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 100);
    EXPECT_FALSE(c->IsModified());

    LONG high = 500, old = 0;
    c->IndexedRangeHigh(2, &high, &old);
    EXPECT_EQ(old, 100);
    EXPECT_EQ(c->Bar(1).high, 500);
    LONG range[2] = {5, 6}, before[2] = {};
    c->IndexedRange(2, range, before);
    // Both values are those from before the call: the untouched low 0 and the high 500 set just
    // above, not the new 5 and 6.
    EXPECT_EQ(before[0], 0);
    EXPECT_EQ(before[1], 500);
    EXPECT_EQ(c->Bar(1).low, 5);
    // The first bar reads after the set.
    LONG first = 77, firstGot = 0;
    c->IndexedProgressPosCurrent(1, &first, &firstGot);
    EXPECT_EQ(firstGot, 77);
    // Past the capacity the array grows by the shortfall and ten more.
    c->IndexedProgressPosCurrent(14, &forty, nullptr);
    // From 11 bars, asking for the 14th is 3 short, so 3 + 10 are added and the capacity becomes
    // 24.
    EXPECT_EQ(c->BarCapacity(), 11 + (14 - 11 + 10));
    EXPECT_EQ(c->BarsInUse(), 14);
}

// Calls through Invoke, as an automation client does. The null pointers have to come back as an
// exception record carrying E_POINTER, not as a crash or as success.
TEST(ProgressCtrl, NullDeviceContextOrRectangleAnswersEPointer)
{
    auto c = NewControl();
    DISPPARAMS params{};
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_PTR; // the rectangle (arguments run backwards)
    args[0].byref = nullptr;
    args[1].vt = VT_PTR;
    args[1].byref = nullptr;
    params.rgvarg = args;
    params.cArgs = 2;
    EXCEPINFO info{};
    EXPECT_EQ(c->Invoke(DISPID_QXPROGRESS_DrawProgress, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info,
                        nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_POINTER);
}

// The new style is read through the pointer in lParam, so a null pointer has to leave the style
// alone; the thin style set just before shows that it does.
TEST(ProgressCtrl, SetBorderStyleMessageReadsThroughItsPointer)
{
    qxtest::ControlHost host;
    auto c = NewControl();
    const RECT r{0, 0, 100, 20};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 9, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    LONG thin = QXEDGE_THIN;
    EXPECT_EQ(::SendMessage(hwnd, UM_SETBORDERSTYLE, 0, reinterpret_cast<LPARAM>(&thin)), 0);
    EXPECT_EQ(c->GetBorderStyle(), QXEDGE_THIN);
    EXPECT_EQ(::SendMessage(hwnd, UM_SETBORDERSTYLE, 0, 0), 0); // no pointer, no change
    EXPECT_EQ(c->GetBorderStyle(), QXEDGE_THIN);
    int id = 0;
    // The answer arrives through the pointer: 9, the control id given when the window was created.
    EXPECT_EQ(::SendMessage(hwnd, UM_QUERYVALUE, 1, reinterpret_cast<LPARAM>(&id)), 1);
    EXPECT_EQ(id, 9);
    c->CtlClose();
}

// ---- persistence -------------------------------------------------------------------------------------

ComPtr<CQXProgressCtrl> Configured()
{
    auto c = NewControl();
    c->SetTickType(QXTICKTYPE_BOTTOM);
    c->SetTickWidth(4);
    c->SetCaptionType(QXCAPTION_PROGRESSPOS);
    c->SetCaptionFormat("%d pts");
    c->SetBorderStyle(QXEDGE_THIN);
    c->SetColorsProgress("255,0,0;0,0,255;");
    c->SetShowColorsProgress(TRUE);
    QXProgressBar& b = c->FirstBar();
    b.drawBar = FALSE;
    b.tickColor = RGB(1, 2, 3);
    b.tickOutlineColor = RGB(4, 5, 6);
    b.current = 42;
    b.high = 400;
    b.low = -3;
    b.direction = QXPROGRESSDIRECTION_TOPTOBOTTOM;
    b.start = 7;
    b.tickType = QXPROGRESSTICKTYPE_CIRCLE;
    b.tickTypeCustom = 3;
    b.tickHeight = 11;
    b.tickOffset = -2;
    b.tickOutlineWidth = 3;
    b.tickWidth = 9;
    return c;
}

// Must mirror the bar values set in Configured; a value changed in one has to change in the other.
void ExpectConfiguredBar(const QXProgressBar& b)
{
    EXPECT_FALSE(b.drawBar);
    EXPECT_EQ(b.tickColor, RGB(1, 2, 3));
    EXPECT_EQ(b.tickOutlineColor, RGB(4, 5, 6));
    EXPECT_EQ(b.current, 42);
    EXPECT_EQ(b.high, 400);
    EXPECT_EQ(b.low, -3);
    EXPECT_EQ(b.direction, QXPROGRESSDIRECTION_TOPTOBOTTOM);
    EXPECT_EQ(b.start, 7);
    EXPECT_EQ(b.tickType, QXPROGRESSTICKTYPE_CIRCLE);
    EXPECT_EQ(b.tickTypeCustom, 3);
    EXPECT_EQ(b.tickHeight, 11);
    EXPECT_EQ(b.tickOffset, -2);
    EXPECT_EQ(b.tickOutlineWidth, 3);
    EXPECT_EQ(b.tickWidth, 9);
}

// Saves one configured control in both forms and loads each into a fresh control, so nothing can
// pass merely because the value was already there.
TEST(ProgressCtrl, KeyedAndStreamedRoundTripsKeepTheFirstBarAndTheRepeatedKeys)
{
    auto source = Configured();
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    auto keyed = NewControl();
    ASSERT_EQ(keyed->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(keyed->GetTickType(), QXTICKTYPE_BOTTOM);
    // The control's tick width is 4 and the bar's is 9; checking both shows that the two similar
    // settings do not overwrite each other.
    EXPECT_EQ(keyed->GetTickWidth(), 4);
    EXPECT_EQ(keyed->GetCaptionType(), QXCAPTION_PROGRESSPOS);
    EXPECT_EQ(keyed->GetCaptionFormat(), "%d pts");
    EXPECT_EQ(keyed->GetBorderStyle(), QXEDGE_THIN);
    EXPECT_TRUE(keyed->GetShowColorsProgress());
    EXPECT_EQ(keyed->GetColorsProgress(), "255,0,0;0,0,255;");
    ExpectConfiguredBar(keyed->Bar(0));

    HGLOBAL stream = nullptr;
    ASSERT_EQ(source->CtlSave(&stream, TRUE), S_OK);
    auto streamed = NewControl();
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(stream));
    // The block must stay locked until the load has returned, because it reads straight from the
    // locked memory.
    ASSERT_EQ(streamed->CtlLoad(bytes, static_cast<ULONG>(GlobalSize(stream))), S_OK);
    GlobalUnlock(stream);
    GlobalFree(stream);
    EXPECT_EQ(streamed->GetTickType(), QXTICKTYPE_BOTTOM);
    EXPECT_EQ(streamed->GetTickWidth(), 4);
    ExpectConfiguredBar(streamed->Bar(0));
}

// Copies a good bag with one value replaced by text that is not a number. Loading still succeeds;
// the part holding the bad value falls back to defaults, including neighbours that were readable,
// and the other part keeps what was saved.
TEST(ProgressCtrl, AFailingValueResetsOnlyItsOwnPart)
{
    auto source = Configured();
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);

    // A control value that cannot be read: steps 1 to 5 back to their defaults, the bar its own.
    const ComPtr<CQxPropertyBag> badControl = CQxPropertyBag::Create();
    for (const auto& e : bag->Entries()) {
        CComVariant v = e.value;
        if (e.name == "Border Width") v = CComVariant("wide");
        badControl->Write(e.name.GetString(), &v);
    }
    auto c = NewControl();
    ASSERT_EQ(c->CtlLoadKeyed(badControl.Get()), S_OK);
    // The tick type itself was readable, but it belongs to the same part as the bad border width
    // and is reset with it.
    EXPECT_EQ(c->GetTickType(), 0);
    EXPECT_EQ(c->GetCaptionType(), 0);
    EXPECT_EQ(c->GetCaptionFormat(), "");
    EXPECT_EQ(c->GetBorderStyle(), QXEDGE_NONE);
    EXPECT_EQ(c->GetBorderWidth(), 1);
    ExpectConfiguredBar(c->Bar(0));

    // A bar value that cannot be read: the bar back to its defaults but its direction.
    const ComPtr<CQxPropertyBag> badBar = CQxPropertyBag::Create();
    for (const auto& e : bag->Entries()) {
        CComVariant v = e.value;
        if (e.name == "Current Pos") v = CComVariant("far");
        badBar->Write(e.name.GetString(), &v);
    }
    auto d = NewControl();
    ASSERT_EQ(d->CtlLoadKeyed(badBar.Get()), S_OK);
    EXPECT_EQ(d->GetCaptionType(), QXCAPTION_PROGRESSPOS);
    EXPECT_EQ(d->GetTickWidth(), 4);
    // The bar shows a fresh bar's position, range and tick width again, while the control's
    // caption type and tick width above were kept.
    EXPECT_EQ(d->Bar(0).current, 66);
    EXPECT_EQ(d->Bar(0).high, 100);
    EXPECT_EQ(d->Bar(0).tickWidth, -1);
    EXPECT_EQ(d->Bar(0).direction, QXPROGRESSDIRECTION_TOPTOBOTTOM);
}

} // namespace

namespace {

// The page adds no fields of its own, yet its caption string and dialog template must still be
// found in the module's resources.
TEST(ProgressCtrl, PropertyPageHasNoFieldsAndItsCaption)
{
    const QXOwnPage own = CQXProgressCtrl::OwnPage();
    EXPECT_TRUE(own.fields.empty());
    char text[64] = {};
    ASSERT_GT(LoadString(own.instance, own.captionId, text, sizeof text), 0);
    EXPECT_STREQ(text, "General");
    ASSERT_GT(LoadString(own.instance, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "QXProgress Control");
    EXPECT_NE(QxFindDialogResource(own.instance, MAKEINTRESOURCE(own.dialogId)), nullptr);
}

} // namespace
