/*
 * Runs the quick analysis tool for ABC against a loopback web server and a fixed quote, then
 * pictures the page that hosts it. Before the run the portal address, retry wait, clock and modal
 * hook are replaced, so that the outcome depends on neither the network nor a user. The analysis
 * works on a worker thread while this thread waits and serves its messages; the picture is taken
 * after the worker has ended. Verify then combines the state of the live tool with pixels of the
 * saved picture.
 */
#include "tools/showcase/QuickAnalysisPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/zevatools/tools/ToolQuickAnalysis.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr DWORD kRunWaitMs = 60000;
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Hands the condition back unchanged, so it can guard an early return as well as be gathered with
// &=.
bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the quick analysis page: %s\n", what);
    return holds;
}

// Read in binary so the served body equals the file byte for byte. A file that cannot be opened
// gives an empty body.
std::string PortalFile(const char* name)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/portal/" + name, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

// Answers the same quote whatever symbol or parameters are asked for; the other calls are left to
// the stub it derives from.
class QuotingBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP GetQuote(int, stConnectionParams*, TFinancialQuote* q) override
    {
        q->Last = 25;
        q->NetChange = 0.35f;
        q->Open = 24.8f;
        q->Low = 24.6f;
        q->High = 25.3f;
        q->Volume = 1250000;
        return S_OK;
    }
};

bool Verify(const std::string& path, HWND host, CToolQuickAnalysis* tool)
{
    const QImage image(QString::fromStdString(path));
    bool ok = Confirm("no final score", tool->GetFinalScore() != -1);
    CRect gauge;
    tool->m_Gauge.GetClientRect(&gauge);
    const int middle = gauge.CenterPoint().y + 2;
    // Both samples lie two pixels inside the band, because a client rectangle's right edge is
    // exclusive: for a width of 200 they are at x = 2 and x = 197.
    const COLORREF left = At(image, InPage(host, tool->m_Gauge.m_hWnd, POINT{gauge.left + 2, middle}));
    const COLORREF right = At(image, InPage(host, tool->m_Gauge.m_hWnd, POINT{gauge.right - 3, middle}));
    std::printf("probe quick analysis gauge ends %06X %06X\n", static_cast<unsigned>(left),
                static_cast<unsigned>(right));
    // The ends are judged by ranges, not exact colours: red needs at least 200 of red and at most
    // 120 of green, and the green end allows up to 160 of red.
    ok &= Confirm("the gauge does not start red", GetRValue(left) >= 200 && GetGValue(left) <= 120);
    ok &= Confirm("the gauge does not end green", GetGValue(right) >= 200 && GetRValue(right) <= 160);

    CListCtrlExt& list = tool->m_List;
    CRect title;
    list.GetSubItemRect(0, CToolQuickAnalysis::kAnalysisColumn, LVIR_BOUNDS, title);
    title.right = title.left + 120; // the title runs on into the following cells
    const int titlePixels = CountIn(image, host, list.m_hWnd, title, kBlue);
    std::printf("probe quick analysis title \"%s\" blue pixels %d\n", list.GetItemText(0, 0).GetString(),
                titlePixels);
    ok &= Confirm("the section title is not blue", titlePixels > 20);

    CRect graph;
    tool->m_Graph.GetClientRect(&graph);
    const int linePixels = CountIn(image, host, tool->m_Graph.m_hWnd, graph, kBlue);
    std::printf("probe quick analysis annual income line pixels %d\n", linePixels);
    ok &= Confirm("no blue annual income line", !tool->IsGraphHidden() && linePixels > 30);
    return ok;
}

} // namespace

bool WriteQuickAnalysisPage(const std::string& path, bool fromScreen, bool verify)
{
    // Declared first and so destroyed last, which keeps the server up for the whole run.
    qxtest::LoopbackHttpServer portal;
    // The targets include the query string, which is what tells the annual income page from the
    // quarterly one.
    const struct {
        const char* target;
        const char* file;
    } pages[] = {{"/q/ks?s=ABC", "key-statistics.html"},   {"/q/is?s=ABC&annual", "income-annual.html"},
                 {"/q/is?s=ABC", "income-quarterly.html"}, {"/q/co?s=ABC", "competitors.html"},
                 {"/q/ao?s=ABC", "analyst-opinion.html"},  {"/dnh?s=ABC&n=10", "news-links.txt"}};
    for (const auto& p : pages)
        portal.Answer(p.target, qxtest::Ok(PortalFile(p.file)));
    const std::string origin = portal.Origin();
    // The size passed for a REG_SZ value counts the terminating zero, hence the added 1.
    if (!Confirm("the portal host cannot be set",
                 RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL),
                                REG_SZ, origin.c_str(),
                                static_cast<DWORD>(origin.size() + 1)) == ERROR_SUCCESS))
        return false;
    // With an empty wait a repeated request follows at once; the earlier function is kept so it
    // can be put back at the end.
    const CStockAnalysis::RetryWait previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
    QxFixedNowScope today(CTime(2024, 7, 19, 16, 30, 0).GetTime());
    // A message box would hold the run until someone pressed a button, so the hook answers it with
    // IDOK. Modal windows of other types are left alone.
    QxSetModalHook([](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w))) box->EndWithResult(IDOK);
    });
    const bool ok =
        WithToolsServerPage("Quick Analysis", 3, nullptr, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolQuickAnalysis*>(base);
            if (!Confirm("no quick analysis tool", tool != nullptr)) return false;
            // The quote comes from a security data object of the page's own.
            auto* book = new QuotingBook;
            book->AddRef();
            CCOMContainer quotes;
            quotes.m_pTickerbook = book;
            // The tool works with the page's container only during the run. Its own pointer is put
            // back ahead of every return below, because quotes is a local of this lambda and the
            // tool outlives it.
            CCOMContainer* hostContainer = tool->m_pHostContainer;
            tool->m_pHostContainer = &quotes;
            // Clearing the selection of a combo box also clears its edit text, so this has to come
            // before the symbol is written.
            tool->m_SymbolBox.SetCurSel(-1);
            tool->m_SymbolBox.SetWindowText("ABC");
            tool->OnAnalyze();
            // A worker that sends a message to a window of this thread is blocked until it is
            // answered, so a plain wait here could leave both threads waiting. The run gets at
            // most kRunWaitMs.
            const bool ended =
                WaitServingSentMessages([tool] { return !tool->IsWorkerAlive(); }, 5, kRunWaitMs) != FALSE;
            // Handles what the worker posted and the repainting it caused, so the picture shows
            // the finished report.
            PumpUntilIdle();
            tool->m_pHostContainer = hostContainer;
            quotes.ReleaseAll();
            if (!Confirm("the run did not end", ended)) return false;
            if (!QxWriteWindowPng(host, path.c_str(), fromScreen)) {
                std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
                return false;
            }
            return !verify || Verify(path, host, tool);
        });
    // The hook and the retry wait are process-wide, and are reset here whether the run worked or
    // not.
    QxSetModalHook({});
    CStockAnalysis::SetRetryWait(previousWait);
    return ok;
}
