/*
 * Loads a symbol's price history through two COM objects and drives the chart from it. Setup
 * creates the objects, prepares the memory DC and calls LoadData, which requests extra bars ahead
 * of the visible ones so that the indicators have history. LoadData copies the visible part into
 * the graph lines, computes the indicators and then moves the raw series pointers past the extra
 * bars. UpdateChart paints background, title, chart and markers into the memory DC and invalidates
 * the window. A missing file or a failed load clears the series and ends in DrawMessage.
 */
#include "graphs/AdvGraphTechChartWnd.h"

#include <algorithm>
#include <iterator>

#include "foundation/market/SymbolRules.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Bstr.h"
#include "platform/core/File.h"
#include "portfolio/Investment.h"

namespace {

BOOL g_bTechChartClassRegistered = FALSE;
BOOL g_bTechChartFirstConstruction = TRUE;

constexpr char kTechChartClass[] = "CAdvGraphTechChartWnd";
// Every bar count of the range codes 0..6; 7 is the window's custom count.
constexpr int kRangeBars[] = {5, 21, 65, 130, 250, 750, 2000};
constexpr int kDefaultRangeBars = 21;
// Below this many bars a short file is shown whole.
constexpr int kWarmUpMinimumBars = 20;

constexpr COLORREF kTechMessageColor = RGB(127, 0, 0);

// A failed getter gives null, which the rest of the window reads as a missing series. The array
// itself is not copied, so the result points at whatever the data object handed out.
template <class T> T* TechSeriesPointer(IData* data, HRESULT (STDMETHODCALLTYPE IData::*get)(void**))
{
    void* p = nullptr;
    if (FAILED((data->*get)(&p))) return nullptr;
    return static_cast<T*>(p);
}

void TechMakeFont(CFont& font, int height, int weight, LPCSTR face)
{
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

} // namespace

// Codes 0 to 6 pick from the table, so 2 gives 65 bars; 7 gives customBars as it stands, and other
// codes fall back to 21.
int TechChartRangeBars(int range, int customBars)
{
    if (range >= 0 && range < static_cast<int>(std::size(kRangeBars))) return kRangeBars[range];
    if (range == 7) return customBars;
    return kDefaultRangeBars;
}

// Returns how many of the n loaded bars serve the indicators and stay hidden at the front. With
// enough history this is kTechChartWarmUp, otherwise whatever exceeds bars. A file shorter than
// bars gives up a quarter of itself: 40 bars hide 10 and show 30, while 15 are shown whole.
int TechChartWarmUp(int n, int bars)
{
    if (n - bars >= kTechChartWarmUp) return kTechChartWarmUp;
    if (bars > n) return n < kWarmUpMinimumBars ? 0 : static_cast<int>(n * 0.25);
    return n - bars;
}

CAdvGraphTechChartWnd::CAdvGraphTechChartWnd(CZEVAProgMngr* progMngr, CInvestment* investment)
    : CGraphicsWnd(FALSE), m_pProgMngr(progMngr), m_CoInit(COINIT_APARTMENTTHREADED, TRUE),
      m_pInvestment(investment)
{
    for (int i = 0; i < kTechLineCount; ++i)
        m_pIndicatorLines[i] = &m_State.Lines[i];
    m_State.CustomBars = kDefaultRangeBars;
    m_crBack = RGB(255, 255, 255);
    if (g_bTechChartFirstConstruction) {
        g_bTechChartFirstConstruction = FALSE;
        SetCursorHideArmed(FALSE);
    }
    RegisterWindowClass(nullptr, kTechChartClass, &g_bTechChartClassRegistered, nullptr);
    // The symbol comes first: the OTC test and the registry key used by LoadSettings both depend
    // on it.
    if (m_pInvestment) m_strSymbol = m_pInvestment->GetSymbol();
    m_bOtc = IsOtcSymbol(m_strSymbol);
    TechMakeFont(m_LabelFont, m_nLabelFontHeight, FW_NORMAL, "Arial");
    TechMakeFont(m_TitleFont, 14, FW_BOLD, "Arial");
    TechMakeFont(m_MessageFont, 30, 600, "Arial");
    LoadSettings();
}

CAdvGraphTechChartWnd::~CAdvGraphTechChartWnd()
{
    // The label font has been selected in the memory DC since InitGraphics; it is taken out before
    // the font members are destroyed.
    if (m_pOldFont && m_MemDC.GetSafeHdc()) m_MemDC.SelectObject(m_pOldFont);
    m_COMContainer.ReleaseAll();
}

// Once it has succeeded, later calls return TRUE at once. If the COM objects cannot be created
// m_bSetup stays FALSE and the call can be repeated. The title height is measured before LoadData
// because GetGraphRect takes the top margin from it.
BOOL CAdvGraphTechChartWnd::Setup(CWnd* host, int /*setupValue*/)
{
    if (m_bSetup) return TRUE;
    if (!CreateDataObject()) return FALSE;
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    m_nTitleHeight = 0;
    if (m_MemDC.GetSafeHdc()) {
        CFont* old = m_MemDC.SelectObject(&m_TitleFont);
        m_nTitleHeight = m_MemDC.GetTextExtent(m_strSymbol.IsEmpty() ? CString("X") : m_strSymbol).cy;
        m_MemDC.SelectObject(old);
    }
    m_pHost = host;
    m_bSetup = TRUE;
    m_crBackTop = m_State.GraphTop;
    m_crBackBottom = m_State.GraphBottom;
    SetBackgroundColors(m_crBackTop, m_crBackBottom);
    m_crBack = m_crBackTop;
    m_bGradient = m_crBackTop != m_crBackBottom;
    InitGraphics();
    LoadData();
    return TRUE;
}

BOOL CAdvGraphTechChartWnd::CreateDataObject()
{
    if (!m_COMContainer.m_pData) {
        m_COMContainer.ReleaseData();
        CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_COMContainer.m_pData),
                             "Ingestor.dll", "\"Ingestor\"", &m_CoInit);
    }
    if (!m_COMContainer.m_pIngestor) {
        CreateServerInstance(CLSID_Ingestor, IID_IIngestor,
                             reinterpret_cast<void**>(&m_COMContainer.m_pIngestor), "Ingestor.dll",
                             "\"Ingestor\"", &m_CoInit);
    }
    return m_COMContainer.m_pData && m_COMContainer.m_pIngestor;
}

// Can be called again: the memory DC is resized each time, but the label font is selected on the
// first call alone. A second selection would put the label font itself into m_pOldFont, and the
// destructor could not restore the original.
void CAdvGraphTechChartWnd::InitGraphics()
{
    if (!m_hWnd) return;
    const BOOL first = !m_bGraphicsInitialised;
    ResizeMemoryDC(FALSE);
    if (first) PaintBackground(FALSE);
    GetScaledClientRect(&m_rcGraph, TRUE, TRUE);
    if (first && m_MemDC.GetSafeHdc()) {
        m_pOldFont = m_MemDC.SelectObject(&m_LabelFont);
        if (!m_pHost) m_pHost = GetParent();
    }
    m_bGraphicsInitialised = TRUE;
}

void CAdvGraphTechChartWnd::ClearSeries()
{
    m_pClose = m_pOpen = m_pHigh = m_pLow = m_pVolume = nullptr;
    m_pTimes = m_pDates = nullptr;
}

void CAdvGraphTechChartWnd::LoadData()
{
    if (!m_pInvestment || !m_hWnd) return;
    if (!m_bGraphicsInitialised) InitGraphics();
    EraseDragLines();
    IData* data = m_COMContainer.m_pData;
    IIngestor* loader = m_COMContainer.m_pIngestor;
    if (!data || !loader) return;
    const int bars = TechChartRangeBars(m_State.DataRange, m_State.CustomBars);
    const CString location = m_pInvestment->GetDataLocation();
    {
        CComBSTR path(location.GetString()), symbol(m_strSymbol.GetString());
        data->Initialize(DATA_TYPE_DOUBLE, bars + kTechChartWarmUp, 0, FALSE, path, path, symbol);
        BSTR reported = nullptr;
        m_strDataFilePath.Empty();
        if (SUCCEEDED(data->get_DataPath(&reported)) && reported) m_strDataFilePath = CString(reported);
        SysFreeString(reported);
    }
    CFileStatus status;
    if (m_strDataFilePath.IsEmpty() || !CFile::GetStatus(m_strDataFilePath, status)) {
        m_nEntries = m_nVisible = 0;
        ClearSeries();
        DrawMessage(m_strDataFilePath.IsEmpty() ? "Data Location Not Specified" : "Data File Missing");
        return;
    }
    stConnectionParams params = m_pProgMngr ? m_pProgMngr->GetProxySettings() : stConnectionParams();
    if (FAILED(loader->GetFinancialData(DATA_TYPE_DOUBLE, &m_COMContainer, &params, nullptr, -1))) {
        m_nEntries = m_nVisible = 0;
        ClearSeries();
        DrawMessage("Ingestor Failed to Load Data");
        return;
    }
    m_COMContainer.ReadSymbol(m_strSymbol);
    int n = 0;
    data->get_Entries(&n);
    m_nEntries = std::max(n, 0);
    m_pClose = TechSeriesPointer<double>(data, &IData::get_ClosePtr);
    m_pOpen = TechSeriesPointer<double>(data, &IData::get_OpenPtr);
    m_pHigh = TechSeriesPointer<double>(data, &IData::get_HighPtr);
    m_pLow = TechSeriesPointer<double>(data, &IData::get_LowPtr);
    m_pVolume = TechSeriesPointer<double>(data, &IData::get_VolumePtr);
    m_pTimes = nullptr;
    m_pDates = nullptr;
    data->get_TimePtr(&m_pTimes);
    data->get_DatesPtr(&m_pDates);
    BOOL present = FALSE;
    // A series reported as absent is dropped even if its getter gave a pointer; if the query
    // fails, the pointer stays as it is.
    if (SUCCEEDED(data->get_HasOpen(&present)) && !present) m_pOpen = nullptr;
    if (SUCCEEDED(data->get_HasHigh(&present)) && !present) m_pHigh = nullptr;
    if (SUCCEEDED(data->get_HasLow(&present)) && !present) m_pLow = nullptr;
    if (SUCCEEDED(data->get_HasVolume(&present)) && !present) m_pVolume = nullptr;
    if (m_nEntries == 0) ClearSeries();

    const int warmUp = TechChartWarmUp(m_nEntries, bars);
    m_nVisible = m_nEntries - warmUp;
    struct PriceLine {
        TGraphLine<double>* line;
        double* series;
    };
    const PriceLine lines[] = {
        {&m_State.CloseLine, m_pClose}, {&m_State.OpenLine, m_pOpen},     {&m_State.HighLine, m_pHigh},
        {&m_State.LowLine, m_pLow},     {&m_State.VolumeLine, m_pVolume},
    };
    for (const PriceLine& p : lines) {
        // The lines get buffers of their own, so the percent conversion below does not touch the
        // loaded prices. A missing series becomes a row of zeros.
        p.line->SetSize(nullptr, m_nVisible, p.line->m_crColor);
        if (!p.line->m_pValues) continue;
        if (p.series)
            SafeCopyArray(p.line->m_pValues, p.series + warmUp, m_nVisible);
        else
            std::fill(p.line->m_pValues, p.line->m_pValues + m_nVisible, 0.0);
    }
    // Open, high and low are measured against the first visible close, so they keep their places
    // relative to it: with a base of 50, a high of 55 becomes 10 percent. Entries 1 to 3 leave out
    // the close, already converted, and the volume.
    if (m_State.GraphScaling == 2 && m_pClose && m_nVisible > 0) {
        m_dPercentBase = m_pClose[warmUp];
        ConvertToPercentChange(m_State.CloseLine.m_pValues, m_nVisible, nullptr, m_nVisible, kNoPercentBase);
        for (int k = 1; k <= 3; ++k)
            if (lines[k].series)
                ConvertToPercentChange(lines[k].line->m_pValues, m_nVisible, nullptr, m_nVisible,
                                       m_dPercentBase);
    }
    // The indicators are computed while the series pointers and m_nEntries still include the
    // warm-up bars; the shift below has to come after this.
    ResizeIndicatorLines(m_nVisible);
    CalculateIndicators(m_nVisible);

    m_nEntries -= warmUp;
    m_State.Failed.Select(IND_OPEN, !m_pOpen);
    m_State.Failed.Select(IND_HIGH, !m_pHigh);
    m_State.Failed.Select(IND_LOW, !m_pLow);
    m_State.Failed.Select(IND_CLOSE, !m_pClose);
    m_State.Failed.Select(IND_VOLUME, !m_pVolume);
    // From here index 0 is the first visible bar, as the painting expects. Null pointers are
    // skipped, since moving one would make a missing series look present.
    for (double** p : {&m_pClose, &m_pOpen, &m_pHigh, &m_pLow, &m_pVolume})
        if (*p) *p += warmUp;
    if (m_pTimes) m_pTimes += warmUp;
    if (m_pDates) m_pDates += warmUp;
    UpdateChart();
}

// The order matters: the background wipes the old picture, OnPaintChart sets the ranges, and the
// markers are placed by those ranges.
void CAdvGraphTechChartWnd::UpdateChart()
{
    if (!m_hWnd) return;
    if (!m_pClose || m_nEntries <= 0) {
        DrawMessage("No Data to Display");
        return;
    }
    const LONGLONG* dates = m_pTimes ? m_pTimes : m_pDates;
    CString first, last;
    if (dates) {
        first = FormatDate(CTime(dates[0]), 0);
        last = FormatDate(CTime(dates[m_nEntries - 1]), 0);
    }
    CString title;
    title.Format("%s: %s to %s", m_strSymbol.GetString(), first.GetString(), last.GetString());
    RefreshChart(FALSE);
    DrawTitle(title);
    OnPaintChart();
    DrawTransactionMarkers();
    Invalidate(FALSE);
    UpdateWindow();
}

void CAdvGraphTechChartWnd::RefreshChart(BOOL repaint)
{
    if (!m_bGraphicsInitialised) InitGraphics();
    SetBackgroundColors(m_crBackTop, m_crBackBottom);
    m_crBack = m_crBackTop;
    m_bGradient = m_crBackTop != m_crBackBottom;
    PaintBackground(repaint);
}

void CAdvGraphTechChartWnd::OnSize(BOOL redraw)
{
    // The remembered rectangles belong to the old size. If they were kept, the next XOR draw would
    // leave stray lines instead of removing old ones, so they are dropped even when no redraw is
    // asked for.
    for (RECT*& last : m_pLastDrag)
        last = nullptr;
    if (!redraw || !m_hWnd) return;
    ResizeMemoryDC(FALSE);
    if (!m_bGraphicsInitialised) InitGraphics();
    GetScaledClientRect(&m_rcGraph, TRUE, TRUE);
    UpdateChart();
}

void CAdvGraphTechChartWnd::DrawTitle(const CString& text)
{
    if (!m_MemDC.GetSafeHdc()) return;
    CRect r;
    GetScaledClientRect(&r, TRUE, TRUE);
    r.DeflateRect(3, 3);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    CFont* old = m_MemDC.SelectObject(&m_TitleFont);
    m_MemDC.DrawText(text, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
    m_MemDC.SelectObject(old);
    m_MemDC.SetBkMode(oldMode);
}

void CAdvGraphTechChartWnd::DrawMessage(const CString& text)
{
    RefreshChart(FALSE);
    if (!m_MemDC.GetSafeHdc()) return;
    CRect r;
    GetScaledClientRect(&r, TRUE, TRUE);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = m_MemDC.SetTextColor(kTechMessageColor);
    CFont* old = m_MemDC.SelectObject(&m_MessageFont);
    m_MemDC.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    m_MemDC.SelectObject(old);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
    Invalidate(FALSE);
    UpdateWindow();
}

// Takes the place of LoadData with the caller's arrays: there is no warm-up, so every bar is
// visible. The window keeps pointers to those arrays, which have to outlive their use. The
// indicator lines are sized but not calculated.
void CAdvGraphTechChartWnd::SetSeriesForTest(int count, double* close, double* open, double* high,
                                             double* low, double* volume, LONGLONG* dates)
{
    m_nEntries = m_nVisible = count;
    m_pClose = close;
    m_pOpen = open;
    m_pHigh = high;
    m_pLow = low;
    m_pVolume = volume;
    m_pTimes = nullptr;
    m_pDates = dates;
    struct PriceLine {
        TGraphLine<double>* line;
        double* series;
    };
    for (const PriceLine& p : {PriceLine{&m_State.CloseLine, close}, PriceLine{&m_State.OpenLine, open},
                               PriceLine{&m_State.HighLine, high}, PriceLine{&m_State.LowLine, low},
                               PriceLine{&m_State.VolumeLine, volume}}) {
        p.line->SetSize(nullptr, count, p.line->m_crColor);
        if (p.series) p.line->SetSize(p.series, count, p.line->m_crColor);
    }
    ResizeIndicatorLines(count);
}
