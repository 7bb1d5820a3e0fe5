/*
 * Shows the key figures of one security in a three-column list, with a chart of prices,
 * predictions and trades below it. Create builds both controls and fills them once; after that the
 * message handlers call the Show functions, and each of these rewrites its own group of rows. The
 * investment behind m_hInvestment is the common source: LinkInvestment has to succeed before its
 * results are copied into m_PredResults and m_TradeResults. RefreshChart and PaintChart draw from
 * those two copies, so the copies must be updated before the chart is.
 */
#include "servers/zevaviews/ViewSummation.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketTimeFrame.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Clock.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/ZEVAViewsModule.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/MenuExt.h"

namespace {

// Column 0 carries the section titles, so labels and values start at column 1. InitList must
// insert the columns in this same order.
constexpr int kSumLabelColumn = 1;
constexpr int kSumValueColumn = 2;
constexpr int kSumMenuOffset = 5;
// Upper limit for the forecast slots drawn to the right of the bars. A forecast of 30 values is
// cut to its first 15, which leaves the rest of the width to the history.
constexpr int kSumMaxFuturePoints = 15;
constexpr int kSumTimeLabels = 5;
// An entry before the first shown bar is placed this many bar positions left of it.
constexpr int kSumBarsBeforeFirst = 5;
constexpr COLORREF kSumPredictionColour = 0x00FF00;
constexpr COLORREF kSumWhite = 0xFFFFFF;
// The largest finite float. PaintChart starts its minimum at this value and its maximum at the
// negative of it, so the first price compared replaces both.
constexpr float kSumFloatMax = 3.4028235e38f;
constexpr BYTE kSumProofQuality = 2;

struct SumTRowText {
    const char* section;
    const char* label;
};

// The position in this table is the row number in the list, so the order has to match the kSumRow
// constants. Inserting a line here without moving the constants would put values beside the wrong
// labels. The direction and estimate labels are placeholders that LabelRows overwrites with the
// configured points.
constexpr SumTRowText kSumRows[kSummationRows] = {
    {" Basic Information", ""},
    {"", "Name "},
    {"", "Current Value "},
    {"", "Change "},
    {"", "Prev Close "},
    {"", "Open "},
    {"", "Volume "},
    {"", ""},
    {" Prediction System", ""},
    {"", "Confidence Level "},
    {"", "Pred Direction "},
    {"", "Avg Correlation "},
    {"", "Last Train Date "},
    {"", "Estimate "},
    {"", "Estimate "},
    {"", "Estimate "},
    {"", "Chaos Score "},
    {"", kExtrapolationLabel},
    {"", ""},
    {" Trade System", ""},
    {"", "Confidence Level "},
    {"", "Last Trade Position "},
    {"", "Annualized Return "},
    {"", "Last Train Date "},
    {"", ""},
    {" Fundamental Information", ""},
    {"", "Fundamental Score "},
    {"", "52 Week Range "},
    {"", "Avg Volume "},
};

constexpr int kSumSectionRows[] = {kSumRowBasic, kSumRowPredSys, kSumRowTradeSys, kSumRowFundamental};
// These rows are bold all the time. The two training date rows are missing on purpose of their
// rule: SetCell switches their weight with each new value.
constexpr int kSumBoldRows[] = {kSumRowConfidence,    kSumRowDirection,       kSumRowChaos,
                                kSumRowExtrapolation, kSumRowTradeConfidence, kSumRowPosition,
                                kSumRowFundScore};

TSummationCell SumNotTrainedCell()
{
    TSummationCell cell;
    cell.text = "Not Trained";
    cell.colour = kSummationRed;
    cell.image = kSumImageRedFlag;
    cell.bold = true;
    return cell;
}

// Widens the range the caller passes in instead of starting a new one, so several series can be
// folded into the same low and high. A NaN changes nothing, because both comparisons with it are
// false. With n at 0 the range stays as it was.
void SumMinMax(const float* values, int n, float& low, float& high)
{
    for (int i = 0; i < n; ++i) {
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CViewSummation, CViewsBase)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_SUMMATION_EDIT_INVESTMENT, &CViewSummation::OnEditInvestment)
ON_MESSAGE(UM_DATALOADED, &CViewSummation::OnDataNotify)
ON_MESSAGE(UM_CHAOSSCOREREADY, &CViewSummation::OnScoresReady)
ON_MESSAGE(UM_DISPLAYSETTINGSCHANGED, &CViewSummation::OnDisplaySettingsChanged)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewSummation::OnFileOpened)
ON_MESSAGE(UM_FUNDAMENTALDATARETRIEVED, &CViewSummation::OnFundamentalsRetrieved)
ON_MESSAGE(UM_FUNDAMENTALVIEWCHECKED, &CViewSummation::OnFundamentalsRetrieved)
ON_MESSAGE(UM_PREDSYSRESULTS, &CViewSummation::OnPredSysResults)
ON_MESSAGE(UM_TRADESYSRESULTS, &CViewSummation::OnTradeSysResults)
ON_MESSAGE(UM_LEVEL1QUOTE, &CViewSummation::OnLevel1Quote)
ON_MESSAGE(UM_TRADESYSTEMTYPE, &CViewSummation::OnTradeSystemChanged)
ON_MESSAGE(UM_SETTINGCHANGED, &CViewSummation::OnSettingChanged)
END_MESSAGE_MAP()

CViewSummation::CViewSummation() : CViewsBase("CViewSummation", IDD_VIEW_SUMMATION)
{
    // The names mislead: the loop below gives m_MediumFont to axis 0, which carries the times, and
    // m_TimeFont to axis 1, which carries the prices. PaintChart has to measure its margins with
    // the same pairing.
    m_TimeFont.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, kSumProofQuality, 0,
                          "Microsoft Sans Serif");
    m_MediumFont.CreateFont(12, 0, 0, 0, FW_MEDIUM, 0, 0, 0, ANSI_CHARSET, 0, 0, kSumProofQuality, 0,
                            "Microsoft Sans Serif");
    for (int axis = 0; axis < 2; ++axis) {
        stGraphAxis& a = m_Frame.Axes[axis];
        // The axes keep pointers to the view's own font members, so the fonts must live as long as
        // m_Frame is drawn.
        a.Font = axis == 0 ? &m_MediumFont : &m_TimeFont;
        a.GridPenStyle = PS_DOT;
        a.GridColor = kSumWhite;
        a.LabelColor = kSumWhite;
        a.Divisions = 5;
    }
    m_Frame.Axes[0].OptionColors[0] = 0xDCDCDC;
    m_Frame.Axes[0].OptionColors[1] = 0xC8C8C8;
    m_Frame.Axes[1].LabelSide = 1;
    m_Frame.Axes[1].FractionMode = -1;
    m_Frame.Axes[1].LabelFormat = m_strValueFormat;
    m_Frame.BorderColor = kSumWhite;
    m_PriceLine.m_nPenWidth = 2;
    m_PredLine.m_nPenWidth = 2;
}

CViewSummation::~CViewSummation()
{
    // The window is destroyed here, while the object is still a CViewSummation, so WM_DESTROY
    // reaches OnDestroy through this class's message map. In a base destructor the map would
    // already be the base's, and the quote subscription and scroll position would not be handled.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewSummation::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewSummation>();
    // On failure the unique_ptr deletes the half-built view on the way out, and its destructor
    // removes a window that may already exist. The caller has to check for null.
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewSummation::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SUMMATION_LIST, m_List);
    DDX_Control(pDX, IDC_SUMMATION_CHART, m_Chart);
}

BOOL CViewSummation::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    // A second call changes nothing and reports success, so the quotes are not subscribed twice
    // and the columns are not inserted twice.
    if (m_bCreated) return TRUE;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr)) return FALSE;
    // The result is remembered, so that OnDestroy gives back only a subscription that was really
    // obtained.
    if (progMngr) m_bSubscribed = progMngr->SubscribeLevel1Quotes(this, "CViewSummation");
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    // Read early but applied at the very end, because the list cannot scroll before it has its
    // rows.
    const int scroll = static_cast<int>(GetProfileInt(kSection, "ScrollPos", 0));
    CBitmap strip;
    // The steps are chained, so a failed load stops the rest and leaves m_bImages false; SetCell
    // then passes -1 for the image and the view works without icons. Magenta, RGB(255, 0, 255), is
    // the transparent colour. The image list copies the bitmap, so the local strip may go out of
    // scope.
    m_bImages = strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_SUMMATION_IMAGES))) &&
                m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 11, 1) &&
                m_Images.Add(&strip, RGB(255, 0, 255)) >= 0;
    if (m_bImages) m_List.SetImageList(&m_Images, LVSIL_SMALL);
    InitList();
    m_Chart.Attach(progMngr);
    // Unset chart colours keep the chart's own gradient.
    if (progMngr && progMngr->m_GradientStart2 != CLR_NONE && progMngr->m_GradientEnd2 != CLR_NONE)
        m_Chart.SetBackground(progMngr->m_GradientStart2, progMngr->m_GradientEnd2);
    m_Chart.PaintBack(FALSE);
    m_Chart.m_nMode = 2;
    LayoutControls();
    UpdatePriceFormat();
    int population = 0;
    LONG canTrain = 0, training = 0;
    if (container && container->m_pGeneticNN) container->m_pGeneticNN->get_Population(&population);
    if (container && container->m_pTradeSystemBase) {
        container->m_pTradeSystemBase->get_CanTrain(&canTrain);
        container->m_pTradeSystemBase->get_IsTraining(&training);
    }
    LinkInvestment();
    // The results are copied inside the callback and used after it, so drawing does not depend on
    // the investment staying available.
    CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
        m_PredResults = investment.PredSysResults;
        // A running training rewrites the trade results; the copy waits for its end.
        if (!(population > 0 && canTrain == 1 && training == 1))
            investment.CopyTradeSysResults(&m_TradeResults);
    });
    m_bCreated = TRUE;
    // With neither a population nor a trade system that can train or is training, the full refresh
    // is skipped, and just the quote rows are filled below.
    if (population > 0 || canTrain == 1 || training == 1) RefreshAll();
    ShowInvestmentQuote();
    if (scroll != 0) {
        CRect row;
        // The stored position counts rows while Scroll takes pixels, hence the multiplication: 4
        // rows of 17 pixels scroll by 68. If row 0 has no rectangle, the list stays at the top.
        if (m_List.GetItemRect(0, &row, LVIR_BOUNDS)) m_List.Scroll(CSize(0, scroll * row.Height()));
    }
    return TRUE;
}

void CViewSummation::ReadPredictionPoints()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    int count = 3;
    progMngr->GetNNPredPoints(m_nPredPoints, &count);
    // Each configured point is capped first, as the labels, the estimates and the direction all
    // use it. The key index is then clamped to 0..2, so a setting of 7 becomes 2 and
    // m_nPredPoints[m_nKeyPoint] stays inside the array.
    for (int& point : m_nPredPoints)
        point = CapPredictionPoint(point);
    m_nKeyPoint = std::clamp(progMngr->m_nNNPredKeyPt, 0, 2);
}

void CViewSummation::LabelRows()
{
    LONG intraday = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_IsIntradayData(&intraday);
    const char* unit = intraday ? "Bar" : "Day";
    CString label;
    // With points 1, 5 and 10 and a key index of 1 on daily data this gives "5 Day Pred Direction
    // "; the loop below then writes "1 Day Estimate ", "5 Day Estimate " and "10 Day Estimate ".
    // ReadPredictionPoints must have run before.
    label.Format("%i %s Pred Direction ", m_nPredPoints[m_nKeyPoint], unit);
    m_List.SetItemText(kSumRowDirection, kSumLabelColumn, label);
    for (int i = 0; i < 3; ++i) {
        label.Format("%i %s Estimate ", m_nPredPoints[i], unit);
        m_List.SetItemText(kSumRowEstimate1 + i, kSumLabelColumn, label);
    }
}

void CViewSummation::InitList()
{
    ReadPredictionPoints();
    m_List.InsertColumn(0, "Section", LVCFMT_LEFT, 87);
    m_List.InsertColumn(1, "Variable", LVCFMT_RIGHT, 142);
    m_List.InsertColumn(2, "Value", LVCFMT_LEFT, 190);
    // The widths stay unlocked, because LayoutControls resizes the value column with the window.
    for (int column = 0; column < 3; ++column)
        m_List.LockColumnWidth(column, FALSE);
    for (int row = 0; row < kSummationRows; ++row) {
        m_List.InsertItem(row, kSumRows[row].section);
        m_List.SetItemText(row, kSumLabelColumn, kSumRows[row].label);
        m_List.SetRowBkColor(row, GetRowColor(row));
    }
    m_List.SetCellTextSpan(kSumRowBasic, 0, TRUE);
    for (int row : kSumSectionRows) {
        m_List.SetCellTextSpan(row, 0, TRUE);
        for (int column = 0; column < 3; ++column)
            m_List.SetCellBold(row, column, TRUE);
    }
    for (int row : kSumBoldRows) {
        m_List.SetCellBold(row, kSumLabelColumn, TRUE);
        m_List.SetCellBold(row, kSumValueColumn, TRUE);
    }
    // Comes last, since the loop above has just written the fixed placeholder labels into the same
    // cells.
    LabelRows();
}

void CViewSummation::SetCell(int row, const TSummationCell& cell, bool labelToo)
{
    // The row's own colour is written as the background each time, so a special background from an
    // earlier value does not survive. A caller that wants another one must set it after this call,
    // as ShowTradeSystem does for the position.
    const COLORREF back = GetRowColor(row);
    m_List.SetItemTextWithColors(row, kSumValueColumn, cell.text, cell.colour, back);
    m_List.SetCellImage(row, kSumValueColumn, m_bImages ? cell.image : -1);
    if (labelToo) m_List.SetCellTextColor(row, kSumLabelColumn, cell.colour);
    // Both training date rows take their weight from the cell, label included, so a row goes back
    // to normal when a later cell is not bold.
    if (row == kSumRowTrainDate || row == kSumRowTradeTrainDate) {
        m_List.SetCellBold(row, kSumLabelColumn, cell.bold);
        m_List.SetCellBold(row, kSumValueColumn, cell.bold);
    }
}

std::function<CString(float)> CViewSummation::PriceWriter(const CString& symbol, float value) const
{
    CString format;
    // The format is chosen once from the symbol and a sample price, then used for each price the
    // returned function writes. This keeps the figures of one group in the same notation.
    GetPriceFormat(GetSecurityTypeFromSymbol(symbol), symbol, &format, value);
    if (m_hInvestment && m_bInvestmentFraction) return InvestmentPriceFormat(format);
    // The format is captured by value, because the returned function lives on after this local
    // string is gone.
    return [format](float price) {
        CString text;
        text.Format(format, static_cast<double>(price));
        return text;
    };
}

void CViewSummation::RefreshAll()
{
    // Without an investment nothing is redrawn and the rows keep their contents. The chart comes
    // after both result groups, as they refresh the copies it draws from.
    if (!LinkInvestment()) return;
    ShowScores();
    ShowPredictionSystem(FALSE);
    ShowTradeSystem(FALSE);
    RefreshChart();
    ShowFundamentals();
    // ShowFundamentals comes first, since it either supplies the company name or sets this flag
    // again. Only then is the investment's own name used. The flag is cleared before the attempt,
    // and ShowSecurityName sets it again if the text is still provisional.
    if (m_bNamePending) {
        m_bNamePending = FALSE;
        CString name, symbol;
        CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            name = investment.GetName();
            symbol = investment.GetSymbol();
        });
        ShowSecurityName(name, symbol);
    }
}

void CViewSummation::ShowSecurityName(const CString& name, const CString& symbol)
{
    bool pending = false;
    m_List.SetItemText(kSumRowName, kSumValueColumn, SecurityNameText(name, symbol, &pending));
    m_bNamePending = pending ? TRUE : FALSE;
}

void CViewSummation::ShowQuoteRows(float last, float change, float open, int volume)
{
    const auto price = PriceWriter(m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString(), last);
    TSummationCell cell;
    cell.text = price(last);
    SetCell(kSumRowCurrent, cell, false);
    cell.text = price(change);
    // Rising values are green, falling ones red and an unchanged price black. The cell object is
    // reused for the following rows, so its colour has to be set back to black right after this
    // one.
    cell.colour = change > 0 ? kSummationGreen : change < 0 ? kSummationRed : kSummationBlack;
    SetCell(kSumRowChange, cell, false);
    cell.colour = kSummationBlack;
    // The previous close is derived, not read: a last price of 102.50 with a change of 1.50 gives
    // 101.00, and with a change of -1.50 it gives 104.00.
    cell.text = price(last - change);
    SetCell(kSumRowPrevClose, cell, false);
    cell.text = price(open);
    SetCell(kSumRowOpen, cell, false);
    if (volume > 0)
        cell.text.Format("%i", volume);
    else
        cell.text = "na";
    SetCell(kSumRowVolume, cell, false);
}

void CViewSummation::ShowInvestmentQuote()
{
    float last = 0, change = 0, open = 0;
    int volume = 0;
    CString name, symbol;
    // The fields are copied out in the callback and the list is written after it. If the
    // investment cannot be reached, the function leaves without overwriting the rows with the
    // zeros set above.
    if (!CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            last = investment.LastPrice;
            change = investment.NetChange;
            open = investment.Open;
            volume = investment.Volume;
            name = investment.GetName();
            symbol = investment.GetSymbol();
        }))
        return;
    ShowQuoteRows(last, change, open, volume);
    if (m_bNamePending) ShowSecurityName(name, symbol);
}

void CViewSummation::ShowQuote(const TFinancialQuote& quote)
{
    // Quotes for other securities arrive here as well. ShowFundamentals sets m_strSymbol from the
    // analysis, and while it is empty no streamed quote is shown.
    if (m_strSymbol.IsEmpty() || quote.Symbol.GetString() != m_strSymbol) return;
    ShowQuoteRows(quote.Last, quote.NetChange, quote.Open, quote.Volume);
}

void CViewSummation::ShowScores()
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) return;
    int entries = 0;
    book->get_Entries(&entries);
    if (entries < 1) {
        // An empty tickerbook changes the label as well as the values, so the normal path below
        // has to put the usual label back once data has arrived.
        m_List.SetItemText(kSumRowExtrapolation, kSumLabelColumn, kNoDataLabel);
        SetCell(kSumRowChaos, NoDataChaosCell());
        SetCell(kSumRowExtrapolation, NoDataExtrapolationCell());
        return;
    }
    m_List.SetItemText(kSumRowExtrapolation, kSumLabelColumn, kExtrapolationLabel);
    // Both start as "not computed", so a getter that leaves its argument untouched leads to that
    // display and not to a real-looking score of 0.
    double chaos = kScoreNotComputed, extrapolation = kScoreNotComputed;
    book->get_ChaosScore(&chaos);
    book->get_ExtrapolationScore(&extrapolation);
    SetCell(kSumRowChaos, ChaosScoreCell(chaos, extrapolation));
    SetCell(kSumRowExtrapolation, ExtrapolationScoreCell(extrapolation));
}

void CViewSummation::ShowPredictionSystem(BOOL withChart)
{
    IGeneticNN* genetic = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    int generations = 0, solution = 0;
    if (genetic) {
        genetic->get_Generations(&generations);
        genetic->get_CurrentTrainingSolution(&solution);
    }
    // A missing engine leaves both counts at 0 and ends in this branch, which is why the other one
    // can use genetic without a test. One generation with solution 3 already counts as trained;
    // one generation with solution 0 does not.
    if (generations <= 1 && solution <= 0) {
        SetCell(kSumRowConfidence, SumNotTrainedCell());
        // Clears the rows from the direction up to the last estimate and relies on their being
        // consecutive. The chaos score is left alone, because ShowScores fills it from the
        // tickerbook whether or not anything is trained.
        for (int row = kSumRowDirection; row < kSumRowChaos; ++row)
            SetCell(row, TSummationCell());
    } else if (LinkInvestment()) {
        ReadPredictionPoints();
        CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            m_PredResults = investment.PredSysResults;
        });
        // One bar count feeds both the confidence, which fades with the bars since training, and
        // the age in the train date row, so the two rows cannot disagree.
        const int bars = m_PredResults.GetBarsSinceTraining(m_PredResults.SpanB);
        SetCell(kSumRowConfidence, ConfidenceCell(DecayConfidence(m_PredResults.StatInt, bars, kGraceBars)));
        ShowEstimates();
        ShowPredictionDirection();
        SetCell(kSumRowTrainDate, TrainingAgeCell(m_PredResults.ResultTime, bars));
        ShowInvestmentQuote();
        double correlation = 0;
        genetic->get_AvgEvalCorrelationCoef(&correlation);
        TSummationCell cell;
        // The coefficient is a fraction, so 0.873 is shown as "87.30%". The doubled percent sign
        // prints a single one.
        cell.text.Format("%0.2f%%", correlation * 100.0);
        SetCell(kSumRowCorrelation, cell, false);
    }
    if (withChart) RefreshChart();
}

void CViewSummation::ShowPredictionDirection()
{
    int direction = 0;
    double change = 0;
    if (!CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            // Points count from 1 and the prediction's index from 0, so the fifth day is asked for
            // as 4.
            investment.GetCurrentPrediction(m_nPredPoints[m_nKeyPoint] - 1, &direction, &change);
        }))
        return;
    const TSummationCell cell = DirectionCell(direction, change, LoadViewsString(IDS_DIRECTION_UP),
                                              LoadViewsString(IDS_DIRECTION_DOWN));
    SetCell(kSumRowDirection, cell);
    // SetCell has just put the arrow beside the value. It is removed there and set on the label
    // instead, so these two calls have to follow SetCell.
    m_List.SetCellImage(kSumRowDirection, kSumValueColumn, -1);
    m_List.SetCellImage(kSumRowDirection, kSumLabelColumn, m_bImages ? cell.image : -1);
}

void CViewSummation::ShowEstimates()
{
    CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
        const float last = investment.LastPrice;
        const auto price = PriceWriter(investment.GetSymbol(), last);
        const TPredSysSection& forecast = investment.PredSysResults.Sections[kPredSysSections - 1];
        for (int i = 0; i < 3; ++i) {
            // The forecast at the point, from the first one not yet past, as the direction reads it.
            int index = m_nPredPoints[i] - 1;
            // A point outside the forecast is skipped, and its row keeps the text it had before.
            if (!forecast.Values || index < 0 || index >= forecast.Count) continue;
            // Steps past forecasts whose time has already come. For point 5 the search starts at
            // index 4; if the times at 4 and 5 have passed, it stops at 6. The last value is the
            // limit, so an entirely expired forecast still yields one.
            while (index < forecast.Count - 1 && forecast.Times && forecast.Times[index].GetTime() <= QxNow())
                ++index;
            const float value = forecast.Values[index];
            SetCell(kSumRowEstimate1 + i, EstimateCell(price(value), value, last), false);
        }
    });
}

BOOL CViewSummation::TradeSystemReady() const
{
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    int generations = 0;
    // Ready means that the engine exists, that the call succeeds and that at least one generation
    // has been trained. DrawTrades asks the same question, so the rows and the chart follow one
    // rule.
    return trade && SUCCEEDED(trade->get_Generations(&generations)) && generations > 0;
}

void CViewSummation::ShowTradeSystem(BOOL withChart)
{
    if (TradeSystemReady()) {
        if (LinkInvestment()) {
            CZEVAPortfolioInvestment::WithInvestment(m_hInvestment,
                                                     [&](CZEVAPortfolioInvestment& investment) {
                                                         investment.CopyTradeSysResults(&m_TradeResults);
                                                     });
            // Remaining bars below zero are raised to 0 before they become a confidence.
            SetCell(kSumRowTradeConfidence,
                    ConfidenceCell(std::max(0, m_TradeResults.GetRemainingBars(kGraceBars))));
            TSummationCell position;
            COLORREF back = kSumWhite;
            m_TradeResults.GetPositionText(&position.text, nullptr, nullptr, &position.colour, &back);
            SetCell(kSumRowPosition, position);
            // White stands for "no special background". Any other colour is set after SetCell,
            // which would otherwise replace it with the row's own colour.
            if (back != kSumWhite) m_List.SetCellBkColor(kSumRowPosition, kSumValueColumn, back);
            TSummationCell annual;
            annual.text.Format("%0.2f%%",
                               static_cast<double>(m_TradeResults.ProfitAndLoss.CalcAnnualReturn()) * 100.0);
            SetCell(kSumRowAnnualReturn, annual, false);
            const CTime trained = m_TradeResults.LastSignalTime;
            // A time of 0 means that there is no signal date. The bar count is then passed as 0
            // instead of being worked out from a date that does not exist.
            SetCell(
                kSumRowTradeTrainDate,
                TrainingAgeCell(trained, trained.GetTime() != 0 ? m_TradeResults.GetBarsSinceTraining() : 0));
        }
    } else {
        SetCell(kSumRowTradeConfidence, SumNotTrainedCell());
        // Covers the position, the annual return and the train date, which must stay consecutive.
        // The confidence row above them carries the "Not Trained" text.
        for (int row = kSumRowPosition; row <= kSumRowTradeTrainDate; ++row)
            SetCell(row, TSummationCell());
    }
    if (withChart) RefreshChart();
}

void CViewSummation::ShowFundamentals()
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    if (!data) return;
    LONG available = 0;
    data->get_IsAvailable(&available);
    if (!available) {
        TSummationCell cell;
        cell.text = "Not Available";
        cell.colour = kSummationRed;
        SetCell(kSumRowFundScore, cell, false);
        SetCell(kSumRowRange, TSummationCell(), false);
        SetCell(kSumRowAvgVolume, TSummationCell(), false);
        // The name would have come from the analysis, so it is marked as open. RefreshAll or the
        // next ShowInvestmentQuote then takes it from the investment.
        m_bNamePending = TRUE;
        return;
    }
    CStockAnalysis* analysis = nullptr;
    // A failed call leaves the old rows standing. From here on analysis is not null.
    if (FAILED(data->get_AnalysisResults(&analysis)) || !analysis) return;
    // From now on ShowQuote accepts streamed quotes for this symbol.
    m_strSymbol = analysis->Symbol;
    ShowSecurityName(analysis->CompanyName, analysis->Symbol);
    TSummationCell score;
    const double s = analysis->KeyStatisticsScore;
    ClassifyFundamentalScore(s, &score.image, &score.colour);
    score.text.Format("%0.2f%%", s * 100.0);
    SetCell(kSumRowFundScore, score);
    const auto price = PriceWriter(analysis->Symbol, analysis->Quote.Open);
    TSummationCell range;
    // Two PriceWriter results go into one format string. GetString passes plain character
    // pointers, which is what %s needs in a variadic call.
    range.text.Format("%s - %s", price(analysis->Quote.Week52Low).GetString(),
                      price(analysis->Quote.Week52High).GetString());
    SetCell(kSumRowRange, range, false);
    TSummationCell volume;
    volume.text.Format("%0.0f", static_cast<double>(analysis->Quote.AvgVolume));
    SetCell(kSumRowAvgVolume, volume, false);
}

void CViewSummation::UpdatePriceFormat()
{
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    float value = 0;
    // The last price of the investment is preferred. The last original close is read only if the
    // investment cannot be reached, not when its price is 0.
    if (!CZEVAPortfolioInvestment::WithInvestment(
            m_hInvestment, [&](CZEVAPortfolioInvestment& investment) { value = investment.LastPrice; }) &&
        m_pCOMContainer) {
        double close = 0;
        if (m_pCOMContainer->GetLastOriginalClose(close)) value = static_cast<float>(close);
    }
    // The format depends on the size of the price, so an unknown price of 0 is replaced by 1 to
    // have something to choose from.
    if (value == 0) value = 1;
    GetPriceFormat(GetSecurityTypeFromSymbol(symbol), symbol, &m_strValueFormat, value);
    // The axis is given the format again after each change, so that its labels follow
    // m_strValueFormat.
    m_Frame.Axes[1].LabelFormat = m_strValueFormat;
}

// ---- the chart --------------------------------------------------------------------------------------

void CViewSummation::RefreshChart()
{
    if (!m_Chart.GetSafeHwnd()) return;
    const TPredSysSection& past = m_PredResults.Sections[1];
    const TPredSysSection& future = m_PredResults.Sections[2];
    // Past predictions decide how many bars are shown. Without them only the background is
    // painted, and trades are not drawn either.
    if (!past.Values || past.Count <= 0) {
        m_Chart.PaintBack(FALSE);
        return;
    }
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book || !CanReadPriceData()) return;
    const int n = past.Count;
    // A forecast without values counts as 0, a negative count is raised to 0, and more than 15
    // values are cut off.
    const int p = std::min(std::max(future.Values ? future.Count : 0, 0), kSumMaxFuturePoints);
    LONGLONG* times = nullptr;
    void *close = nullptr, *open = nullptr, *high = nullptr, *low = nullptr;
    int entries = 0;
    book->get_OriginalTimePtr(&times);
    // Bar times are preferred, and dates are used if there are none. Should both be missing, the
    // price chart is still drawn, but without time labels, trades or day separators.
    if (!times) book->get_OriginalDatesPtr(&times);
    book->get_OriginalClosePtr(&close);
    book->get_OriginalOpenPtr(&open);
    book->get_OriginalHighPtr(&high);
    book->get_OriginalLowPtr(&low);
    book->get_OriginalEntries(&entries);
    if (!close || entries < n) return;
    // Lines the newest n bars up with the n past predictions. With 500 entries and 120 predictions
    // first is 380, so the chart starts at the 381st bar. The test above has made sure that first
    // is not negative.
    const int first = entries - n;
    const auto at = [first](void* values) { return values ? static_cast<float*>(values) + first : nullptr; };
    // Price bars need open, high and low together. If one is missing, all three are passed on as
    // null and the close is drawn as a line.
    const bool ohlc = open && high && low;
    m_PriceLine.SetSize(at(close), n + p, ohlc ? kOhlcPriceColour : kClosePriceColour, n);
    // The prediction line has n + p slots: past values fill 0 to n - 1 and the forecast starts at
    // slot n. DrawTrades relies on this when it reads m_pValues[n] as the first predicted price.
    m_PredLine.SetSize(past.Values, n + p, kSumPredictionColour, n);
    if (p > 0) m_PredLine.SetSize(future.Values, n + p, kSumPredictionColour, p, n);
    CRect client;
    m_Chart.GetClientRect(&client);
    m_Chart.PaintBack(FALSE);
    PaintChart(&m_Chart.m_MemDC, client, times ? times + first : nullptr, at(close),
               ohlc ? at(open) : nullptr, ohlc ? at(high) : nullptr, ohlc ? at(low) : nullptr, n, p);
    m_Chart.Invalidate();
    m_Chart.UpdateWindow();
}

BOOL CViewSummation::PaintChart(CDC* dc, const CRect& client, const LONGLONG* times, const float* close,
                                const float* open, const float* high, const float* low, int n, int p)
{
    // Reset before the first return, so a failed paint does not leave the geometry of an earlier
    // chart behind.
    m_Layout = TSummationChartLayout();
    if (!dc || n <= 0 || !close) return FALSE;
    const bool hasPred = m_PredLine.m_pValues != nullptr && m_PredResults.Sections[1].Count > 0;
    const bool hasTrades = m_TradeResults.Transactions.GetTradeCount() > 0;
    if (!hasPred && !hasTrades) return FALSE;
    const int total = n + (hasPred ? p : 0);
    // An unknown bar interval (0) lets the security data decide.
    const auto intradaySpan = [](CTimeSpan span) {
        // A positive interval shorter than a day, 86400 seconds, is intraday: 300 seconds qualify,
        // while 86400 and 0 do not.
        const LONGLONG s = span.GetTotalSeconds();
        return s > 0 && s < 86400;
    };
    bool intraday = intradaySpan(m_TradeResults.BarInterval) || intradaySpan(m_PredResults.SpanB);
    if (m_TradeResults.BarInterval.GetTotalSeconds() == 0 && m_PredResults.SpanB.GetTotalSeconds() == 0) {
        LONG flag = 0;
        if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
            m_pCOMContainer->m_pTickerbook->get_IsIntradayData(&flag);
        intraday = flag != 0;
    }
    // Intraday labels show the clock time, where the # drops a leading zero as in "9:30 AM".
    // Otherwise %x writes the date in the locale's form.
    m_strTimeFormat = intraday ? "%#I:%M %p" : "%x";
    // The labels spread over every slot: the bars' times, then the forecast's own times.
    m_AxisTimes.clear();
    if (times) {
        m_AxisTimes.assign(times, times + n);
        const TPredSysSection& forecast = m_PredResults.Sections[2];
        // A forecast slot without a time of its own repeats the last known one. The vector thereby
        // reaches exactly total entries, the number TimeCount promises below.
        for (int i = 0; i < total - n; ++i)
            m_AxisTimes.push_back(forecast.Times && i < forecast.Count ? forecast.Times[i].GetTime()
                                                                       : m_AxisTimes.back());
    }
    stGraphAxis& x = m_Frame.Axes[0];
    // The axis keeps a pointer into m_AxisTimes, a member that outlives this call. It has to be
    // set again after each refill, because the vector may move its storage.
    x.Times = times ? m_AxisTimes.data() : nullptr;
    x.TimeCount = times ? total : 0;
    x.TimesShown = times ? std::min(kSumTimeLabels, total) : 0;
    x.TimeFormat = m_strTimeFormat;
    x.ShowLabels = times ? 1 : 0;

    float low_ = kSumFloatMax, high_ = -kSumFloatMax;
    // With price bars the highs and lows set the range, since the closes alone could let a bar run
    // out of the plot. The predictions are folded in as well, forecast included, so both series
    // share one scale.
    if (open && high && low) {
        SumMinMax(high, n, low_, high_);
        SumMinMax(low, n, low_, high_);
    } else {
        SumMinMax(close, n, low_, high_);
    }
    if (hasPred) SumMinMax(m_PredLine.m_pValues, total, low_, high_);

    // Margins: the time labels' half width and height, the widest price's width.
    CFont* previous = dc->SelectObject(&m_MediumFont);
    CRect text(0, 0, 0, 0);
    const CString firstTime = times ? CTime(times[0]).Format(m_strTimeFormat) : CString("00");
    // DT_CALCRECT only measures and draws nothing. The font selected is the one the time axis
    // uses, and the previous one goes back into the device context straight away.
    dc->DrawText(firstTime, &text, DT_CALCRECT | DT_SINGLELINE);
    dc->SelectObject(previous);
    // Half a label has to fit beside the last position: a text 52 pixels wide needs 26, and one of
    // 20 pixels still gets the minimum of 15. On the left, a price 38 pixels wide leads to a
    // margin of 44.
    const int rightMargin = std::max(text.Width() / 2, 15);
    // The absolute values are compared because a negative price can be the longer text: for a
    // range of -12.5 to 9, 12.5 is measured.
    const float widest = std::max(std::fabs(low_), std::fabs(high_));
    const int priceWidth = MeasurePriceText(dc, &m_TimeFont, widest, m_strValueFormat);
    const int leftMargin = priceWidth >= 4 ? priceWidth + 6 : 10;
    CRect plot(client.left + leftMargin, client.top, client.right - rightMargin,
               client.bottom - (text.Height() + 8));
    plot.DeflateRect(1, 1);
    CRect price = plot;
    // Splits the plot in proportion to the slots. With 120 bars, 15 forecasts, a width of 600 and
    // a left edge of 50, the bars end at 50 + 533.33 + 0.5, cut to 583, and the remainder belongs
    // to the forecast.
    if (hasPred && total > 0)
        price.right = static_cast<int>(plot.left + static_cast<double>(n) / total * plot.Width() + 0.5);
    // The bottom edge of a rectangle is exclusive, so one more pixel keeps the row at plot.bottom
    // inside the clipping area.
    price.bottom = plot.bottom + 1;
    m_Layout.plot = plot;
    m_Layout.price = price;
    m_Layout.minimum = low_;
    m_Layout.maximum = high_;
    m_Layout.bars = n;
    m_Layout.future = hasPred ? p : 0;

    if (hasTrades) {
        // Pass 1 paints the coloured bands and must come before the frame, the bars and the lines,
        // which it would otherwise cover. It also fills in beyond and lastTradeColour, which the
        // next block reads.
        DrawTrades(dc, 1, times, n);
        // A trade that reaches past the last bar carries its colour on into the forecast zone.
        // Both conditions are needed, because without predictions there is no such zone.
        if (hasPred && m_Layout.beyond && plot.right > price.right) {
            const COLORREF z = BlendColors(m_Layout.lastTradeColour, kSumWhite, 0.2);
            const CRect zone(price.right, price.top, plot.right, price.bottom);
            FillGradientRect(dc, zone, BlendColors(z, m_Chart.m_crTop, 0.65),
                             BlendColors(z, m_Chart.m_crBottom, 0.65), GRADIENT_FILL_RECT_V);
            m_Layout.futureFilled = true;
        }
    }
    m_Frame.Rect = plot;
    // The range runs from top to bottom, so the maximum comes first.
    m_Frame.Axes[1].RangeFirst = high_;
    m_Frame.Axes[1].RangeSecond = low_;
    if (m_hInvestment && m_bInvestmentFraction)
        CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
            m_Frame.Axes[1].FractionMode = investment.CurrentQuote.PriceFormat.FractionMode;
            m_Frame.Axes[1].FractionDecimals = investment.CurrentQuote.PriceFormat.Decimals;
        });
    else
        m_Frame.Axes[1].FractionMode = -1;
    DrawChartFrame(dc, m_Frame);
    if (intraday && times) {
        // A copy is changed, so that the frame's own axis keeps its full count including the
        // forecast slots.
        stGraphAxis separators = x;
        separators.TimeCount = n; // the bars' days only
        DrawDaySeparators(dc, plot.left, plot.top, price.right, plot.bottom, separators);
    }
    const int reserved = hasPred ? p : 0;
    if (open && high && low) {
        TMoneyFlowData<float> style;
        style.pDC = dc;
        CRect bars = plot;
        // The bars use just their share of the plot, so that the bar of slot i stands under the
        // prediction of the same slot, which is spread over the full width.
        bars.right =
            plot.left + (total > 0 ? static_cast<int>(static_cast<double>(n) / total * plot.Width()) : 0);
        style.SetRect(bars);
        style.minValue = low_;
        style.maxValue = high_;
        // The style structure takes non-const pointers, hence the casts.
        style.pClose = const_cast<float*>(close);
        style.pOpen = const_cast<float*>(open);
        style.pHigh = const_cast<float*>(high);
        style.pLow = const_cast<float*>(low);
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(price);
        // DrawPriceBars is to see the n real bars and not the p slots behind them, which hold no
        // prices. The full count is put back afterwards.
        m_PriceLine.m_nCount = m_PriceLine.m_nShown = n;
        m_PriceLine.DrawPriceBars(&style);
        m_PriceLine.m_nCount = m_PriceLine.m_nShown = n + p;
        dc->RestoreDC(saved);
    } else {
        m_PriceLine.m_nCount = m_PriceLine.m_nShown = total;
        // The line is drawn over the whole plot, with p slots kept free on the right, so that its
        // points line up with the prediction line.
        m_PriceLine.Draw(dc, plot, low_, high_, 0, reserved, 0);
    }
    if (hasPred) {
        m_PredLine.m_nCount = m_PredLine.m_nShown = total;
        m_PredLine.Draw(dc, plot, low_, high_, 0, 0, 0);
    }
    if (hasTrades) {
        // Pass 0 draws the markers after the series, so that they lie on top.
        DrawTrades(dc, 0, times, n);
        // Markers at a predicted price belong to the edge of the bars, where the clipping in
        // DrawTrades can cut them. They are drawn a second time here, with that clipping removed.
        for (const TRemembered& marker : m_Remembered)
            if (marker.set) DrawTradeMarker(dc, marker.kind, marker.x, marker.y, m_Pens);
    }
    return TRUE;
}

void CViewSummation::DrawTrades(CDC* dc, int pass, const LONGLONG* times, int n)
{
    // Without bar times a trade cannot be placed, so nothing is drawn.
    if (!TradeSystemReady() || !times) return;
    TTransactionsGroup& group = m_TradeResults.Transactions;
    const int trades = group.GetTradeCount();
    if (trades <= 0 || !group.GetTrade(0)) return;
    for (TRemembered& marker : m_Remembered)
        marker = TRemembered();
    const CRect& area = m_Layout.price;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(area);
    // With one bar there is no spacing to halve.
    const int halfBar = n > 1 ? static_cast<int>(static_cast<double>(area.Width()) / (n - 1) * 0.5 + 0.5) : 0;
    // Bars are centred in their slots, so the first and last centres lie half a bar inside the
    // area. With 101 bars on 1000 pixels, halfBar is 10 * 0.5 + 0.5, cut to 5, and the centres run
    // from 5 to 995.
    const double left = area.left + halfBar, right = area.right - halfBar;
    const auto y = [&](float price) {
        // The pixel range is given as bottom first, then top, so higher prices get smaller y
        // values.
        return static_cast<int>(
            ValueToPixel(price, m_Layout.minimum, m_Layout.maximum, area.bottom, area.top));
    };
    // The first forecast value follows the n past ones. A result of 0 means that there is no
    // forecast, and the missing prices below are then not replaced.
    const float firstPredicted = m_PredLine.m_pValues && m_Layout.future > 0 ? m_PredLine.m_pValues[n] : 0.0f;
    for (int i = 0; i < trades; ++i) {
        const TTrade* trade = group.GetTrade(i);
        int entryX = 0, exitX = 0;
        if (!trade || !trade->GetPlotRange(times, n, left, right, 0.5, 20, &entryX, &exitX)) continue;
        // Left of the clipped area: its region starts at the edge and its marker stays unseen.
        if (trade->EntryDate.GetTime() < times[0])
            entryX = static_cast<int>(left - kSumBarsBeforeFirst * (right - left) / (n - 1) + 0.5);
        // Overwritten by each trade that can be plotted, so the last of them decides, as it does
        // for the colour below. With right at 995, an exit at 1001 counts as beyond the bars and
        // one at 1000 does not.
        m_Layout.beyond = exitX > right + 5;
        const bool isShort = trade->Short == 1;
        if (pass == 1) {
            const COLORREF colour = isShort ? kShortTradeColour : kLongTradeColour;
            m_Layout.lastTradeColour = colour;
            // The band is one pixel wider at each side and two taller at top and bottom. The
            // clipping region cuts off what goes beyond the bars' area.
            const CRect region(entryX - 1, area.top - 2, exitX + 1, area.bottom + 2);
            FillGradientRect(dc, region, BlendColors(colour, m_Chart.m_crTop, 0.5),
                             BlendColors(colour, m_Chart.m_crBottom, 0.5), GRADIENT_FILL_RECT_V);
            continue;
        }
        float entry = trade->EntryPrice, exit = trade->ExitPrice;
        bool entryPredicted = false, exitPredicted = false;
        // A date without a price marks a trade that is expected but not yet filled. It takes the
        // first predicted price, and the marker is remembered for drawing without the clipping.
        if (entry <= 0 && trade->EntryDate.GetTime() != 0 && firstPredicted != 0) {
            entry = firstPredicted;
            entryPredicted = true;
        }
        if (exit <= 0 && trade->ExitDate.GetTime() != 0 && firstPredicted != 0) {
            exit = firstPredicted;
            exitPredicted = true;
        }
        // Kinds 0 and 1 are the entry and exit of a long trade, 2 and 3 those of a short one.
        const int entryKind = isShort ? 2 : 0, exitKind = isShort ? 3 : 1;
        // A price that is still 0 here has no place on the scale, so its marker is left out.
        if (entry > 0) {
            DrawTradeMarker(dc, entryKind, entryX - 1, y(entry), m_Pens);
            // There is one slot for entries and one for exits, so a later predicted marker
            // replaces an earlier one.
            if (entryPredicted) m_Remembered[0] = {true, entryKind, entryX - 1, y(entry)};
        }
        if (exit > 0) {
            DrawTradeMarker(dc, exitKind, exitX + 1, y(exit), m_Pens);
            if (exitPredicted) m_Remembered[1] = {true, exitKind, exitX + 1, y(exit)};
        }
    }
    dc->RestoreDC(saved);
}

// ---- layout and messages ----------------------------------------------------------------------------

void CViewSummation::LayoutControls()
{
    if (!m_List.GetSafeHwnd() || !m_Chart.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // The chart gets the lower third: of 600 pixels the list takes 400 and the chart 200. Taking
    // the list's height as the remainder leaves no gap when the height does not divide by three.
    const int split = client.bottom - client.Height() / 3;
    // Must be measured before MoveWindow, since the difference to the new width goes into the
    // value column. When the list grows from 419 to 500 pixels, a column of 190 becomes 271; the
    // result is never less than 0.
    const int oldWidth = [&] {
        CRect r;
        m_List.GetWindowRect(&r);
        return r.Width();
    }();
    m_List.MoveWindow(0, 0, client.Width(), split, TRUE);
    m_List.SetColumnWidth(kSumValueColumn,
                          std::max(0, m_List.GetColumnWidth(kSumValueColumn) + client.Width() - oldWidth));
    m_Chart.MoveWindow(0, split, client.Width(), client.bottom - split, TRUE);
    // The memory bitmap has to follow the new window size, as RefreshChart draws into it and not
    // straight to the screen.
    m_Chart.ResizeMemoryDC(FALSE);
}

BOOL CViewSummation::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    // Without bRedraw the controls are only laid out again within the present window size, and the
    // chart is not redrawn.
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    LayoutControls();
    if (bRedraw) RefreshChart();
    return TRUE;
}

void CViewSummation::LinkTradeSystem()
{
    ShowTradeSystem(TRUE);
}

void CViewSummation::OnDestroy()
{
    // The manager was given a pointer to this view, so the subscription has to end before the
    // object goes away. Clearing the flag prevents a second call.
    if (CZEVAProgMngr* progMngr = GetProgMngr(); progMngr && m_bSubscribed)
        progMngr->UnsubscribeLevel1Quotes(this, "CViewSummation");
    m_bSubscribed = FALSE;
    // In rows: Create scrolls by as many row heights.
    if (m_List.GetSafeHwnd()) WriteProfileInt(kSection, "ScrollPos", m_List.GetTopIndex());
    CViewsBase::OnDestroy();
}

void CViewSummation::OnContextMenu(CWnd*, CPoint point)
{
    // A menu opened from the keyboard arrives with (-1, -1) instead of a mouse position, and is
    // placed 5 pixels inside the view's top left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kSumMenuOffset, kSumMenuOffset);
    }
    InitMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(IDR_SUMMATION_MENU)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it, with 0 for a
    // cancelled menu. The command is then posted, so its handler runs after the menu objects here
    // are gone.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    if (command) PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CViewSummation::OnEditInvestment()
{
    if (!LinkInvestment()) return;
    if (CZEVAProgMngr* progMngr = GetProgMngr())
        progMngr->BroadcastMessage(UM_EDITINVESTMENT, static_cast<WPARAM>(m_hInvestment), 0, TRUE);
}

LRESULT CViewSummation::OnDataNotify(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnDataLoaded(wParam, lParam);
    // The base class handles the notice first in any case; the scores are read again just for the
    // value 1.
    if (wParam == 1) ShowScores();
    return 0;
}

LRESULT CViewSummation::OnScoresReady(WPARAM, LPARAM)
{
    ShowScores();
    return 0;
}

LRESULT CViewSummation::OnDisplaySettingsChanged(WPARAM, LPARAM)
{
    ShowPredictionSystem(TRUE);
    return 0;
}

LRESULT CViewSummation::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileInitialized(wParam, lParam);
    m_bNamePending = TRUE;
    m_Chart.PaintBack(TRUE);
    // The new symbol may need another price notation, so the format is set before the rows and the
    // chart are written with it.
    UpdatePriceFormat();
    RefreshAll();
    return 0;
}

LRESULT CViewSummation::OnFundamentalsRetrieved(WPARAM, LPARAM)
{
    ShowFundamentals();
    return 0;
}

LRESULT CViewSummation::OnPredSysResults(WPARAM wParam, LPARAM lParam)
{
    ULONGLONG id = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pGeneticNN) m_pCOMContainer->m_pGeneticNN->get_ID(&id);
    // The message carries the sender's identifier in 32 bits, so a wider one never matches.
    // Returning 0 means the results were not for this view, while 1 says that they were, even if
    // the symbol differs and nothing is redrawn.
    if (wParam != static_cast<WPARAM>(id & 0xFFFFFFFFu) || (id >> 32) != 0 || !lParam) return 0;
    const auto* results = reinterpret_cast<const TPredSysResults*>(lParam);
    if (m_pCOMContainer && results->Name == m_pCOMContainer->GetSymbol()) {
        // Copied at once, as the message passes a mere pointer. If the system counts as trained
        // and the investment is linked, ShowPredictionSystem replaces the copy with the
        // investment's own results.
        m_PredResults = *results;
        ShowPredictionSystem(TRUE);
    }
    return 1;
}

LRESULT CViewSummation::OnTradeSysResults(WPARAM wParam, LPARAM lParam)
{
    ULONGLONG id = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTradeSystemBase)
        m_pCOMContainer->m_pTradeSystemBase->get_ID(&id);
    if (wParam != static_cast<WPARAM>(id & 0xFFFFFFFFu) || (id >> 32) != 0 || !lParam) return 0;
    const auto* results = reinterpret_cast<const TTradeSysResults*>(lParam);
    // The message serves as a signal here: ShowTradeSystem takes the figures from the investment
    // and not from the structure passed in.
    if (m_pCOMContainer && results->Name == m_pCOMContainer->GetSymbol()) ShowTradeSystem(TRUE);
    return 1;
}

LRESULT CViewSummation::OnLevel1Quote(WPARAM wParam, LPARAM)
{
    const auto* quote = reinterpret_cast<const TFinancialQuote*>(wParam);
    if (!quote) return 0;
    // A streamed fundamentals message carries no price.
    if (quote->QuoteSource == 1 && (quote->FundamentalsFlag != 0 || quote->QuoteStatusB != 0)) return 0;
    ShowQuote(*quote);
    return 0;
}

LRESULT CViewSummation::OnTradeSystemChanged(WPARAM, LPARAM)
{
    ShowTradeSystem(TRUE);
    return 0;
}

LRESULT CViewSummation::OnSettingChanged(WPARAM wParam, LPARAM)
{
    if (wParam != 5) return 0;
    // The new points are read first, because both the labels and the estimates are built from
    // them. The estimates additionally need a linked investment, whereas the labels change without
    // one.
    ReadPredictionPoints();
    LabelRows();
    if (LinkInvestment()) ShowEstimates();
    return 0;
}
