/*
 * Hosts five group boxes and three sliders, all COM controls, on a plain window and saves the page
 * as a PNG. Host takes each control through the same steps: create, initialise, set properties,
 * make the window, and keep it in a shared list. One slider is tied to an edit box that shows its
 * position as text. Verification reads the saved PNG back for colours and asks the edit box for
 * its text, so it runs while the windows still exist. The controls are closed and released before
 * the page is destroyed.
 */
#include "tools/showcase/GroupSliderPage.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/Com.h"
#include "platform/core/ComPtr.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/OleControlTypes.h"
#include "platform/gui/WindowPictures.h"
#include "tools/showcase/PageProbes.h"

namespace {

// The page is filled with this colour, and the opaque controls use it as their back colour so that
// they merge with the page.
constexpr COLORREF kPageBack = RGB(236, 233, 226);
constexpr COLORREF kLower = RGB(30, 90, 220);
constexpr COLORREF kMiddle = RGB(40, 170, 60);
constexpr COLORREF kUpper = RGB(210, 50, 40);
constexpr COLORREF kThumb = RGB(0, 90, 180);

// The controls' places on the page.
const CRect kClassic(12, 12, 202, 132);
const CRect kClean(214, 12, 424, 152);
const CRect kFancy(436, 12, 636, 152);
const CRect kOuter(12, 164, 424, 396);
// Lies inside kOuter on the page, but both boxes are direct children of the page window.
const CRect kInner(40, 214, 300, 380);
// CRect takes corners, not sizes: this slider is 190 x 40, and the probe offsets count from its
// top left corner.
const CRect kHorizontal(440, 172, 630, 212);
const CRect kBuddy(440, 214, 500, 234);
const CRect kSelection(440, 244, 630, 284);
const CRect kVertical(590, 294, 630, 394);

// Two counted references to one object: dispatch sets its properties, control runs its window and
// its closing.
struct Hosted {
    ComPtr<IDispatch> dispatch;
    ComPtr<IQxOleControl> control;
    HWND hwnd = nullptr;
};

HRESULT Put(IDispatch* d, DISPID id, const CComVariant& v)
{
    return DispatchPutProperty(d, id, v);
}

// A control of the class made, set up and placed on the page.
bool Host(HWND page, const CLSID& clsid, const CRect& rect, UINT id, DWORD style,
          const std::vector<std::pair<DISPID, CComVariant>>& props, std::vector<Hosted>& out)
{
    // Until it is moved into the list, this local holds the references, so a failed step releases
    // the control on return.
    Hosted h;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(h.dispatch.GetAddressOf()))) ||
        FAILED(h.dispatch->QueryInterface(IID_IQxOleControl,
                                          reinterpret_cast<void**>(h.control.GetAddressOf()))) ||
        FAILED(h.control->CtlInitNew()))
        return false;
    // The properties are put in list order, after CtlInitNew and before the window exists, so the
    // control has them when it first paints. A refused one is reported but does not make the
    // hosting fail.
    for (const auto& [dispid, value] : props)
        if (FAILED(Put(h.dispatch.Get(), dispid, value)))
            std::fprintf(stderr, "qxshowcase: property %d refused\n", static_cast<int>(dispid));
    if (FAILED(h.control->CtlCreateWindow(page, &rect, id, WS_CHILD | WS_VISIBLE | style, &h.hwnd)))
        return false;
    // Reached only with a window made, so the closing loop at the end deals with complete
    // controls.
    out.push_back(std::move(h));
    return true;
}

// These helpers fix the type the variant carries: here a 32-bit signed integer.
CComVariant Long(LONG v)
{
    return CComVariant(v);
}
// A 16-bit integer, used for the corner radius.
CComVariant Short(SHORT v)
{
    return CComVariant(v);
}
// The cast picks the unsigned 32-bit variant type for the colour.
CComVariant Color(COLORREF c)
{
    return CComVariant(static_cast<ULONG>(c));
}
// A variant boolean, in which true is stored as -1, not 1.
CComVariant Flag(bool on)
{
    return CComVariant(on);
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, w, l);
    PAINTSTRUCT ps;
    // FromHandle only wraps the handle; EndPaint gives the device context back.
    CDC* dc = CDC::FromHandle(BeginPaint(hwnd, &ps));
    CRect client;
    GetClientRect(hwnd, &client);
    dc->FillSolidRect(&client, kPageBack);
    // Pairs with BeginPaint, which marks the area as painted; otherwise WM_PAINT would keep
    // coming.
    EndPaint(hwnd, &ps);
    return 0;
}

// Each channel is judged by itself; a tolerance of 0 demands the same colour.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

bool WriteGroupSliderPage(const std::string& path, bool fromScreen, bool verify)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &PageProc;
    wc.lpszClassName = "QxShowcaseGroupSlider";
    // The result is not checked here; without a usable class the window creation below fails and
    // is reported.
    RegisterClass(&wc);
    const HWND page =
        CreateWindowEx(0, "QxShowcaseGroupSlider", "Group boxes and sliders", WS_POPUP | WS_VISIBLE, 40, 40,
                       648, 408, nullptr, nullptr, nullptr, nullptr);
    if (!page) {
        std::fprintf(stderr, "qxshowcase: the group and slider page could not be made\n");
        return false;
    }
    std::vector<Hosted> controls;
    // The calls are joined with &=, which does not short-circuit, so one failing control does not
    // keep the others from being tried.
    bool made = true;
    // Each box starts a dialog group of its own; the nested pair shares one.
    made &= Host(page, CLSID_QXGroup, kClassic, 101, WS_GROUP,
                 {{DISPID_CAPTION, CComVariant("Classic")}, {DISPID_QXGROUP_GroupStyle, Long(QXGROUP_BASIC)}},
                 controls);
    made &= Host(page, CLSID_QXGroup, kClean, 102, WS_GROUP,
                 {{DISPID_CAPTION, CComVariant("Clean, shadowed")},
                  // The shadow blends over the box's own back colour.
                  {DISPID_QXGROUP_Transparent, Flag(false)},
                  {DISPID_BACKCOLOR, Color(kPageBack)}},
                 controls);
    made &= Host(page, CLSID_QXGroup, kFancy, 103, WS_GROUP,
                 {{DISPID_CAPTION, CComVariant("Fancy")},
                  {DISPID_QXGROUP_GroupStyle, Long(QXGROUP_FANCY)},
                  {DISPID_QXGROUP_ColorBorder, Color(RGB(60, 90, 150))},
                  {DISPID_QXGROUP_ColorInterior, Color(RGB(250, 246, 232))}},
                 controls);
    // Sliders: opaque on the page's colour, so that their strips show.
    const std::vector<std::pair<DISPID, CComVariant>> opaque = {
        {DISPID_QXSLIDER_Transparent, Flag(false)},   {DISPID_BACKCOLOR, Color(kPageBack)},
        {DISPID_QXSLIDER_ColorSlider, Color(kThumb)}, {DISPID_QXSLIDER_ColorTicMarks, Color(RGB(90, 90, 90))},
        {DISPID_QXSLIDER_ColorLower, Color(kLower)},  {DISPID_QXSLIDER_ColorUpper, Color(kUpper)},
    };
    // The extra properties follow the common ones, so a property named in both would end with the
    // extra value, as Host puts them in order.
    auto with = [&](std::vector<std::pair<DISPID, CComVariant>> more) {
        std::vector<std::pair<DISPID, CComVariant>> all = opaque;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Made before the slider, which takes its handle as a property.
    const HWND buddy =
        CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP, kBuddy.left, kBuddy.top,
                       kBuddy.Width(), kBuddy.Height(), page, nullptr, nullptr, nullptr);
    // The window handle travels as a 64-bit integer, wide enough for a pointer. The format turns
    // position 30 into "30 %", the text checked at the end.
    made &= Host(
        page, CLSID_QXSlider, kHorizontal, 201, WS_GROUP,
        with({{DISPID_QXSLIDER_Buddy, CComVariant(static_cast<LONGLONG>(reinterpret_cast<intptr_t>(buddy)))},
              {DISPID_QXSLIDER_FormatString, CComVariant("%0.0f %%")},
              {DISPID_QXSLIDER_Pos, Long(30)}}),
        controls);
    // The positions 20 and 70 divide the strip in three; the probe at half the width, 95 of 190,
    // falls into the middle part.
    made &= Host(page, CLSID_QXSlider, kSelection, 202, WS_GROUP,
                 with({{DISPID_QXSLIDER_SelectionSlider, Flag(true)},
                       {DISPID_QXSLIDER_ColorMiddle, Color(kMiddle)},
                       {DISPID_QXSLIDER_ButtonStyle, Long(QXSLIDER_BUTTON_ARROW)},
                       {DISPID_QXSLIDER_Pos2, Long(70)},
                       {DISPID_QXSLIDER_Pos, Long(20)}}),
                 controls);
    // A slider 40 wide and 100 high that adds just its direction and position to the common
    // properties.
    made &= Host(page, CLSID_QXSlider, kVertical, 203, WS_GROUP,
                 with({{DISPID_QXSLIDER_Vertical, Flag(true)}, {DISPID_QXSLIDER_Pos, Long(40)}}), controls);
    made &= Host(page, CLSID_QXGroup, kOuter, 104, WS_GROUP,
                 {{DISPID_CAPTION, CComVariant("Outer")}, {DISPID_QXGROUP_ShowDropShadow, Flag(false)}},
                 controls);
    // The style 0 leaves out WS_GROUP, so this box joins the group of the control made just before
    // it. Another control made between the two would break the pair.
    made &= Host(page, CLSID_QXGroup, kInner, 105, 0,
                 {{DISPID_CAPTION, CComVariant("Nested, transparent centre")},
                  {DISPID_QXGROUP_ShowDropShadow, Flag(false)},
                  {DISPID_QXGROUP_TransparentCenter, Flag(true)},
                  {DISPID_QXGROUP_BorderLineStyle, Long(QXBORDER_DASHED)},
                  {DISPID_QXGROUP_BorderRadiusUpper, Short(12)}},
                 controls);
    if (!made) std::fprintf(stderr, "qxshowcase: a group box or slider could not be hosted\n");
    // Lets pending paint messages run before the picture is taken.
    PumpUntilIdle();
    // No picture is written if a control could not be hosted.
    const bool written = made && QxWriteWindowPng(page, path.c_str(), fromScreen) != FALSE;
    if (made && !written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    bool ok = written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        // The horizontal slider's layout: 190 x 40 with the large round thumb puts RangeMin at 17
        // and RangeMax at 173, the channel at row 14; Pos 30 is at 17 + 46.
        const POINT thumb{kHorizontal.left + 63, kHorizontal.top + 17};
        // Positions are page coordinates, and therefore pixels of the image. Border ring and
        // strips must match exactly; the header gets a tolerance of 2. The lower strip is sampled
        // at 8, left of the range's start at 17, and the upper one at 150, between the thumb at 63
        // and the range's end at 173.
        const struct {
            const char* name;
            POINT at;
            COLORREF expected;
            int tolerance;
        } probes[] = {
            // The clean box's shape is its rectangle less the shadow's spread; its ring starts at 2.
            {"clean border ring", {kClean.left + 3, kClean.top + 70}, RGB(40, 17, 12), 0},
            {"clean header top", {kClean.left + 150, kClean.top + 5}, RGB(223, 154, 51), 2},
            {"lower strip", {kHorizontal.left + 8, kHorizontal.top + 17}, kLower, 0},
            {"upper strip", {kHorizontal.left + 150, kHorizontal.top + 18}, kUpper, 0},
            {"middle strip", {kSelection.left + 95, kSelection.top + 17}, kMiddle, 0},
        };
        // Each probe is printed, matching or not, and a mismatch does not stop the loop.
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            if (!Near(got, p.expected, p.tolerance)) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
        // The thumb: the template's grey tinted with the slider colour (blue leads).
        const COLORREF t = At(image, thumb);
        std::printf("probe %-22s (%3ld, %3ld) %06X\n", "thumb", static_cast<long>(thumb.x),
                    static_cast<long>(thumb.y), static_cast<unsigned>(t));
        // Compares the channels with each other, not with a fixed colour. An untinted grey has
        // equal channels and fails, while RGB(100, 120, 140) passes: blue leads red by 40 and
        // green is above red.
        if (GetBValue(t) <= GetRValue(t) + 25 || GetGValue(t) <= GetRValue(t)) {
            std::fprintf(stderr, "qxshowcase: the thumb is %06X, not tinted\n", static_cast<unsigned>(t));
            ok = false;
        }
        // Room for 31 characters and the terminator; GetWindowText cuts off longer text.
        char text[32] = {};
        GetWindowText(buddy, text, sizeof text);
        // Shows that the slider wrote its formatted position into the edit box, which was created
        // empty.
        if (std::string(text) != "30 %") {
            std::fprintf(stderr, "qxshowcase: the buddy reads \"%s\"\n", text);
            ok = false;
        }
    }
    // Each control is closed while its references and the page window still exist.
    for (Hosted& h : controls)
        h.control->CtlClose();
    // Releases the references before the parent window goes.
    controls.clear();
    // Takes the edit box with it, as a child window.
    DestroyWindow(page);
    PumpUntilIdle();
    return ok;
}
