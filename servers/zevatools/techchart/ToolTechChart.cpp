/*
 * Drives a charting tool window built around one shared data object. Selecting a stock row leads
 * to LoadChartData, which initialises that object, has the ingestor fill it and keeps raw pointers
 * into its arrays for drawing. Compared securities pass through the same object, so their closes
 * are copied out and the primary security is loaded last. A missing file or an expired timer
 * starts a worker thread, which posts its result back; the window thread then reloads if the chart
 * is concerned and sets the timer again. Workers use this object, so they are joined before it
 * goes away.
 */
#include "servers/zevatools/techchart/ToolTechChart.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/time/MarketTimeFrame.h"
#include "graphs/CustomizeTechGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "graphs/TechChartMenu.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr COLORREF kMessageColor = RGB(127, 0, 0);
// Pixels of this colour in the stock images bitmap become the mask, so they draw as transparent.
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr int kStockImageSize = 16;
constexpr int kDoubleData = 11;
constexpr int kNoProvider = -1;
constexpr LONGLONG kRealTimeMargin = 10;
constexpr LONGLONG kDelayedMargin = 1210;
constexpr int kMinUpdateDelay = 60;
constexpr LPCSTR kToolsCaption = "ZEVA Tools";

constexpr char kNoStocks[] = "No Stocks to Select";
constexpr char kSelectStock[] = "Select Stock to Graph";
constexpr char kNoPath[] = "Data Path Not Specified";
constexpr char kFileMissing[] = "Data File Missing";
constexpr char kIngestorFailed[] = "Ingestor Failed to Load Data";

// The outcome of an update, carried to the window thread.
class FileUpdatedPayload : public QxMessagePayload {
public:
    explicit FileUpdatedPayload(TDataFileUpdate update) : Update(std::move(update)) {}
    TDataFileUpdate Update;
};

// The getter comes as a member pointer, so one helper serves several string properties. A null
// data object, a failed call or a null string gives an empty CString. The BSTR is the caller's to
// free, and SysFreeString accepts null.
CString ReadBstr(IData* data, HRESULT (IData::*get)(BSTR*))
{
    BSTR text = nullptr;
    CString value;
    if (data && SUCCEEDED((data->*get)(&text)) && text) value = CString(text);
    SysFreeString(text);
    return value;
}

// The array is borrowed and must not be deleted by the caller. T has to match the array's real
// element type, because the cast from void* checks nothing.
template <class T> T* ReadPointer(IData* data, HRESULT (IData::*get)(void**))
{
    void* p = nullptr;
    return data && SUCCEEDED((data->*get)(&p)) ? static_cast<T*>(p) : nullptr;
}

} // namespace

// An intraday bar due in 30 s gives 30 + 10 = 40, raised to 60, with real-time data, and 30 + 1210
// = 1240 without. A next time already past can make the sum negative, which the floor also lifts
// to 60; only a zero next time returns 0.
int TechChartUpdateDelay(CTime now, CTime next, BOOL intraday, BOOL realTime)
{
    if (next.GetTime() == 0) return 0;
    LONGLONG delay = next.GetTime() - now.GetTime();
    if (intraday) delay += realTime ? kRealTimeMargin : kDelayedMargin;
    return static_cast<int>(std::max<LONGLONG>(delay, kMinUpdateDelay));
}

// "ES24H~5.csv" loses its ending, becomes "ES@~5", then "ES@ (5", and ends as "ES@ (5 min)".
// SelectStockBySymbol compares against this text, so a change of format here also changes which
// symbols it finds.
CString TechChartStockText(const CString& dataFileName)
{
    CString text = dataFileName;
    // The length test comes first because Right(4) of a shorter name returns the whole name. The
    // ending is matched in any letter case, while the replacements below are case-sensitive.
    if (text.GetLength() >= 4 && text.Right(4).CompareNoCase(".csv") == 0)
        text = text.Left(text.GetLength() - 4);
    text.Replace("24H", "@");
    if (text.Find('~') >= 0) {
        text.Replace("~", " (");
        text += " min)";
    }
    return text;
}

BEGIN_MESSAGE_MAP(CToolTechChart, CToolsBase)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolTechChart::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolTechChart::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolTechChart::OnPortfolioOpened)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolTechChart::OnPrepareMenu)
ON_MESSAGE(UM_TECHCHARTFILEUPDATED, &CToolTechChart::OnFileUpdated)
ON_NOTIFY(LVN_GETDISPINFO, IDC_TC_STOCK_LIST, &CToolTechChart::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_TC_STOCK_LIST, &CToolTechChart::OnItemChanged)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolTechChart::CToolTechChart()
    : CToolsBase(IDD_TOOL_TECH_CHART, kTechChartKind, nullptr), m_Now([] { return CTime::GetCurrentTime(); })
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
    m_ChartMessageFont.CreateFont(30, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Arial");
}

CToolTechChart::~CToolTechChart()
{
    // Covers an object whose window was never destroyed through OnDestroy. A second call finds an
    // empty vector and returns at once; destroying a std::thread that is still joinable would end
    // the program.
    JoinUpdateThreads();
}

void CToolTechChart::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TC_STOCK_LIST, m_StockList);
    DDX_Control(pDX, IDC_TC_VALUES_LIST, m_ValuesList);
    DDX_Control(pDX, IDC_TC_CHART, m_Chart);
}

// Returns 1 on success and also when the tool already exists, 0 when the data handlers or the base
// window fail. m_bCreated is set only at the end, so a failed attempt can be repeated.
int CToolTechChart::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                           CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    if (InitDataHandlers() != 1) return 0;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    m_RowColoredLists.push_back(&m_ValuesList);
    ApplyColorScheme();
    // The settings are loaded before the chart's two background colours, which are copied out of
    // them just below.
    m_State.LoadSettings();
    m_Chart.Attach(progMngr);
    m_Chart.m_crTop = m_State.GraphTop;
    m_Chart.m_crBottom = m_State.GraphBottom;
    m_Chart.SetPopupMenu(TRUE, IDR_TECHCHART_MENU, this);

    CBitmap bitmap;
    // The CBitmap owns the loaded handle and deletes it on leaving this method; the image list has
    // made its own copy of the pixels by then.
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_TC_STOCK_IMAGES)));
    if (bitmap.GetSafeHandle() &&
        m_StockImages.Create(kStockImageSize, kStockImageSize, ILC_COLOR24 | ILC_MASK, 0, 1))
        m_StockImages.Add(&bitmap, kImageMask);
    m_StockList.SetImageList(&m_StockImages, LVSIL_SMALL);
    m_ValuesList.SetEmptyText("Graph's Statistics");
    m_StockList.InsertColumn(0, "Symbol", LVCFMT_LEFT, 100);
    ShowChartMessage(kNoStocks);

    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) ResizeTool(grow.cx, grow.cy, FALSE);
    m_bCreated = 1;
    return 1;
}

BOOL CToolTechChart::ShowTool(int nCmdShow)
{
    if (nCmdShow != SW_HIDE) ResetStockList();
    IsFirstShow(nCmdShow, kHelpContext);
    return CToolsBase::ShowTool(nCmdShow);
}

// dx and dy are changes, not sizes. The chart takes up both, the values list keeps its size and
// shifts by dx, and the stock list widens by dx. Each control is tested for a window, so the
// method can run before they exist.
void CToolTechChart::ResizeTool(int dx, int dy, BOOL repaint)
{
    CToolsBase::ResizeTool(dx, dy, FALSE);
    if (m_Chart.GetSafeHwnd()) {
        CRect r;
        m_Chart.GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, while MoveWindow expects those of the
        // parent's client area.
        ScreenToClient(&r);
        // The width has a floor: a chart 300 wide with dx of -100 becomes 232, not 200.
        m_Chart.MoveWindow(r.left, r.top, std::max(r.Width() + dx, kMinChartWidth), r.Height() + dy, FALSE);
        m_Chart.ResizeMemoryDC(FALSE);
        // The new picture holds no cross-hair.
        ForgetCrossHair();
    }
    if (m_ValuesList.GetSafeHwnd()) {
        CRect r;
        m_ValuesList.GetWindowRect(&r);
        ScreenToClient(&r);
        m_ValuesList.MoveWindow(r.left + dx, r.top, r.Width(), r.Height(), FALSE);
    }
    if (m_StockList.GetSafeHwnd()) {
        CRect r;
        m_StockList.GetWindowRect(&r);
        ScreenToClient(&r);
        m_StockList.MoveWindow(r.left, r.top, r.Width() + dx, r.Height(), FALSE);
    }
    if (!repaint) return;
    if (!m_pPortfolio || m_pPortfolio->GetInvestmentCount() == 0)
        ShowChartMessage(kNoStocks);
    else if (m_nCurrent < 0)
        ShowChartMessage(kSelectStock);
    else
        RedrawChart();
}

// Sets only the number of rows. Their texts and images are supplied on demand by OnGetDispInfo,
// which reads the portfolio at that moment.
void CToolTechChart::ResetStockList()
{
    if (!m_StockList.GetSafeHwnd()) return;
    m_StockList.DeleteAllItems();
    m_StockList.SetItemCount(m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0);
}

CString CToolTechChart::GetStockText(int index) const
{
    const CZEVAPortfolioInvestment* investment = GetInvestment(index);
    return investment ? TechChartStockText(investment->DataFileName) : CString();
}

// A prediction file takes precedence and gives image 0 whatever the kind. Without one, kind 1
// gives image 2 and other kinds give 1, as does an index with no investment.
int CToolTechChart::GetStockImage(int index) const
{
    const CZEVAPortfolioInvestment* investment = GetInvestment(index);
    if (!investment) return 1;
    if (!investment->GetPredictionFile().IsEmpty()) return 0;
    return investment->Kind == 1 ? 2 : 1;
}

int CToolTechChart::GetFirstSelected() const
{
    return m_StockList.GetSafeHwnd() ? m_StockList.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CToolTechChart::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(pNMHDR)->item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const CString text = GetStockText(item.iItem);
        // cchTextMax counts the terminator, so a buffer of 10 takes at most 9 characters and a
        // longer text is cut.
        const int n = std::min(text.GetLength(), item.cchTextMax - 1);
        std::memcpy(item.pszText, text.GetString(), static_cast<size_t>(n));
        item.pszText[n] = '\0';
    }
    if (item.mask & LVIF_IMAGE) item.iImage = GetStockImage(item.iItem);
    *pResult = 0;
}

void CToolTechChart::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // The list reports each state change, including focus moves and deselection. Only a change
    // that leaves a row selected goes on, so clearing a selection leaves the chart as it is.
    if (!(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED)) return;
    if (change->iItem < 0) return;
    // The whole selection is read afresh, since the notice names just one row and the choice
    // between a plain load and a comparison depends on how many are selected.
    std::vector<int> selected;
    for (int i = m_StockList.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = m_StockList.GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    if (selected.empty()) return;
    if (selected.size() == 1) {
        const int index = selected[0];
        if (index == m_nCurrent && IsDataLoaded()) return;
        m_nPrimary = index;
        m_nShownBar = -1;
        ClearExtraLines();
        LoadChartData(index);
        return;
    }
    // Several: the primary stays the chart's security and the others are compared with it.
    if (m_nPrimary < 0) m_nPrimary = m_nCurrent >= 0 ? m_nCurrent : selected[0];
    ClearExtraLines();
    for (int index : selected)
        if (index != m_nPrimary) AddComparedSecurity(index);
    // Compared lines hold percent changes, so the primary must use percent scaling (2) as well.
    // The setting is written directly because SetGraphScaling would start a load of its own, and
    // it stays in force when the comparison ends.
    if (m_State.GraphScaling != 2) {
        m_State.GraphScaling = 2;
        WriteToolSetting(kTechChartSection, "GraphScaling", 2);
    }
    // The compared loads replaced the data object's security: the primary is loaded again.
    m_nCurrent = -1;
    LoadChartData(m_nPrimary);
}

COLORREF CToolTechChart::ComparedLineColor(int position)
{
    CString key;
    key.Format("XTRLine%iColor", position);
    const int stored = ReadToolSetting(kTechChartSection, key, -1);
    // -1 can stand for "nothing stored" because a colour made by RGB has a zero top byte and so
    // never equals it.
    if (stored != -1) return static_cast<COLORREF>(stored);
    int r = 0, g = 0, b = 0;
    // Draws again until at least one channel reaches 70, which keeps out very dark lines: (60, 50,
    // 69) is rejected and (0, 70, 0) is kept.
    do {
        r = static_cast<int>(m_Random.NextInRange(0, 255));
        g = static_cast<int>(m_Random.NextInRange(0, 255));
        b = static_cast<int>(m_Random.NextInRange(0, 255));
    } while (std::max({r, g, b}) < 70);
    const COLORREF color = RGB(r, g, b);
    WriteToolSetting(kTechChartSection, key, static_cast<int>(color));
    return color;
}

// Loads into the tool's one data object, so m_pClose and the other view pointers must not be
// relied on until the primary is loaded again. Of the displayed view only the bar count is used
// here.
bool CToolTechChart::AddComparedSecurity(int index)
{
    IData* data = m_COMContainer.m_pData;
    IIngestor* ingestor = m_COMContainer.m_pIngestor;
    CZEVAPortfolioInvestment* investment = GetInvestment(index);
    if (!data || !ingestor || !investment) return false;
    const CString file = investment->GetDataLocation();
    CFileStatus status;
    if (file.IsEmpty() || !CFile::GetStatus(file, status)) return false;
    CComBSTR path(file.GetString()), symbol(investment->GetSymbol().GetString());
    // No warm-up bars are requested, unlike in LoadChartData, because no averages or indicators
    // are computed for a compared line.
    if (FAILED(data->Initialize(kDoubleData, m_State.GetRangeBarCount(), 0, FALSE, path, path, symbol)))
        return false;
    stConnectionParams params = GetProgMngr() ? GetProgMngr()->GetProxySettings() : stConnectionParams();
    if (ingestor->GetFinancialData(kDoubleData, &m_COMContainer, &params, nullptr, kNoProvider) != S_OK)
        return false;
    int entries = 0;
    data->get_Entries(&entries);
    double* close = ReadPointer<double>(data, &IData::get_ClosePtr);
    if (!close || entries < 1) return false;
    const int slots = IsDataLoaded() ? m_nEntries : m_State.GetRangeBarCount();
    if (slots < 1) return false;
    // With 250 slots and 100 entries, the 100 closes fill slots 150 to 249. With 400 entries, only
    // the last 250 closes are taken and they fill the line from slot 0.
    const int values = std::min(entries, slots);
    TExtraLine extra;
    TGraphLine<double>* line = nullptr;
    if (!CreateGraphLineObject(&line)) return false;
    extra.Line.reset(line);
    // The colour position counts from 1 and is taken before this line joins the vector: the first
    // compared line gets position 1, the second 2.
    extra.Line->SetSize(nullptr, slots, ComparedLineColor(static_cast<int>(m_ExtraLines.size()) + 1));
    extra.Line->m_nPenWidth = m_State.PenWidth;
    // Matched to the bars by position from the last one.
    double* first = extra.Line->m_pValues + (slots - values);
    std::copy(close + (entries - values), close + entries, first);
    // The first copied close is the base of the percentages. A zero cannot serve as a base, so
    // such a line is left unconverted.
    if (first[0] != 0) ConvertToPercentChange(first, values, nullptr, values, first[0]);
    extra.Values = values;
    extra.Name = TechChartStockText(investment->DataFileName);
    m_ExtraLines.push_back(std::move(extra));
    return true;
}

// Expects the symbol in the form the list shows, not the investment's plain symbol. When several
// rows have the same text, a matching hint wins and otherwise the first row does. An unknown
// symbol resets the hint to -1 and leaves the selection alone.
void CToolTechChart::SelectStockBySymbol(const CString& symbol, int hint)
{
    if (symbol.IsEmpty() || !m_StockList.GetSafeHwnd()) return;
    int found = -1;
    if (hint >= 0 && GetStockText(hint) == symbol) {
        found = hint;
    } else {
        const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
        for (int i = 0; i < count && found < 0; ++i)
            if (GetStockText(i) == symbol) found = i;
    }
    m_nSelectedHint = found;
    if (found < 0) return;
    // Index -1 addresses all rows. Without this step the found row would join the existing
    // selection and OnItemChanged would treat it as a comparison.
    m_StockList.SetItemState(-1, 0, LVIS_SELECTED);
    // No load is called here: setting the selected state makes the list send its change notice,
    // and OnItemChanged loads the chart.
    m_StockList.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_StockList.EnsureVisible(found, FALSE);
}

void CToolTechChart::OnViewRequest(const TViewRequest* request)
{
    if (request) SelectStockBySymbol(request->Text, request->nValue1);
}

LRESULT CToolTechChart::OnPortfolioNotice(WPARAM, LPARAM)
{
    ResetStockList();
    return 0;
}

LRESULT CToolTechChart::OnPortfolioOpened(WPARAM, LPARAM)
{
    ResetStockList();
    ShowChartMessage(kSelectStock);
    m_nMouseBar = -1;
    ClearLoadedData();
    m_ValuesList.DeleteAllItems();
    return 0;
}

// Drops only the view. The arrays belong to the data object and are not deleted; with the count at
// 0, IsDataLoaded turns false.
void CToolTechChart::ClearLoadedData()
{
    m_nEntries = 0;
    m_pClose = m_pOpen = m_pHigh = m_pLow = m_pVolume = nullptr;
    m_pTimes = m_pDates = nullptr;
}

void CToolTechChart::ShowChartMessage(const CString& text)
{
    m_strMessage = text;
    if (!m_Chart.GetSafeHwnd()) return;
    if (!m_Chart.m_bMemDCCreated) m_Chart.ResizeMemoryDC(FALSE);
    m_Chart.PaintBack(FALSE);
    CRect plot;
    m_Chart.CalcPlotArea(&plot, CString(), FALSE);
    CDC& dc = m_Chart.m_MemDC;
    // The font, colour and mode are put back afterwards because this device context is kept and
    // reused, and a font should not stay selected in it.
    CFont* previous = dc.SelectObject(&m_ChartMessageFont);
    const COLORREF previousColor = dc.SetTextColor(kMessageColor);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &plot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColor);
    dc.SelectObject(previous);
    m_Chart.Repaint();
}

// Works in a fixed order: find the file, initialise the data object, ingest, check the arrays,
// compute the lines, and only then set the view that drawing reads. A return of 0 is not always a
// failure, since it also means that the requested investment is already in the data object.
int CToolTechChart::LoadChartData(int index)
{
    IData* data = m_COMContainer.m_pData;
    IIngestor* ingestor = m_COMContainer.m_pIngestor;
    if (!data || !ingestor) return 0;
    const CString dataSymbol = ReadBstr(data, &IData::get_StockSymbol);
    const CString dataPath = ReadBstr(data, &IData::get_DataPath);
    // More bars are requested than the range displays, so that averages already have history
    // behind them at the first displayed bar.
    const int entries = m_State.GetRangeBarCount() + kTechChartWarmUp;
    // A plain reload (-1) does not initialise the data object, so a changed bar count needs this
    // step. It reuses the object's own path and symbol and then continues as -1.
    if (index == -2) {
        if (dataSymbol.IsEmpty()) return 0;
        CComBSTR path(dataPath.GetString()), symbol(dataSymbol.GetString());
        data->Initialize(kDoubleData, entries, 0, FALSE, path, path, symbol);
        index = -1;
    }
    if (index == -1 && dataSymbol.IsEmpty()) return 0;
    CZEVAPortfolioInvestment* investment = nullptr;
    if (index >= 0) {
        investment = GetInvestment(index);
        if (!investment) return 0;
        // The index alone does not prove that the data is present, because a compared security may
        // have replaced it. The path is tested too, as one symbol can have files of different bar
        // lengths.
        if (index == m_nCurrent && investment->GetSymbol().CompareNoCase(dataSymbol) == 0 &&
            investment->GetDataLocation().CompareNoCase(dataPath) == 0)
            return 0;
        m_nCurrent = index;
    } else {
        // This may be null when no row is current. A reload tolerates that: the path comes from
        // the data object, and the price decimals are then derived from the symbol and last close.
        investment = GetInvestment(m_nCurrent);
    }
    const CString file = index >= 0 ? investment->GetDataLocation() : dataPath;
    CFileStatus status;
    if (file.IsEmpty() || !CFile::GetStatus(file, status)) {
        ShowChartMessage(file.IsEmpty() ? kNoPath : kFileMissing);
        // A named investment's file is fetched, and the chart loads when it arrives.
        if (index >= 0) RequestOnlineUpdate(investment);
        return 0;
    }
    if (index >= 0) {
        CComBSTR path(file.GetString()), symbol(investment->GetSymbol().GetString());
        data->Initialize(kDoubleData, entries, 0, FALSE, path, path, symbol);
    }
    stConnectionParams params = GetProgMngr() ? GetProgMngr()->GetProxySettings() : stConnectionParams();
    // Anything but S_OK counts as a failure, including success codes such as S_FALSE. The view is
    // cleared then, because its pointers refer to arrays of the object that was just being
    // refilled.
    if (ingestor->GetFinancialData(kDoubleData, &m_COMContainer, &params, nullptr, kNoProvider) != S_OK) {
        ShowChartMessage(kIngestorFailed);
        ClearLoadedData();
        return 0;
    }
    m_strSymbol = ReadBstr(data, &IData::get_StockSymbol);
    m_strLoadedPath = file;
    int n = 0;
    data->get_Entries(&n);
    double* close = ReadPointer<double>(data, &IData::get_ClosePtr);
    double* open = ReadPointer<double>(data, &IData::get_OpenPtr);
    double* high = ReadPointer<double>(data, &IData::get_HighPtr);
    double* low = ReadPointer<double>(data, &IData::get_LowPtr);
    double* volume = ReadPointer<double>(data, &IData::get_VolumePtr);
    LONGLONG* times = nullptr;
    LONGLONG* dates = nullptr;
    // Times and dates are optional and simply stay null on failure. Only the closes and a positive
    // entry count are required, which also makes close[n - 1] valid further down.
    if (FAILED(data->get_TimePtr(&times))) times = nullptr;
    if (FAILED(data->get_DatesPtr(&dates))) dates = nullptr;
    if (!close || n <= 0) {
        ShowChartMessage(kIngestorFailed);
        ClearLoadedData();
        return 0;
    }
    m_nPriceDecimals = investment ? investment->PriceDecimals : GetPriceDecimals(m_strSymbol, close[n - 1]);

    // The first w bars only feed the calculations. With n = 300 and w = 50, m is 250 and
    // m_pClose[0] is close[50].
    const int w = TechChartWarmUp(n, m_State.GetRangeBarCount());
    const int m = n - w;
    // Both calls get the full arrays, but the last arguments differ: here it is the number of bars
    // to skip (w), in the next call the number displayed (m).
    m_State.FillPriceLines(close, open, high, low, volume, n, w);
    m_State.CalculateIndicators(close, high, low, volume, n, m);
    // A missing series has to stay null, as later code tests the pointers; adding w to null would
    // make it look present.
    const auto advance = [w](auto* p) { return p ? p + w : nullptr; };
    m_pClose = advance(close);
    m_pOpen = advance(open);
    m_pHigh = advance(high);
    m_pLow = advance(low);
    m_pVolume = advance(volume);
    m_pTimes = advance(times);
    m_pDates = advance(dates);
    m_nWarmUp = w;
    m_nEntries = m;
    ++m_nLoads;
    FillValuesList();
    RedrawChart();
    return 1;
}

bool CToolTechChart::RequestOnlineUpdate(CZEVAPortfolioInvestment* investment)
{
    if (!investment) return false;
    TDataFileUpdate update;
    update.Path = investment->GetDataLocation();
    update.Symbol = investment->GetSymbol();
    if (update.Path.IsEmpty() || update.Symbol.IsEmpty()) return false;
    update.Intraday = investment->BarMinutes > 0 ? 1 : 0;
    update.BarMinutes = investment->BarMinutes;
    {
        std::lock_guard<std::mutex> lock(m_UpdatesLock);
        // The set is keyed by path, so one file never has two workers, while files of different
        // bar lengths can update side by side. A request for a file already under way returns true
        // because its result is still to come.
        if (!m_UpdatesUnderWay.insert(update.Path.GetString()).second) return true;
    }
    // Set before any data arrives, so that OnDataFileUpdated recognises the result of a first
    // download as the displayed stock's.
    m_strSymbol = update.Symbol;
    // m_UpdatesLock has been released by now, and workers take only that one. Joining ended
    // threads while holding this lock therefore cannot block a worker.
    std::lock_guard<std::mutex> lock(m_ThreadsLock);
    // A thread that ended keeps its stack until it is joined.
    for (auto it = m_UpdateThreads.begin(); it != m_UpdateThreads.end();) {
        if (!it->Ended->load()) {
            ++it;
            continue;
        }
        it->Thread.join();
        it = m_UpdateThreads.erase(it);
    }
    // The flag is shared by the worker and the vector entry, so it stays valid when the vector
    // moves its entries. Raising it is the worker's last step, which keeps the join of an ended
    // thread short.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_UpdateThreads.push_back({std::thread([this, update, ended]() mutable {
                                   RunUpdate(std::move(update));
                                   ended->store(true);
                               }),
                               ended});
    return true;
}

// Runs on the worker thread. The runner receives the update by reference and fills in the outcome,
// which then travels to the window thread in the payload.
void CToolTechChart::RunUpdate(TDataFileUpdate update)
{
    if (m_UpdateRunner)
        m_UpdateRunner(update);
    else
        UpdateDataFileOnline(update, m_pHostContainer, GetProgMngr(), CString());
    {
        std::lock_guard<std::mutex> lock(m_UpdatesLock);
        // The path is released before the result is posted, so the window thread can request the
        // same file again as soon as it handles the message. It must also happen before the update
        // is moved into the payload.
        m_UpdatesUnderWay.erase(update.Path.GetString());
    }
    // The data object and the chart belong to the window thread: the reload runs there.
    if (GetSafeHwnd())
        QxPostMessageWithPayload(GetSafeHwnd(), UM_TECHCHARTFILEUPDATED, 0,
                                 std::make_unique<FileUpdatedPayload>(std::move(update)));
}

LRESULT CToolTechChart::OnFileUpdated(WPARAM, LPARAM lParam)
{
    const auto* payload = reinterpret_cast<const FileUpdatedPayload*>(lParam);
    if (payload) OnDataFileUpdated(payload->Update);
    return 0;
}

// The next update is scheduled whether or not this one succeeded or concerned the displayed stock,
// so a failed update is followed by another attempt.
void CToolTechChart::OnDataFileUpdated(const TDataFileUpdate& update)
{
    if (update.Updated == 1 && update.Symbol == m_strSymbol && m_COMContainer.m_pData) {
        // LoadChartData(-1) takes the path and symbol from the data object, so these have to be
        // put there first.
        CComBSTR path(update.Path.GetString()), symbol(update.Symbol.GetString());
        m_COMContainer.m_pData->Initialize(kDoubleData, m_State.GetRangeBarCount() + kTechChartWarmUp, 0,
                                           FALSE, path, path, symbol);
        LoadChartData(-1);
    }
    ScheduleNextDataUpdate(update);
}

void CToolTechChart::ScheduleNextDataUpdate(const TDataFileUpdate& update)
{
    const CTime now = m_Now();
    CTime next = update.NextUpdate;
    const BOOL intraday = update.Intraday && update.BarMinutes > 0;
    // A time that is unset or not in the future is replaced by one computed from the bar length:
    // 5-minute bars give an interval of 300 s, and daily files one of 86400 s.
    if (next <= now) {
        const CTimeSpan interval(intraday ? static_cast<LONGLONG>(update.BarMinutes) * 60 : 86400);
        CMarketTimeFrame frame(CTimeEx(now), interval);
        frame.m_bFuturesForex = IsFutureOrForexType(GetSecurityTypeFromSymbol(update.Symbol));
        next = frame.m_bFuturesForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
    }
    LONG realTime = 0;
    ITickerbook* tickerbook = m_pHostContainer ? m_pHostContainer->m_pTickerbook : nullptr;
    // Without a tickerbook, or when it fails to answer, the data counts as delayed and the longer
    // margin applies.
    if (!tickerbook || FAILED(tickerbook->get_IsRealTimeData(&realTime))) realTime = 0;
    const int delay = TechChartUpdateDelay(now, next, intraday, realTime != 0);
    if (delay <= 0 || !GetSafeHwnd()) return;
    m_nLastUpdateDelay = delay;
    // Setting a timer with the same id replaces the pending one, so the latest schedule wins. A
    // delay of 1240 s is passed as 1240000 ms.
    SetTimer(kUpdateTimer, static_cast<UINT>(delay) * 1000u, nullptr);
}

void CToolTechChart::OnTimer(UINT_PTR id)
{
    if (id != kUpdateTimer) {
        Default();
        return;
    }
    // Used as a one-shot timer: it is set again only after the update reports back. The row
    // selected now is updated, which need not be the one that set the timer, and with no selection
    // the chain ends here.
    KillTimer(kUpdateTimer);
    const int selected = GetFirstSelected();
    if (selected >= 0) RequestOnlineUpdate(GetInvestment(selected));
}

void CToolTechChart::JoinUpdateThreads()
{
    std::vector<UpdateThread> threads;
    {
        // The threads are taken out under the lock and waited for without it, because messages
        // served during the wait may lead back into code that needs the lock.
        std::lock_guard<std::mutex> lock(m_ThreadsLock);
        threads.swap(m_UpdateThreads);
    }
    for (UpdateThread& update : threads) {
        // A worker may be waiting for a message sent to this thread.
        WaitServingSentMessages([&update] { return update.Ended->load(); }, 5, INFINITE);
        if (update.Thread.joinable()) update.Thread.join();
    }
}

void CToolTechChart::OnDestroy()
{
    // The timer goes first so that it cannot start another update, and the workers are joined
    // while the window still exists.
    KillTimer(kUpdateTimer);
    JoinUpdateThreads();
    CToolsBase::OnDestroy();
}

BOOL CToolTechChart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam marks a menu or accelerator command; control notifications carry the control's
    // window handle and go to the base class.
    if (lParam == 0 && RunCommand(LOWORD(wParam))) return TRUE;
    return CToolsBase::OnCommand(wParam, lParam);
}

BOOL CToolTechChart::RunCommand(UINT id)
{
    if (RunTechChartChoice(*this, m_State, id)) return TRUE;
    switch (id) {
    case ID_TC_DRAGLINES:
        m_State.ShowDragLine = m_State.ShowDragLine ? 0 : 1;
        WriteToolSetting(kTechChartSection, "ShowDragLine", m_State.ShowDragLine);
        Invalidate(FALSE);
        return TRUE;
    case ID_RT_SAVETOFILE: m_Chart.SaveAsBitmap(24, FALSE); return TRUE;
    case ID_RT_PRINTGRAPH: m_Chart.Print(CString(), TRUE, nullptr); return TRUE;
    case ID_TC_CUSTOMIZE: Customize(); return TRUE;
    default: return FALSE;
    }
}

void CToolTechChart::ToggleSetting(int& flag, int failed, const char* key)
{
    if (failed == 1) {
        CQXMessageBox::ShowResourceMessage(kInsufficientDataMessage, kToolsCaption, CString(),
                                           static_cast<UINT>(-1), 0);
        return;
    }
    // Any non-zero value turns to 0. The switch is stored even with no data loaded, so it applies
    // to the next load.
    flag = flag == 0 ? 1 : 0;
    WriteToolSetting(kTechChartSection, key, flag);
    if (!IsDataLoaded()) {
        m_ValuesList.DeleteAllItems();
        return;
    }
    FillValuesList();
    RedrawChart();
}

void CToolTechChart::SetDataRange(int range)
{
    if (range == m_State.DataRange) return;
    // The new range has to be in the state before the load, which reads its bar count from there.
    m_State.DataRange = range;
    WriteToolSetting(kTechChartSection, "DataRange", range);
    LoadChartData(-2);
}

void CToolTechChart::SetGraphScaling(int scaling)
{
    if (scaling == m_State.GraphScaling) return;
    // Going from 0 to 1 only redraws, while 0 to 2 and 2 to 1 both load.
    const int previous = m_State.GraphScaling;
    m_State.GraphScaling = scaling;
    WriteToolSetting(kTechChartSection, "GraphScaling", scaling);
    // Percent scaling transforms the loaded values, so it is entered and left by a load.
    if (scaling == 2 || previous == 2)
        LoadChartData(-1);
    else
        RedrawChart();
}

void CToolTechChart::SetGraphType(int type)
{
    if (type == m_State.GraphType) return;
    m_State.GraphType = type;
    WriteToolSetting(kTechChartSection, "GraphType", type);
    RedrawChart();
    FillValuesList();
}

void CToolTechChart::Customize()
{
    TTechChartState& s = m_State;
    // The dialog edits the state in place, so the old colours are kept for the comparison. When it
    // is not accepted, nothing is saved or redrawn.
    const COLORREF top = s.GraphTop, bottom = s.GraphBottom;
    if (!CustomizeTechChart(s, kToolChartStore, this)) return;
    if (top != s.GraphTop || bottom != s.GraphBottom) {
        m_Chart.m_crTop = s.GraphTop;
        m_Chart.m_crBottom = s.GraphBottom;
        m_Chart.PaintBack(TRUE);
    }
    s.SaveSettings();
    if (m_StockList.GetItemCount() > 0) {
        FillValuesList();
        // A reload is used because the indicators are calculated during a load, and a redraw alone
        // would show them with their former settings.
        LoadChartData(-1);
    }
}

LRESULT CToolTechChart::OnPrepareMenu(WPARAM wParam, LPARAM lParam)
{
    auto* menu = reinterpret_cast<CMenuExt*>(wParam);
    // The cookie tells the chart's own popup from the tool's general one, since both arrive
    // through this message.
    if (static_cast<LONGLONG>(lParam) != m_Chart.m_nMenuCookie) {
        const int selected = GetFirstSelected();
        m_nInvestment = selected >= 0 ? selected : m_nCurrent;
        m_strSymbol = m_nInvestment >= 0 ? GetStockText(m_nInvestment) : CString();
        CToolsBase::PreparePopupMenu(menu);
        return 0;
    }
    PrepareChartMenu(menu);
    return 0;
}

void CToolTechChart::PrepareChartMenu(CMenuExt* menu)
{
    if (!menu || !menu->GetSafeHmenu()) return;
    // The chart sends the loaded menu, whose one item is the popup.
    CMenuExt* popup = menu;
    if (::GetMenuItemCount(menu->GetSafeHmenu()) == 1 && ::GetSubMenu(menu->GetSafeHmenu(), 0))
        popup = menu->GetSubMenu(0);
    if (!popup) return;
    const HMENU items = popup->GetSafeHmenu();
    CheckTechChartToggles(items, m_State);
    // The item arrays are ordered by setting value: item i is checked when the setting equals i,
    // so reordering them would move the check marks.
    for (int i = 0; i < 3; ++i) {
        ::CheckMenuItem(items, kTechScaleItems[i], MenuCheckFlag(m_State.GraphScaling == i));
        ::CheckMenuItem(items, kTechTypeItems[i], MenuCheckFlag(m_State.GraphType == i));
    }
    for (int i = 0; i < static_cast<int>(std::size(kTechRangeItems)); ++i)
        ::CheckMenuItem(items, kTechRangeItems[i], MenuCheckFlag(m_State.DataRange == i));
    // Loaded bar times mean that the range items are to be shown with the interval texts. Both
    // arrays are read with one index, so there must be a range item for each text.
    if (m_pTimes)
        for (int i = 0; i < static_cast<int>(std::size(kTechIntervalTexts)); ++i)
            popup->SetItemText(kTechRangeItems[i], kTechIntervalTexts[i]);
    ::CheckMenuItem(items, ID_TC_DRAGLINES, MenuCheckFlag(m_State.ShowDragLine == 1));
    // For graph types 1 and 2 the entries at positions 1 to 3 of the raw values popup are greyed,
    // while position 0 is left as it was.
    if (m_State.GraphType == 1 || m_State.GraphType == 2)
        if (const HMENU raw = ::GetSubMenu(items, kTechRawValuesPopup))
            for (UINT position = 1; position <= 3; ++position)
                ::EnableMenuItem(raw, position, MF_BYPOSITION | MF_GRAYED);
    // Removing an item by position shifts those after it, so this follows the lookup of the raw
    // values popup, which also goes by position.
    popup->RemoveMenu(kTechPeriodPopup, MF_BYPOSITION);
    RemoveMenuCommand(items, ID_TC_DATATOFILE);
}
