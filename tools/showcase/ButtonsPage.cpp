/*
 * Builds a dialog of QX buttons, check boxes and radio buttons in their styles and states,
 * pictures it and probes some faces. The page object owns the dialog and the controls, and the
 * order in which controls are added is their index for the probes. Colours are set so that each
 * kind leans clearly to one channel, which lets a probe accept shading and still tell a tinted
 * face from grey. Adding or reordering a control therefore means renumbering the probe table.
 */
#include "tools/showcase/ButtonsPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>
#include <memory>
#include <vector>

#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/PictureHolder.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"

namespace {

// Buttons lean to blue by 80 (190 over 110), checks to green by 80 and radios to red by 130, well
// over what the probes ask of the shaded faces.
constexpr COLORREF kButtonFace = RGB(70, 110, 190);
constexpr COLORREF kCheckFace = RGB(40, 140, 60);
constexpr COLORREF kRadioFace = RGB(190, 60, 40);
// A step of 108 leaves 8 pixels between buttons; the fifth one ends at 96 + 4 * 108 + 100 = 628,
// inside the 660 wide dialog.
constexpr int kLeft = 96, kButtonW = 100, kButtonH = 23, kStep = 108;

// The window is held by pointer so that its address stays the same when the vector grows; Add
// hands out that address.
struct Placed {
    std::unique_ptr<CWnd> wnd;
    CRect rect;
};

// Create is called once and everything else follows it. When it fails part way, the destructor
// still takes down what was made.
class ButtonsPage {
public:
    bool Create()
    {
        QxDialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
        t.cx = 380, t.cy = 200;
        t.caption = "Buttons, check boxes and radio buttons";
        t.fontFace = "MS Shell Dlg";
        if (!m_dialog.CreateIndirect(t)) return false;
        // The template's size is in dialog units, which depend on the font; this sets it in pixels
        // to suit the pixel positions of the controls.
        m_dialog.SetWindowPos(nullptr, 40, 40, 660, 330, SWP_NOZORDER);
        Label("Capsule", 34);
        Label("Rectangle", 66);
        Label("Default ...", 98);
        Label("Check", 146);
        Label("Radio", 226);
        static const char* const styles[] = {"Original", "Embossed", "Glass", "Metal", "Soft"};
        // The sides run outside and the styles inside, so a button's index is 5 * sides + style: 0
        // to 4 in the first row, 5 to 9 in the second.
        for (LONG sides = 0; sides < 2; ++sides)
            for (LONG style = 0; style < 5; ++style) {
                CWnd* b = Add(CLSID_QXButton, styles[style],
                              CRect(kLeft + style * kStep, 30 + 32 * sides, 0, 0), kButtonW, kButtonH);
                if (!b) return false;
                Button(b);
                b->SetProperty(DISPID_QXBUTTON_ButtonStyle, VT_I4, style);
                b->SetProperty(DISPID_QXBUTTON_ButtonSides, VT_I4, sides);
            }
        CWnd* def = Add(CLSID_QXButton, "Default", CRect(kLeft, 94, 0, 0), kButtonW, kButtonH);
        CWnd* off = Add(CLSID_QXButton, "Disabled", CRect(kLeft + kStep, 94, 0, 0), kButtonW, kButtonH);
        CWnd* pic = Add(CLSID_QXButton, "Chart", CRect(kLeft + 2 * kStep, 94, 0, 0), kButtonW, kButtonH);
        if (!def || !off || !pic) return false;
        for (CWnd* b : {def, off, pic})
            Button(b);
        def->SetProperty(DISPID_QXBUTTON_DefaultButton, VT_BOOL, TRUE);
        off->SetProperty(DISPID_ENABLED, VT_BOOL, FALSE);
        SetPicture(pic);

        static const char* const types[] = {"Round", "Square", "Mark"};
        for (LONG type = 0; type < 3; ++type)
            for (int checked = 1; checked >= 0; --checked) {
                CString caption;
                caption.Format("%s %s", types[type], checked ? "on" : "off");
                CWnd* c = Add(CLSID_QXCheck, caption,
                              CRect(kLeft + type * 150, 142 + 26 * (1 - checked), 0, 0), 140, 20);
                if (!c) return false;
                c->SetProperty(DISPID_QXCHECK_ColorCheckFace, VT_UI4, kCheckFace);
                c->SetProperty(DISPID_QXCHECK_Type, VT_I4, type);
                c->SetProperty(DISPID_QXCHECK_Check, VT_BOOL, checked ? TRUE : FALSE);
            }
        static const char* const periods[] = {"Daily", "Weekly", "Monthly"};
        for (int i = 0; i < 3; ++i) {
            CWnd* r = Add(CLSID_QXRadio, periods[i], CRect(kLeft + i * 110, 222, 0, 0), 100, 20, i == 0);
            if (!r) return false;
            r->SetProperty(DISPID_QXRADIO_ColorRadioFace, VT_UI4, kRadioFace);
            r->SetProperty(DISPID_QXRADIO_ColorRadioCircle, VT_UI4, RGB(90, 90, 90));
        }
        // Ten styled buttons, three single ones, six checks and three radios make 22, so this is
        // index 20, "Weekly". It is set once the whole group exists.
        m_placed[m_placed.size() - 2].wnd->SetProperty(DISPID_QXRADIO_Check, VT_BOOL, TRUE);
        m_dialog.ShowWindow(SW_SHOW);
        m_dialog.SetActiveWindow();
        PumpUntilIdle();
        return true;
    }
    ~ButtonsPage()
    {
        // The handle is null when the dialog was never created. The window goes before the
        // members, so the controls' windows are already closed when their objects are freed.
        if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
        PumpUntilIdle();
    }
    HWND Hwnd() const { return m_dialog.m_hWnd; }
    // The window of the n-th placed control.
    HWND Control(size_t n) const { return n < m_placed.size() ? m_placed[n].wnd->m_hWnd : nullptr; }

private:
    void Label(const char* text, int y)
    {
        ::CreateWindowEx(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 12, y, 80, 16, m_dialog.m_hWnd, nullptr,
                         nullptr, nullptr);
    }
    // Just the left and top of the rectangle passed in count; the size comes from w and h. On
    // failure nothing is stored, so the indexes of the other controls stay without gaps.
    CWnd* Add(const CLSID& clsid, const char* caption, CRect at, int w, int h, bool group = false)
    {
        auto wnd = std::make_unique<CWnd>();
        at.right = at.left + w;
        at.bottom = at.top + h;
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (group ? WS_GROUP : 0);
        // The id is 1000 plus the index the control is about to get, hence unique within the
        // dialog.
        if (!wnd->CreateControl(clsid, caption, style, at, &m_dialog,
                                1000 + static_cast<UINT>(m_placed.size())))
            return nullptr;
        wnd->SetProperty(DISPID_CAPTION, VT_BSTR, caption);
        m_placed.push_back({std::move(wnd), at});
        return m_placed.back().wnd.get();
    }
    static void Button(CWnd* b)
    {
        b->SetProperty(DISPID_QXBUTTON_ColorBtnFace, VT_UI4, kButtonFace);
        b->SetProperty(DISPID_FORECOLOR, VT_UI4, RGB(255, 255, 255));
        b->SetProperty(DISPID_QXBUTTON_ColorTextShadow, VT_UI4, RGB(20, 30, 60));
    }
    // A small rising chart on white, which the button keys out.
    static void SetPicture(CWnd* b)
    {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const int heights[] = {5, 9, 7, 13};
        for (int i = 0; i < 4; ++i) {
            // Each bar is 3 pixels wide with 1 between: the last, of height 13, covers x 13 to 15
            // and y 2 to 14, as right and bottom are exclusive.
            RECT bar{1 + 4 * i, 15 - heights[i], 4 + 4 * i, 15};
            const HBRUSH brush = CreateSolidBrush(RGB(250, 210, 60));
            FillRect(dc, &bar, brush);
            DeleteObject(brush);
        }
        // The bitmap has to leave the device context before that is deleted and before a picture
        // takes it over.
        SelectObject(dc, old);
        DeleteDC(dc);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        IDispatch* picture = nullptr;
        // TRUE makes the picture own the bitmap, so it is not deleted here. The local reference is
        // released once the property has been set.
        if (SUCCEEDED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE,
                                               reinterpret_cast<void**>(&picture)))) {
            b->SetProperty(DISPID_QXBUTTON_Picture, VT_DISPATCH, picture);
            picture->Release();
        }
        b->SetProperty(DISPID_QXBUTTON_PictureAlignment, VT_I4, QXPICTURE_LEFT);
    }

    CDialog m_dialog;
    std::vector<Placed> m_placed;
};

// How far a colour leans to one channel: that channel over the larger other one.
int Lean(COLORREF c, int channel)
{
    // The modulo picks the other two channels: RGB(70, 110, 190) on channel 2 gives 190 - 110 =
    // 80. Any grey gives 0, and a colour led by another channel a negative number.
    const int v[] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    return v[channel] - std::max(v[(channel + 1) % 3], v[(channel + 2) % 3]);
}

} // namespace

bool WriteButtonsPage(const std::string& path, bool fromScreen, bool verify)
{
    ButtonsPage page;
    if (!page.Create()) {
        std::fprintf(stderr, "qxshowcase: the buttons page could not be made (modules not built?)\n");
        // When the controls cannot be created the page is skipped and counts as success, unless
        // verification was asked for.
        return !verify;
    }
    const bool written = QxWriteWindowPng(page.Hwnd(), path.c_str(), fromScreen) != FALSE;
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    bool ok = written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        // Controls in placing order: ten styled buttons, default, disabled, picture, six checks
        // (round on, round off, square on ...), three radios, the second checked.
        const struct {
            const char* name;
            // The index in placing order: 5 is the first button of the second row, 13 and 14 the
            // round checks, 19 and 20 the first two radios.
            size_t control;
            POINT client;
            int channel; // the colour must lean to it by at least lean; -1: white
            int lean;
        } probes[] = {
            // The faces' lower halves, where the template's grey is darkest.
            {"original face", 0, {14, 17}, 2, 20},
            {"rectangle face", 5, {50, 18}, 2, 20},
            {"round check on", 13, {6, 10}, 1, 20},
            {"round check off", 14, {6, 10}, 1, 8}, // the light sphere
            {"radio dot", 20, {6, 9}, 0, 40},
            {"radio empty", 19, {6, 9}, -1, 0},
        };
        for (const auto& p : probes) {
            // The point is relative to the control's client area, so moving a control on the page
            // does not disturb its probe.
            const COLORREF got = At(image, InPage(page.Hwnd(), page.Control(p.control), p.client));
            // Printed in COLORREF order, blue first: the plain button face would read BE6E46.
            std::printf("probe %-16s %06X\n", p.name, static_cast<unsigned>(got));
            // White must match exactly, while the tinted faces need just enough lean, since
            // shading changes their values. A failed probe does not stop the ones after it.
            const bool good = p.channel < 0 ? got == RGB(255, 255, 255) : Lean(got, p.channel) >= p.lean;
            if (!good) {
                std::fprintf(stderr, "qxshowcase: %s is %06X\n", p.name, static_cast<unsigned>(got));
                ok = false;
            }
        }
    }
    return ok;
}
