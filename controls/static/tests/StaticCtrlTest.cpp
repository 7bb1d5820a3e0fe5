/*
 * Drives the static control without a real screen and checks what it paints, stores and sends. The
 * painting tests call DrawControl on a canvas filled with a probe colour, then read single pixels
 * and the recorded text calls. The storage tests write property bags by hand or by saving one
 * control, load them into a fresh one and compare the getters. The window tests put the control
 * into a host window, whose onMessage hook stands for the parent; they clear that hook before
 * closing the control, because its lambda refers to the test's locals.
 */
#include "controls/static/StaticCtrl.h"

#include <gtest/gtest.h>

#include <limits>

#include "controls/common/tests/ControlTestKit.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"

namespace {

// Differs from the colours the tests paint with, so a pixel that still has it counts as untouched.
constexpr COLORREF kProbe = RGB(10, 200, 30);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A control in its initial state, except for a black fore colour, so that the expected colour of
// text and lines is fixed.
ComPtr<CQXStaticCtrl> NewControl()
{
    ComPtr<CQXStaticCtrl> c = qxtest::NewInitializedControl<CQXStaticCtrl>();
    c->SetForeColor(RGB(0, 0, 0));
    return c;
}

struct Canvas : qxtest::ControlCanvas {
    Canvas(int w, int h) : ControlCanvas(w, h, kProbe) {}
};

constexpr auto Drawn = qxtest::DrawnTexts;

// The probe colour under a black shadow of alpha a, as the blend rounds it.
COLORREF UnderShadow(int a)
{
    // Adding 127 before dividing by 255 rounds to the nearest value. For green, 200 under alpha
    // 204 gives 200 * 51 / 255 = 40; under alpha 78, 200 * 177 / 255 is 138.8 and becomes 139.
    auto ch = [&](int v) { return (v * (255 - a) + 127) / 255; };
    return RGB(ch(GetRValue(kProbe)), ch(GetGValue(kProbe)), ch(GetBValue(kProbe)));
}

TEST(StaticCtrl, FreshControlPaintsOnlyItsTextInItsOwnBoldFont)
{
    auto c = NewControl();
    c->SetText("Label");
    Canvas canvas(120, 30);
    qxtest::TextRecorder text;
    c->DrawControl(canvas.dc, CRect(0, 0, 120, 30));
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Label");
    EXPECT_EQ(drawn[0].color, RGB(0, 0, 0));
    // The four corners and two points away from the short label: no background, frame, shadow or
    // interior may have touched them.
    for (POINT p : {POINT{0, 0}, POINT{119, 0}, POINT{0, 29}, POINT{119, 29}, POINT{100, 15}, POINT{60, 25}})
        EXPECT_EQ(canvas.at(p.x, p.y), kProbe) << p.x << "," << p.y;
    // Counts the changed pixels in the upper left part, where the label has to be. The low limit
    // proves that there is glyph ink without tying the test to exact shapes.
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 50; ++x)
            ink += canvas.at(x, y) != kProbe;
    EXPECT_GT(ink, 20);
    const LOGFONT lf = c->CurrentLogFont();
    EXPECT_STREQ(lf.lfFaceName, "Microsoft Sans Serif");
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x10);
    EXPECT_TRUE(c->GetTransparent());
    EXPECT_TRUE(c->GetTransparentCenter());
}

TEST(StaticCtrl, MultilineWithVerticalCentringStartsAtTheTopAndWraps)
{
    auto c = NewControl();
    c->SetText("one two three four five six seven");
    c->SetMultiline(TRUE);
    // This alignment carries DT_VCENTER, which DrawCaption drops for multiline text; the format
    // checks below look for exactly that.
    c->SetTextAlignment(QXTXTALIGN_MIDLEFT);
    Canvas canvas(70, 120);
    qxtest::TextRecorder text;
    c->DrawControl(canvas.dc, CRect(0, 0, 70, 120));
    const auto drawn = Drawn(text);
    ASSERT_GT(drawn.size(), 2u);
    EXPECT_NE(drawn[0].format & DT_WORDBREAK, 0u);
    EXPECT_EQ(drawn[0].format & (DT_VCENTER | DT_SINGLELINE), 0u);
    EXPECT_LE(drawn[0].bounds.top, 1);

    // Without Multiline the same alignment stays one centred line.
    auto single = NewControl();
    single->SetText("one two");
    single->SetTextAlignment(QXTXTALIGN_MIDLEFT);
    // A recorder of its own, so that the count covers this drawing only. The canvas still shows
    // the first text, which does no harm as no pixels are read here.
    qxtest::TextRecorder text2;
    single->DrawControl(canvas.dc, CRect(0, 0, 70, 120));
    const auto one = Drawn(text2);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NE(one[0].format & DT_SINGLELINE, 0u);
    // One line of the 15-high font centred in 120 starts at about 52; text from the top would
    // start near 0.
    EXPECT_GT(one[0].bounds.top, 40);
}

// Runs each direction with and without a shadow at line width 1. The probe points follow from
// DrawLine's end points in 100 x 40: the rising diagonal starts at 0, 38 and the falling one at 2,
// 0, with their shadows at 1, 39 and 3, 1.
TEST(StaticCtrl, LineModeDrawsEachDirectionWithItsShadowLine)
{
    struct Case {
        LONG direction;
        POINT on;     // a pixel of the line
        POINT off;    // one beside it
        POINT shadow; // the shadow line's pixel (one right and down)
    };
    const Case cases[] = {
        {QXLNDIR_HORIZ, {50, 0}, {50, 2}, {50, 1}},
        {QXLNDIR_VERT, {0, 5}, {2, 5}, {1, 5}}, // the shadowed line's end moves one left: probe the top
        {QXLNDIR_DIAGUP, {0, 38}, {0, 30}, {1, 39}},
        {QXLNDIR_DIAGDOWN, {2, 0}, {0, 0}, {3, 1}},
    };
    for (const Case& k : cases) {
        for (bool withShadow : {false, true}) {
            auto c = NewControl();
            c->SetLine(TRUE);
            c->SetLineDirection(k.direction);
            c->SetText("ignored in line mode");
            // Setting the colour is enough to turn the shadow on; without it the same pixel has to
            // keep the probe colour.
            if (withShadow) c->SetColorTextShadow(kRed);
            Canvas canvas(100, 40);
            qxtest::TextRecorder text;
            c->DrawControl(canvas.dc, CRect(0, 0, 100, 40));
            // DrawControl draws either the line or the caption, so a set text leaves no text call.
            EXPECT_TRUE(Drawn(text).empty());
            EXPECT_EQ(canvas.at(k.on.x, k.on.y), RGB(0, 0, 0)) << k.direction << " " << withShadow;
            EXPECT_EQ(canvas.at(k.off.x, k.off.y), kProbe) << k.direction << " " << withShadow;
            EXPECT_EQ(canvas.at(k.shadow.x, k.shadow.y), withShadow ? kRed : kProbe)
                << k.direction << " " << withShadow;
        }
    }
}

TEST(StaticCtrl, ThinBorderOfADisabledControlIsDarkGrey)
{
    for (BOOL enabled : {TRUE, FALSE}) {
        auto c = NewControl();
        c->SetBorderStyle(QXEDGE_THIN);
        c->SetColorBorder(kRed);
        c->SetEnabled(enabled);
        Canvas canvas(100, 40);
        c->DrawControl(canvas.dc, CRect(0, 0, 100, 40));
        // The disabled ring is the fixed grey of the frame's first pass, which replaces the red
        // that was set. The four points below are the middles of the sides; 99 and 39 are the last
        // column and row.
        const COLORREF ring = enabled ? kRed : RGB(65, 65, 65);
        EXPECT_EQ(canvas.at(0, 20), ring);
        EXPECT_EQ(canvas.at(50, 0), ring);
        EXPECT_EQ(canvas.at(99, 20), ring);
        EXPECT_EQ(canvas.at(50, 39), ring);
        EXPECT_EQ(canvas.at(50, 20), kProbe); // transparent centre
    }
}

// The outer line is 1 wide and the gap 2, so the left side reads red at 0, interior at 1 and 2,
// green at 3. On the right, the inner line is at 96. The interior shows in the gap although a
// fresh control has a transparent centre, because DrawFrameAndInterior fills it before a double
// line.
TEST(StaticCtrl, DoubleBorderDrawsItsInnerLineInItsOwnColour)
{
    auto c = NewControl();
    c->SetBorderStyle(QXEDGE_THIN);
    c->SetBorderLineStyle(QXBORDER_DOUBLE);
    c->SetColorBorder(kRed);
    c->SetColorDoubleBorderInner(kGreen);
    c->SetColorInterior(RGB(1, 2, 3));
    Canvas canvas(100, 40);
    c->DrawControl(canvas.dc, CRect(0, 0, 100, 40));
    EXPECT_EQ(canvas.at(0, 20), kRed);
    EXPECT_EQ(canvas.at(1, 20), RGB(1, 2, 3)); // the gap shows the interior filled first
    EXPECT_EQ(canvas.at(3, 20), kGreen);
    EXPECT_EQ(canvas.at(50, 3), kGreen);
    EXPECT_EQ(canvas.at(96, 20), kGreen);
}

// The full alpha of 204 holds inside the eroded core and falls in a straight line to 0 over 13
// pixels. Column 60 is far from both sides of the core, so only the distance below its lower edge,
// 66, counts: row 40 is inside, row 74 is 8 past it, row 79 is 13 past it.
TEST(StaticCtrl, DropShadowAlphaAtTheCentreTheSpreadAndPastTheBlur)
{
    auto c = NewControl();
    c->SetShowDropShadow(TRUE);
    Canvas canvas(120, 80);
    c->DrawControl(canvas.dc, CRect(0, 0, 120, 80));
    // The shape is 1, 1 .. 114, 70; its shadow 5, 5 .. 118, 74, eroded by 12 - 4 to 13 .. 66.
    EXPECT_EQ(canvas.at(60, 40), UnderShadow(204));              // centre
    // 204 * 5 / 13 is 78.5, cut to 78.
    EXPECT_EQ(canvas.at(60, 74), UnderShadow(78));               // the spread past the shape: 204 (1 - 8/13)
    EXPECT_EQ(canvas.at(60, 79), kProbe);                        // past the blur
    // In whole numbers 204 * 9 / 13 is 141, so the alpha expected here is 142.
    EXPECT_EQ(canvas.at(60, 70), UnderShadow(204 * 9 / 13 + 1)); // 204 (1 - 4/13) = 141.2
}

// Checks that the frame and the caption still come out, with the frame at the same inset as under
// the default blur; the shadow's own pixels are not compared.
TEST(StaticCtrl, AShadowWithTheLargestBlurStillPaints)
{
    auto c = NewControl();
    c->SetShowDropShadow(TRUE);
    c->SetDropShadowBlurDistance(32767);
    c->SetBorderStyle(QXEDGE_THIN);
    c->SetColorBorder(kRed);
    c->SetText("Deep");
    Canvas canvas(200, 60);
    qxtest::TextRecorder text;
    c->DrawControl(canvas.dc, CRect(0, 0, 200, 60));
    EXPECT_EQ(canvas.at(1, 20), kRed); // the frame of the shape 1, 1 .. 195, 51
    ASSERT_EQ(Drawn(text).size(), 1u);
}

TEST(StaticCtrl, SettersIgnoreValuesOutOfRangeAndKeepThirtyOneCharactersOfAFace)
{
    auto c = NewControl();
    // NewControl has already set a colour, so the flag is cleared first; otherwise the check below
    // could not tell whether the refused values had set it.
    c->SetModifiedFlag(FALSE);
    c->SetDropShadowDirection(7);
    c->SetBorderLineStyle(12);
    EXPECT_EQ(c->GetDropShadowDirection(), QXSHADOW_LOWER_RIGHT);
    EXPECT_EQ(c->GetBorderLineStyle(), QXBORDER_SOLID);
    EXPECT_FALSE(c->IsModified());
    c->SetDropShadowDirection(QXSHADOW_UPPER_LEFT);
    EXPECT_EQ(c->GetDropShadowDirection(), QXSHADOW_UPPER_LEFT);

    // 36 characters, of which 31 stay: the letters and 01234. A LOGFONT face name has room for 32
    // with its terminating zero.
    const CString longName = "Abcdefghijklmnopqrstuvwxyz0123456789";
    c->SetFontName(longName);
    EXPECT_EQ(c->GetFontName(), longName.Left(31));
    c->SetFontHeight(22);
    c->SetFontWeight(400);
    c->SetFontItalic(TRUE);
    // The setters have to reach the font that is drawn with, not just their own getters.
    const LOGFONT lf = c->CurrentLogFont();
    EXPECT_EQ(lf.lfHeight, 22);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(c->GetFontHeight(), 22);
}

TEST(StaticCtrl, LegacyFontHeight)
{
    // (size - 8.2 pt) / 4.5 pt x 7 + 14.1, truncated.
    EXPECT_EQ(qxctl::LegacyFontHeight(82500), 14);  // 8.25 pt
    // 3.8 / 4.5 * 7 + 14.1 is 20.01, only just over 20.
    EXPECT_EQ(qxctl::LegacyFontHeight(120000), 20); // 12 pt
    // -2.2 / 4.5 * 7 + 14.1 is 10.68, so this case tells cutting from rounding, which would give
    // 11.
    EXPECT_EQ(qxctl::LegacyFontHeight(60000), 10);  // 6 pt
    // A stream's size may be any 64-bit value: the height ends at the LONG range, never wraps.
    EXPECT_EQ(qxctl::LegacyFontHeight(std::numeric_limits<LONGLONG>::min()),
              std::numeric_limits<LONG>::min());
    EXPECT_EQ(qxctl::LegacyFontHeight(std::numeric_limits<LONGLONG>::max()),
              std::numeric_limits<LONG>::max());
}

// A bag in the form older versions wrote, the values by name.
ComPtr<CQxPropertyBag> LegacyBag(DWORD version,
                                 std::initializer_list<std::pair<const char*, CComVariant>> values)
{
    ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    // The major version is in the high word and the minor one in the low word: 0x00040002 is 4.2.
    CComVariant v(static_cast<LONG>(version));
    bag->Write("_Version", &v);
    for (const auto& [name, value] : values) {
        // The list's values are const while Write takes a pointer to a variant it could change, so
        // each one goes through a copy.
        CComVariant copy = value;
        bag->Write(name, &copy);
    }
    return bag;
}

// 256 * 5 has 0 in its low byte and 5 in the next one; the load moves it down and marks the
// control modified, as its value no longer matches the stored one. The second control's 6 is
// already in the low byte, so it stays and nothing is marked.
TEST(StaticCtrl, VersionThreeAlignmentInItsSecondByteReadsBackAndMarksModified)
{
    auto c = NewControl();
    const auto bag = LegacyBag(0x00030000, {{"Text Alignment", CComVariant(LONG(256 * 5))},
                                            {"WindowText", CComVariant("Old\\nform")},
                                            {"Border Style", CComVariant(LONG(QXEDGE_THIN))}});
    ASSERT_EQ(c->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(c->GetTextAlignment(), 5);
    EXPECT_TRUE(c->IsModified());
    // The backslash and the n are still two characters after loading; DrawCaption turns them into
    // a line break only in its own copy.
    EXPECT_EQ(c->InternalGetText(), "Old\\nform");
    EXPECT_EQ(c->GetBorderStyle(), QXEDGE_THIN);
    EXPECT_FALSE(c->GetShowDropShadow());
    // The own font comes from the stock font's size.
    SHORT weight = 0;
    CY size{};
    // Has to hold before the two calls below go through the pointer.
    ASSERT_NE(c->InternalGetFont().m_pFont, nullptr);
    c->InternalGetFont().m_pFont->get_Size(&size);
    c->InternalGetFont().m_pFont->get_Weight(&weight);
    EXPECT_EQ(c->GetFontHeight(), qxctl::LegacyFontHeight(size.int64));
    EXPECT_EQ(c->GetFontWeight(), weight);

    auto aligned = NewControl();
    const auto plain = LegacyBag(0x00030000, {{"Text Alignment", CComVariant(LONG(6))}});
    ASSERT_EQ(aligned->CtlLoadKeyed(plain.Get()), S_OK);
    EXPECT_EQ(aligned->GetTextAlignment(), 6);
    EXPECT_FALSE(aligned->IsModified());
}

// The first bag holds outline, curve and line style as well, but under version 4.2 they have to be
// passed over, so the getters give the defaults. Which values are read depends on the version, not
// on what the bag contains.
TEST(StaticCtrl, VersionFourTwoReadsTransparencyButNotTheLaterValues)
{
    auto c = NewControl();
    const auto bag = LegacyBag(0x00040002, {{"Transparent", CComVariant(false)},
                                            {"Color Border", CComVariant(ULONG(RGB(9, 8, 7)))},
                                            {"Border Width", CComVariant(SHORT(3))},
                                            {"Text Outline", CComVariant(true)},
                                            {"Curved Border", CComVariant(true)},
                                            {"Border Line Style", CComVariant(LONG(QXBORDER_DASHED))}});
    ASSERT_EQ(c->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_FALSE(c->GetTransparent());
    // The bag has no entry for the centre: the one transparency value of this form turns off both,
    // and both start as TRUE.
    EXPECT_FALSE(c->GetTransparentCenter());
    EXPECT_EQ(c->GetColorBorder(), RGB(9, 8, 7));
    EXPECT_EQ(c->GetBorderWidth(), 3);
    EXPECT_FALSE(c->GetShowTextOutline());
    EXPECT_FALSE(c->GetCurvedBorder());
    EXPECT_EQ(c->GetBorderLineStyle(), QXBORDER_SOLID);

    // 4.4 reads all of them.
    auto d = NewControl();
    const auto newer = LegacyBag(0x00040004, {{"Transparent", CComVariant(false)},
                                              {"Color Border", CComVariant(ULONG(0))},
                                              {"Border Width", CComVariant(SHORT(1))},
                                              {"Text Outline", CComVariant(true)},
                                              {"Text Outline Width", CComVariant(SHORT(2))},
                                              {"Color Text Outline", CComVariant(ULONG(0))},
                                              {"Line Direction", CComVariant(LONG(0))},
                                              {"Curved Border", CComVariant(true)},
                                              {"Curved Border Radius", CComVariant(SHORT(11))},
                                              {"Border Line Style", CComVariant(LONG(QXBORDER_DASHED))},
                                              {"Show Colors", CComVariant(true)},
                                              {"Color Default", CComVariant(ULONG(RGB(5, 5, 5)))},
                                              {"Colors", CComVariant("255,0,0;0,0,255;")},
                                              {"Color Positions", CComVariant("")},
                                              {"Color Direction", CComVariant(LONG(0))}});
    ASSERT_EQ(d->CtlLoadKeyed(newer.Get()), S_OK);
    EXPECT_TRUE(d->GetShowTextOutline());
    EXPECT_TRUE(d->GetCurvedBorder());
    // This form has a single radius, which goes to the upper and the lower corners alike.
    EXPECT_EQ(d->GetBorderRadiusUpper(), 11);
    EXPECT_EQ(d->GetBorderRadiusLower(), 11);
    EXPECT_EQ(d->GetBorderLineStyle(), QXBORDER_DASHED);
    EXPECT_TRUE(d->GetShowColorsBorder());
    EXPECT_EQ(d->GetColorsBorder(), "255,0,0;0,0,255;");
}

TEST(StaticCtrl, AnOlderFormSavedInRunModeReadsBackTheSame)
{
    // The older form's back colour becomes the interior; the save writes the current layout, so
    // it must say so, or the next load reads the saved back colour as the interior again.
    auto c = NewControl();
    const auto old = LegacyBag(0x00040002, {{"BackColor", CComVariant(ULONG(RGB(255, 255, 255)))}});
    ASSERT_EQ(c->CtlLoadKeyed(old.Get()), S_OK);
    // Asserted before saving: without the converted colour, the comparison after the second load
    // would prove nothing.
    ASSERT_EQ(c->GetColorInterior(), RGB(255, 255, 255));
    const ComPtr<CQxPropertyBag> saved = CQxPropertyBag::Create();
    ASSERT_EQ(c->CtlSaveKeyed(saved.Get(), TRUE), S_OK);

    auto copy = NewControl();
    ASSERT_EQ(copy->CtlLoadKeyed(saved.Get()), S_OK);
    EXPECT_EQ(copy->GetColorInterior(), RGB(255, 255, 255));
    const ComPtr<CQxPropertyBag> again = CQxPropertyBag::Create();
    ASSERT_EQ(copy->CtlSaveKeyed(again.Get(), TRUE), S_OK);
    // Compares only the number of entries, which shows that a second save neither adds nor loses
    // any.
    EXPECT_EQ(again->Entries().size(), saved->Entries().size());
}

// The values set here differ from the ones the reset gives, such as line width 4 against 1 and
// spread 9 against 4. So the first half shows that they were really loaded, and the second that a
// failed load keeps none of them.
TEST(StaticCtrl, CurrentFormRoundTripsAndAFailedLoadResetsEverything)
{
    auto source = NewControl();
    source->SetText("Saved");
    source->SetCurvedBorder(TRUE);
    source->SetLineWidth(4);
    source->SetTextOffsetLeft(6);
    source->SetToolTipText("tip");
    source->SetShowDropShadow(TRUE);
    source->SetDropShadowSpreadDistance(9);
    source->SetFontName("Courier New");
    source->SetFontHeight(19);
    source->SetShowColorsBorder(TRUE);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);

    auto copy = NewControl();
    ASSERT_EQ(copy->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(copy->InternalGetText(), "Saved");
    EXPECT_TRUE(copy->GetCurvedBorder());
    EXPECT_EQ(copy->GetLineWidth(), 4);
    EXPECT_EQ(copy->GetTextOffsetLeft(), 6);
    EXPECT_EQ(copy->GetToolTipText(), "tip");
    EXPECT_TRUE(copy->GetShowDropShadow());
    EXPECT_EQ(copy->GetDropShadowSpreadDistance(), 9);
    EXPECT_EQ(copy->GetFontName(), "Courier New");
    EXPECT_EQ(copy->GetFontHeight(), 19);

    const ComPtr<CQxPropertyBag> bad = CQxPropertyBag::Create();
    // Copies the good bag and spoils one entry with a text that is no number. The other entries
    // stay readable, so a getter that still shows a saved value would reveal a half-finished load.
    for (const auto& e : bag->Entries()) {
        CComVariant v = e.value;
        if (e.name == "Line Width") v = CComVariant("thick");
        bad->Write(e.name.GetString(), &v);
    }
    auto failed = NewControl();
    // Set before loading, so that the 204 below proves that the reset also overwrites what the
    // control held before.
    failed->SetDropShadowOpacity(10);
    // The load reports success even though it fell back to the defaults; a caller can't tell from
    // the result.
    ASSERT_EQ(failed->CtlLoadKeyed(bad.Get()), S_OK);
    EXPECT_FALSE(failed->GetCurvedBorder());
    EXPECT_EQ(failed->GetLineWidth(), 1);
    EXPECT_EQ(failed->GetTextOffsetLeft(), 0);
    EXPECT_EQ(failed->GetToolTipText(), "");
    EXPECT_EQ(failed->GetFontName(), "Microsoft Sans Serif");
    EXPECT_EQ(failed->GetFontHeight(), 15);
    EXPECT_TRUE(failed->GetShowDropShadow()); // the reset shows the shadow
    // The bag says 9, so this and the shown shadow come from the reset and not from the bag.
    EXPECT_EQ(failed->GetDropShadowSpreadDistance(), 4);
    EXPECT_EQ(failed->GetDropShadowOpacity(), 204);
    EXPECT_FALSE(failed->GetShowColorsBorder());
}

TEST(StaticCtrl, WebLinkOpensTheAddressThenTellsTheParent)
{
    std::vector<CString> opened;
    // Replaces the opener with one that only records the address, so no browser starts. The
    // previous one is kept and put back at the end, because this lambda refers to the local list.
    const QXUrlOpener previous = SetWebLinkOpener([&](const CString& a) {
        opened.push_back(a);
        return 1;
    });
    qxtest::ControlHost host;
    auto c = NewControl();
    c->SetWebLink(TRUE);
    c->SetWebAddress("http://www.example.com/quotes");
    const RECT r{10, 10, 110, 30};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 31, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    int clicks = 0;
    size_t openedBeforeClick = 0;
    CString address;
    int id = 0;
    host.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam, bool&) -> LRESULT {
        if (message == UM_WEBLINKCLICKED) {
            ++clicks;
            // Notes how many addresses were open when the message came; the 1 expected below
            // proves that opening comes before telling the parent.
            openedBeforeClick = opened.size();
            // wParam and lParam carry pointers to the sender's id and address, so both values are
            // copied while the message is being handled.
            id = *reinterpret_cast<const int*>(wParam);
            address = *reinterpret_cast<const CString*>(lParam);
        }
        return 0;
    };
    ::SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Handles whatever the click has left in the queue before the results are read.
    PumpUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://www.example.com/quotes");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(openedBeforeClick, 1u);
    // The control id given to CtlCreateWindow.
    EXPECT_EQ(id, 31);
    EXPECT_EQ(address, "http://www.example.com/quotes");
    host.onMessage = nullptr;
    c->CtlClose();
    SetWebLinkOpener(previous);
}

TEST(StaticCtrl, WebLinkTextIsBlueUnlessOverridden)
{
    for (BOOL override : {FALSE, TRUE}) {
        auto c = NewControl();
        c->SetText("Link");
        c->SetForeColor(kRed);
        c->SetWebLink(TRUE);
        c->SetOverrideWebLinkTextColor(override);
        Canvas canvas(100, 20);
        qxtest::TextRecorder text;
        c->DrawControl(canvas.dc, CRect(0, 0, 100, 20));
        const auto drawn = Drawn(text);
        ASSERT_FALSE(drawn.empty());
        // The last text call is the caption itself; DrawCaption draws an outline or a shadow
        // before it.
        EXPECT_EQ(drawn.back().color, override ? kRed : RGB(0, 0, 255));
    }
}

} // namespace

namespace {

TEST(StaticCtrl, WindowBehaviourTooltipsMouseAndStyles)
{
    qxtest::ControlHost host;
    auto c = NewControl();
    const RECT r{20, 30, 120, 50};
    HWND hwnd = nullptr;
    ASSERT_EQ(c->CtlCreateWindow(host.hwnd, &r, 12, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);

    // The whole client area is one tool with a copy of the tooltip text, once both are set.
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    c->SetToolTipText("Explains the value");
    // Still -1, since a text alone is not enough while tooltips are switched off.
    EXPECT_EQ(c->OnToolHitTest(CPoint(5, 5), &tool), -1);
    c->SetShowToolTips(TRUE);
    EXPECT_EQ(c->OnToolHitTest(CPoint(5, 5), &tool), 1);
    ASSERT_NE(tool.lpszText, nullptr);
    EXPECT_STREQ(tool.lpszText, "Explains the value");
    EXPECT_EQ(CRect(tool.rect), CRect(0, 0, 100, 20));
    // The hit test hands over a malloc'ed copy, and the caller has to free it.
    std::free(tool.lpszText);

    // Mouse moves reach the parent in its own coordinates.
    POINT seen{-1, -1};
    host.onMessage = [&](UINT message, WPARAM, LPARAM lParam, bool&) -> LRESULT {
        if (message == WM_MOUSEMOVE) seen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return 0;
    };
    ::SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    // The control sits at 20, 30 in its parent, so 3, 4 becomes 23, 34.
    EXPECT_EQ(seen.x, 23);
    EXPECT_EQ(seen.y, 34);

    // Multiline puts the style bits 0x44 on the window (and takes them off again) without a redraw.
    PumpUntilIdle();
    c->SetMultiline(TRUE);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE)) & 0x44, 0x44u);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    c->SetMultiline(FALSE);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE)) & 0x44, 0u);
    // The alignment's two low bits go to the window's extended style.
    c->SetTextAlignment(QXTXTALIGN_TOPRIGHT);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLong(hwnd, GWL_EXSTYLE)) & 0x3, 0x2u);

    // A new caption repaints the parent under a transparent control.
    int parentPaints = 0;
    // Installed only now, so that repaints caused by the steps above are not counted. One or more
    // is enough, as the number of paints is not fixed.
    qxtest::CountParentPaints(host, parentPaints);
    c->SetText("Changed");
    EXPECT_GE(parentPaints, 1);
    host.onMessage = nullptr;
    c->CtlClose();
}

} // namespace

namespace {

// Goes through the page's life in its required order: the object is set, the dialog created, Load
// fills the fields from the control and Apply writes them back. The two strings checked first have
// to be in the module's resources.
TEST(StaticCtrl, PropertyPageEditsTheCaption)
{
    char text[64] = {};
    ASSERT_GT(LoadString(AfxGetResourceHandle(), 7002, text, sizeof text), 0);
    EXPECT_STREQ(text, "General");
    ASSERT_GT(LoadString(AfxGetResourceHandle(), 7000, text, sizeof text), 0);
    EXPECT_STREQ(text, "QXStatic Control");

    qxtest::ControlHost host;
    auto c = NewControl();
    c->SetText("Before");
    const QXOwnPage own = CQXStaticCtrl::OwnPage();
    CQXPropertyPage page(own.fields, own.captionId);
    page.SetObject(static_cast<IDispatch*>(c.Get()));
    const HWND h = page.Create(own.instance, own.dialogId, host.hwnd);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(page.Load(), S_OK);
    char field[64] = {};
    // Field 1000 is the caption's edit box; it has to show the control's text before it is
    // changed, or the final check would not prove both directions.
    GetDlgItemText(h, 1000, field, sizeof field);
    EXPECT_STREQ(field, "Before");
    SetDlgItemText(h, 1000, "After");
    ASSERT_EQ(page.Apply(), S_OK);
    // Changing the dialog text alone does not reach the control; Apply carries it over.
    EXPECT_EQ(c->InternalGetText(), "After");
}

} // namespace
