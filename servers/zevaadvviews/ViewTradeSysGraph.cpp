/*
 * Draws a trade system's price graph with its trades, zig-zag and equity curve, and lists the
 * values of the bar under the mouse in a read-out. CreateView copies the investment's results,
 * then posts a message to itself, and the handler of that message reads the price file, sizes the
 * line buffers and paints. m_Bars holds bare pointers obtained from the data object of
 * m_pPriceFile, so the two must change together. DrawGraph renders into the graph's memory DC and
 * leaves the plot geometry in m_Plot, from which UpdateReadout works out the bar. Menu choices are
 * written to the profile when they are made and read back in CreateView.
 */
#include "servers/zevaadvviews/ViewTradeSysGraph.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IData.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaadvviews/GraphMenu.h"
#include "servers/zevaadvviews/PredictionGraphMath.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

// The options of this view are read and written under this one section, so renaming it or a "TG"
// entry makes saved choices fall back to their defaults.
constexpr const char* kSection = "PredGraph";
constexpr const char* kTradeGraphPlacement = "TGGraphWndPos";
// The timer id and the period below happen to share the value 40 but are independent; the id only
// has to differ from kLateDropTimer.
constexpr UINT kMagnifierTimer = 40;
constexpr UINT kMagnifierMs = 40;
constexpr UINT kLateDropTimer = 10;
constexpr UINT kLateDropHiddenMs = 5 * 60 * 1000;
constexpr UINT kLateDropBusyMs = 1000;
constexpr int kTradeGraphWidth = 500;
constexpr int kTradeGraphHeight = 370;
constexpr double kMagnification = 3.0;
constexpr double kZigZagPercent = 0.05;
constexpr int kIndexSecurity = 2;
constexpr int kPriceFileDataType = 10;
constexpr int kExtraEntries = 10;
constexpr COLORREF kVolumeLineColour = 0x0000F5; // RGB(245, 0, 0)
constexpr COLORREF kWhiteText = 0xFFFFFF;
constexpr COLORREF kBlankGradientTop = 0xFF8000; // RGB(0, 128, 255)

// The position in this table is the value stored as "TGRatio" and the argument of RatioOf, so
// entries can't be reordered or added without changing RatioOf and the 0 to 8 clamp in CreateView.
const char* const kRatioItems[] = {"1.0 : 1", "1.5 : 1", "2.0 : 1", "2.5 : 1", "3.0 : 1",
                                   "3.5 : 1", "4.0 : 1", "4.5 : 1", "5.0 : 1"};
const char* const kReadoutLabels[CViewTradeSysGraph::kReadoutRows] = {
    "Date", "Time", "Close", "", "Open", "High", "Low", "Volume", "Equity  "};

// Turns a combo index into the ratio its text shows: index 0 gives 1.0, index 3 gives 2.5 and
// index 8 gives 5.0.
double RatioOf(int index)
{
    return (index + 2) * 0.5;
}

int ReadOption(const char* entry, int fallback)
{
    return static_cast<int>(GetProfileInt(kSection, entry, fallback));
}

} // namespace

// Copies the newest part of the curve into the slots where the results' bars begin, counted back
// from the end of the line. With 120 curve values, 100 bars and a line of 110, m is 100, start is
// 10 and curve[20..119] lands in line[10..119 - 10]. Slots before start are not touched, so the
// caller clears them first. Null pointers and counts of zero or less leave the line as it was.
void PlaceEquityCurve(const float* curve, int curveCount, int barCount, float* line, int lineCount)
{
    if (!curve || !line || lineCount <= 0 || barCount <= 0 || curveCount <= 0) return;
    const int m = std::min(barCount, curveCount);
    const int start = std::max(0, lineCount - barCount);
    // Limits the copy to the room left after start, so a results set with more bars than the line
    // can't write past its end.
    const int n = std::min(m, lineCount - start);
    std::copy_n(curve + (curveCount - m), n, line + start);
}

// Finds the bar whose centre is nearest to x. With left 10 and barWidth 4, bar 2 covers 18 to 22:
// x = 20 gives (10 - 2) / 4 = 2.0 and so bar 2, while x = 22 gives 2.5 and moves on to bar 3.
// Positions off either end go to the first or last bar; -1 means there is nothing to hit.
int ReadoutBarAt(double x, double left, double barWidth, int count)
{
    // Written as a negated comparison so that a NaN width is refused as well as zero and negative
    // ones.
    if (!(barWidth > 0) || count <= 0) return -1;
    const double position = ((x - left) - barWidth * 0.5) / barWidth;
    // Floor rather than truncation keeps the fraction between 0 and 1 for positions left of the
    // first centre, too.
    double whole = std::floor(position);
    const double fraction = std::trunc((position - whole) * 10000.0) / 10000.0;
    // The threshold sits just under one half, so a position that rounding error has put slightly
    // below the midpoint, such as 2.49995, still goes to the next bar.
    if (fraction >= 0.4999) whole += 1;
    return std::clamp(static_cast<int>(whole), 0, count - 1);
}

// The command ranges take every id between their two ends, so the resource ids in each range have
// to stay together. An id inside a range that OnGraphCommand has no case for is ignored there.
BEGIN_MESSAGE_MAP(CViewTradeSysGraph, CAdvViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewTradeSysGraph::OnGraphMouseMove)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CViewTradeSysGraph::OnDataFileLoaded)
ON_MESSAGE(UM_TRADESYSRESULTS, &CViewTradeSysGraph::OnTradeSysResults)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewTradeSysGraph::OnFileInitialized)
ON_MESSAGE(UM_OPENINGFILE, &CViewTradeSysGraph::OnOpeningFile)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CViewTradeSysGraph::OnPreparePopupMenu)
ON_COMMAND_RANGE(ID_TSGRAPH_EQUITY_CURVE, ID_PREDGRAPH_ZIGZAG, &CViewTradeSysGraph::OnGraphCommand)
ON_COMMAND_RANGE(ID_PREDGRAPH_LINEAR, ID_PREDGRAPH_LOGARITHMIC, &CViewTradeSysGraph::OnGraphCommand)
ON_COMMAND_RANGE(ID_PREDGRAPH_BAR, ID_PREDGRAPH_LINE, &CViewTradeSysGraph::OnGraphCommand)
ON_COMMAND(ID_ADVVIEW_PRINT_GRAPH, &CViewTradeSysGraph::OnPrintGraph)
ON_COMMAND(ID_ADVVIEW_SAVE_TO_FILE, &CViewTradeSysGraph::OnSaveGraph)
ON_CONTROL(CBN_SELCHANGE, IDC_PREDGRAPH_SIZE, &CViewTradeSysGraph::OnRatioChanged)
END_MESSAGE_MAP()

CViewTradeSysGraph::CViewTradeSysGraph(CWnd* parent)
    : CAdvViewsBase(1, IDD_TRADESYS_GRAPH, kTradeSystemGroup, kTradeSystemGraphItem, 450, 330, parent)
{}

// The window is destroyed here, while this class's members still exist, so that OnDestroy runs and
// stops the timers. Left to the base destructors, the message would no longer reach this class.
CViewTradeSysGraph::~CViewTradeSysGraph()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewTradeSysGraph::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREDGRAPH_READOUT, m_Readout);
    DDX_Control(pDX, IDC_PREDGRAPH_GRAPH, m_Graph);
    DDX_Control(pDX, IDC_PREDGRAPH_SIZE_TEXT, m_SizeText);
    DDX_Control(pDX, IDC_PREDGRAPH_SIZE, m_SizeCombo);
    DDX_Control(pDX, IDC_PREDGRAPH_ZOOM, m_Zoom);
}

// Throws a COM error instead of returning a failure, both when there is no container or trade
// system and when the call itself fails. CreateView calls it before making the window, so such an
// error leaves no window behind.
void CViewTradeSysGraph::ReadTradeSystemType()
{
    ITradeSystemBase* system = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!system) _com_issue_error(E_POINTER);
    INT type = 0;
    ThrowIfFailed(system->get_TradeSystemType(&type));
    m_nTradeSystemType = type;
}

void CViewTradeSysGraph::LinkTradeSystem()
{
    ReadTradeSystemType();
}

// A second call on a view that is already created returns TRUE without doing anything. The order
// matters: the container is needed for the trade system type, the window for the controls, and the
// results for the bar count used when the price file is loaded.
BOOL CViewTradeSysGraph::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    m_pManager = args.manager;
    m_pCOMContainer = args.container;
    ReadTradeSystemType();
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    if (!m_pProgMngr) return FALSE;
    const InvestmentHandle investment = GetInvestment();
    if (investment == 0 ||
        !CZEVAPortfolioInvestment::WithInvestment(
            investment, [this](CZEVAPortfolioInvestment& i) { i.CopyTradeSysResults(&m_Results); }))
        return FALSE;

    m_Graph.ResizeMemoryDC();
    m_Graph.SetContextMenu(TRUE, IDR_TRADESYS_GRAPH_MENU, this);
    // Anything stored other than 1 counts as linear; the two clamps below likewise pull a damaged
    // or outdated profile value back to a valid index.
    m_nScaling = ReadOption("TGGraphScaling", 0) == 1 ? 1 : 0;
    m_nGraphType = std::clamp(ReadOption("TGGraphType", 0), 0, 2);
    m_nRatio = std::clamp(ReadOption("TGRatio", 0), 0, 8);
    m_Graph.m_dHScale = RatioOf(m_nRatio);

    m_StaticsOnFace.push_back(&m_SizeText);
    m_OtherLists.push_back(&m_Readout);
    ApplyColorScheme();
    for (const char* item : kRatioItems)
        m_SizeCombo.AddString(item);
    // The box shows the ratio the graph has.
    m_SizeCombo.SetCurSel(m_nRatio);
    // Has to come after the window exists; m_rcGraph is what limits the read-out and the magnifier
    // to the graph.
    TakeGraphRect();
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(kTradeGraphPlacement, kTradeGraphWidth, kTradeGraphHeight, IDI_GRAPH,
                      kTradeSysGraphTitle);

    // The CBitmap owns the loaded handle and frees it at the end of this function, which is fine
    // because an image list keeps its own copy. Magenta pixels become the transparent mask. If a
    // step fails, the read-out simply has no images.
    CBitmap strip;
    if (strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PREDICTION_GRAPH_IMAGES))) &&
        m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 9, 1) && m_Images.Add(&strip, RGB(255, 0, 255)) >= 0)
        m_Readout.SetImageList(&m_Images, LVSIL_SMALL);
    m_Zoom.CreateBuffer();
    if (m_Zoom.GetSafeHwnd()) m_Zoom.ShowWindow(SW_HIDE);
    OnSysColorChange();

    InitReadout();
    m_bShowHorzLines = ReadOption("TGShowHorizontalLines", 1) != 0;
    m_bShowVertLines = ReadOption("TGShowVerticalLines", 1) != 0;
    m_bShowEquity = ReadOption("TGShowEquityCurve", 1) != 0;
    m_bShowShading = ReadOption("TGShowSignalShading", 1) != 0;
    m_bVolumeTrend = ReadOption("TGShowVolumeTrend", 0) != 0;
    m_bShowZigZag = ReadOption("TGShowZigZagLine", 0) != 0;
    // Posted rather than sent, so the price file is read only after CreateView has returned and
    // the options above are in place. The 1 asks OnDataFileLoaded to load; another value would
    // clear.
    PostMessage(UM_TRADESYSDATALOADED, 1, 0);
    // Set last, when the controls, options and read-out are ready for use.
    m_bViewCreated.store(1);
    return TRUE;
}

// Removes the old rows and columns first, so a repeated call doesn't double them. Later code
// addresses rows by the kRow constants, so the order of kReadoutLabels must agree with those; the
// empty label is a spacer row.
void CViewTradeSysGraph::InitReadout()
{
    m_Readout.DeleteAllItems();
    // Columns shift down after each deletion, so column 0 is removed until none is left.
    while (m_Readout.GetColumnCount() > 0)
        m_Readout.DeleteColumn(0);
    m_Readout.InsertColumn(0, "Variable", LVCFMT_RIGHT, 60);
    m_Readout.InsertColumn(1, "Value", LVCFMT_LEFT, 78);
    for (int row = 0; row < kReadoutRows; ++row) {
        m_Readout.InsertItem(row, kReadoutLabels[row]);
        m_Readout.SetCellBold(row, 0, TRUE);
    }
    ColorListRows(&m_Readout, 0, 0, -1);
    const COLORREF close = m_pProgMngr ? m_pProgMngr->m_crClose : RGB(255, 0, 0);
    const COLORREF volume = m_pProgMngr ? m_pProgMngr->m_crVolume : RGB(0, 0, 255);
    for (int column = 0; column < 2; ++column) {
        m_Readout.SetCellBkColor(kRowClose, column, close);
        m_Readout.SetCellBkColor(kRowVolume, column, volume);
        m_Readout.SetCellTextColor(kRowVolume, column, kWhiteText);
        m_Readout.SetCellBkColor(kRowEquity, column, kEquityLineColour);
        m_Readout.SetCellTextColor(kRowEquity, column, kWhiteText);
    }
}

// Caches the graph's client rectangle. It must be called again after each change of the graph's
// size or ratio, as OnViewAreaResized and OnRatioChanged do, or the mouse limits would belong to
// the old size.
void CViewTradeSysGraph::TakeGraphRect()
{
    if (m_Graph.GetSafeHwnd()) m_Graph.GetScaledClientRect(&m_rcGraph, TRUE, FALSE);
}

// ---- the price data ---------------------------------------------------------------------------------

BOOL CViewTradeSysGraph::ReadPriceFile(int extraEntries, TTradeGraphBars& bars)
{
    CString path;
    if (!m_pCOMContainer || !m_pCOMContainer->GetDataFileLoc(path)) return FALSE;
    // Replacing the object destroys the former price file, so pointers taken from it are finished
    // from here on. LoadPriceData keeps to this by either overwriting m_Bars or clearing it,
    // whatever this method returns.
    m_pPriceFile = std::make_unique<CPriceDataFile>();
    try {
        if (!m_pPriceFile->CreateServers() || !m_pPriceFile->Load(nullptr, kPriceFileDataType, path,
                                                                  m_pCOMContainer->GetSymbol(), extraEntries))
            return FALSE;
    } catch (...) {
        // An unreadable file leaves the view without prices.
        return FALSE;
    }
    IData* data = m_pPriceFile->m_pData;
    void *close = nullptr, *open = nullptr, *high = nullptr, *low = nullptr, *volume = nullptr;
    int entries = 0, intraday = 0;
    // Only the entry count and the closes are required. The other arrays may stay null, and the
    // read-out shows "na" for them.
    if (!data || FAILED(data->get_Entries(&entries)) || FAILED(data->get_ClosePtr(&close))) return FALSE;
    data->get_IsIntradayData(&intraday);
    data->get_OpenPtr(&open);
    data->get_HighPtr(&high);
    data->get_LowPtr(&low);
    data->get_VolumePtr(&volume);
    LONGLONG* times = nullptr;
    // Falls back to the dates when there are no times. If both are missing, times stays null and
    // users of it have to test for that.
    if (FAILED(data->get_TimePtr(&times)) || !times) data->get_DatesPtr(&times);
    bars = TTradeGraphBars{entries,
                           times,
                           static_cast<const float*>(close),
                           static_cast<const float*>(open),
                           static_cast<const float*>(high),
                           static_cast<const float*>(low),
                           static_cast<const float*>(volume),
                           intraday == 1};
    return TRUE;
}

BOOL CViewTradeSysGraph::LoadPriceData()
{
    // A negative bar count is taken as zero, so at least 10 entries are asked for; results with
    // 250 bars ask for 260.
    const int barCount = std::max(m_Results.ProfitAndLoss.TotalBars, 0);
    TTradeGraphBars bars;
    if (!ReadPriceFile(barCount + kExtraEntries, bars) || bars.count <= 0 || !bars.close) {
        ClearPriceData();
        return FALSE;
    }
    // m_Bars must be set before SizeLines, which takes the count and arrays from it, and SizeLines
    // must run before CopyEquity, which fills the equity buffer sized there.
    m_Bars = bars;
    m_nSecurityType = GetSecurityTypeFromSymbol(m_pCOMContainer->GetSymbol());
    m_bOhlc = HasOhlcPrices(bars.intraday != FALSE, bars.open, bars.high, bars.low, bars.close, bars.count);
    m_bHasVolume = bars.volume != nullptr;
    SizeLines();
    CopyEquity();
    return TRUE;
}

// Gives the four lines one slot per bar. Price and volume are handed their source arrays; equity
// and zig-zag get none, because CopyEquity fills the first and DrawGraph the second.
void CViewTradeSysGraph::SizeLines()
{
    const int n = m_Bars.count;
    m_PriceLine.SetSize(m_Bars.close, n, m_bOhlc ? kOhlcPriceColour : kClosePriceColour);
    m_VolumeLine.SetSize(m_Bars.volume, n, kVolumeLineColour, m_Bars.volume ? -1 : 0);
    m_VolumeLine.m_crUp = RGB(0, 200, 0);
    m_VolumeLine.m_crDown = kVolumeLineColour;
    m_VolumeLine.m_crUnchanged = kVolumeLineColour;
    m_EquityLine.SetSize(nullptr, n, kEquityLineColour, 0);
    m_EquityLine.m_nPenWidth = 2;
    m_ZigZagLine.SetSize(nullptr, n, RGB(255, 255, 255), 0);
}

void CViewTradeSysGraph::CopyEquity()
{
    const TProfitAndLoss& pl = m_Results.ProfitAndLoss;
    // Zeroed first because PlaceEquityCurve writes only part of the line; otherwise values of
    // earlier results would remain. With 260 bars loaded and 250 in the results, slots 0 to 9 stay
    // 0.
    if (m_EquityLine.m_pValues) std::fill_n(m_EquityLine.m_pValues, m_EquityLine.m_nCount, 0.0f);
    PlaceEquityCurve(pl.EquityCurve, pl.EquityCount, pl.TotalBars, m_EquityLine.m_pValues,
                     m_EquityLine.m_nCount);
}

// Zeroes the line values but keeps the buffers, and drops the pointers in m_Bars. A count of 0
// then makes DrawGraph paint the background only and UpdateReadout return early. The trade results
// and the equity line are kept.
void CViewTradeSysGraph::ClearPriceData()
{
    if (m_PriceLine.m_pValues) std::fill_n(m_PriceLine.m_pValues, m_PriceLine.m_nCount, 0.0f);
    if (m_VolumeLine.m_pValues) std::fill_n(m_VolumeLine.m_pValues, m_VolumeLine.m_nCount, 0.0f);
    m_Bars = TTradeGraphBars{};
    m_bOhlc = m_bHasVolume = FALSE;
}

// ---- the drawing --------------------------------------------------------------------------------------

void CViewTradeSysGraph::DrawGraph()
{
    // Rebuilds the whole picture from m_Bars, m_Results and the option flags, so a handler only
    // has to change those and call this. It does nothing before the graph window exists.
    if (!m_Graph.GetSafeHwnd()) return;
    ++m_nDraws;
    CRect client;
    m_Graph.GetScaledClientRect(&client, TRUE, FALSE);
    CDC* dc = &m_Graph.m_MemDC;
    TTradeGraphData data;
    data.count = m_Bars.count;
    data.times = m_Bars.times;
    data.close = m_Bars.close;
    data.open = m_Bars.open;
    data.high = m_Bars.high;
    data.low = m_Bars.low;
    data.volume = m_bHasVolume ? m_Bars.volume : nullptr;
    // Type 0 is the line graph, so open, high and low are ignored for it even when the file has
    // them.
    data.ohlc = m_bOhlc && m_nGraphType != 0;
    data.candles = m_nGraphType == 2;
    data.intraday = m_Bars.intraday != FALSE;
    // A null trade list is how shading is turned off.
    data.trades = m_bShowShading ? &m_Results.Transactions : nullptr;
    data.tradeSystemReady = true;
    data.top = m_Graph.m_crGradientFrom;
    data.bottom = m_Graph.m_crGradientTo;
    // The last close and the symbol decide the decimals; without prices, 0 stands in for the
    // close.
    data.decimals = GraphPriceDecimals(m_Bars.close && m_Bars.count > 0 ? m_Bars.close[m_Bars.count - 1] : 0,
                                       m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString(), 2);
    data.volumeColourRule = m_bVolumeTrend ? 2 : 0;
    m_PriceLine.m_bLogScale = m_nScaling == 1;
    m_PriceFrame.Axes[1].Logarithmic = m_nScaling;
    m_PriceFrame.Axes[1].ShowGrid = m_bShowHorzLines ? 1 : 0;
    m_TimeFrame.Axes[0].ShowGrid = m_bShowVertLines ? 1 : 0;
    // Both layouts are reset before painting, so a paint that fails can't leave the previous
    // picture's geometry for the read-out to use.
    m_Painted = TTradeGraphLayout{};
    m_Plot = TPlotLayout{};
    const BOOL drawn = data.count > 0 && PaintGraph(dc, client, data, m_PriceLine, m_VolumeLine, m_PriceFrame,
                                                    m_TimeFrame, m_Pens, &m_Painted);
    if (!drawn && data.count <= 0) FillGradientRect(dc, client, data.top, data.bottom, GRADIENT_FILL_RECT_V);
    const CRect& area = m_Painted.price;
    if (drawn && !area.IsRectEmpty()) {
        // left is a coordinate, but right is the width of the margin beside the plot. For a client
        // width of 500 and a price area from 40 to 450, left is 40 and right is 50; 205 bars then
        // get a barWidth of 2.
        m_Plot.left = area.left;
        m_Plot.right = client.right - area.right;
        m_Plot.barWidth = static_cast<double>(area.Width()) / data.count;
        // The clip to the price area keeps the zig-zag and equity lines out of the axes; RestoreDC
        // below lifts it again for later drawing on this shared DC.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&area);
        // The zig-zag is computed from the closes at each draw, so there is no stored state to
        // renew when prices change.
        if (m_bShowZigZag && m_ZigZagLine.m_pValues &&
            BuildZigZagLine(m_Bars.close, data.count, m_ZigZagLine.m_pValues, data.count, kZigZagPercent)) {
            // It is drawn over the prices with the same minimum and maximum, so it must also use
            // the same linear or logarithmic scale to meet them.
            m_ZigZagLine.m_bLogScale = m_PriceLine.m_bLogScale;
            m_ZigZagLine.Draw(dc, area, m_Painted.priceMin, m_Painted.priceMax, 0, 0, 0);
        }
        if (m_bShowEquity && m_EquityLine.m_pValues) {
            // The curve starts where the results' bars do: earlier slots hold no equity.
            const TProfitAndLoss& pl = m_Results.ProfitAndLoss;
            // Mirrors the start used by PlaceEquityCurve: 260 loaded bars and 250 result bars give
            // start 10 and n 250. Change one and the other must follow.
            const int start = std::max(0, data.count - std::max(pl.TotalBars, 0));
            const int n = data.count - start;
            // A line needs two points, and without curve values the slots hold only zeros.
            if (n >= 2 && pl.EquityCount > 0) {
                TGraphLine<float> placed;
                placed.SetSize(m_EquityLine.m_pValues + start, n, kEquityLineColour);
                placed.m_nPenWidth = 2;
                // Equity is scaled to its own lowest and highest value, independent of the price
                // axis. Only placed values are searched, so the zeros before start don't stretch
                // the range.
                float lowest = placed.m_pValues[0], highest = placed.m_pValues[0];
                for (int i = 0; i < n; ++i) {
                    lowest = std::min(lowest, placed.m_pValues[i]);
                    highest = std::max(highest, placed.m_pValues[i]);
                }
                // A flat curve would give a range of zero height; one at 0 is drawn in a range
                // from 0 to 1 instead.
                if (highest == lowest) highest = lowest + 1;
                // The start offset moves the first value back under its own bar.
                placed.DrawShifted(dc, area, lowest, highest, start, 0);
            }
        }
        dc->RestoreDC(saved);
    }
    // Invalidate with UpdateWindow shows the new picture at once instead of waiting for the next
    // paint message.
    m_Graph.Invalidate();
    m_Graph.UpdateWindow();
}

// ---- the read-out and the magnifier ------------------------------------------------------------------

CString CViewTradeSysGraph::PriceText(float value) const
{
    const int decimals = m_pProgMngr ? m_pProgMngr->m_nDecimalPrecision : 3;
    // Index prices are formatted here before the data feed setting is looked at, so that setting
    // has no effect on them.
    if (m_nSecurityType == kIndexSecurity) return FormatDoubleWithCommas(value, decimals, FALSE);
    CString text;
    // The investment's own format is used only if the setting is on and the investment can be
    // reached; otherwise the general format below applies.
    if (m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat != 0 &&
        CZEVAPortfolioInvestment::WithInvestment(
            GetInvestment(), [&](CZEVAPortfolioInvestment& i) { text = i.FormatPrice(value, 0); }))
        return text;
    return FormatNumberByKind(value, decimals, 0);
}

void CViewTradeSysGraph::UpdateReadout()
{
    // m_bLoading keeps the read-out off m_Bars while a file is being opened or its arrays are
    // being exchanged.
    if (!IsViewCreated() || m_bLoading || m_Bars.count <= 0 || !GetInvestment() || !m_pProgMngr) return;
    const CPoint p = ToGraphPoint(m_ptMouse);
    // In the picture's coordinates: the graph scrolls when it is wider than its window.
    double x = p.x + m_Graph.m_nHScrollPos;
    // Holds x within the plot, so a mouse over an axis shows the nearest end bar. With margins of
    // 40 and 50 and a graph 500 wide, x stays from 40 to 450. The max keeps the upper limit from
    // falling below the lower one, for which std::clamp is undefined.
    x = std::clamp(x, std::trunc(m_Plot.left),
                   std::max(std::trunc(m_Plot.left), m_rcGraph.right - std::trunc(m_Plot.right)));
    const int bar = ReadoutBarAt(x, m_Plot.left + m_Plot.pan, m_Plot.barWidth, m_Bars.count);
    if (bar < 0) return;
    const CTime time(m_Bars.times ? static_cast<time_t>(m_Bars.times[bar]) : 0);
    const auto price = [&](const float* values) { return values ? PriceText(values[bar]) : CString("na"); };
    m_Readout.SetItemText(kRowDate, 1, m_Bars.times ? FormatDate(time, 0) : CString("na"));
    m_Readout.SetItemText(kRowTime, 1,
                          m_Bars.intraday && m_Bars.times ? FormatTimeOfDay(time, 1, 1) : CString("na"));
    m_Readout.SetItemText(kRowClose, 1, price(m_Bars.close));
    m_Readout.SetItemText(kRowOpen, 1, price(m_Bars.open));
    m_Readout.SetItemText(kRowHigh, 1, price(m_Bars.high));
    m_Readout.SetItemText(kRowLow, 1, price(m_Bars.low));
    m_Readout.SetItemText(kRowVolume, 1,
                          m_Bars.volume ? FormatWithThousands(static_cast<int>(m_Bars.volume[bar]))
                                        : CString("na"));
    // Bars before the results' first bar show an equity of zero, because their slots were cleared
    // and not filled.
    const float equity =
        m_EquityLine.m_pValues && bar < m_EquityLine.m_nCount ? m_EquityLine.m_pValues[bar] : 0.0f;
    m_Readout.SetItemText(kRowEquity, 1, FormatDoubleWithCommas(equity, 2, FALSE));
}

// Converts by way of screen coordinates, so it holds wherever the graph sits in the view. The
// result is relative to the visible window; callers add m_nHScrollPos to get a position in the
// picture.
CPoint CViewTradeSysGraph::ToGraphPoint(CPoint viewPoint) const
{
    CPoint p = viewPoint;
    ClientToScreen(&p);
    m_Graph.ScreenToClient(&p);
    return p;
}

void CViewTradeSysGraph::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Capture brings moves and the button release to this view even when the mouse leaves it, and
    // OnTimer shows the magnifier only while the capture is held.
    SetCapture();
    // An exact comparison: with Shift, Ctrl or another button held as well, the magnifier doesn't
    // start.
    if (nFlags == MK_LBUTTON) {
        m_bZoom = TRUE;
        m_ptMouse = point;
        SetTimer(kMagnifierTimer, kMagnifierMs, nullptr);
    }
    CAdvViewsBase::OnLButtonDown(nFlags, point);
}

void CViewTradeSysGraph::OnLButtonUp(UINT nFlags, CPoint point)
{
    ReleaseCapture();
    m_bZoom = FALSE;
    if (m_Zoom.GetSafeHwnd()) m_Zoom.ShowWindow(SW_HIDE);
    KillTimer(kMagnifierTimer);
    CAdvViewsBase::OnLButtonUp(nFlags, point);
}

// Records the position in view coordinates for both the read-out and the magnifier timer. The
// read-out changes only when the left button is the sole flag, which OnGraphMouseMove passes on
// purpose.
void CViewTradeSysGraph::OnMouseMove(UINT nFlags, CPoint point)
{
    m_ptMouse = point;
    if (!m_bLoading && nFlags == MK_LBUTTON) UpdateReadout();
}

LRESULT CViewTradeSysGraph::OnGraphMouseMove(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the id of the sending control and lParam points to a POINT in that control's
    // coordinates, which is read during the call, so the message can't be posted with a local
    // point.
    if (!m_Graph.GetSafeHwnd() || static_cast<int>(wParam) != m_Graph.GetDlgCtrlID() || !lParam) return 0;
    CPoint p = *reinterpret_cast<const POINT*>(lParam);
    m_Graph.ClientToScreen(&p);
    ScreenToClient(&p);
    // Passing MK_LBUTTON makes the read-out follow a plain move over the graph, with no button
    // pressed.
    OnMouseMove(MK_LBUTTON, p);
    return 0;
}

void CViewTradeSysGraph::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kMagnifierTimer) {
        if (GetCapture() != this || !m_bZoom) return;
        const CPoint p = ToGraphPoint(m_ptMouse);
        // p is the place in the window and c the matching place in the scrolled picture: at scroll
        // position 200, p.x = 100 becomes c.x = 300.
        const CPoint c(p.x + m_Graph.m_nHScrollPos, p.y);
        m_Zoom.UpdateZoom(&m_Graph.m_MemDC, p.x, p.y, c.x, c.y, kMagnification, FALSE, 1, RGB(0, 0, 0));
        CRect inside = m_rcGraph;
        // The rectangle is shifted by the same scroll amount as c, so the test asks whether the
        // mouse is over the visible part of the graph.
        inside.OffsetRect(m_Graph.m_nHScrollPos, 0);
        m_Zoom.ShowWindow(inside.PtInRect(c) ? SW_SHOW : SW_HIDE);
        return;
    }
    if (nIDEvent == kLateDropTimer) {
        // Windows timers repeat, so this one is stopped at its first tick to act once.
        KillTimer(kLateDropTimer);
        // The state is tested again because the view may have been shown during the wait. The
        // manager gets the group and index to identify the view, and the message is posted, so
        // this handler finishes before it is dealt with.
        if (IsDocked() && !IsShown() && m_pManager && m_pManager->GetSafeHwnd())
            m_pManager->PostMessage(UM_ADVVIEWCLOSED, static_cast<WPARAM>(GetGroup()),
                                    static_cast<LPARAM>(GetIndex()));
        return;
    }
    Default();
}

// ---- dropping, showing, resizing ---------------------------------------------------------------------

BOOL CViewTradeSysGraph::CanDrop()
{
    // A docked view may go while it is shown; a hidden one refuses and starts a five-minute wait,
    // after which OnTimer reports it if it is still hidden. A floating view refuses only while
    // busy. Setting the timer again under the same id restarts the wait.
    if (IsDocked()) {
        if (IsShown()) return TRUE;
        SetTimer(kLateDropTimer, kLateDropHiddenMs, nullptr);
        return FALSE;
    }
    if (!IsBusy()) return TRUE;
    SetTimer(kLateDropTimer, kLateDropBusyMs, nullptr);
    return FALSE;
}

BOOL CViewTradeSysGraph::ShowViewWindow(int nCmdShow)
{
    const BOOL done = ShowView(nCmdShow);
    // Showing the view cancels a pending late drop.
    if (nCmdShow == SW_SHOW) KillTimer(kLateDropTimer);
    return done;
}

void CViewTradeSysGraph::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        SetBusy(TRUE);
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) return;
        SetBusy(FALSE);
        return;
    }
    // The combo and its text move down with the bottom edge, the read-out grows in height and the
    // graph in both directions.
    SetBusy(TRUE);
    if (m_SizeCombo.GetSafeHwnd()) OffsetChildWindow(this, &m_SizeCombo, 0, dy, FALSE, TRUE);
    if (m_SizeText.GetSafeHwnd()) OffsetChildWindow(this, &m_SizeText, 0, dy, FALSE, TRUE);
    if (m_Graph.GetSafeHwnd()) {
        GrowChildWindow(this, &m_Graph, dx, dy, TRUE, TRUE);
        // The memory DC has to take the new size before anything is drawn, and the cached
        // rectangle is renewed with it.
        m_Graph.ResizeMemoryDC();
        TakeGraphRect();
    }
    if (m_Readout.GetSafeHwnd()) GrowChildWindow(this, &m_Readout, 0, dy, FALSE, TRUE);
    SetBusy(FALSE);
    if (IsViewCreated()) DrawGraph();
}

void CViewTradeSysGraph::OnDestroy()
{
    KillTimer(kMagnifierTimer);
    KillTimer(kLateDropTimer);
    CAdvViewsBase::OnDestroy();
}

// CreateView also calls this directly to give the graph its first colours; without a program
// manager, a fixed gradient is used.
void CViewTradeSysGraph::OnSysColorChange()
{
    if (m_pProgMngr)
        m_Graph.SetBackgroundColors(m_pProgMngr->m_GradientStart2, m_pProgMngr->m_GradientEnd2);
    else
        m_Graph.SetBackgroundColors(kBlankGradientTop, RGB(0, 0, 0));
    m_Graph.m_bGradient = TRUE;
}

// ---- messages ----------------------------------------------------------------------------------------

LRESULT CViewTradeSysGraph::OnDataFileLoaded(WPARAM wParam, LPARAM)
{
    // Set here and also by OnOpeningFile, which leaves it on; this handler is where it is cleared
    // again, after the arrays are in place and before the draw.
    m_bLoading = TRUE;
    if (wParam == 1)
        LoadPriceData();
    else
        ClearPriceData();
    m_bLoading = FALSE;
    DrawGraph();
    return 0;
}

LRESULT CViewTradeSysGraph::OnTradeSysResults(WPARAM wParam, LPARAM lParam)
{
    ITradeSystemBase* system = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!system) _com_issue_error(E_POINTER);
    ULONGLONG id = 0;
    system->get_ID(&id);
    // Results are taken only if both the trade system id and the symbol match this view's. The id
    // is compared through WPARAM, so one that needs more than 32 bits is refused. The return value
    // is 1 when the results were taken and 0 when they belong elsewhere.
    const auto* results = reinterpret_cast<const TTradeSysResults*>(lParam);
    if (!results || (id >> 32) != 0 || static_cast<WPARAM>(id) != wParam ||
        results->Name != m_pCOMContainer->GetSymbol())
        return 0;
    m_Results = *results;
    // Only the equity line has to be refilled: the prices and the size of the buffers are
    // unchanged, so the file isn't read again.
    CopyEquity();
    DrawGraph();
    return 1;
}

LRESULT CViewTradeSysGraph::OnFileInitialized(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    ClearPriceData();
    return 0;
}

LRESULT CViewTradeSysGraph::OnOpeningFile(WPARAM wParam, LPARAM lParam)
{
    // Stays set after this returns, which keeps the read-out still until UM_TRADESYSDATALOADED
    // arrives.
    m_bLoading = TRUE;
    CAdvViewsBase::OnFileCleared(wParam, lParam);
    return 0;
}

// ---- the menu and its commands -----------------------------------------------------------------------

LRESULT CViewTradeSysGraph::OnPreparePopupMenu(WPARAM wParam, LPARAM)
{
    const HMENU items =
        PrepareGraphMenu(reinterpret_cast<CMenuExt*>(wParam), m_nScaling, GetGraphType(), m_bOhlc);
    if (!items) return 0;
    // The check marks are set from the flags each time the menu is about to open, so
    // OnGraphCommand doesn't have to touch the menu.
    const auto check = [&](UINT id, BOOL on) { SetMenuCommand(items, id, on, TRUE); };
    check(ID_TSGRAPH_EQUITY_CURVE, m_bShowEquity);
    check(ID_PREDGRAPH_SIGNAL_LINES, m_bShowShading);
    check(ID_PREDGRAPH_ZIGZAG, m_bShowZigZag);
    check(ID_PREDGRAPH_VOLUME_TREND, m_bVolumeTrend);
    check(ID_PREDGRAPH_SHOW_HORZ_LINES, m_bShowHorzLines);
    check(ID_PREDGRAPH_SHOW_VERT_LINES, m_bShowVertLines);
    return 1;
}

void CViewTradeSysGraph::OnGraphCommand(UINT id)
{
    // Flips the flag and saves it at once. The entry name must be the one CreateView reads, or the
    // choice won't come back.
    const auto toggle = [](BOOL& flag, const char* entry) {
        flag = !flag;
        WriteProfileInt(kSection, entry, flag ? 1 : 0);
    };
    switch (id) {
    case ID_PREDGRAPH_LINEAR:
    case ID_PREDGRAPH_LOGARITHMIC:
        m_nScaling = id == ID_PREDGRAPH_LOGARITHMIC ? 1 : 0;
        WriteProfileInt(kSection, "TGGraphScaling", m_nScaling);
        break;
    case ID_PREDGRAPH_LINE:
    case ID_PREDGRAPH_BAR:
    case ID_PREDGRAPH_CANDLE:
        m_nGraphType = id == ID_PREDGRAPH_LINE ? 0 : id == ID_PREDGRAPH_BAR ? 1 : 2;
        WriteProfileInt(kSection, "TGGraphType", m_nGraphType);
        break;
    case ID_PREDGRAPH_SHOW_HORZ_LINES: toggle(m_bShowHorzLines, "TGShowHorizontalLines"); break;
    case ID_PREDGRAPH_SHOW_VERT_LINES: toggle(m_bShowVertLines, "TGShowVerticalLines"); break;
    case ID_TSGRAPH_EQUITY_CURVE: toggle(m_bShowEquity, "TGShowEquityCurve"); break;
    case ID_PREDGRAPH_SIGNAL_LINES: toggle(m_bShowShading, "TGShowSignalShading"); break;
    case ID_PREDGRAPH_VOLUME_TREND: toggle(m_bVolumeTrend, "TGShowVolumeTrend"); break;
    case ID_PREDGRAPH_ZIGZAG: toggle(m_bShowZigZag, "TGShowZigZagLine"); break;
    // This id and unknown ones return without a redraw, since no option has changed.
    case ID_PREDGRAPH_PROPERTIES: return;
    default: return;
    }
    DrawGraph();
}

void CViewTradeSysGraph::OnRatioChanged()
{
    const int index = m_SizeCombo.GetCurSel();
    // Refuses CB_ERR, which is -1 when nothing is selected, and skips the redraw when the same
    // ratio is chosen again.
    if (index < 0 || index == m_nRatio) return;
    m_nRatio = index;
    WriteProfileInt(kSection, "TGRatio", index);
    // The scale must be set before the memory DC is resized, and both before the draw, so that the
    // picture is painted at its new size.
    m_Graph.m_dHScale = RatioOf(index);
    m_Graph.ResizeMemoryDC();
    TakeGraphRect();
    DrawGraph();
}

void CViewTradeSysGraph::OnPrintGraph()
{
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    title += "  " + FormatDate(CTime(static_cast<time_t>(last)), 0);
    // The picture is printed on white. The old colour is put back afterwards, and DrawGraph
    // restores the normal picture on screen.
    const COLORREF previous = m_Graph.SetBkColor(kWhiteText);
    m_Graph.PaintBackground(FALSE);
    m_Graph.Print(title, TRUE, nullptr);
    m_Graph.SetBkColor(previous);
    m_Graph.PaintBackground(FALSE);
    DrawGraph();
}

void CViewTradeSysGraph::OnSaveGraph()
{
    m_Graph.SaveAsBitmap(8, FALSE);
}
