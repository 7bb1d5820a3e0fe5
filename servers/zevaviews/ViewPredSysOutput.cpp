/*
 * Shows the prediction results as a list and as a graph of real and predicted prices. A results
 * record comes from the stored investment or by message, is kept in m_Results under m_ResultsLock,
 * and StartFill starts one worker to show it. The worker builds the rows but passes window work to
 * the window's thread: PrepareFill, WriteRow row by row, then FinishFill. News during a fill sets
 * m_bRefill, and RunFill makes another pass. Mouse moves over the graph highlight the matching
 * list row until a timer clears it.
 */
#include "servers/zevaviews/ViewPredSysOutput.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/base/NumberFormat.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/DispatchMap.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/ProgressCtrlExt.h"

namespace {

constexpr const char* kTrackSection = "TextOutputWnd";
constexpr const char* kTrackValue = "TrackValues";
// Spare elements added when the price arrays grow, so that a slightly longer period does not
// allocate again: a period of 500 gives 575 elements, enough until the period passes 575.
constexpr int kArraySlack = 75;
constexpr int kPenWidth = 2;
constexpr int kTrackOffset = 8;
constexpr BYTE kProofQuality = 2;

} // namespace

BEGIN_MESSAGE_MAP(CViewPredSysOutput, CViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(UM_DATALOADED, &CViewPredSysOutput::OnDataNotify)
ON_MESSAGE(UM_DISPLAYSETTINGSCHANGED, &CViewPredSysOutput::OnDisplaySettingsChanged)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewPredSysOutput::OnFileOpened)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewPredSysOutput::OnGraphMouseMove)
ON_MESSAGE(UM_PREDSYSRESULTS, &CViewPredSysOutput::OnWeightedResults)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewPredSysOutput, CViewsBase)
ON_EVENT(CViewPredSysOutput, IDC_OUTPUT_TRACK, DISPID_CLICK, OnTrackClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewPredSysOutput::CViewPredSysOutput() : CViewsBase("CViewPredSysOutput", IDD_VIEW_PREDSYS_OUTPUT)
{
    m_ListFont.CreateFont(15, 0, 0, 0, 550, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
    m_AxisFont.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofQuality, 0,
                          "Microsoft Sans Serif");
    m_AxisFont2.CreateFont(12, 0, 0, 0, 500, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofQuality, 0,
                           "Microsoft Sans Serif");
    m_TotalFont.CreateFont(22, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofQuality, 0,
                           "Microsoft Sans Serif");
    m_BoldFont.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofQuality, 0,
                          "Microsoft Sans Serif");
    m_Real.m_nPenWidth = kPenWidth;
    m_Predicted.m_nPenWidth = kPenWidth;
    stGraphAxis& x = m_Frame.Axes[0];
    x.Font = &m_AxisFont;
    x.LabelColor = kViewWhite;
    x.GridColor = 0xDCDCDC;
    x.OptionColors[0] = x.OptionColors[1] = 0xC8C8C8;
    x.TimesShown = 5;
    stGraphAxis& y = m_Frame.Axes[1];
    y.Font = &m_AxisFont;
    y.LabelFormat = "%0.2f";
    y.LabelColor = kViewWhite;
    y.Divisions = 5;
    y.LabelSide = 1;
    m_Frame.BorderColor = kViewWhite;
}

CViewPredSysOutput::~CViewPredSysOutput()
{
    // The worker reads the record, the arrays and the lines: it ends before they go.
    m_Worker.StopAndWait();
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewPredSysOutput::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewPredSysOutput>();
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewPredSysOutput::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OUTPUT_LIST, m_List);
    DDX_Control(pDX, IDC_OUTPUT_GRAPH, m_Graph);
    DDX_Control(pDX, IDC_OUTPUT_TRACK, m_Track);
    DDX_Control(pDX, IDC_OUTPUT_REAL_SWATCH, m_RealSwatch);
    DDX_Control(pDX, IDC_OUTPUT_REAL_TEXT, m_RealText);
    DDX_Control(pDX, IDC_OUTPUT_PREDICTED_SWATCH, m_PredictedSwatch);
    DDX_Control(pDX, IDC_OUTPUT_PREDICTED_TEXT, m_PredictedText);
}

BOOL CViewPredSysOutput::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                CZEVAProgMngr* progMngr)
{
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    m_ChecksOnFace.push_back(&m_Track);
    m_StaticsOnFace.push_back(&m_RealText);
    m_StaticsOnFace.push_back(&m_PredictedText);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    WithControl(m_RealSwatch,
                [&] { m_RealSwatch.SetProperty(DISPID_BACKCOLOR, VT_UI4, kRealWithBarsColor); });

    m_bTracking = GetProfileInt(kTrackSection, kTrackValue, 1) != 0;
    SetCheckValue(m_Track, m_bTracking);

    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CBitmap strip;
    m_bImages =
        strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PREDSYS_OUTPUT_IMAGES))) &&
        m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 10, 1) && m_Images.Add(&strip, RGB(255, 0, 255)) >= 0;
    if (m_bImages) m_List.SetImageList(&m_Images, LVSIL_SMALL);
    m_List.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_ListFont)), TRUE);
    // Measured after the image list and the font are set, since both can change the row height,
    // and before the real columns exist, because measuring empties the list.
    m_nRowHeight = MeasureRowHeight();

    // The larger of the program's precision and the security's own decimals is used: 2 and 4 give
    // 4. Without a program manager the start value is 4.
    m_nPriceDecimals = progMngr ? progMngr->m_nDecimalPrecision : 4;
    CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
        // The quote record is packed: its field is read by value.
        const int decimals = investment.CurrentQuote.PriceFormat.Decimals;
        m_nPriceDecimals = std::max(m_nPriceDecimals, decimals);
    });

    m_Graph.m_pMouseNotifyWnd = this;
    if (progMngr) m_Graph.SetBackgroundColors(progMngr->m_GradientStart2, progMngr->m_GradientEnd2);
    FitControlsFrom(designed);
    m_bCreated = TRUE;

    BOOL stored = FALSE;
    CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
        std::lock_guard lock(m_ResultsLock);
        m_Results = investment.PredSysResults;
        stored = TRUE;
    });
    if (stored) {
        SetupColumns();
        StartFill();
    } else {
        m_Graph.PaintBackground(TRUE);
    }
    return TRUE;
}

// Inserts a temporary column and row to get the real height, with 16 as the fallback and 1 as the
// least value. HighlightRow turns rows into pixels with the result.
int CViewPredSysOutput::MeasureRowHeight()
{
    m_List.InsertColumn(0, "", LVCFMT_LEFT, 20);
    m_List.InsertItem(0, "");
    CRect row;
    const int height = m_List.GetItemRect(0, &row, LVIR_BOUNDS) ? row.Height() : 16;
    m_List.ResetContent();
    return std::max(height, 1);
}

// The list grows in both directions; the graph grows in width and moves down with the legend, and
// the track box moves right and down.
BOOL CViewPredSysOutput::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!GetSafeHwnd()) return FALSE;
    auto moveBy = [&](CWnd& control, int dx, int dy, int dw, int dh) {
        if (!control.GetSafeHwnd()) return;
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        control.MoveWindow(r.left + dx, r.top + dy, r.Width() + dw, r.Height() + dh, bRedraw);
    };
    for (CWnd* legend : {static_cast<CWnd*>(&m_RealSwatch), static_cast<CWnd*>(&m_RealText),
                         static_cast<CWnd*>(&m_PredictedSwatch), static_cast<CWnd*>(&m_PredictedText)})
        moveBy(*legend, 0, nYDif, 0, 0);
    moveBy(m_Track, nXDif, nYDif, 0, 0);
    moveBy(m_List, 0, 0, nXDif, nYDif);
    moveBy(m_Graph, 0, nYDif, nXDif, 0);
    if (m_Graph.GetSafeHwnd()) m_Graph.ResizeMemoryDC(FALSE);
    if (bRedraw) DrawGraph();
    return TRUE;
}

BOOL CViewPredSysOutput::ShowViewWindow(int nCmdShow)
{
    const BOOL shown = ShowView(nCmdShow);
    // Rows laid out while hidden had no heading above them.
    if (nCmdShow == SW_SHOW && m_List.GetSafeHwnd()) m_List.Invalidate();
    return shown;
}

// Answers without waiting for the worker: busy while a fill runs, 0 when none does. The flag is
// set before the test, so StartFill already refuses by the time 0 is returned.
LRESULT CViewPredSysOutput::ReleaseEngines()
{
    m_bNoNewFills.store(true);
    if (!m_Worker.IsRunning()) return 0;
    m_Worker.RequestStop();
    return static_cast<LRESULT>(UM_ANSWER_BUSY);
}

// Returns a copy, so the lock is held just for the copying and not while the caller works on the
// record.
TPredSysResults CViewPredSysOutput::CopyResults() const
{
    std::lock_guard lock(m_ResultsLock);
    return m_Results;
}

// ---- the columns and the price arrays ---------------------------------------------------------------

void CViewPredSysOutput::SetupColumns()
{
    LONG intradaySecurity = 0;
    if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr)
        if (FAILED(book->get_IsIntradayData(&intradaySecurity))) intradaySecurity = 0;
    {
        std::lock_guard lock(m_ResultsLock);
        m_bIntraday = IsIntradayResults(m_Results, intradaySecurity != 0);
    }
    const std::vector<TOutputColumnSpec> specs = GetOutputColumnSpecs(m_bIntraday != FALSE);
    // The number of columns stands for the layout, and an equal count keeps the list with its
    // rows. The daily and intraday layouts must therefore have different counts.
    if (m_List.GetColumnCount() == static_cast<int>(specs.size())) return;
    m_List.DeleteAllItems();
    m_List.DeleteAllColumns();
    m_bFilled = FALSE;
    for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
        m_List.InsertColumn(i, specs[static_cast<size_t>(i)].heading, specs[static_cast<size_t>(i)].format,
                            specs[static_cast<size_t>(i)].width);
        m_List.SetColumnTextSpan(i, specs[static_cast<size_t>(i)].textSpan ? TRUE : FALSE);
    }
}

// Copies the last evaluated bars of the security into four arrays. Loaded arrays are kept while
// they are large enough, the period is unchanged, nothing marked them stale and force is not 1;
// m_nEvaluated is worked out anew in either case.
void CViewPredSysOutput::LoadPriceArrays(BOOL force)
{
    int period = 0, entries = 0, original = 0;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!engine || FAILED(engine->get_EvaluationPeriod(&period))) period = 0;
    if (!book || FAILED(book->get_OriginalEntries(&original))) original = 0;
    {
        std::lock_guard lock(m_ResultsLock);
        entries = m_Results.Sections[1].Values ? m_Results.Sections[1].Count : 0;
    }
    if (m_nCapacity < period) {
        m_nCapacity = period + kArraySlack;
        for (std::vector<float>* array : {&m_Close, &m_Open, &m_High, &m_Low})
            array->assign(static_cast<size_t>(m_nCapacity), 0.0f);
    } else if (period == m_nLoadedPeriod && force != 1 && !m_bStale.load()) {
        m_nEvaluated = BoundEvaluatedBars(period, entries, original, m_nCapacity);
        return;
    }
    m_nLoadedPeriod = period;
    m_bStale.store(false);
    m_nEvaluated = BoundEvaluatedBars(period, entries, original, m_nCapacity);
    const int n = m_nEvaluated;
    struct {
        HRESULT (STDMETHODCALLTYPE ITickerbook::*get)(void**);
        std::vector<float>* target;
    } sources[] = {{&ITickerbook::get_OriginalClosePtr, &m_Close},
                   {&ITickerbook::get_OriginalOpenPtr, &m_Open},
                   {&ITickerbook::get_OriginalHighPtr, &m_High},
                   {&ITickerbook::get_OriginalLowPtr, &m_Low}};
    for (auto& source : sources) {
        // Zeros stay where the security has no such price or the call fails. PrepareFill and
        // DrawGraph read a first element of 0 as a missing array, and the graph falls back to a
        // plain line.
        std::fill(source.target->begin(), source.target->end(), 0.0f);
        void* values = nullptr;
        if (!book || n <= 0 || FAILED((book->*source.get)(&values)) || !values) continue;
        // The last n of the security's bars; n never exceeds the bars there are.
        const float* from = static_cast<const float*>(values) + (original - n);
        // With 1000 bars and n = 250 this copies bars 750 to 999 into elements 0 to 249.
        std::copy(from, from + n, source.target->begin());
    }
}

// ---- the fill ---------------------------------------------------------------------------------------------

void CViewPredSysOutput::StartFill()
{
    // One worker at most runs at a time; handlers that find it running set m_bRefill instead of
    // starting another.
    if (m_Worker.IsRunning() || m_bNoNewFills.load()) return;
    LoadPriceArrays(FALSE);
    m_Worker.Start(&CViewPredSysOutput::FillThreadProc, this);
}

UINT CViewPredSysOutput::FillThreadProc(LPVOID param)
{
    InstallExceptionTranslator("ZEVAViews.dll (Prediction System Output)");
    auto* view = static_cast<CViewPredSysOutput*>(param);
    // An exception must not leave the thread procedure, or the process would end.
    // ReadMovementAccuracy, for one, throws when there is no engine.
    try {
        view->RunFill();
    } catch (...) {
        // A failed fill leaves the graph empty; the view stays usable.
        QxRunOnWindowThread(view->m_hWnd, [view] {
            view->m_Graph.PaintBackground(TRUE);
            return LRESULT(0);
        });
    }
    return 0;
}

void CViewPredSysOutput::RunFill()
{
    do {
        // Cleared before the pass, not after it: a record that arrives while the pass runs sets it
        // again and gets a pass of its own.
        m_bRefill.store(false);
        // FALSE means that nothing could be prepared, so the graph is emptied unless the worker is
        // being stopped.
        if (!FillOnce() && !m_Worker.StopRequested())
            QxRunOnWindowThread(m_hWnd, [this] {
                m_Graph.PaintBackground(TRUE);
                return LRESULT(0);
            });
        m_nFills.fetch_add(1);
    } while (m_bRefill.load() && !m_Worker.StopRequested());
}

// A stop and an empty result both count as TRUE, because FALSE makes RunFill paint over the graph.
BOOL CViewPredSysOutput::FillOnce()
{
    if (m_Worker.StopRequested()) return TRUE;
    // PrepareFill copies the closes and settings into job on the window's thread, so the rows can
    // be built here without reading arrays that a message may reload meanwhile.
    TFillJob job;
    const LRESULT prepared =
        QxRunOnWindowThread(m_hWnd, [&] { return static_cast<LRESULT>(PrepareFill(&job)); });
    // PrepareFill gives 0 when the series has no evaluated bar; 2, tested next, means that it has
    // already emptied the list and the graph.
    if (prepared == 0) return m_Worker.StopRequested() ? TRUE : FALSE;
    if (prepared == 2) return TRUE; // nothing to show
    double accuracy = 0;
    if (!ReadMovementAccuracy(&accuracy)) accuracy = 0;
    TOutputFillData data;
    data.series = &job.series;
    data.closes = job.closes.data();
    data.intraday = job.intraday;
    data.intradayData = job.intradayData;
    data.movementAccuracy = accuracy;
    data.format = job.format;
    const std::vector<TOutputRow> rows = BuildOutputRows(data);
    const bool firstFill = job.firstFill;
    // Rows go to the window's thread one by one, which lets the window handle other messages in
    // between and lets a stop take effect between two rows.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (m_Worker.StopRequested()) return TRUE;
        QxRunOnWindowThread(m_hWnd, [&] {
            WriteRow(i, rows[static_cast<size_t>(i)], firstFill);
            return LRESULT(0);
        });
    }
    QxRunOnWindowThread(m_hWnd, [&] {
        FinishFill(static_cast<int>(rows.size()), firstFill);
        return LRESULT(0);
    });
    return TRUE;
}

// Runs on the worker. A missing engine throws and ends the fill in FillThreadProc, while a failed
// call merely returns false and the fill goes on with 0.
bool CViewPredSysOutput::ReadMovementAccuracy(double* value) const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return SUCCEEDED(engine->get_MovementAccuracy(value));
}

// A failed read answers with all bits set rather than 0, so a message with the id 0 is not taken
// for one from this engine.
ULONGLONG CViewPredSysOutput::EngineId() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    ULONGLONG id = 0;
    if (!engine || FAILED(engine->get_ID(&id))) return ~0ULL;
    return id;
}

// The part of a fill that needs the window's thread: sets up the list, copies what the worker
// needs into job and draws the graph before the rows arrive. The result has three values, so it
// must not be tested as a plain BOOL: TRUE to go on, FALSE for a series without evaluated bars, 2
// for nothing to show.
BOOL CViewPredSysOutput::PrepareFill(TFillJob* job)
{
    SetupColumns();
    LoadPriceArrays(FALSE);
    TPredSysResults results = CopyResults();
    const int entries = results.Sections[1].Values ? results.Sections[1].Count : 0;
    if (m_nEvaluated <= 0 || entries == 0) {
        EmptyListAndGraph();
        return 2;
    }
    job->series = ReadOutputSeries(results, m_nEvaluated);
    if (job->series.evaluated <= 0) return FALSE;
    // A changed count rebuilds the list; an unchanged one is rewritten in place.
    if (m_bFilled &&
        m_List.GetItemCount() != kOutputHeaderRows + job->series.Total() + kOutputStatisticsRows) {
        m_List.DeleteAllItems();
        m_bFilled = FALSE;
    }
    job->firstFill = !m_bFilled;
    // Below the heading rows comes the forecast and then the real bars: with 5 future rows the
    // first real bar is at kOutputHeaderRows + 5.
    m_nFirstActualRow = kOutputHeaderRows + job->series.future;
    job->closes.assign(m_Close.begin(), m_Close.begin() + job->series.evaluated);
    job->intraday = m_bIntraday != FALSE;
    LONG intradayData = 0;
    if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr)
        if (FAILED(book->get_IsIntradayData(&intradayData))) intradayData = 0;
    job->intradayData = intradayData != 0;
    job->format.decimals = m_nPriceDecimals;
    job->format.investmentFormat =
        m_bInvestmentFraction &&
        CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            job->format.fractionMode = investment.CurrentQuote.PriceFormat.FractionMode;
            job->format.investmentDecimals = investment.CurrentQuote.PriceFormat.Decimals;
        });

    const int n = job->series.evaluated;
    const int total = job->series.Total();
    // Bars need open, high and low; a first element of 0 in one of them is enough to switch to the
    // line of closes and its colour.
    const bool bars = m_Open[0] > 0 && m_High[0] > 0 && m_Low[0] > 0;
    const COLORREF real = bars ? kRealWithBarsColor : kRealLineColor;
    WithControl(m_RealSwatch, [&] { m_RealSwatch.SetProperty(DISPID_BACKCOLOR, VT_UI4, real); });
    WithControl(m_PredictedSwatch,
                [&] { m_PredictedSwatch.SetProperty(DISPID_BACKCOLOR, VT_UI4, kPredictedColor); });
    m_Real.SetSize(nullptr, total, real);
    m_Predicted.SetSize(nullptr, total, kPredictedColor);
    m_Real.SetSize(job->closes.data(), total, real, n, 0);
    m_Predicted.SetSize(job->series.forecast.data(), total, kPredictedColor, total, 0);
    m_Times = job->series.times;
    m_bGraphReady = TRUE;
    DrawGraph();
    // Redraw is held back for a first fill, where rows are inserted, and FinishFill lifts it. A
    // refill rewrites its rows in place without this.
    if (!m_bFilled) m_List.SuspendItemRedraw(-1, TRUE);
    return TRUE;
}

void CViewPredSysOutput::WriteRow(int index, const TOutputRow& row, bool firstFill)
{
    if (!m_List.GetSafeHwnd()) return;
    // Rows come in rising order, so on a first fill the index is one past the last row and the row
    // is appended. On a refill the row exists and its cells are overwritten.
    if (index >= m_List.GetItemCount()) m_List.InsertItem(index, "");
    for (int column = 0; column < static_cast<int>(row.cells.size()); ++column) {
        const TOutputCell& cell = row.cells[static_cast<size_t>(column)];
        m_List.SetItemText(index, column, cell.text);
        if (m_bImages) m_List.SetCellImage(index, column, cell.image);
    }
    if (index == kOutputHeaderRows - 1 && firstFill) StyleTotalRow();
}

void CViewPredSysOutput::StyleTotalRow()
{
    const int row = kOutputHeaderRows - 1;
    const TOutputColumns& c = GetOutputColumns(m_bIntraday != FALSE);
    const CColorScheme& scheme = GetScheme();
    for (int column = 0; column < c.count; ++column) {
        m_List.SetCellBkColors(row, column, scheme.Light, scheme.Lighter);
        if (stListCtrlExtCell* cell = m_List.GetCell(row, column)) cell->nRowSpan = 2;
    }
    m_List.SetCellFont(row, c.date, &m_TotalFont);
    for (int column : {c.date, c.forecastChange, c.forecastPercent}) {
        if (column != c.date) m_List.SetCellFont(row, column, &m_BoldFont);
        m_List.SetCellBold(row, column, TRUE);
        if (stListCtrlExtCell* cell = m_List.GetCell(row, column)) {
            cell->bShadow = TRUE;
            cell->nShadowOffset = 1;
            cell->nShadowStrength = 128;
            cell->crShadow = kViewWhite;
        }
    }
    for (int column : {c.forecastChange, c.forecastPercent})
        m_List.SetCellAlignment(row, column, 2);
}

COLORREF CViewPredSysOutput::RowColor(int row)
{
    return GetRowColor(row);
}

void CViewPredSysOutput::FinishFill(int rows, bool firstFill)
{
    // Cell colours outlast a refill, so they are set once for a newly built list. The last four
    // rows get colours of their own: with 110 rows these are 106 to 109.
    if (firstFill) {
        ColorListRows(&m_List, 0, kOutputHeaderRows, rows - kOutputStatisticsRows);
        const CColorScheme& scheme = GetScheme();
        const int columns = m_List.GetColumnCount();
        for (int column = 0; column < columns; ++column) {
            m_List.SetCellBkColors(rows - 4, column, scheme.Light, scheme.Lighter);
            m_List.SetCellBkColor(rows - 3, column, kViewWhite);
            m_List.SetCellBkColor(rows - 2, column, scheme.Lighter);
            m_List.SetCellBkColor(rows - 1, column, kViewWhite);
        }
    }
    // From here on PrepareFill may reuse the rows. The suspended redraw has to be lifted as well,
    // or the list would not show them.
    m_bFilled = TRUE;
    m_List.SuspendItemRedraw(-1, FALSE);
    m_List.Invalidate();
}

// The tracked row is forgotten rather than restored, since its row is gone, and clearing
// m_bGraphReady keeps DrawGraph from drawing the old lines.
void CViewPredSysOutput::EmptyListAndGraph()
{
    m_List.DeleteAllItems();
    m_bFilled = FALSE;
    m_bGraphReady = FALSE;
    m_nTrackedRow = -1;
    m_Times.clear();
    if (m_Graph.GetSafeHwnd()) m_Graph.PaintBackground(TRUE);
}

// ---- the graph --------------------------------------------------------------------------------------------

void CViewPredSysOutput::DrawGraph()
{
    if (!m_Graph.GetSafeHwnd()) return;
    if (m_nEvaluated + kOutputForecastBars <= 0) return;
    if (m_nEvaluated == 0 || !m_bGraphReady || !m_Real.m_pValues || !m_Predicted.m_pValues ||
        m_Times.empty()) {
        m_Graph.PaintBackground(TRUE);
        return;
    }
    m_Graph.m_bPainting = TRUE;
    m_Graph.PaintBackground(FALSE);
    CRect rect;
    m_Graph.GetScaledClientRect(&rect, TRUE, TRUE);
    rect.left += 6;
    rect.top += 14;
    rect.right -= 3;
    rect.bottom -= 4;
    const auto present = [](std::vector<float>& array) {
        return !array.empty() && array[0] > 0 ? array.data() : nullptr;
    };
    TResultsGraphData data;
    data.real = &m_Real;
    data.predicted = &m_Predicted;
    data.times = m_Times.data();
    data.open = present(m_Open);
    data.high = present(m_High);
    data.low = present(m_Low);
    // m_Times holds the evaluated bars and then the forecast, and the minimum keeps the count
    // inside it: 250 evaluated bars and 255 times leave 5 extra positions.
    data.evaluated = std::min(m_nEvaluated, static_cast<int>(m_Times.size()));
    data.extra = static_cast<int>(m_Times.size()) - data.evaluated;
    data.intraday = m_bIntraday != FALSE;
    data.ready = m_bGraphReady != FALSE;
    // Painting goes to the memory bitmap; Invalidate and UpdateWindow then bring it to the screen
    // at once. The half bar width is kept for BarAt.
    PaintGraph(&m_Graph.m_MemDC, rect, data, &m_nHalfBar);
    m_Graph.m_bPainting = FALSE;
    m_Graph.Invalidate();
    m_Graph.UpdateWindow();
}

// Draws the frame, the labels, the real prices and the forecast into rect; FALSE means no data or
// no room. It also sets m_rcPlot, through which BarAt maps the mouse, so a call with another
// rectangle changes what tracking hits.
BOOL CViewPredSysOutput::PaintGraph(CDC* dc, CRect rect, const TResultsGraphData& data, int* halfBar)
{
    const int n = data.evaluated;
    if (!dc || n <= 0 || !data.real || !data.predicted || !data.real->m_pValues || !data.predicted->m_pValues)
        return FALSE;
    const int positions = n + data.extra;
    stGraphAxis& x = m_Frame.Axes[0];
    x.TimeFormat = data.intraday ? "%#I:%M %p" : "%x";
    x.Times = data.times;
    x.TimeCount = positions;
    x.TimesShown = std::min(5, positions);
    // The scale has to cover both lines. Real values are read for the first n positions and
    // predicted ones for the forecast positions too, hence two loops with different ends.
    float minimum = data.real->m_pValues[0], maximum = minimum;
    for (int i = 0; i < n; ++i) {
        minimum = std::min(minimum, data.real->m_pValues[i]);
        maximum = std::max(maximum, data.real->m_pValues[i]);
    }
    for (int i = 0; i < positions; ++i) {
        minimum = std::min(minimum, data.predicted->m_pValues[i]);
        maximum = std::max(maximum, data.predicted->m_pValues[i]);
    }
    stGraphAxis& y = m_Frame.Axes[1];
    y.FractionMode = -1;
    if (m_bInvestmentFraction)
        CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            y.FractionMode = investment.CurrentQuote.PriceFormat.FractionMode;
            y.FractionDecimals = investment.CurrentQuote.PriceFormat.Decimals;
        });

    // The margins follow what the labels measure.
    const CString first = CTime(data.times[0]).Format(x.TimeFormat);
    CRect label(0, 0, 0, 0);
    CFont* previous = dc->SelectObject(x.Font);
    dc->DrawText(first, &label, DT_CALCRECT | DT_SINGLELINE);
    dc->SelectObject(previous);
    // A time label centred on the right end sticks out by half its width, so that much is kept
    // free, but at least 15: a 60 pixel label gives 30.
    const int right = std::max(label.Width() / 2, 15);
    int left =
        MeasurePriceText(dc, &m_AxisFont, std::max(std::fabs(minimum), std::fabs(maximum)), y.LabelFormat) +
        6;
    if (left - 6 < 4) left = 10;
    CRect plot(rect.left + left, rect.top, rect.right - right, rect.bottom - label.Height() - 8);
    if (plot.Width() <= 0 || plot.Height() <= 0) return FALSE;
    if (halfBar) *halfBar = plot.Width() / (2 * positions);
    m_rcPlot = plot;

    m_Frame.Rect = plot;
    y.RangeFirst = maximum;
    y.RangeSecond = minimum;
    DrawChartFrame(dc, m_Frame);
    if (data.intraday) {
        stGraphAxis separators = x;
        separators.ShowLabels = 0;
        DrawDaySeparators(dc, plot.left + x.Margins.left, plot.top, plot.right - x.Margins.right,
                          plot.bottom - x.Margins.bottom / 2, separators);
    }
    plot.DeflateRect(1, 1);
    if (data.ready) {
        if (data.open && data.high && data.low) {
            // The bars stop where the forecast begins.
            const int end = static_cast<int>(MapValueToRange(n, 0, positions, plot.left, plot.right) + 0.5);
            // The clip is undone by RestoreDC, since the predicted line runs on past it. With 250
            // of 255 positions on a plot from 0 to 510 it ends at 500.
            const int saved = dc->SaveDC();
            dc->IntersectClipRect(plot.left, plot.top, end, plot.bottom);
            TMoneyFlowData<float> style;
            style.pDC = dc;
            style.SetRect(plot);
            style.minValue = minimum;
            style.maxValue = maximum;
            style.pClose = data.real->m_pValues;
            style.pOpen = data.open;
            style.pHigh = data.high;
            style.pLow = data.low;
            style.nTrailing = data.extra;
            // The price arrays carry n usable bars, so the line's count is set to n for this call
            // and put back afterwards.
            const int count = data.real->m_nCount;
            data.real->m_nCount = n;
            data.real->DrawPriceBars(&style);
            data.real->m_nCount = count;
            dc->RestoreDC(saved);
        } else {
            data.real->Draw(dc, plot, minimum, maximum, 0, data.extra, 0);
        }
        data.predicted->Draw(dc, plot, minimum, maximum, 0, 0, 0);
    }
    return TRUE;
}

// -1 means that there is no graph to hit, 0 can also mean a plot too narrow to tell bars apart.
// Otherwise x is shifted by kTrackOffset and mapped: with last = 100 and ends at 10 and 410, x =
// 202 becomes 210 and gives bar 50. Positions beyond the ends are clamped.
int CViewPredSysOutput::BarAt(int x) const
{
    const int last = m_nEvaluated + kOutputForecastBars - 1;
    if (m_nEvaluated <= 0 || m_rcPlot.IsRectEmpty()) return -1;
    const int from = m_rcPlot.left + m_nHalfBar, to = m_rcPlot.right - m_nHalfBar;
    if (to <= from) return 0;
    const double mapped = MapValueToRange(x + kTrackOffset, from, to, 0, last);
    return std::clamp(static_cast<int>(mapped), 0, last);
}

// ---- tracking -------------------------------------------------------------------------------------------

LRESULT CViewPredSysOutput::OnGraphMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!m_bTracking || m_nEvaluated <= 0 || !lParam) return 0;
    if (static_cast<int>(wParam) != m_Graph.GetDlgCtrlID()) return 0;
    const auto* point = reinterpret_cast<const POINT*>(lParam);
    const int bar = BarAt(point->x);
    if (bar < 0) return 0;
    // The list runs opposite to the graph: the rightmost bar is the first row below the headings,
    // and with 100 bars in total bar 0 is 99 rows further down.
    const int row = kOutputHeaderRows + (m_nEvaluated + kOutputForecastBars - 1) - bar;
    if (row != m_nTrackedRow && row < m_List.GetItemCount()) HighlightRow(row);
    // Setting the same timer again restarts it, so the highlight goes once no move has come for
    // kTrackTimerMs.
    SetTimer(kTrackTimerId, kTrackTimerMs, nullptr);
    return 0;
}

void CViewPredSysOutput::HighlightRow(int row)
{
    ResetTrackedRow();
    m_nTrackedRow = row;
    const CColorScheme& scheme = GetScheme();
    m_List.SetRowBkColor(row, scheme.Light, scheme.Lighter);
    const int top = m_List.GetTopIndex();
    const int visible = std::max(m_List.GetCountPerPage(), 1);
    // Scroll takes pixels: top 20, row 5 and a height of 17 give -255. A row below the page is
    // brought to its last line: with 10 visible rows the last is 29, so row 35 scrolls by 6 rows
    // or 102 pixels.
    if (row < top + 1)
        m_List.Scroll(CSize(0, (row - top) * m_nRowHeight));
    else if (row >= top + visible)
        m_List.Scroll(CSize(0, (row - (top + visible - 1)) * m_nRowHeight));
    m_List.InvalidateItem(row, -1);
}

void CViewPredSysOutput::ResetTrackedRow()
{
    if (m_nTrackedRow < 0) return;
    // The list may have become shorter since, and then there is no row to restore. RowColor counts
    // from the first row below the headings, hence the subtraction.
    if (m_nTrackedRow < m_List.GetItemCount()) {
        m_List.SetRowBkColor(m_nTrackedRow, RowColor(m_nTrackedRow - kOutputHeaderRows));
        m_List.InvalidateItem(m_nTrackedRow, -1);
    }
    m_nTrackedRow = -1;
}

void CViewPredSysOutput::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTrackTimerId) {
        CViewsBase::OnTimer(nIDEvent);
        return;
    }
    // The timer works as a single shot and is not passed to the base class; the next mouse move
    // sets it again.
    KillTimer(kTrackTimerId);
    ResetTrackedRow();
}

void CViewPredSysOutput::OnTrackClicked()
{
    m_bTracking = !m_bTracking;
    WriteProfileInt(kTrackSection, kTrackValue, m_bTracking ? 1 : 0);
    if (!m_bTracking) ResetTrackedRow();
}

// ---- messages ---------------------------------------------------------------------------------------------

void CViewPredSysOutput::OnDestroy()
{
    // New fills are refused first. The worker is asked to stop but not awaited here; the
    // destructor does the waiting.
    m_bNoNewFills.store(true);
    m_Worker.RequestStop();
    CViewsBase::OnDestroy();
}

LRESULT CViewPredSysOutput::OnDataNotify(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnDataLoaded(wParam, lParam);
    if (m_Worker.IsRunning()) {
        // Without the stale mark the extra pass would keep the old price arrays if the period is
        // unchanged.
        m_bRefill.store(true);
        m_bStale.store(true);
    }
    return 0;
}

LRESULT CViewPredSysOutput::OnDisplaySettingsChanged(WPARAM, LPARAM)
{
    if (CZEVAProgMngr* manager = GetProgMngr()) m_nPriceDecimals = manager->m_nDecimalPrecision;
    return 0;
}

LRESULT CViewPredSysOutput::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    // The worker has to end before its data is reset; otherwise a late row could be written into
    // the emptied list.
    m_Worker.StopAndWait();
    CViewsBase::OnFileInitialized(wParam, lParam);
    m_bStale.store(true);
    m_nFirstActualRow = 0;
    m_nEvaluated = 0;
    EmptyListAndGraph();
    return 0;
}

LRESULT CViewPredSysOutput::OnWeightedResults(WPARAM wParam, LPARAM lParam)
{
    const auto* results = reinterpret_cast<const TPredSysResults*>(lParam);
    if (!results || !m_pCOMContainer || EngineId() != static_cast<ULONGLONG>(wParam)) return 0;
    if (results->Name != m_pCOMContainer->GetSymbol()) return 0;
    {
        // Stored before m_bRefill is set, so that the pass started by the flag finds the new
        // record.
        std::lock_guard lock(m_ResultsLock);
        m_Results = *results;
    }
    if (m_Worker.IsRunning()) {
        // The running fill takes the new record in one more pass.
        m_bRefill.store(true);
        return 1;
    }
    SetupColumns();
    StartFill();
    return 1;
}
