/*
 * Builds a hidden dialog whose items name the progress and static-text controls by CLSID, sets
 * their properties by name through IDispatch, then shows the dialog and writes its picture. The
 * template, the property setters and the pixel probes share nothing but the control ids and the
 * window handle. The order matters: properties are set before the page is shown, and messages are
 * pumped before the picture is taken. Verification reads the written PNG back, so it tests the
 * file as well as the drawing. A refused property or a wrong pixel turns the result false without
 * stopping the run, while a dialog that cannot be created ends it at once.
 */
#include "tools/showcase/QXControlsPage.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interfaces/_DQXProgress.h"
#include "interfaces/_DQXStatic.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/ModuleState.h"
#include "tools/showcase/PageProbes.h"

namespace {

// Each id is used three times: the template creates a control under it, Configure sets properties
// through it, and the probes find the window with it. Ids must stay unique within the page,
// because GetDlgItem returns one window for an id.
enum : UINT {
    IDC_BAR_SINGLE = 101,
    IDC_BAR_STACKED,
    IDC_BAR_TICKS,
    IDC_BAR_VERTICAL,
    IDC_TEXT_THIN = 201,
    IDC_TEXT_DOUBLE,
    IDC_TEXT_CURVED,
    IDC_TEXT_LINE,
    IDC_TEXT_SHADOW,
    IDC_TEXT_LINK,
};

// Shared by the thin frame's ColorBorder and the probe that looks for it, so changing the colour
// here keeps both in step.
constexpr COLORREF kRing = RGB(146, 59, 25);

// The returned string is a copy, so it outlives the temporary that GuidToString hands back.
std::string ClsidText(const CLSID& clsid)
{
    return GuidToString(clsid).str();
}

// The CLSID text stands where a window class name would, which is how the dialog learns to host a
// control instead of creating a plain window. Position and size are in dialog units, not pixels,
// so their pixel size follows the dialog font.
QxDialogItem Control(const CLSID& clsid, UINT id, short x, short y, short cx, short cy)
{
    QxDialogItem item;
    item.windowClass = ClsidText(clsid);
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// Null when no control site belongs to the id, so callers must test the result before invoking.
// Put and PutIndexed never call Release on the pointer; they treat it as borrowed from the site.
IDispatch* DispatchOf(HWND dialog, UINT id)
{
    COleControlSite* site = COleControlSite::FromWindow(GetDlgItem(dialog, static_cast<int>(id)));
    return site ? site->GetDispatch() : nullptr;
}

// The name goes through a local buffer because GetIDsOfNames takes writable strings; anything past
// 63 characters is cut off. The HRESULT is ignored on purpose of the default: an unknown name
// leaves DISPID_UNKNOWN, and the Invoke that follows is what reports the failure.
DISPID IdOf(IDispatch* d, const char* name)
{
    char buffer[64];
    std::strncpy(buffer, name, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    char* names[] = {buffer};
    DISPID id = DISPID_UNKNOWN;
    d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
}

// Sets one property and reports a refusal on stderr with its name and HRESULT. A control that
// cannot be found returns false without a message here; the caller's general message covers it.
// The variant's type is chosen by the caller, which is why the calls spell out LONG, SHORT or
// bool.
bool Put(HWND dialog, UINT id, const char* name, CComVariant value)
{
    IDispatch* d = DispatchOf(dialog, id);
    if (!d) return false;
    // A property put must pass its new value as the named argument DISPID_PROPERTYPUT, hence one
    // argument and one name in DISPPARAMS.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    const HRESULT hr =
        d->Invoke(IdOf(d, name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    if (FAILED(hr)) std::fprintf(stderr, "qxshowcase: %s refused (%08X)\n", name, static_cast<unsigned>(hr));
    return SUCCEEDED(hr);
}

// An indexed method of the progress control: index, set value, no get.
bool PutIndexed(HWND dialog, UINT id, const char* method, SHORT index, LONG value)
{
    IDispatch* d = DispatchOf(dialog, id);
    if (!d) return false;
    // IDispatch takes arguments in reverse, so the method's first parameter sits in the last
    // element. For index 2 and value 40, args[2] holds 2, args[1] points to the 40 and args[0] is
    // the null pointer for the value that is not asked for. The pointer refers to this function's
    // own parameter, so it is valid only during the call.
    VARIANT args[3];
    for (VARIANT& a : args)
        VariantInit(&a);
    args[2].vt = VT_I2;
    args[2].iVal = index;
    args[1].vt = VT_PTR;
    args[1].byref = &value;
    args[0].vt = VT_PTR;
    args[0].byref = nullptr;
    DISPPARAMS params{args, nullptr, 3, 0};
    return SUCCEEDED(
        d->Invoke(IdOf(d, method), IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
}

// The colour travels as an unsigned number in COLORREF byte order, with red in the lowest byte.
CComVariant Color(COLORREF c)
{
    return CComVariant(static_cast<ULONG>(c));
}

// Every setting is attempted even after a failure, because &= does not short-circuit; one run
// therefore lists all refused properties. The result is true only if none was refused.
bool Configure(HWND dialog)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    bool ok = true;
    // One bar: the defaults in a thin frame.
    ok &= Put(dialog, IDC_BAR_SINGLE, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    // This bar gets no progress colours, so its fill is the control's own default. The "bar start"
    // probe relies on that.
    ok &= Put(dialog, IDC_BAR_SINGLE, "ColorBorder", Color(RGB(65, 65, 65)));
    // Three stacked bars in a gradient.
    ok &= Put(dialog, IDC_BAR_STACKED, "BorderStyle", CComVariant(LONG(QXEDGE_SUNKEN)));
    ok &= Put(dialog, IDC_BAR_STACKED, "UseStackedProgressBars", CComVariant(true));
    ok &= Put(dialog, IDC_BAR_STACKED, "ProgressBarsSpacing", CComVariant(SHORT(2)));
    // Colour lists are red,green,blue triplets, each closed by a semicolon; this one holds green,
    // yellow and red.
    ok &= Put(dialog, IDC_BAR_STACKED, "ColorsProgress", CComVariant("0,200,0;255,214,0;240,30,30;"));
    ok &= Put(dialog, IDC_BAR_STACKED, "ShowColorsProgress", CComVariant(true));
    // Positions are set for indexes 2 and 3 alone; the remaining bar stays at the position the
    // control starts with.
    ok &= PutIndexed(dialog, IDC_BAR_STACKED, "IndexedProgressPosCurrent", 2, 40);
    ok &= PutIndexed(dialog, IDC_BAR_STACKED, "IndexedProgressPosCurrent", 3, 85);
    // Tick marks, a triangle at the leading edge and the percentage.
    ok &= Put(dialog, IDC_BAR_TICKS, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    ok &= Put(dialog, IDC_BAR_TICKS, "CurvedBorder", CComVariant(true));
    ok &= Put(dialog, IDC_BAR_TICKS, "CurvedBorderRadius", CComVariant(SHORT(8)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorBorder", Color(RGB(30, 30, 180)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorsProgress", CComVariant("224,238,255;0,128,255;"));
    ok &= Put(dialog, IDC_BAR_TICKS, "ShowColorsProgress", CComVariant(true));
    ok &= Put(dialog, IDC_BAR_TICKS, "TickType", CComVariant(LONG(QXTICKTYPE_TOP_AND_BOTTOM)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorTicks", Color(RGB(30, 30, 180)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ProgressTickType", CComVariant(LONG(QXPROGRESSTICKTYPE_TRIANGLE)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ProgressTickWidth", CComVariant(SHORT(10)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ProgressTickHeight", CComVariant(SHORT(14)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorProgressTick", Color(RGB(255, 150, 0)));
    ok &= Put(dialog, IDC_BAR_TICKS, "CaptionType", CComVariant(LONG(QXCAPTION_PROGRESSPERCT)));
    ok &= Put(dialog, IDC_BAR_TICKS, "TextAlignment", CComVariant(LONG(QXTXTALIGN_MIDCENTER)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorText", Color(RGB(0, 0, 0)));
    ok &= Put(dialog, IDC_BAR_TICKS, "ColorTextShadow", Color(RGB(255, 255, 255)));
    // A vertical bar.
    ok &= Put(dialog, IDC_BAR_VERTICAL, "ProgressDirection",
              CComVariant(LONG(QXPROGRESSDIRECTION_BOTTOMTOTOP)));
    ok &= Put(dialog, IDC_BAR_VERTICAL, "ProgressPosCurrent", CComVariant(LONG(75)));
    ok &= Put(dialog, IDC_BAR_VERTICAL, "BorderStyle", CComVariant(LONG(QXEDGE_ETCHED)));
    ok &= Put(dialog, IDC_BAR_VERTICAL, "ColorsProgress", CComVariant("0,127,0;110,255,110;"));
    ok &= Put(dialog, IDC_BAR_VERTICAL, "ShowColorsProgress", CComVariant(true));

    for (UINT id :
         {IDC_TEXT_THIN, IDC_TEXT_DOUBLE, IDC_TEXT_CURVED, IDC_TEXT_LINE, IDC_TEXT_SHADOW, IDC_TEXT_LINK}) {
        // The text controls paint an opaque background in the dialog's face colour, so they blend
        // into the page without relying on transparency. These shared values come first so that
        // the settings below can add to them control by control.
        ok &= Put(dialog, id, "Transparent", CComVariant(false));
        ok &= Put(dialog, id, "ColorBackGnd", Color(face));
        ok &= Put(dialog, id, "ColorText", Color(RGB(0, 0, 0)));
        ok &= Put(dialog, id, "TextAlignment", CComVariant(LONG(QXTXTALIGN_MIDCENTER)));
    }
    ok &= Put(dialog, IDC_TEXT_THIN, "Caption", CComVariant("Thin frame"));
    ok &= Put(dialog, IDC_TEXT_THIN, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    ok &= Put(dialog, IDC_TEXT_THIN, "ColorBorder", Color(kRing));

    ok &= Put(dialog, IDC_TEXT_DOUBLE, "Caption", CComVariant("Double frame"));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "BorderLineStyle", CComVariant(LONG(QXBORDER_DOUBLE)));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "ColorBorder", Color(RGB(30, 30, 180)));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "ColorDoubleBorderInner", Color(RGB(240, 30, 30)));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "TransparentCenter", CComVariant(false));
    ok &= Put(dialog, IDC_TEXT_DOUBLE, "ColorInterior", Color(RGB(255, 255, 220)));

    ok &= Put(dialog, IDC_TEXT_CURVED, "Caption", CComVariant("Curved gradient"));
    ok &= Put(dialog, IDC_TEXT_CURVED, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "CurvedBorder", CComVariant(true));
    ok &= Put(dialog, IDC_TEXT_CURVED, "BorderWidth", CComVariant(SHORT(2)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "BorderRadiusUpper", CComVariant(SHORT(10)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "BorderRadiusLower", CComVariant(SHORT(10)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "ColorBorder", Color(RGB(146, 59, 25)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "TransparentCenter", CComVariant(false));
    ok &= Put(dialog, IDC_TEXT_CURVED, "ColorsInterior", CComVariant("255,255,220;223,154,51;"));
    ok &= Put(dialog, IDC_TEXT_CURVED, "ColorDirInterior", CComVariant(LONG(QXCOLORDIRECTION_TOPTOBOTTOM)));
    ok &= Put(dialog, IDC_TEXT_CURVED, "ShowColorsInterior", CComVariant(true));

    ok &= Put(dialog, IDC_TEXT_LINE, "Line", CComVariant(true));
    ok &= Put(dialog, IDC_TEXT_LINE, "LineWidth", CComVariant(SHORT(2)));
    ok &= Put(dialog, IDC_TEXT_LINE, "ColorTextShadow", Color(RGB(255, 255, 255)));

    ok &= Put(dialog, IDC_TEXT_SHADOW, "Caption", CComVariant("Drop shadow"));
    ok &= Put(dialog, IDC_TEXT_SHADOW, "BorderStyle", CComVariant(LONG(QXEDGE_THIN)));
    ok &= Put(dialog, IDC_TEXT_SHADOW, "ColorBorder", Color(RGB(65, 65, 65)));
    ok &= Put(dialog, IDC_TEXT_SHADOW, "TransparentCenter", CComVariant(false));
    ok &= Put(dialog, IDC_TEXT_SHADOW, "ColorInterior", Color(RGB(255, 255, 255)));
    ok &= Put(dialog, IDC_TEXT_SHADOW, "ShowDropShadow", CComVariant(true));

    ok &= Put(dialog, IDC_TEXT_LINK, "Caption", CComVariant("www.example.com"));
    ok &= Put(dialog, IDC_TEXT_LINK, "WebLink", CComVariant(true));
    ok &= Put(dialog, IDC_TEXT_LINK, "WebAddress", CComVariant("https://www.example.com/"));
    ok &= Put(dialog, IDC_TEXT_LINK, "FontUnderline", CComVariant(true));
    ok &= Put(dialog, IDC_TEXT_LINK, "FontWeight", CComVariant(LONG(400)));
    return ok;
}

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// them to its default handling. Nothing here closes the page, which is why WriteQXControlsPage
// destroys it itself.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A plain sum of the channels from 0 to 765, without the usual weighting per colour; RGB(65, 65,
// 65) gives 195. The thresholds of the shadow check are on this scale.
int Luminance(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

} // namespace

bool WriteQXControlsPage(const std::string& path, bool fromScreen, bool verify)
{
    QxDialogTemplate t;
    // WS_VISIBLE is left out, so the page stays hidden while its controls are configured, until
    // ShowWindow.
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.caption = "Progress and static-text controls";
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.cx = 300;
    t.cy = 190;
    t.items = {
        Control(CLSID_QXProgress, IDC_BAR_SINGLE, 10, 10, 160, 14),
        Control(CLSID_QXProgress, IDC_BAR_STACKED, 10, 30, 160, 30),
        Control(CLSID_QXProgress, IDC_BAR_TICKS, 10, 66, 160, 20),
        Control(CLSID_QXProgress, IDC_BAR_VERTICAL, 180, 10, 16, 76),
        Control(CLSID_QXStatic, IDC_TEXT_THIN, 10, 96, 86, 20),
        Control(CLSID_QXStatic, IDC_TEXT_DOUBLE, 104, 96, 86, 20),
        Control(CLSID_QXStatic, IDC_TEXT_CURVED, 198, 96, 92, 20),
        Control(CLSID_QXStatic, IDC_TEXT_LINE, 10, 124, 280, 6),
        Control(CLSID_QXStatic, IDC_TEXT_SHADOW, 10, 138, 140, 42),
        Control(CLSID_QXStatic, IDC_TEXT_LINK, 170, 150, 120, 14),
    };
    const HWND page = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, nullptr, &PageProc, 0);
    if (!page) {
        std::fprintf(stderr,
                     "qxshowcase: the progress and static-text page could not be made (modules built?)\n");
        return false;
    }
    // A refused value does not stop the run: the picture is still written for inspection, but the
    // function will answer false.
    bool ok = Configure(page);
    if (!ok)
        std::fprintf(stderr, "qxshowcase: a control of the progress and static-text page refused a value\n");
    SetWindowPos(page, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(page, SW_SHOW);
    // Lets pending paint messages finish, so that the picture does not catch half-drawn controls.
    PumpUntilIdle();
    const bool written = QxWriteWindowPng(page, path.c_str(), fromScreen) != FALSE;
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    ok &= written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        // Turns a point in a control's client area into a pixel of the picture, so the probes do
        // not depend on how dialog units came out in pixels.
        auto client = [&](UINT id, int x, int y) {
            return InPage(page, GetDlgItem(page, int(id)), POINT{x, y});
        };
        RECT bar{}, thin{}, shadow{};
        GetClientRect(GetDlgItem(page, IDC_BAR_SINGLE), &bar);
        GetClientRect(GetDlgItem(page, IDC_TEXT_THIN), &thin);
        GetClientRect(GetDlgItem(page, IDC_TEXT_SHADOW), &shadow);
        struct Probe {
            const char* name;
            POINT at;
            COLORREF expected;
        };
        // Both points lie at half the control's height, away from the corners. The bar is sampled
        // 2 pixels in, past its thin border; the ring is sampled at column 0, on the border
        // itself.
        const Probe probes[] = {
            {"bar start", client(IDC_BAR_SINGLE, 2, bar.bottom / 2), RGB(0, 0, 255)},
            {"thin frame ring", client(IDC_TEXT_THIN, 0, thin.bottom / 2), kRing},
        };
        for (const Probe& p : probes) {
            // Colours print as raw COLORREF values, blue first: the expected blue RGB(0, 0, 255)
            // reads FF0000, and kRing reads 193B92.
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            if (got != p.expected) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
        // The shadow falls to the lower right of the shape (its bounds less 1, less the spread of 4 at
        // the right and 8 at the bottom): its darkest pixel there is a clear grey, darker than the face.
        COLORREF darkest = RGB(255, 255, 255);
        // The search starts from white at (0, 0). If no pixel is darker, white remains, and its
        // sum of 765 is above any face colour's sum less 150, so a missing shadow fails the check
        // below.
        POINT where{};
        for (int y = shadow.bottom - 8; y < shadow.bottom; ++y)
            for (int x = 8; x < shadow.right; ++x) {
                const COLORREF c = At(image, client(IDC_TEXT_SHADOW, x, y));
                if (c != CLR_INVALID && Luminance(c) < Luminance(darkest)) {
                    darkest = c;
                    where = {x, y};
                }
            }
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        // This position is in the control's client coordinates, unlike the probes above, which
        // print picture coordinates.
        std::printf("probe %-22s (%3ld, %3ld) %06X\n", "shadow darkest", static_cast<long>(where.x),
                    static_cast<long>(where.y), static_cast<unsigned>(darkest));
        // Measures how far the pixel is from neutral grey: RGB(120, 124, 118) gives 4 + 6 = 10 and
        // passes the limit of 12, RGB(120, 130, 120) gives 20 and fails.
        const int grey = std::abs(GetRValue(darkest) - GetGValue(darkest)) +
                         std::abs(GetGValue(darkest) - GetBValue(darkest));
        // With a face of RGB(240, 240, 240), a sum of 720, the darkest pixel must sum to between
        // 60 and 570. Near-black is refused as well as too pale.
        if (Luminance(darkest) > Luminance(face) - 150 || Luminance(darkest) < 60 || grey > 12) {
            std::fprintf(stderr, "qxshowcase: the drop shadow's darkest pixel is %06X\n",
                         static_cast<unsigned>(darkest));
            ok = false;
        }
    }
    // Reached whether or not the checks passed, so the page is never left on screen; pumping lets
    // its closing messages run out.
    DestroyWindow(page);
    PumpUntilIdle();
    return ok;
}
