/*
 * Runs the import through the dialog's message loop. OnInitDialog only sets a timer; its first
 * tick builds the CMassImportRun, whose workers call RunItem on their own threads and report back
 * by window messages. OnItemDone counts on the dialog's side, and OnWorkersDone sets a last timer
 * that leads to FinishImport, which joins the workers, reports the symbols and ends the dialog. A
 * stop takes the same way through its own timer and may end with IDCANCEL. The flags m_bStarted,
 * m_bStopRequested and m_bFinished keep these steps from running twice.
 */
#include "app/portfolioui/MassSymbolImportDlg.h"

#include <memory>

#include "app/portfolioui/PortfolioUIResource.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/UsageReport.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// Serves twice: the first tick starts the workers, and a later one, with m_bStarted set, finishes
// with IDOK.
constexpr UINT_PTR kStartTimer = 55;
constexpr UINT_PTR kEstimateTimer = 38;
constexpr UINT_PTR kStoppedTimer = 10;
constexpr UINT kFirstStartMs = 250;
constexpr UINT kEstimateMs = 1000;
constexpr UINT kEndMs = 200;
constexpr int kImportColorKind = 13;
constexpr DWORD kReportPauseMs = 100;

} // namespace

BEGIN_MESSAGE_MAP(CMassSymbolImportDlg, CQXDialog)
ON_WM_TIMER()
ON_COMMAND(CMassSymbolImportDlg::kStopCommand, &CMassSymbolImportDlg::OnStop)
ON_MESSAGE(UM_IMPORTITEMDONE, &CMassSymbolImportDlg::OnItemDone)
ON_MESSAGE(UM_DEFERREDUPDATE, &CMassSymbolImportDlg::OnWorkersDone)
END_MESSAGE_MAP()

CMassSymbolImportDlg::CMassSymbolImportDlg(const TMassImportParams& params, CWnd* parent)
    : CQXDialog("CMassSymbolImportDlg", IDD, parent, nullptr, kImportColorKind), m_Params(params)
{}

// The workers end before the members they use.
CMassSymbolImportDlg::~CMassSymbolImportDlg()
{
    m_pRun.reset();
}

void CMassSymbolImportDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kProgressId, m_Progress);
}

BOOL CMassSymbolImportDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    const BOOL addFiles = m_Params.AddFiles;
    CString caption;
    caption.Format(addFiles ? "Adding %i ZEVA Files" : "Importing %i Symbols", m_Params.Count);
    SetDlgItemText(kCaptionId, caption);
    SetDlgItemText(kEstimateId, "Calculating...");
    // The stop button sits at the client area's top right, two pixels past its edge.
    CRect client;
    GetClientRect(&client);
    const CRect stop(client.right - kStopWidth + 2, 0, client.right + 2, kStopHeight);
    if (m_StopButton.Create("Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, stop, this, kStopCommand)) {
        // WM_SETFONT does not copy the font or pass its ownership, so the font is a member and
        // lives as long as the button.
        if (m_ButtonFont.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"))
            m_StopButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_ButtonFont.GetSafeHandle()),
                                     FALSE);
    }
    if (m_Progress.GetSafeHwnd()) {
        m_Progress.SetText(addFiles ? "%i ZEVA Files Added" : "%i Symbols Imported");
        m_Progress.SetRange(0, kProgressRange);
        m_Progress.SetPos(0);
    }
    SetTimer(kStartTimer, kFirstStartMs, nullptr);
    return TRUE;
}

// Runs on the worker threads, several at once with different items, so it must not touch the
// dialog's windows. The item is an offset from FirstIndex: with FirstIndex 12, item 3 is
// investment 15.
void CMassSymbolImportDlg::RunItem(int item)
{
    if (m_Step) {
        m_Step(item);
        return;
    }
    CPortfolioGroup* group = m_Params.Group;
    CZEVAPortfolioInvestment* investment = group ? group->GetInvestment(m_Params.FirstIndex + item) : nullptr;
    if (!investment) return;
    if (m_Params.AddFiles) {
        AddMassPredictionFile(*investment, {});
        return;
    }
    // Indexed by the item alone, not by FirstIndex, so a given array needs Count entries.
    const CString dataPath = m_Params.DataPaths ? m_Params.DataPaths[item] : CString();
    ImportMassSymbol(m_Params, *investment, dataPath);
}

void CMassSymbolImportDlg::StartWorkers()
{
    m_bStarted = TRUE;
    m_nProcessed = 0;
    m_Start = CTime::GetCurrentTime();
    SetTimer(kEstimateTimer, kEstimateMs, nullptr);
    m_pRun = std::make_unique<CMassImportRun>(
        m_Params.Count, [this](int item) { RunItem(item); }, GetSafeHwnd());
    m_nStartedWorkers = m_pRun->Start(CountMassImportWorkers(m_Params.Count, GetUsableProcessorCount()));
    // Nothing to do: the run ends at once.
    if (m_nStartedWorkers == 0) PostMessage(UM_DEFERREDUPDATE, 0, 0);
}

void CMassSymbolImportDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kStartTimer:
        KillTimer(kStartTimer);
        if (!m_bStarted)
            StartWorkers();
        else
            FinishImport(IDOK);
        return;
    case kEstimateTimer:
        // Zero until the first item is done, so "Calculating..." stays until then. The text shows
        // the estimated length of the whole run, not the time left.
        if (m_EstimatedEnd.GetTime() != 0)
            SetDlgItemText(kEstimateId, FormatDuration((m_EstimatedEnd - m_Start).GetTotalSeconds()));
        return;
    case kStoppedTimer:
        // Looks again at each tick while items in hand finish; a Join at this point would block
        // the dialog's thread.
        if (m_pRun && m_pRun->IsRunning()) return;
        KillTimer(kStoppedTimer);
        if (m_pRun) m_pRun->Join();
        // A stop confirmed after the last item was counted loses nothing and still ends with IDOK.
        FinishImport(m_nProcessed < m_Params.Count ? IDCANCEL : IDOK);
        return;
    default: break;
    }
    CQXDialog::OnTimer(id);
}

LRESULT CMassSymbolImportDlg::OnItemDone(WPARAM, LPARAM)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Counted before the division below, so the divisor is at least 1.
    ++m_nProcessed;
    if (m_Progress.GetSafeHwnd()) m_Progress.SetPos(m_nProcessed);
    const LONGLONG elapsed = (CTime::GetCurrentTime() - m_Start).GetTotalSeconds();
    m_EstimatedEnd = m_Start + CTimeSpan(static_cast<__time64_t>(m_Params.Count) * (elapsed / m_nProcessed));
    return 0;
}

LRESULT CMassSymbolImportDlg::OnWorkersDone(WPARAM, LPARAM)
{
    SetTimer(m_bStopRequested ? kStoppedTimer : kStartTimer, kEndMs, nullptr);
    return 0;
}

void CMassSymbolImportDlg::OnStop()
{
    if (m_bFinished || m_bStopRequested) return;
    if (AfxMessageBox(kStopQuestion, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    m_bStopRequested = TRUE;
    // The workers go on while the question is open, so the run may be over by now. Then no further
    // end message would set the timer, and it is set here.
    if (m_pRun && m_pRun->IsRunning())
        m_pRun->RequestStop();
    else
        SetTimer(kStoppedTimer, kEndMs, nullptr);
}

void CMassSymbolImportDlg::SendUsageBatch(const CString& batch)
{
    // Only with the user's consent; the record names no page while the maker's host is not set.
    if (!AllowFeedback()) return;
    auto info = std::make_unique<TFeedbackInfo>();
    if (info->m_strPage.IsEmpty()) return;
    CString version;
    version.Format("%.2f", info->m_dProductVersion);
    info->m_strVersion = TrimVersionText(version);
    info->m_strEvent = batch;
    info->m_pProxy =
        m_Params.ProfileSource ? static_cast<TProxySettings*>(m_Params.ProfileSource) : &m_DirectProxy;
    // release() gives up the record here, so nothing in this method may use it afterwards.
    SendFeedbackInfo(info.release());
}

void CMassSymbolImportDlg::FinishImport(int result)
{
    // Both the start timer and the stop timer can lead here; only the first call reports and ends
    // the dialog.
    if (m_bFinished) return;
    m_bFinished = TRUE;
    KillTimer(kEstimateTimer);
    // Joined first, so that no worker still writes to an investment whose symbol is read below.
    if (m_pRun) m_pRun->Join();
    if (m_nProcessed > 0 && m_Params.Group) {
        std::vector<CString> symbols;
        // Items are claimed in order and those in hand finish, so the processed ones are the first
        // m_nProcessed: 7 done from FirstIndex 12 are investments 12 to 18.
        for (int i = 0; i < m_nProcessed; ++i)
            if (CZEVAPortfolioInvestment* inv = m_Params.Group->GetInvestment(m_Params.FirstIndex + i))
                symbols.push_back(inv->GetSymbol());
        const std::vector<CString> batches = MakeUsageSymbolBatches(symbols);
        for (size_t i = 0; i < batches.size(); ++i) {
            if (i > 0 && !m_Report) ::Sleep(kReportPauseMs);
            if (m_Report)
                m_Report(batches[i]);
            else
                SendUsageBatch(batches[i]);
        }
    }
    EndDialog(result);
}
