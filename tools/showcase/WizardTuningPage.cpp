/*
 * Pictures three wizard pages filled from one set of fake engines and puts the pictures side by
 * side in one file. Before that it swaps in a memory description and a processor speed of its own,
 * so the hints do not depend on the machine; both are put back at the end. Each page is made,
 * shown, pictured and probed before the next one, and a page that fails stops the later ones. As
 * pictures and probes have separate results, a failed probe does not keep the file from being
 * written.
 */
#include "tools/showcase/WizardTuningPage.h"

#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/wizard/NewZEVAFilePSGeneticParamsView.h"
#include "app/wizard/NewZEVAFilePSNetsParamsView.h"
#include "app/wizard/NewZEVAFileTSMainView.h"
#include "app/wizard/tests/PageBook.h"
#include "app/wizard/tests/PageHostDlg.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/Messages.h"
#include "platform/module/Profile.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGap = 12;

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: wizard tuning page: %s\n", what);
    return false;
}

CString Text(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

// Whether some pixel of the control's text answers `wanted`.
bool HasPixel(const QImage& image, CWnd& page, CWnd& control, const std::function<bool(COLORREF)>& wanted,
              COLORREF* found)
{
    // Goes row by row and stops at the first match. Without one, the caller's colour stays as it
    // was, here CLR_INVALID, which the probes print as FFFFFFFF.
    CRect r;
    control.GetClientRect(&r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // CLR_INVALID has all channels at 255, so it is ruled out before the test, which looks
            // at channels and could take it for a real colour.
            const COLORREF c = At(image, InPage(page.GetSafeHwnd(), control.GetSafeHwnd(), POINT{x, y}));
            if (c != CLR_INVALID && wanted(c)) {
                *found = c;
                return true;
            }
        }
    return false;
}

// The processor hint's label is drawn in red at a measured 1000 MHz for a population of 50, the
// memory hint's in green with the memory free.
bool ProbeHints(const QImage& image, CNewZEVAFilePSGeneticParamsView& page)
{
    // Both searches and both printouts come before the checks, so the log shows the two hints even
    // when the first check fails.
    COLORREF red = CLR_INVALID, green = CLR_INVALID;
    const bool redDrawn = HasPixel(
        image, page, page.m_CpuLabel,
        [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90; }, &red);
    const bool greenDrawn = HasPixel(
        image, page, page.m_MemoryLabel,
        [](COLORREF c) { return GetGValue(c) > 80 && GetRValue(c) < 70 && GetBValue(c) < 70; }, &green);
    std::printf("probe %-26s %06X \"%s\"\n", "cpu hint", static_cast<unsigned>(red),
                Text(page.m_CpuValue).GetString());
    std::printf("probe %-26s %06X \"%s\"\n", "memory hint", static_cast<unsigned>(green),
                Text(page.m_MemoryValue).GetString());
    if (Text(page.m_CpuValue) != " > 1000 MHz") return Fail("the processor hint does not ask for 1000 MHz");
    if (!redDrawn) return Fail("the processor hint is not drawn in red");
    return greenDrawn || Fail("the memory hint is not drawn in green");
}

// The mutation slider at 5 reads 0.5% beside it, and its value is drawn.
bool ProbeSliderValue(const QImage& image, CNewZEVAFilePSGeneticParamsView& page)
{
    COLORREF ink = CLR_INVALID;
    // Counts as ink when the three channels add up to less than 250: black gives 0, while a middle
    // grey of 127 gives 381 and does not count.
    const bool drawn = HasPixel(
        image, page, page.m_MutationValue,
        [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 250; }, &ink);
    std::printf("probe %-26s %06X \"%s\"\n", "mutation value", static_cast<unsigned>(ink),
                Text(page.m_MutationValue).GetString());
    if (Text(page.m_MutationValue) != "0.5%") return Fail("the mutation slider does not read 0.5%");
    return drawn || Fail("the mutation value is not drawn");
}

// The complexity row is not optimised: its low end shows no value and is shut.
bool ProbeFixedRow(CNewZEVAFilePSNetsParamsView& page)
{
    // Reads the controls themselves and needs no picture. The row is fixed because the setup turns
    // on optimising for the input period and the prediction but not for the complexity.
    auto& row = page.m_Rows[CNewZEVAFilePSNetsParamsView::kComplexity];
    std::printf("probe %-26s \"%s\" .. \"%s\"\n", "fixed complexity row", Text(row.lowValue).GetString(),
                Text(row.highValue).GetString());
    if (!Text(row.lowValue).IsEmpty()) return Fail("the fixed row shows a low value");
    return !GetQXControlBool(&row.low, DISPID_ENABLED) || Fail("the fixed row's low slider is open");
}

bool SaveInRow(const std::vector<QImage>& pictures, const std::string& path)
{
    // Starting at minus one gap leaves gaps only between pictures: widths of 300, 200 and 100 give
    // -12 + 312 + 212 + 112 = 624, which is 600 and two gaps.
    int width = -kGap, height = 0;
    for (const QImage& p : pictures) {
        // One null picture fails the whole row before anything is written.
        if (p.isNull()) return false;
        width += p.width() + kGap;
        height = std::max(height, p.height());
    }
    QImage page(width, height, QImage::Format_ARGB32);
    // Transparent, so the gaps and the space below shorter pictures stay clear.
    page.fill(Qt::transparent);
    QPainter painter(&page);
    int x = 0;
    for (const QImage& p : pictures) {
        painter.drawImage(x, 0, p);
        x += p.width() + kGap;
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    return page.save(QString::fromStdString(path));
}

template <class T> T* NewEngine()
{
    auto* engine = new T;
    engine->AddRef();
    return engine;
}

// A page shown alone in its own host (through its own show where it has one) and pictured; the host is hidden
// again afterwards, so that a picture taken from the screen shows only what lies on top.
template <class Page>
QImage Picture(CPageHostDlg& host, Page& page, CNewZEVAFileData& data, const std::string& path,
               bool fromScreen)
{
    // A null image stands for every failure on the way, so callers test just that.
    if (!host.Make() || !page.CreatePage(&host, &host.m_Frame, nullptr, &data)) return QImage();
    // Decided at compile time for each page type: a type without ShowPage never has that call
    // compiled.
    if constexpr (requires { page.ShowPage(SW_SHOW); })
        page.ShowPage(SW_SHOW);
    else
        page.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    return WindowPicture(page.GetSafeHwnd(), path, fromScreen);
}

} // namespace

bool WriteWizardTuningPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    const fs::path folder = fs::temp_directory_path() / ("qxshowcase-tuning-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string memInfo = (folder / "meminfo").string();
    // The available memory is half of the total: 8192000 of 16384000 kB.
    std::ofstream(memInfo) << "MemTotal:       16384000 kB\nMemAvailable:    8192000 kB\n";
    // Kept whole, because the edited copy differs from it in one member and the original must come
    // back afterwards.
    const TSystemSources savedSources = GetSystemSources();
    TSystemSources sources = savedSources;
    // The string is a local of the whole function, so its characters stay valid until the saved
    // sources are set again.
    sources.memInfo = memInfo.c_str();
    SetSystemSources(sources);
    const int savedSpeed = static_cast<int>(GetProfileInt("System", "CPUSpeed", 0));
    // With the population of 50 set below, this speed brings out the red hint that ProbeHints
    // looks for.
    WriteProfileInt("System", "CPUSpeed", 1000);

    bool ok = true, checked = true;
    std::vector<QImage> pictures;
    {
        CPageBook* book = NewEngine<CPageBook>();
        CPageGenetics* genetics = NewEngine<CPageGenetics>();
        genetics->population = 50;
        // A fraction: 0.005 is 0.5%, the text ProbeSliderValue expects beside the slider.
        genetics->mutation = 0.005;
        genetics->optimizeInputPeriod = TRUE;
        genetics->optimizePrediction = TRUE;
        genetics->inputPeriod = TRange<int>(5, 20);
        genetics->complexity = TRange<double>(0.4, 0.8);
        genetics->prediction = TRange<int>(2, 6);
        CNewZEVAFileData data;
        data.Engines.m_pTickerbook = book;
        data.Engines.m_pGeneticNN = genetics;
        // These point into the book, so the book has to stay alive as long as a page uses the
        // data.
        data.InputIndicators = &book->inputSet;
        data.OutputIndicators = &book->outputSet;
        data.MaxTradeValue = 12500.0f;
        data.UseMaxTradeValue = 1;
        data.LongVolThresh = 0.25;
        data.ShortVolThresh = 0.1;
        data.AvgVolInterval = 10;
        data.UnlimitedVol = 0;

        CPageHostDlg geneticHost, netsHost, sizeHost;
        CNewZEVAFilePSGeneticParamsView geneticPage;
        CNewZEVAFilePSNetsParamsView netsPage;
        CNewZEVAFileTSSizeConstraints sizePage;
        pictures.push_back(Picture(geneticHost, geneticPage, data, path + ".genetic.png", fromScreen));
        ok = !pictures.back().isNull();
        // The slider is probed only if the hints pass. The nets page's probe below runs in either
        // case, since it stands left of the &&.
        if (ok && verify)
            checked =
                ProbeHints(pictures.back(), geneticPage) && ProbeSliderValue(pictures.back(), geneticPage);
        // Picture leaves its host on screen; it is hidden here, after the probes and before the
        // next host appears.
        geneticHost.ShowWindow(SW_HIDE);
        if (ok) {
            pictures.push_back(Picture(netsHost, netsPage, data, path + ".nets.png", fromScreen));
            ok = !pictures.back().isNull();
            if (ok && verify) checked = ProbeFixedRow(netsPage) && checked;
            netsHost.ShowWindow(SW_HIDE);
        }
        if (ok) {
            pictures.push_back(Picture(sizeHost, sizePage, data, path + ".size.png", fromScreen));
            ok = !pictures.back().isNull();
        }
        // Pages come before their hosts in the list. After an early failure some have no window,
        // hence the test of the handle.
        for (CWnd* w : std::initializer_list<CWnd*>{&geneticPage, &netsPage, &sizePage, &geneticHost,
                                                    &netsHost, &sizeHost})
            if (w->GetSafeHwnd()) w->DestroyWindow();
        PumpUntilIdle();
    }
    // The images hold their own pixels, so they can be joined after the windows are gone.
    ok = ok && SaveInRow(pictures, path);
    WriteProfileInt("System", "CPUSpeed", savedSpeed);
    SetSystemSources(savedSources);
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
