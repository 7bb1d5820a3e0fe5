/*
 * Loads a price file, picked on disk or downloaded for the current symbol, and rates the
 * indicators by how their series correlate with the close. OnLocate and OnDownload both lead
 * through LoadPriceFile, which fills the container's data object, to RunAnalysis, which reads that
 * object and writes the coefficients. The record, the coefficients and the container belong to the
 * caller of Create and are shared through plain pointers. The owner window learns of loaded data
 * and of an auto-select request by posted messages. A downloaded file is temporary and is deleted
 * by this page.
 */
#include "graphs/IndicatorWndsAnalysis.h"

#include <memory>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Bstr.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/FileDialogExt.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/TabCtrlExt.h"

namespace {

constexpr int kDataTypeFloat = 10;
constexpr int kLoadEntries = 1000;
// One step of the progress bar for each coefficient, matching the SetPos in RunAnalysis.
constexpr int kAnalysisSteps = kIndicatorCoefCount;
constexpr int kDeleteTries = 3, kDeletePauseMs = 500;
const char* const kLocateFilter = "Data Files (*.csv)|*.csv|All Files (*.*)|*.*||";

// A static inside a function is built on first use, so a factory can be set at any time during
// start-up. While it is empty, MakeServer creates the installed server.
CIndicatorWndsAnalysis::ServerFactory& IngestorFactory()
{
    static CIndicatorWndsAnalysis::ServerFactory factory;
    return factory;
}

CIndicatorWndsAnalysis::ServerFactory& AnalysisFetchlinkFactory()
{
    static CIndicatorWndsAnalysis::ServerFactory factory;
    return factory;
}

// The price columns of the loaded series; any but the close may be missing.
struct TSeries {
    // These point into the data object's own columns; RunAnalysis only reads them and frees
    // nothing.
    const float* C = nullptr;
    const float* O = nullptr;
    const float* H = nullptr;
    const float* L = nullptr;
    const float* V = nullptr;
};

// Calls the given getter of the data object and answers null when it fails, whatever the getter
// left in p. The cast relies on the data having been initialised with kDataTypeFloat.
const float* Column(IData* data, HRESULT (IData::*get)(void**))
{
    void* p = nullptr;
    if (FAILED((data->*get)(&p))) p = nullptr;
    return static_cast<const float*>(p);
}

} // namespace

void CIndicatorWndsAnalysis::SetIngestorFactory(ServerFactory factory)
{
    IngestorFactory() = std::move(factory);
}

void CIndicatorWndsAnalysis::SetFetchlinkFactory(ServerFactory factory)
{
    AnalysisFetchlinkFactory() = std::move(factory);
}

BEGIN_EVENTSINK_MAP(CIndicatorWndsAnalysis, CQXDialog)
ON_EVENT(CIndicatorWndsAnalysis, IDC_IND_AUTOSELECT, DISPID_CLICK, OnAutoSelectClicked, VTS_NONE)
ON_EVENT(CIndicatorWndsAnalysis, IDC_IND_DOWNLOAD, DISPID_CLICK, OnDownload, VTS_NONE)
ON_EVENT(CIndicatorWndsAnalysis, IDC_IND_LOCATE, DISPID_CLICK, OnLocate, VTS_NONE)
END_EVENTSINK_MAP()

CIndicatorWndsAnalysis::CIndicatorWndsAnalysis()
    : CQXDialog("Indicator Analysis Page", IDD_INDICATOR_ANALYSIS, nullptr, nullptr, 0)
{}

// Deletes the download even when the page was told to keep it: keeping lasts until the next
// download or the end of the page.
CIndicatorWndsAnalysis::~CIndicatorWndsAnalysis()
{
    DeleteDownloadedFile();
    if (GetSafeHwnd()) DestroyWindow();
}

void CIndicatorWndsAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IND_AUTOSELECT, m_AutoSelect);
    DDX_Control(pDX, IDC_IND_DOWNLOAD, m_Download);
    DDX_Control(pDX, IDC_IND_LOCATE, m_Locate);
    DDX_Control(pDX, IDC_IND_ANALYSIS_GROUP, m_Group);
    DDX_Control(pDX, IDC_IND_FILE_LINE, m_FileLine);
    DDX_Control(pDX, IDC_IND_PROGRESS_CAPTION, m_ProgressCaption);
    DDX_Control(pDX, IDC_IND_PATH_CAPTION, m_PathCaption);
    DDX_Control(pDX, IDC_IND_PROGRESS, m_Progress);
}

// The pointers are stored before the window is created and are not owned, so they have to outlive
// the page. The program manager and the container may be null; the methods that use them check.
BOOL CIndicatorWndsAnalysis::Create(CWnd* parent, CTabCtrlExt* tab, CCOMContainer* container,
                                    int keepDownloadedFile, TTupleInfo<float>* record, TIndicatorCoefs* coefs,
                                    CZEVAProgMngr* programManager)
{
    m_pParent = parent;
    m_pTab = tab;
    m_pContainer = container;
    m_bKeepDownloadedFile = keepDownloadedFile;
    m_pRecord = record;
    m_pCoefs = coefs;
    m_pProgramManager = programManager;
    if (!CDialog::Create(m_nTemplateId, parent)) return FALSE;
    PlaceInTabArea(*this, tab, parent);
    if (!CheckOnlineStatus(nullptr)) SetControlEnabled(m_Download, FALSE);
    SetStaticTransparent(m_FileLine, FALSE);
    SetControlCaption(m_AutoSelect, "Auto Select");
    SetControlCaption(m_Download, "Download");
    SetControlCaption(m_Locate, "Locate");
    for (CQXButtonCtrl* b : {&m_AutoSelect, &m_Download, &m_Locate})
        m_Buttons1.push_back(b);
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl* s : {&m_FileLine, &m_ProgressCaption, &m_PathCaption})
        m_StaticsOnFace.push_back(s);
    ApplyColorScheme();
    // RunAnalysis counts its steps from 1 up to this limit.
    m_Progress.SetRange(0, kAnalysisSteps);
    m_Progress.SetPos(0);
    SetFileLine("   Locate or Download");
    return TRUE;
}

void CIndicatorWndsAnalysis::SetFileLine(const CString& text)
{
    m_strFileLine = text;
    SetControlCaption(m_FileLine, text);
}

void CIndicatorWndsAnalysis::EnableButtons(BOOL download, BOOL locate, BOOL autoSelect)
{
    SetControlEnabled(m_Download, download);
    SetControlEnabled(m_Locate, locate);
    SetControlEnabled(m_AutoSelect, autoSelect);
}

// Showing the page switches the buttons by whether a symbol is known; other show commands leave
// them as they are.
void CIndicatorWndsAnalysis::Show(int showCommand)
{
    if (showCommand == SW_SHOW) {
        const BOOL any = !m_strSymbol.IsEmpty();
        EnableButtons(any, any, any);
        SetControlEnabled(m_FileLine, any);
    }
    if (GetSafeHwnd()) ShowWindow(showCommand);
}

// The choice is left to the owner window, which gets the request from its message queue after this
// click has been handled.
void CIndicatorWndsAnalysis::OnAutoSelectClicked()
{
    if (m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd()) m_pOwnerWnd->PostMessage(UM_INDICATORAUTOSELECT, 0, 0);
}

stConnectionParams* CIndicatorWndsAnalysis::ConnectionParams() const
{
    return m_pProgramManager ? &m_pProgramManager->m_ProxySettings : nullptr;
}

// The results are preset to no interval and not intraday, so a missing security object or a
// failing getter leaves those values. The interval is in minutes.
void CIndicatorWndsAnalysis::ReadIntraday(int& interval, BOOL& intraday) const
{
    interval = 0;
    intraday = FALSE;
    ITickerbook* security = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    if (!security) return;
    INT minutes = 0;
    LONG isIntraday = 0;
    if (SUCCEEDED(security->get_IntradayInterval(&minutes))) interval = minutes;
    if (SUCCEEDED(security->get_IsIntradayData(&isIntraday))) intraday = isIntraday ? TRUE : FALSE;
}

// Creates a COM server in *slot, through the factory when one is set. The factory is handed only
// the container, so slot has to be the address of the matching pointer inside that same container,
// as both callers pass it.
HRESULT CIndicatorWndsAnalysis::MakeServer(const ServerFactory& factory, REFCLSID clsid, REFIID iid,
                                           void** slot, CCOMContainer& container, const char* serverFile,
                                           const char* displayName)
{
    if (!factory) return CreateServerInstance(clsid, iid, slot, serverFile, displayName, &m_COMScope);
    HRESULT hr = factory(container);
    // A test's factory stands for the whole creation: one retry, as the installed servers get.
    if (FAILED(hr) || !*slot) hr = factory(container);
    // A factory that reports success but leaves the slot empty is turned into E_FAIL, so that a
    // success code from it comes with a pointer.
    return *slot ? hr : (FAILED(hr) ? hr : E_FAIL);
}

// Reads the file into the shared container's data object through an Ingestor held only for this
// call. Answers 1 once the data is loaded, otherwise 0; on 0 neither the coefficients' type and
// mask nor the Auto Select button is touched.
int CIndicatorWndsAnalysis::LoadPriceFile(const CString& path)
{
    if (!m_pContainer || !m_pContainer->m_pData) return 0;
    CCOMContainer loader;
    const HRESULT made =
        MakeServer(IngestorFactory(), CLSID_Ingestor, IID_IIngestor,
                   reinterpret_cast<void**>(&loader.m_pIngestor), loader, "Ingestor.dll", "\"Ingestor\"");
    if (FAILED(made) || !loader.m_pIngestor) return 0;
    int interval = 0;
    BOOL intraday = FALSE;
    ReadIntraday(interval, intraday);
    IData* data = m_pContainer->m_pData;
    CComBSTR file(path.GetString()), symbol(m_strSymbol.GetString());
    // Has to come before GetFinancialData, which receives no path or symbol of its own: the file,
    // the symbol and the interval reach it through the data object.
    data->Initialize(kDataTypeFloat, kLoadEntries, interval, intraday, file, file, symbol);
    // Only S_OK counts as loaded; another success code, such as S_FALSE, is treated as a failure.
    if (loader.m_pIngestor->GetFinancialData(kDataTypeFloat, m_pContainer, ConnectionParams(), nullptr, -1) !=
        S_OK)
        return 0;
    if (m_pCoefs) {
        int type = 7;
        if (SUCCEEDED(data->get_SecurityType(&type))) m_pCoefs->SecurityType = type;
        // One bit for each column present: a file with only closes and volumes gives
        // AVAILABLE_CLOSE | AVAILABLE_VOLUME.
        int mask = 0;
        if (Column(data, &IData::get_ClosePtr)) mask |= AVAILABLE_CLOSE;
        if (Column(data, &IData::get_OpenPtr)) mask |= AVAILABLE_OPEN;
        if (Column(data, &IData::get_HighPtr)) mask |= AVAILABLE_HIGH;
        if (Column(data, &IData::get_LowPtr)) mask |= AVAILABLE_LOW;
        if (Column(data, &IData::get_VolumePtr)) mask |= AVAILABLE_VOLUME;
        m_pCoefs->DataMask = mask;
    }
    // Posted and not sent, so the load is finished before the owner reacts.
    if (m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd()) m_pOwnerWnd->PostMessage(UM_INDICATORDATALOADED, 0, 0);
    SetControlEnabled(m_AutoSelect, TRUE);
    return 1;
}

// Lets the user pick a file, settles the symbol, loads the file and analyses it. Cancelling the
// dialog changes nothing.
void CIndicatorWndsAnalysis::OnLocate()
{
    CFileDialogExt dialog(TRUE, "csv", m_strSymbol + ".csv",
                          OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kLocateFilter, this);
    if (dialog.DoModal() != IDOK) return;
    m_strLocatedFile = dialog.GetPathName();
    if (m_pContainer) {
        try {
            m_pContainer->ReadSymbol(m_strSymbol);
        } catch (...) {
            // Without a security object the symbol stays as it is.
        }
    }
    // Only a page still without a symbol takes one from the file name, cut by the length
    // GetFileExtension answers. LoadPriceFile needs the symbol, so this comes first.
    if (m_strSymbol.IsEmpty() && !m_strLocatedFile.IsEmpty()) {
        const CString name = GetFileNameFromPath(m_strLocatedFile);
        m_strSymbol = name.Left(name.GetLength() - GetFileExtension(name).GetLength());
    }
    LoadPriceFile(m_strLocatedFile);
    CString shown = m_strLocatedFile;
    if (m_FileLine.GetSafeHwnd()) {
        CRect line;
        m_FileLine.GetClientRect(&line);
        if (HDC screen = ::GetDC(m_hWnd)) {
            CDC* dc = CDC::FromHandle(screen);
            // The path is measured in the dialog's font, since another font would shorten it to
            // the wrong width. The old font goes back before the device context is released.
            const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
            const HGDIOBJ old = font ? ::SelectObject(screen, font) : nullptr;
            shown = CompactPathForDC(MakeTextWidthFunction(dc), m_strLocatedFile, line.Width() - 8, FALSE);
            if (old) ::SelectObject(screen, old);
            ::ReleaseDC(m_hWnd, screen);
        }
    }
    SetFileLine("  " + shown);
    RunAnalysis(1);
}

// Does nothing before the first download. The path is not cleared, so a repeated call simply finds
// no file, and the check beforehand spares the retries and pauses for a file already gone.
void CIndicatorWndsAnalysis::DeleteDownloadedFile()
{
    if (m_strDownloadedFile.IsEmpty()) return;
    if (CFileStatus status; CFile::GetStatus(m_strDownloadedFile, status))
        DeleteFileRetry(m_strDownloadedFile, kDeleteTries, kDeletePauseMs, FALSE);
}

// Runs the whole download within the click, with the buttons off meanwhile. Download and Locate
// come back at the end in either case; Auto Select comes back through a successful load or through
// Show.
void CIndicatorWndsAnalysis::OnDownload()
{
    SetFileLine("  Downloading Now");
    EnableButtons(FALSE, FALSE, FALSE);
    // Must run before m_strDownloadedFile gets its new value, as that member is the only note of
    // where the previous file lies.
    DeleteDownloadedFile();
    const CString folder = GetProgramDataFolder() + "Temp";
    CreateFolderPath(folder);
    // The symbol may come from a located file's name: it names a file inside the folder or nothing.
    m_strDownloadedFile = MakeDataFilePath(m_strSymbol, 0, folder);
    BOOL done = FALSE;
    BOOL made = TRUE;
    // Without a usable path no server is created and the page reports a failed download.
    if (!m_strDownloadedFile.IsEmpty()) {
        auto job = std::make_unique<stFetchlinkUpdateParams>();
        const HRESULT hr = MakeServer(AnalysisFetchlinkFactory(), CLSID_Fetchlink, IID_IFetchlink,
                                      reinterpret_cast<void**>(&job->m_COMContainer.m_pFetchlink),
                                      job->m_COMContainer, "Fetchlink.dll", "\"Fetchlink\"");
        made = SUCCEEDED(hr) && job->m_COMContainer.m_pFetchlink;
        if (made) {
            int interval = 0;
            BOOL intraday = FALSE;
            ReadIntraday(interval, intraday);
            if (ITickerbook* security = m_pContainer ? m_pContainer->m_pTickerbook : nullptr)
                security->LinkDataProvider(1, 0, &job->m_COMContainer);
            // The job's result is read straight after the call and the job is freed at the end of
            // this block, so the update has to be complete when AutoUpdateDataFile returns.
            job->m_bRunInline = 1;
            job->m_strDataFilePath = m_strDownloadedFile;
            job->m_strSymbol = m_strSymbol;
            job->m_bIntraday = intraday;
            job->m_pConnectionParams = ConnectionParams();
            // Minutes become seconds: an interval of 5 gives a span of 300. The cast comes before
            // the multiplication, which is then done in 64 bits.
            if (intraday) job->m_BarInterval = CTimeSpan(static_cast<LONGLONG>(interval) * 60);
            // The call succeeding is not enough; the job must also report the file as updated or
            // already up to date.
            done = SUCCEEDED(job->m_COMContainer.m_pFetchlink->AutoUpdateDataFile(job.get())) &&
                   (job->m_nResult == UPDATE_UP_TO_DATE || job->m_nResult == UPDATE_DONE);
        }
    }
    if (done) {
        LoadPriceFile(m_strDownloadedFile);
        SetFileLine("  Data Downloaded");
        RunAnalysis(1);
    } else {
        SetFileLine("  Failed Download");
    }
    // Comes after the load and the analysis, which need the file's data; a failed download is
    // cleared away here too.
    if (m_bKeepDownloadedFile != 1) DeleteDownloadedFile();
    SetControlEnabled(m_Download, TRUE);
    SetControlEnabled(m_Locate, TRUE);
}

// Calculates every coefficient from the loaded data with the periods in the record. It returns
// without touching the old coefficients when the data is missing or too short, or has no close;
// other missing columns only cost the indicators that need them.
void CIndicatorWndsAnalysis::RunAnalysis(int beep)
{
    IData* data = m_pContainer ? m_pContainer->m_pData : nullptr;
    int n = 0;
    if (!data || FAILED(data->get_Entries(&n))) return;
    const int nOut = n - kIndicatorLeadIn;
    if (nOut < kIndicatorMinOutputs || !m_pCoefs || !m_pRecord) return;
    TSeries s;
    s.C = Column(data, &IData::get_ClosePtr);
    s.O = Column(data, &IData::get_OpenPtr);
    s.H = Column(data, &IData::get_HighPtr);
    s.L = Column(data, &IData::get_LowPtr);
    s.V = Column(data, &IData::get_VolumePtr);
    if (!s.C) return;
    m_Progress.SetPos(0);
    // Series value i belongs to close i + kIndicatorLeadIn, so the correlations use the closes
    // from there on.
    const float* tail = s.C + kIndicatorLeadIn;
    // One work series for the indicator, two more for the averages the oscillator takes.
    std::vector<float> work(static_cast<size_t>(nOut)), ma2(static_cast<size_t>(nOut)),
        ma3(static_cast<size_t>(nOut));
    const TTupleInfo<float>& r = *m_pRecord;
    int step = 0;
    // Correlates one series with the close and stores the result in its slot, 0.0 when the series
    // or the correlation failed. The bar moves on either way, so it reaches its end even with
    // columns missing.
    auto store = [&](int slot, BOOL computed, const float* series) {
        double coef = 0.0;
        if (!computed || !CalcCorrelationCoef(tail, series, nOut, &coef)) coef = 0.0;
        m_pCoefs->Coef[slot] = coef;
        m_Progress.SetPos(++step);
    };
    // This run takes simple averages; the kinds chosen on the moving average page are applied when
    // that page recalculates.
    const BOOL haveMA2 = CalcSimpleMovingAvg<float>(s.C, n, ma2.data(), nOut, r.MA1Period);
    store(1, haveMA2, ma2.data());
    const BOOL haveMA3 = CalcSimpleMovingAvg<float>(s.C, n, ma3.data(), nOut, r.MA2Period);
    store(2, haveMA3, ma3.data());
    // The subtraction runs regardless, but its result counts only when both averages were
    // calculated.
    for (int i = 0; i < nOut; ++i)
        work[i] = ma2[i] - ma3[i];
    store(0, haveMA2 && haveMA3, work.data());
    float* w = work.data();
    const bool hl = s.H && s.L;
    // The work series is filled while the arguments are evaluated and correlated inside store, so
    // the next indicator may overwrite it. The column tests stand in front because && then skips
    // the calculation, and no null column is passed on.
    store(3, hl && s.V && CalcAccumDist<float>(s.C, s.L, s.H, s.V, n, w, nOut, 0.0f), w);
    store(4, hl && s.V && CalcMoneyFlowIndex<float>(s.H, s.L, s.C, s.V, n, w, nOut, 20, FALSE), w);
    store(5, s.V && CalcPriceVolumeTrend<float>(s.C, s.V, n, w, nOut, 0.0f), w);
    store(6, hl && CalcDirectionalMovement<float>(s.C, s.L, s.H, n, w, nOut, 30), w);
    store(7, CalcMACDHistogram<float>(s.C, n, w, nOut, 26, 12, 9), w);
    store(8, hl && CalcMassIndex<float>(s.L, s.H, n, w, nOut, 25, 9), w);
    store(9, hl && CalcAvgTrueRange<float>(s.C, s.L, s.H, n, w, nOut, 14), w);
    store(10, CalcMovingStdDev<float>(s.C, n, w, nOut, r.SDPeriod), w);
    store(11, hl && CalcChaikinVolatility<float>(s.L, s.H, n, w, nOut, 10, 10), w);
    store(12, CalcPercentOfRange<float>(s.C, n, w, nOut, r.BBPeriod, 2.0), w);
    store(13, CalcRSI<float>(s.C, n, w, nOut, r.BBPeriod), w);
    store(14, hl && CalcStochasticOsc<float>(s.C, s.L, s.H, n, w, nOut, 10, 3), w);
    // The order decides the slots: open goes to 15, volume to 16, high to 17 and low to 18.
    const float* raw[] = {s.O, s.V, s.H, s.L};
    for (int i = 0; i < 4; ++i)
        store(15 + i, raw[i] != nullptr, raw[i] ? raw[i] + kIndicatorLeadIn : nullptr);
    if (beep == 1) MessageBeepIfOS(0, 14);
    m_Progress.Invalidate();
    // Paints the finished bar at once, without waiting for the message loop.
    m_Progress.UpdateWindow();
}
