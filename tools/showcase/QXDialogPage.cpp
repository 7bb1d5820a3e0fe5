#include "tools/showcase/QXDialogPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/CaptionButtons.h"
#include "uilib/ColorScheme.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr UINT kIdList = 401;
constexpr UINT kIdSymbol = 402;
constexpr UINT kIdLimit = 403;
constexpr UINT kIdBuy = 404;
constexpr UINT kIdSell = 405;
constexpr UINT kIdSize = 406;
constexpr UINT kIdSend = 407;
constexpr UINT kIdClose = 408;
// Painted into the icon by MakeIcon and expected again by the caption icon probe.
constexpr COLORREF kIconColour = RGB(20, 130, 70);

// An order ticket: a list of quotes in alternating rows above the suite's controls.
class OrderTicket : public CQXDialog {
public:
    OrderTicket() : CQXDialog("Order ticket", 0, nullptr, nullptr, 0) {}
    // The window goes first, because it was given the icon through WM_SETICON and must not outlive
    // it. After an explicit DestroyWindow the handle is null and only the icon is left to free.
    ~OrderTicket() override
    {
        if (GetSafeHwnd()) DestroyWindow();
        if (m_icon) DestroyIcon(m_icon);
    }

    // Answers false at once if the dialog itself cannot be created; after that every control is
    // attempted, and one failure makes the result false. The controls are created and entered in
    // the base class's groups before the colour scheme is applied, and the window is shown last.
    bool Make()
    {
        QxDialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        t.cx = 250;
        t.cy = 170;
        t.caption = "Order ticket - MSFT";
        if (!CreateIndirect(t, nullptr)) return false;
        m_icon = MakeIcon();
        if (m_icon) SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
        CRect client;
        GetClientRect(&client);
        // The template size is in dialog units, but the children are placed in pixels, so the
        // right-hand ones are measured back from the real client width. For a width of 500 the
        // slider spans 10 to 305, Send 320 to 400 and Close 410 to 490.
        const int w = client.Width();
        bool made = m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, w - 10, 130),
                                  this, kIdList) != FALSE;
        m_list.InsertColumn(0, "Symbol", LVCFMT_LEFT, 90);
        m_list.InsertColumn(1, "Bid", LVCFMT_RIGHT, 80);
        m_list.InsertColumn(2, "Ask", LVCFMT_RIGHT, 80);
        m_list.InsertColumn(3, "Volume", LVCFMT_RIGHT, 90);
        const char* const rows[][4] = {{"MSFT", "74.95", "75.00", "1,200,300"},
                                       {"IBM", "81.10", "81.15", "640,100"},
                                       {"AAPL", "23.40", "23.42", "2,310,000"},
                                       {"INTC", "19.05", "19.06", "3,001,250"},
                                       {"ORCL", "12.70", "12.71", "1,870,400"}};
        for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
            m_list.InsertItem(i, rows[i][0]);
            for (int c = 1; c < 4; ++c)
                m_list.SetItemText(i, c, rows[i][c]);
        }
        // The list and the groups below hold plain pointers to this object's members, so they own
        // nothing and are valid only as long as the ticket is.
        m_RowColoredLists.push_back(&m_list);

        const int y = 142;
        made &= m_symbol.Create(nullptr, "Symbol: MSFT", WS_CHILD | WS_VISIBLE, CRect(10, y, 120, y + 22),
                                this, kIdSymbol) != FALSE;
        made &= m_buy.Create(nullptr, "Buy", WS_CHILD | WS_VISIBLE, CRect(130, y, 190, y + 22), this,
                             kIdBuy) != FALSE;
        made &= m_sell.Create(nullptr, "Sell", WS_CHILD | WS_VISIBLE, CRect(195, y, 255, y + 22), this,
                              kIdSell) != FALSE;
        made &= m_limit.Create(nullptr, "Limit order", WS_CHILD | WS_VISIBLE, CRect(265, y, 370, y + 22),
                               this, kIdLimit) != FALSE;
        made &= m_size.Create(nullptr, "Size", WS_CHILD | WS_VISIBLE, CRect(10, y + 32, w - 195, y + 60),
                              this, kIdSize) != FALSE;
        made &= m_send.Create(nullptr, "Send", WS_CHILD | WS_VISIBLE, CRect(w - 180, y + 34, w - 100, y + 58),
                              this, kIdSend) != FALSE;
        made &= m_close.Create(nullptr, "Close", WS_CHILD | WS_VISIBLE, CRect(w - 90, y + 34, w - 10, y + 58),
                               this, kIdClose) != FALSE;
        // A control left out of these groups would be unknown to ApplyColorScheme when it goes
        // through them, so a new control needs both its Create call and an entry here.
        m_StaticsOnFace.push_back(&m_symbol);
        m_RadiosOnFace.push_back(&m_buy);
        m_RadiosOnFace.push_back(&m_sell);
        m_ChecksOnFace.push_back(&m_limit);
        m_SlidersOnFace.push_back(&m_size);
        m_Buttons1.push_back(&m_send);
        m_Buttons1.push_back(&m_close);
        ApplyColorScheme();
        ColorListRows(&m_list, 0, 0, -1);
        SetWindowPos(nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(SW_SHOW);
        SetActiveWindow();
        PumpUntilIdle();
        // The list repaints once its header has the scheme's font and height.
        m_list.Invalidate();
        m_list.UpdateWindow();
        PumpUntilIdle();
        return made;
    }

    // A 16 x 16 icon: a green square with a white bar, fully opaque.
    static HICON MakeIcon()
    {
        // The caller owns the returned icon and must destroy it. CreateIconIndirect copies both
        // bitmaps, so the local ones may go when the function returns.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap colour, mask;
        colour.CreateBitmap(16, 16, 1, 32, nullptr);
        mask.CreateBitmap(16, 16, 1, 1, nullptr);
        CBitmap* old = dc.SelectObject(&colour);
        dc.FillSolidRect(0, 0, 16, 16, kIconColour);
        dc.FillSolidRect(3, 7, 10, 2, RGB(255, 255, 255));
        // Selecting the mask also releases the colour bitmap from the context. A 0 bit in the mask
        // shows the colour pixel, so filling it with black makes the whole icon opaque.
        dc.SelectObject(&mask);
        dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
        // Puts the first bitmap back so that neither of ours is still selected when the icon is
        // built from them.
        dc.SelectObject(old);
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = static_cast<HBITMAP>(colour.GetSafeHandle());
        info.hbmMask = static_cast<HBITMAP>(mask.GetSafeHandle());
        return CreateIconIndirect(&info);
    }

    CRect WindowRect() const
    {
        CRect r;
        GetWindowRect(&r);
        return r;
    }

    CListCtrlExt m_list;
    CQXStaticCtrl m_symbol;
    CQXRadioCtrl m_buy, m_sell;
    CQXCheckCtrl m_limit;
    CQXSliderCtrl m_size;
    CQXButtonCtrl m_send, m_close;
    HICON m_icon = nullptr;
};

// One expected pixel. The point is in picture coordinates, counted from the window's top left
// corner, frame included. A tolerance of 8 accepts channel differences of 3, 3 and 2 but not 3, 3
// and 3.
struct Probe {
    const char* name;
    POINT at;
    COLORREF expected; // CLR_INVALID: a transparent pixel
    int tolerance = 0; // summed over the three channels
};

// Goes through all probes even after a failure, so one run prints every mismatch.
bool Check(const QImage& image, const std::vector<Probe>& probes, bool fromScreen)
{
    bool ok = true;
    for (const auto& p : probes) {
        const COLORREF got = At(image, p.at);
        std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                    static_cast<long>(p.at.y), static_cast<unsigned>(got));
        // A screen copy carries no useful alpha, so there the pixel must merely differ from the
        // key colour; offscreen its alpha must also be 0. A picture that failed to load has no
        // valid pixels and fails here, since the validity test comes before the pixel is read.
        if (p.expected == CLR_INVALID) {
            // The key colour never shows; offscreen the corner is left clear.
            const bool clear =
                image.valid(p.at.x, p.at.y) && (fromScreen || qAlpha(image.pixel(p.at.x, p.at.y)) == 0);
            if (got == kFrameKeyColor || !clear) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected a transparent pixel\n", p.name,
                             static_cast<unsigned>(got));
                ok = false;
            }
        } else if (std::abs(GetRValue(got) - GetRValue(p.expected)) +
                       std::abs(GetGValue(got) - GetGValue(p.expected)) +
                       std::abs(GetBValue(got) - GetBValue(p.expected)) >
                   p.tolerance) {
            std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                         static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
            ok = false;
        }
    }
    return ok;
}

// The probes every skinned window shares: a clear top corner, the ring at the top edge's middle and
// the face at a client point.
std::vector<Probe> FrameProbes(CQXDialog& d, POINT face)
{
    // The window rectangle serves only for its width: at 400 pixels the far corner is column 399
    // and the ring is sampled at column 200. The ring and face colours are read from the dialog,
    // so the probes follow its scheme.
    CRect w;
    d.GetWindowRect(&w);
    return {{"clear corner", POINT{0, 0}, CLR_INVALID},
            {"clear far corner", POINT{w.Width() - 1, 0}, CLR_INVALID},
            {"frame ring", POINT{w.Width() / 2, 0}, d.m_crFrame},
            {"face", InPage(d.m_hWnd, d.m_hWnd, face), d.GetScheme().Lightest}};
}

// The controls whose modules are built must be those modules, not stand-ins.
bool AreBuiltControls(const std::vector<CWnd*>& controls, const char* where)
{
    bool ok = true;
    for (CWnd* c : controls)
        if (!c || !c->GetSafeHwnd() || CFakeQXControl::FromWindow(c->m_hWnd)) {
            std::fprintf(stderr, "qxshowcase: %s hosts a stand-in or nothing where a built control belongs\n",
                         where);
            ok = false;
        }
    return ok;
}

} // namespace

bool WriteQXDialogPage(const std::string& path, const std::string& boxPath, bool fromScreen, bool verify)
{
    // Has to come before the ticket is made, since its controls could not be created while their
    // classes are missing.
    QxRegisterMissingQXControls(); // the built controls stay as they are
    OrderTicket ticket;
    if (!ticket.Make()) {
        std::fprintf(stderr, "qxshowcase: the skinned dialog could not be made\n");
        return false;
    }
    bool ok = QxWriteWindowPng(ticket.m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        const QImage image(QString::fromStdString(path));
        CRect odd;
        // Indexes count from 0, so this is the Bid cell of the second row, IBM. The column is
        // right-aligned, which leaves the pixels near the cell's left edge free of text.
        ticket.m_list.GetCellRect(1, 1, LVIR_BOUNDS, &odd);
        // The caption icon's square, left of the caption text (window coordinates).
        const CRect& caption = ticket.m_rcCaption;
        // The icon is centred in the caption below the border. With a caption from 0 to 26 and a
        // border of 3, iconTop is 2 and the icon starts at 2 + (26 - 2 - 16) / 2 = 6. The probe
        // goes 2 pixels further in both directions, onto the coloured square and clear of the
        // white bar that starts at (3, 7).
        const int iconTop = caption.top + std::max(ticket.m_nBorderWidth - 1, 0);
        const POINT icon{caption.left + ticket.m_nTopRadius / 2 + 2,
                         iconTop + (caption.bottom - iconTop - 16) / 2 + 2};
        // Client point (5, 136) is bare dialog face: the list ends at 130, the next controls start
        // at 142, and all of them begin at column 10 or later.
        std::vector<Probe> probes = FrameProbes(ticket, POINT{5, 136});
        probes.push_back({"odd row",
                          InPage(ticket.m_hWnd, ticket.m_list.m_hWnd, POINT{odd.left + 3, odd.top + 2}),
                          ticket.GetScheme().PaleTint});
        if (!ticket.m_bRemoteSession) probes.push_back({"caption icon", icon, kIconColour});
        // The minimise button's glass face, just inside its rim (window coordinates).
        const CRect minimise = ticket.m_CaptionButtons.GetRect(kCaptionMinimize);
        // The only probe with a tolerance; its expected colour is a computed blend of two scheme
        // colours.
        probes.push_back({"minimise button face", POINT{minimise.left + 2, minimise.top + 1},
                          BlendColors(ticket.GetScheme().Light, ticket.GetScheme().Base, 0.2), 8});
        ok = Check(image, probes, fromScreen);
        ok &= AreBuiltControls(
            {&ticket.m_send, &ticket.m_close, &ticket.m_buy, &ticket.m_sell, &ticket.m_limit},
            "the order ticket");
    }

    // The question the ticket asks before sending, with the box to remember the answer.
    bool boxWritten = false, boxVerified = !verify;
    // The hook fills these in. If it never runs, boxWritten stays false and the page fails, while
    // boxVerified starts out true when no verification was asked for.
    int answer = 0;
    {
        CQXMessageBox box(&ticket, "Send the order to buy 100 MSFT at 75.00?", "Order ticket",
                          MB_YESNO | MB_ICONQUESTION | QXMB_DONTASKAGAIN, 0, 0);
        // DoModal does not return until the box is closed, so the picture has to be taken from
        // inside this hook. A modal window that is not a CQXMessageBox is left alone.
        QxSetModalHook([&](HWND w) {
            auto* shown = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w));
            if (!shown) return;
            PumpUntilIdle();
            boxWritten = QxWriteWindowPng(w, boxPath.c_str(), fromScreen) != FALSE;
            if (boxWritten && verify) {
                const QImage image(QString::fromStdString(boxPath));
                boxVerified = Check(image, FrameProbes(*shown, POINT{3, 3}), fromScreen);
                // The check box is there because of QXMB_DONTASKAGAIN; if it were null,
                // AreBuiltControls would report it.
                std::vector<CWnd*> controls{shown->m_pCheckBox};
                for (const auto& b : shown->m_MessageButtons)
                    controls.push_back(b.Button.get());
                boxVerified &= AreBuiltControls(controls, "the message box");
            }
            // Must be reached even when writing or checking failed, otherwise DoModal would keep
            // waiting for an answer.
            shown->EndWithResult(IDNO);
        });
        answer = static_cast<int>(box.DoModal());
        // The hook refers to this function's local variables, so it is removed before they go out
        // of scope.
        QxSetModalHook({});
    }
    if (!boxWritten) std::fprintf(stderr, "qxshowcase: cannot write %s\n", boxPath.c_str());
    // The hook ended the box with IDNO, so any other answer means the result did not come through
    // DoModal unchanged.
    if (answer != IDNO) {
        std::fprintf(stderr, "qxshowcase: the message box answered %d, expected No\n", answer);
        ok = false;
    }
    ticket.DestroyWindow();
    PumpUntilIdle();
    return ok && boxWritten && boxVerified;
}
