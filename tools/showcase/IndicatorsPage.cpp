/*
 * Opens an indicator selection window in a small host with an owner-drawn tab control, gives it a
 * price file through its own file dialog, and writes two pictures: page 0, then page 1 after the
 * automatic choice. The tab's draw messages reach the control through a raw pointer in the host,
 * so control and host are linked and taken down in a fixed order. With verify, pixels of the saved
 * first picture and the texts drawn meanwhile are compared with the control's own values. Once the
 * host is made, a failed check turns the result false but the later steps still run.
 */
#include "tools/showcase/IndicatorsPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/system/ServerCreation.h"
#include "graphs/IndicatorWndsCtrl.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/QXMessageBox.h"
#include "uilib/TabCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr COLORREF kMomentumGreen = RGB(30, 110, 30);

// The wizard's page in small: the owner-drawn tab control whose faces the window draws.
class IndicatorHost : public CWnd {
public:
    CTabCtrlExt m_Tab;
    // Borrowed: WriteIndicatorsPage's unique_ptr owns the control. It must be set before Show,
    // which uses it unchecked.
    CIndicatorWndsCtrl* m_pCtrl = nullptr;

    bool Make()
    {
        if (!CreateEx(0, nullptr, "Indicators", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 660, 360, nullptr,
                      nullptr))
            return false;
        CRect client;
        GetClientRect(&client);
        client.DeflateRect(6, 6);
        if (!m_Tab.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, client, this, 905)) return false;
        // Room for the selected caption's heavier font.
        m_Tab.SetPadding(CSize(12, 4));
        return true;
    }
    // The page is read back from the tab, so the control shows the one the tab really selected.
    // Painting is forced and the queue emptied before returning, so a text hook set around the
    // call sees the page drawn.
    void Show(int page)
    {
        m_Tab.SetCurSel(page);
        m_pCtrl->ShowPage(m_Tab.GetCurSel());
        m_Tab.Invalidate();
        Invalidate();
        UpdateWindow();
        PumpUntilIdle();
    }

protected:
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM)
    {
        // Draw messages that come while no control is attached are answered without drawing.
        if (m_pCtrl) m_pCtrl->DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IndicatorHost, CWnd)
ON_MESSAGE(UM_TABDRAWITEM, &IndicatorHost::OnTabDrawItem)
END_MESSAGE_MAP()

bool Check(const char* name, bool ok)
{
    // The outcome is handed back unchanged, so callers can fold it in with &= or return it
    // directly.
    std::printf("probe %-34s %s\n", name, ok ? "ok" : "FAILED");
    if (!ok) std::fprintf(stderr, "qxshowcase: indicators: %s\n", name);
    return ok;
}

// The selected Money Flow Index row's image cell shows the category's dot.
bool ProbeSelectedImage(const QImage& image, HWND host, CIndicatorWndsSummation& page)
{
    // 55 is among the numbers WriteIndicatorsPage selects into the record, so this row counts as
    // selected.
    const int row = page.FindRow(55);
    CRect r;
    if (row < 0 || !page.m_List.GetItemRect(row, &r, LVIR_BOUNDS)) return false;
    // Only the 24 leftmost pixels at half height are searched. The colour must match exactly, but
    // one hit is enough, so the dot's precise place does not matter.
    for (int x = r.left; x < r.left + 24; ++x)
        if (At(image, InPage(host, page.m_List.m_hWnd, POINT{x, r.top + r.Height() / 2})) == kMomentumGreen)
            return true;
    return false;
}

} // namespace

bool WriteIndicatorsPage(const std::string& path, const std::string& autoSelectPath,
                         const std::string& priceFile, bool fromScreen, bool verify)
{
    // The window's price series and the analysis's loader come from the built server, registered
    // in the showcase's own store beside the built controls.
    RegisterComDll(GetInstalledServerPath("Ingestor.dll"), TRUE);
    QxRegisterMissingQXControls();
    bool ok = true;
    {
        IndicatorHost host;
        if (!host.Make()) return Check("the host window", false);
        TTupleInfo<float> record;
        for (int n : {kIndMAOscillator, 55, 49, 81})
            record.Select(n, TRUE);
        auto ctrl = std::make_unique<CIndicatorWndsCtrl>();
        ctrl->SetIndicatorSet(&record);
        ctrl->SetSymbol("SP500");
        // Linked before Create, so that tab drawing during creation already finds the control.
        host.m_pCtrl = ctrl.get();
        ok &= Check("the window", ctrl->Create(&host, nullptr, &host.m_Tab, nullptr, 0, 1) != FALSE);
        // The file is located as the user would, through the file dialog.
        QxSetModalHook([&](HWND d) {
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(priceFile.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        host.Show(7);
        ctrl->m_Analysis.OnLocate();
        // Removed at once, or a later dialog would be given the file name too.
        QxSetModalHook({});
        PumpUntilIdle();
        std::vector<CString> texts;
        // Set only around this one Show, so the texts are those of page 0 and not of the page
        // shown for the file.
        QxSetTextOutHook([&](const QxTextOutRecord& r) { texts.push_back(r.text); });
        host.Show(0);
        QxSetTextOutHook({});
        const bool written = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        ok &= Check("the summation picture", written);
        if (written && verify) {
            const QImage image(QString::fromStdString(path));
            ok &= Check("a selected row's image", ProbeSelectedImage(image, host.m_hWnd, ctrl->m_Summation));
            CRect area;
            host.m_Tab.GetClientRect(&area);
            // AdjustRect with FALSE turns the tab's client area into its display area, whose left
            // edge at half height should carry the face colour.
            host.m_Tab.AdjustRect(FALSE, &area);
            const POINT edge = InPage(host.m_hWnd, host.m_Tab.m_hWnd, POINT{area.left, area.CenterPoint().y});
            ok &= Check("the tab face", At(image, edge) == host.m_Tab.GetFaceColor());
            auto drawn = [&](const CString& t) {
                return std::find(texts.begin(), texts.end(), t) != texts.end();
            };
            ok &= Check("the \"Coef\" heading", drawn("Coef"));
            // A coefficient of zero would be drawn as a text as well, so the value itself must
            // also differ from 0.0.
            ok &= Check("the money flow coefficient", drawn(FormatCoefficient(ctrl->GetCoefs().Coef[4])) &&
                                                          ctrl->GetCoefs().Coef[4] != 0.0);
        }

        // The automatic choice, then the moving averages' page.
        QxSetModalHook([](HWND d) {
            // A message box would otherwise wait for a user inside OnAutoSelect. Windows of other
            // types are left alone.
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d)))
                box->EndWithResult(IDOK);
        });
        ctrl->OnAutoSelect();
        QxSetModalHook({});
        host.Show(1);
        const bool second = QxWriteWindowPng(host.m_hWnd, autoSelectPath.c_str(), fromScreen) != FALSE;
        ok &= Check("the picture after the automatic choice", second);
        std::printf("indicators chosen: %s\n", ctrl->GetSummaryText().GetString());
        // The pointer is cleared first, so that tab drawing caused by the teardown cannot reach a
        // control being destroyed. The control then goes before the window it was created on.
        host.m_pCtrl = nullptr;
        ctrl.reset();
        host.DestroyWindow();
        PumpUntilIdle();
    }
    return ok;
}
