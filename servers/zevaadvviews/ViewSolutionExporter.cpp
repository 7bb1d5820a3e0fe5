/*
 * Lets the user pick a date range, the solutions' results and a set of indicators, and writes them
 * to a CSV or text file. CreateView fills the dialog from the loaded price data, the engine and
 * the saved defaults; the controls' events then keep the range, the solution choice and the
 * indicator selection up to date. Positions in the range are indices into one timeline, loaded
 * bars first and future periods after them, whose dates are built once in CreateView. Export
 * brings the column order in line with the selection, reads the range again, packs everything into
 * a job and hands that to the writer.
 */
#include "servers/zevaadvviews/ViewSolutionExporter.h"

#include <algorithm>

#include "foundation/files/FileTypes.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketTimeFrame.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/_DQXGroup.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/IndicatorOrderDlg.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/FileDialogExt.h"

namespace {

constexpr int kExporterWidth = 435;
constexpr int kExporterHeight = 341;
constexpr const char* kExporterPlacement = "NNExporterWndPos";
constexpr const char* kExportFilter = "CSV Files (*.csv)|*.csv|TXT Files (*.txt)|*.txt|All Files (*.*)|*.*||";
// A doubled ampersand shows as a single one in a tab caption.
constexpr const char* kCategories[] = {"Summation",  "Moving Avg's",          "Momentum ", "Trend",
                                       "Volatility", "Support && Resistance", "Raw Data",  "Analysis"};
// Indexed by the tab's item number, so the order has to match the tabs that CreateView inserts
// into m_Pages.
constexpr const char* kPageLabels[] = {"Parameters", "Indicators"};
constexpr int kSelectedDrop = 4;
constexpr int kOtherDrop = 2;
constexpr int kSelectedWeightGain = 500;
// With 500 loaded bars the default range runs from index 469 to 529, if the timeline reaches that
// far: 30 bars, the last loaded bar and 30 future periods.
constexpr int kDefaultRangeBack = 31;
constexpr int kDefaultRangeForward = 29;
// One entry per mask word, in word order. SaveDefaults writes and CreateView reads through this
// same array.
constexpr const char* kMaskEntries[4] = {"Ind1To32", "Ind33To64", "Ind65to96", "Ind97to128"};

int ReadSetting(const char* entry, int fallback)
{
    return static_cast<int>(GetProfileInt(kExportSettingsSection, entry, fallback));
}

void WriteSetting(const char* entry, int value)
{
    WriteProfileInt(kExportSettingsSection, entry, value);
}

// Intraday bars compare by full time, daily bars by calendar date alone, so two stamps on the same
// day do not count as separate periods. The date key keeps calendar order across months: 31
// January ends in 0131 and 1 February in 0201.
bool IsLaterPeriod(const CTime& previous, const CTime& next, BOOL intraday)
{
    if (intraday) return next > previous;
    const auto day = [](const CTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); };
    return day(next) > day(previous);
}

// Does nothing while the text has no window, so callers need not check.
void SetCaption(CQXStaticCtrl& text, const CString& caption)
{
    if (text.GetSafeHwnd()) SetQXControlCaption(&text, caption);
}

} // namespace

// The tabs and the colour change arrive as window messages, the slider, buttons and radios as
// control events in the map below. An event's VTS list must agree with its handler's parameters:
// the two slider handlers take one long, the click handlers nothing.
BEGIN_MESSAGE_MAP(CViewSolutionExporter, CAdvViewsBase)
ON_NOTIFY(TCN_SELCHANGE, IDC_EXPORT_PAGES, &CViewSolutionExporter::OnPageChanged)
ON_MESSAGE(UM_TABDRAWITEM, &CViewSolutionExporter::OnTabDrawItem)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewSolutionExporter, CAdvViewsBase)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_RANGE, DISPID_QXSLIDEREVENTS_Position, OnStartMoved, VTS_I4)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_RANGE, DISPID_QXSLIDEREVENTS_Position2, OnEndMoved, VTS_I4)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_CLEAR_ALL, DISPID_CLICK, ClearAll, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_SET_ORDER, DISPID_CLICK, SetOrder, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_DEFAULTS, DISPID_CLICK, SaveDefaults, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_EXPORT, DISPID_CLICK, Export, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_BEST, DISPID_CLICK, OnBestClicked, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_WEIGHTED, DISPID_CLICK, OnWeightedClicked, VTS_NONE)
ON_EVENT(CViewSolutionExporter, IDC_EXPORT_SOLUTION, DISPID_CLICK, OnSolutionClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewSolutionExporter::CViewSolutionExporter(CWnd* parent)
    : CAdvViewsBase(11, IDD_SOLUTION_EXPORTER, kAnalysisGroup, 11, kExporterWidth, kExporterHeight, parent)
{
    SetMaximumSize(kExporterWidth, kExporterHeight);
}

CViewSolutionExporter::~CViewSolutionExporter()
{
    // The window goes while the member controls still exist; they are destroyed only after this
    // body ends.
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewSolutionExporter::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXPORT_PAGES, m_Pages);
    DDX_Control(pDX, IDC_EXPORT_CATEGORIES, m_Categories);
    DDX_Control(pDX, IDC_EXPORT_GROUP, m_Group);
    // The table pairs each static text with its dialog id; a new text needs a row here, a place in
    // the colour list of CreateView and one in ShowPage.
    const struct {
        UINT id;
        CQXStaticCtrl* text;
    } statics[] = {{IDC_EXPORT_RANGE_TITLE, &m_RangeTitle},
                   {IDC_EXPORT_RANGE_LINE1, &m_RangeLine1},
                   {IDC_EXPORT_RANGE_LINE2, &m_RangeLine2},
                   {IDC_EXPORT_FROM_TEXT, &m_FromText},
                   {IDC_EXPORT_START_DATE, &m_StartDate},
                   {IDC_EXPORT_DATE_SEPARATOR, &m_DateSeparator},
                   {IDC_EXPORT_END_DATE, &m_EndDate},
                   {IDC_EXPORT_FIRST_DATE, &m_FirstDate},
                   {IDC_EXPORT_LAST_DATE, &m_LastDate},
                   {IDC_EXPORT_SOLUTIONS_TITLE, &m_SolutionsTitle},
                   {IDC_EXPORT_SOLUTIONS_LINE1, &m_SolutionsLine1},
                   {IDC_EXPORT_SOLUTIONS_LINE2, &m_SolutionsLine2},
                   {IDC_EXPORT_BEST_COUNT, &m_BestCount},
                   {IDC_EXPORT_SOLUTION_NUMBER, &m_SolutionNumber}};
    for (const auto& s : statics)
        DDX_Control(pDX, s.id, *s.text);
    DDX_Control(pDX, IDC_EXPORT_RANGE, m_Range);
    DDX_Control(pDX, IDC_EXPORT_BEST, m_Best);
    DDX_Control(pDX, IDC_EXPORT_WEIGHTED, m_Weighted);
    DDX_Control(pDX, IDC_EXPORT_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_EXPORT_BEST_SPIN, m_BestSpin);
    DDX_Control(pDX, IDC_EXPORT_SOLUTION_SPIN, m_SolutionSpin);
    DDX_Control(pDX, IDC_EXPORT_CLEAR_ALL, m_ClearAll);
    DDX_Control(pDX, IDC_EXPORT_SET_ORDER, m_SetOrder);
    DDX_Control(pDX, IDC_EXPORT_DEFAULTS, m_Defaults);
    DDX_Control(pDX, IDC_EXPORT_EXPORT, m_Export);
}

// The count is also the index of the first future period: loaded bars are 0 to Entries() - 1. A
// missing container or a negative count gives 0, because the result sizes the date list and bounds
// the range.
int CViewSolutionExporter::Entries() const
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    return std::max(ReadEngineValue(book, &ITickerbook::get_Entries, 0), 0);
}

// Builds the whole dialog once; a later call returns TRUE at once. The order matters: the bar
// length and entry count come before the dates, and the dates before the range texts. A missing
// price book or engine raises a COM error rather than returning FALSE.
BOOL CViewSolutionExporter::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!book || !engine) _com_issue_error(E_POINTER);

    // The control lists are filled before ApplyColorScheme is called, so that it finds these
    // controls in them.
    for (CQXButtonCtrl* button : {&m_ClearAll, &m_SetOrder, &m_Defaults, &m_Export})
        m_Buttons1.push_back(button);
    for (CQXRadioCtrl* radio : {&m_Best, &m_Weighted, &m_Solution})
        m_RadiosOnFace.push_back(radio);
    for (CQXStaticCtrl* text : {&m_RangeTitle, &m_RangeLine1, &m_RangeLine2, &m_FromText, &m_StartDate,
                                &m_DateSeparator, &m_EndDate, &m_FirstDate, &m_LastDate, &m_SolutionsTitle,
                                &m_SolutionsLine1, &m_SolutionsLine2, &m_BestCount, &m_SolutionNumber})
        m_StaticsOnFace.push_back(text);
    m_Groups.push_back(&m_Group);
    m_SlidersOnFace.push_back(&m_Range);
    ApplyColorScheme();
    if (m_Group.GetSafeHwnd()) {
        try {
            m_Group.SetProperty(DISPID_BACKCOLOR, VT_UI4, GetScheme().Lightest);
            m_Group.SetProperty(DISPID_QXGROUP_Transparent, VT_BOOL, FALSE);
        } catch (...) {
            // A group box without these properties keeps its look.
        }
    }
    for (CTabCtrlExt* tab : {&m_Pages, &m_Categories}) {
        tab->SetBkColor(GetScheme().Lighter);
        tab->SetFaceColor(GetScheme().Lightest);
    }

    TNNSet<float>* set = nullptr;
    // If the book gives no set, m_Indicators keeps the state it was constructed with.
    if (SUCCEEDED(book->GetIndicatorSet(1, &set)) && set) m_Indicators = *set;
    m_bIntraday = m_pCOMContainer->IsIntradayData();
    // CTimeSpan takes seconds here, so an interval of 5 becomes 300; daily data uses one whole
    // day. FillDates steps by this length, so it has to be set first.
    m_BarLength = m_bIntraday ? CTimeSpan(static_cast<__int64>(m_pCOMContainer->GetIntradayInterval()) * 60)
                              : CTimeSpan(1, 0, 0, 0);
    // Saved defaults replace the selection taken from the book, so they are applied after that set
    // is assigned and before the indicator pages receive it.
    if (ReadSetting("UseCustomDefaults", 0) == 1) {
        TIndicatorMask mask;
        for (int w = 0; w < 4; ++w)
            mask.m_Words[w] = static_cast<DWORD>(ReadSetting(kMaskEntries[w], 0));
        m_Indicators.SetSelection(mask);
    }

    for (int i = 0; i < static_cast<int>(std::size(kCategories)); ++i)
        m_Categories.InsertItem(i, kCategories[i]);
    m_Categories.SetCurSel(0);
    m_IndicatorPages.SetSymbol(m_pCOMContainer->GetSymbol());
    // Export takes the selection from m_Indicators and never asks the pages, so they are given the
    // address of this member.
    m_IndicatorPages.SetIndicatorSet(&m_Indicators);
    m_IndicatorPages.Create(this, m_pCOMContainer, &m_Categories, m_pProgMngr, 0, 0);
    m_IndicatorPages.TransferFileSettings(&m_Indicators, 1);

    // If the saved kind is kExportNoSolutions, all three radios start off, which is a valid
    // choice.
    const int kind = ReadSetting("ExportNNType", kExportBestSolutions);
    SetQXControlBool(&m_Best, DISPID_QXRADIO_Check, kind == kExportBestSolutions);
    SetQXControlBool(&m_Weighted, DISPID_QXRADIO_Check, kind == kExportWeightedAverage);
    SetQXControlBool(&m_Solution, DISPID_QXRADIO_Check, kind == kExportOneSolution);
    // ToggleRadio compares a click with this value, so it must reflect the radios before the first
    // click arrives.
    m_nKnownKind = GetSolutionsKind();

    const int best = std::max(ReadEngineValue(engine, &IGeneticNN::get_NumberOfBestSolutions, 1), 1);
    // The spin reaches one short of twice the engine's number of best solutions: 10 allows 1 to
    // 19, and 1 allows only 1. A saved count outside these limits is clamped.
    const int bestMax = std::max(2 * best - 1, 1);
    m_BestSpin.Setup(&m_BestCount, "%0.0f", 1.0, 2, 0);
    m_BestSpin.SetRange(1, bestMax);
    m_BestSpin.SetPos(std::clamp(ReadSetting("NNCount", 1), 1, bestMax));
    m_SolutionSpin.Setup(&m_SolutionNumber, "%0.0f", 1.0, 2, 0);
    m_SolutionSpin.SetRange(1, std::max(ReadEngineValue(engine, &IGeneticNN::get_Population, 1), 1));
    m_SolutionSpin.SetPos(1);

    const int entries = Entries();
    const int last = entries + kExportFuturePeriods - 1;
    // The saved start is a plain index, while the saved end is an offset from the bar count. An
    // end offset of 29 gives index 529 with 500 bars and 539 with 510. Both are clamped to the
    // timeline, since the bar count may differ from the one at saving.
    m_nStart = std::clamp(ReadSetting("StartDate", entries - kDefaultRangeBack), 0, last);
    m_nEnd = std::clamp(entries + ReadSetting("EndDate", kDefaultRangeForward), 0, last);
    FillDates(entries);

    if (m_Range.GetSafeHwnd()) {
        try {
            m_Range.SetSelectionSlider(TRUE);
            // The chosen range is the dark strip between the thumbs; a transparent slider draws none.
            m_Range.SetProperty(DISPID_QXSLIDER_Transparent, VT_BOOL, FALSE);
            m_Range.SetProperty(DISPID_QXSLIDER_ColorMiddle, VT_UI4, GetScheme().Darkest);
            m_Range.SetProperty(DISPID_QXSLIDER_ColorLower, VT_UI4, GetScheme().Light);
            m_Range.SetProperty(DISPID_QXSLIDER_ColorUpper, VT_UI4, GetScheme().Light);
            m_Range.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f");
            // The limits are set before the two thumbs, so both positions already lie within them.
            m_Range.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4,
                                 0, last);
            // About twenty ticks over the whole timeline: 530 periods give a tick every 26. Below
            // 20 periods the division yields 0, which the lower limit raises to 1.
            m_Range.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4,
                                std::max((entries + kExportFuturePeriods) / 20, 1));
            m_Range.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nStart);
            m_Range.SetPos2(m_nEnd);
        } catch (...) {
            // A slider without these members shows the range as it is.
        }
    }
    ShowDateTexts();

    // These captions are padded with blanks, but DrawPageLabel draws the text from kPageLabels;
    // both need the same order.
    for (int i = 0; i < 2; ++i)
        m_Pages.InsertItem(i, i == 0 ? "  Parameters  " : "  Indicators  ");
    m_Pages.SetCurSel(0);
    ShowPage(0);

    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(kExporterPlacement, kExporterWidth, kExporterHeight, IDI_SOLUTION_EXPORTER,
                      LoadAdvViewsString(IDS_EXPORT_SOLUTIONS_RESULTS));
    // Marked last, once every control is filled and the window is placed.
    m_bViewCreated.store(1);
    return TRUE;
}

// Gives every index of the timeline a date: loaded bars take theirs from the book, and each future
// period is stepped from the one before it. Entries without a source date stay 0.
void CViewSolutionExporter::FillDates(int entries)
{
    m_Dates.assign(static_cast<size_t>(entries + kExportFuturePeriods), 0);
    ITickerbook* book = m_pCOMContainer->m_pTickerbook;
    LONGLONG* times = nullptr;
    // The time array is preferred; the dates array is used only if the first call fails or yields
    // no pointer.
    if (FAILED(book->get_TimePtr(&times)) || !times) book->get_DatesPtr(&times);
    if (times) std::copy_n(times, entries, m_Dates.begin());
    const CString symbol = m_pCOMContainer->GetSymbol();
    CMarketTimeFrame frame;
    frame.m_MarketID = GetMarketFromSymbol(symbol);
    frame.m_BarInterval = m_BarLength;
    const BOOL futureOrForex = IsFutureOrForexType(GetSecurityTypeFromSymbol(symbol));
    frame.m_bFuturesForex = futureOrForex;
    // The loop reads the entry before the current one, so with no loaded bars it starts at 1 and
    // index 0 keeps its zero date.
    for (int i = std::max(entries, 1); i < static_cast<int>(m_Dates.size()); ++i) {
        const CTime previous(static_cast<time_t>(m_Dates[static_cast<size_t>(i - 1)]));
        CTime next = previous;
        // A daily bar stamped at the close steps first to its own date: step on to the next one.
        for (int tries = 0; tries < 3 && !IsLaterPeriod(previous, next, m_bIntraday); ++tries) {
            frame.m_Time = CTimeEx(next);
            // Futures and forex use their own stepping function; the same distinction is also
            // passed in the frame's flag.
            next = futureOrForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
        }
        m_Dates[static_cast<size_t>(i)] = next.GetTime();
    }
}

// An index outside the timeline gives an empty text, so callers may pass -1 for an empty list.
// Dates follow the locale; intraday texts add a 12-hour time without a leading zero, such as 9:30
// AM.
CString CViewSolutionExporter::DateText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Dates.size())) return CString();
    return CTime(static_cast<time_t>(m_Dates[static_cast<size_t>(index)]))
        .Format(m_bIntraday ? "%x %#I:%M %p" : "%x");
}

void CViewSolutionExporter::ShowDateTexts()
{
    SetCaption(m_FirstDate, DateText(0));
    SetCaption(m_StartDate, DateText(m_nStart));
    SetCaption(m_EndDate, DateText(m_nEnd));
    SetCaption(m_LastDate, DateText(static_cast<int>(m_Dates.size()) - 1));
}

// Page 0 shows the parameter controls, and any other value shows the category tabs with the
// indicator page that was current, so switching back and forth keeps the user's place. A control
// without a window is skipped.
void CViewSolutionExporter::ShowPage(int page)
{
    const int parameters = page == 0 ? SW_SHOW : SW_HIDE;
    for (CWnd* control : std::initializer_list<CWnd*>{
             &m_Group,       &m_RangeTitle,     &m_RangeLine1,     &m_RangeLine2,     &m_FromText,
             &m_StartDate,   &m_DateSeparator,  &m_EndDate,        &m_Range,          &m_FirstDate,
             &m_LastDate,    &m_SolutionsTitle, &m_SolutionsLine1, &m_SolutionsLine2, &m_Best,
             &m_BestCount,   &m_BestSpin,       &m_Weighted,       &m_Solution,       &m_SolutionNumber,
             &m_SolutionSpin})
        if (control->GetSafeHwnd()) control->ShowWindow(parameters);
    if (m_Categories.GetSafeHwnd()) m_Categories.ShowWindow(page == 0 ? SW_HIDE : SW_SHOW);
    m_IndicatorPages.ShowPageWindow(m_IndicatorPages.GetCurrentPage(), page == 0 ? SW_HIDE : SW_SHOW, 1);
}

void CViewSolutionExporter::OnPageChanged(NMHDR*, LRESULT* result)
{
    ShowPage(m_Pages.GetCurSel());
    *result = 0;
}

// Both the dialog's own tabs and the category tabs send this message, with the draw structure in
// wParam. The sender is recognised by its identifier in lParam or by the window in the structure;
// whatever is not m_Pages goes to the indicator pages.
LRESULT CViewSolutionExporter::OnTabDrawItem(WPARAM wParam, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(wParam);
    if (!item) return 0;
    if (static_cast<std::uint64_t>(lParam) == m_Pages.GetIdentifier() || item->hwndItem == m_Pages.m_hWnd)
        DrawPageLabel(*item);
    else
        m_IndicatorPages.DrawTabItem(item);
    return 0;
}

// Marks the selected tab by a heavier, underlined font and a lower position. The device context
// belongs to the caller, so its font, text colour and background mode are put back before
// returning.
void CViewSolutionExporter::DrawPageLabel(const DRAWITEMSTRUCT& item)
{
    if (!item.hDC || item.itemID >= std::size(kPageLabels)) return;
    const HDC dc = item.hDC;
    CRect rect(item.rcItem);
    HFONT heavy = nullptr;
    HGDIOBJ previous = nullptr;
    LOGFONT font{};
    if (item.itemState & ODS_SELECTED) {
        rect.OffsetRect(0, kSelectedDrop);
        if (::GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font)) {
            // Derived from the font already in the context, so face and size stay the same: a
            // normal weight of 400 becomes 900. If the font cannot be created, the label is drawn
            // in the current one.
            font.lfWeight += kSelectedWeightGain;
            font.lfUnderline = TRUE;
            if ((heavy = CreateFontIndirect(&font))) previous = ::SelectObject(dc, heavy);
        }
    } else {
        rect.OffsetRect(0, kOtherDrop);
    }
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, GetScheme().Darkest);
    DrawText(dc, kPageLabels[item.itemID], -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
    if (heavy) {
        ::SelectObject(dc, previous);
        // A font must not be deleted while it is selected into a device context, so the previous
        // one goes back first.
        DeleteObject(heavy);
    }
}

void CViewSolutionExporter::OnSysColorChange()
{
    CAdvViewsBase::OnSysColorChange();
    ApplyColorScheme();
}

// Also called by Export with the position read from the slider. With an empty date list the upper
// limit is held at 0, which keeps the clamp's bounds in order, and the text becomes empty.
void CViewSolutionExporter::OnStartMoved(long position)
{
    m_nStart = std::clamp(static_cast<int>(position), 0, std::max(static_cast<int>(m_Dates.size()) - 1, 0));
    SetCaption(m_StartDate, DateText(m_nStart));
}

void CViewSolutionExporter::OnEndMoved(long position)
{
    m_nEnd = std::clamp(static_cast<int>(position), 0, std::max(static_cast<int>(m_Dates.size()) - 1, 0));
    SetCaption(m_EndDate, DateText(m_nEnd));
    // Repaints the dialog at once instead of waiting for the next paint message.
    Invalidate();
    UpdateWindow();
}

// ---- the network columns ----------------------------------------------------------------------------

int CViewSolutionExporter::GetSolutionsKind()
{
    // The radios are asked in a fixed order and the first one that is on wins; none on is a valid
    // answer.
    if (GetQXControlBool(&m_Best, DISPID_QXRADIO_Check)) return kExportBestSolutions;
    if (GetQXControlBool(&m_Weighted, DISPID_QXRADIO_Check)) return kExportWeightedAverage;
    if (GetQXControlBool(&m_Solution, DISPID_QXRADIO_Check)) return kExportOneSolution;
    return kExportNoSolutions;
}

// A click turns the radio on and the others off, or a radio that was on off: all three may end off.
// The kind before the click says which, whatever the control did with its own check meanwhile.
void CViewSolutionExporter::ToggleRadio(CQXRadioCtrl& clicked)
{
    CQXRadioCtrl* radios[] = {&m_Best, &m_Weighted, &m_Solution};
    // The known kind serves as an index into radios, so the array order must match the values of
    // the three export kinds. Example: with kind 1 known, a click on the second radio turns all
    // three off; the next click finds no match and turns it on again.
    const bool wasOn = m_nKnownKind >= 0 && m_nKnownKind < 3 && radios[m_nKnownKind] == &clicked;
    for (CQXRadioCtrl* radio : radios)
        SetQXControlBool(radio, DISPID_QXRADIO_Check, radio == &clicked && !wasOn);
    // Read back from the controls, so the next click is judged by what they really show.
    m_nKnownKind = GetSolutionsKind();
}

void CViewSolutionExporter::OnBestClicked()
{
    ToggleRadio(m_Best);
}

void CViewSolutionExporter::OnWeightedClicked()
{
    ToggleRadio(m_Weighted);
}

void CViewSolutionExporter::OnSolutionClicked()
{
    ToggleRadio(m_Solution);
}

// ---- the indicator columns --------------------------------------------------------------------------

void CViewSolutionExporter::BuildExportOrder()
{
    // Selecting the close brings the second close with it. This comes first, so that the steps
    // below give the added code a column too.
    if (m_Indicators.IsSelected(IND_CLOSE) && !m_Indicators.IsSelected(IND_CLOSE_SECOND))
        m_Indicators.Select(IND_CLOSE_SECOND, TRUE);
    // Only an empty order is seeded with open, high, low, close and volume; an order the user has
    // arranged is kept.
    if (m_Order.empty())
        for (int code : {IND_OPEN, IND_HIGH, IND_LOW, IND_CLOSE, IND_VOLUME})
            if (m_Indicators.IsSelected(code)) m_Order.push_back(code);
    // Deselected codes drop out and the rest keep their places; newly selected ones are then
    // appended by ascending code. An order A, B, C with B deselected and D added becomes A, C, D.
    // A second call in a row changes nothing.
    std::erase_if(m_Order, [this](int code) { return !m_Indicators.IsSelected(code); });
    for (int code = 0; code < kIndicatorCount; ++code)
        if (m_Indicators.IsSelected(code) && std::find(m_Order.begin(), m_Order.end(), code) == m_Order.end())
            m_Order.push_back(code);
}

// The close stays selected, and BuildExportOrder adds the second close to it, so the column order
// is not empty afterwards. The solution radios and the date range are left alone.
void CViewSolutionExporter::ClearAll()
{
    m_Indicators.SetSelection(TIndicatorMask());
    m_Indicators.Select(IND_CLOSE, TRUE);
    // The selection was changed here and not on the pages, so they have to be given it again.
    m_IndicatorPages.TransferFileSettings(&m_Indicators, 1);
    BuildExportOrder();
}

void CViewSolutionExporter::SetOrder()
{
    // The dialog must list exactly the selected indicators, so the order is updated first.
    // Cancelling keeps that updated order.
    BuildExportOrder();
    CIndicatorOrderDlg dialog(m_Order, this, &m_Indicators, m_pCOMContainer);
    if (dialog.DoModal() == IDOK) m_Order = dialog.GetOrder();
}

void CViewSolutionExporter::SaveDefaults()
{
    TIndicatorMask mask;
    m_Indicators.GetSelection(mask);
    // CreateView applies the saved mask only if this flag is 1; the other values are read back
    // regardless of it.
    WriteSetting("UseCustomDefaults", 1);
    for (int w = 0; w < 4; ++w)
        WriteSetting(kMaskEntries[w], static_cast<int>(mask.m_Words[w]));
    WriteSetting("ExportNNType", GetSolutionsKind());
    WriteSetting("NNCount", static_cast<int>(m_BestSpin.GetPos()));
    WriteSetting("StartDate", m_nStart);
    // Saved relative to the bar count, so the range's end moves along as bars are added: end 529
    // with 500 bars is stored as 29.
    WriteSetting("EndDate", m_nEnd - Entries());
}

// ---- the file ----------------------------------------------------------------------------------------

TSolutionExportJob CViewSolutionExporter::MakeJob(const CString& path)
{
    const int entries = Entries();
    TSolutionExportJob job;
    job.indicators = m_Indicators;
    job.order = m_Order;
    // Only an extension recognised as tab separated gives that format; every other one, unknown
    // ones included, gives 0.
    job.fileType = GetFileTypeFromExtension(path, TRUE) == kExportTabSeparated ? kExportTabSeparated : 0;
    job.solutionsKind = GetSolutionsKind();
    // The last loaded bar belongs to neither count. With 500 bars and a range of 469 to 529,
    // backCount is 30 (469 to 498) and futureCount is 30 (500 to 529). A start after the last
    // loaded bar, or an end before it, makes the respective count negative.
    job.backCount = entries - m_nStart - 1;
    job.futureCount = m_nEnd - entries + 1;
    // The spin counts solutions from 1, the job from 0.
    job.solutionIndex = static_cast<int>(m_SolutionSpin.GetPos()) - 1;
    job.bestCount = static_cast<int>(m_BestSpin.GetPos());
    job.path = path;
    return job;
}

void CViewSolutionExporter::Export()
{
    // Must precede the check below, which relies on the order being empty exactly when no
    // indicator is selected.
    BuildExportOrder();
    if (m_Order.empty() && GetSolutionsKind() == kExportNoSolutions) {
        ShowAdvViewsMessage("Select Something to Export", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) _com_issue_error(E_POINTER);
    if (m_Range.GetSafeHwnd()) {
        try {
            // Starts at the known value, so an unchanged result still names a valid position.
            // Passing both thumbs through the event handlers clamps them and updates the texts as
            // a drag would.
            LONG start = m_nStart;
            m_Range.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &start);
            OnStartMoved(start);
            OnEndMoved(m_Range.GetPos2());
        } catch (...) {
            // The thumbs' last reported positions stand.
        }
    }
    CString name;
    BSTR text = nullptr;
    if (SUCCEEDED(book->get_SecuritysName(&text)) && text) name = CString(text);
    // The caller owns the returned string; freeing a null one does nothing, so this also covers a
    // failed call.
    SysFreeString(text);
    if (name.IsEmpty()) name = m_pCOMContainer->GetSymbol();
    CString fileName;
    fileName.Format("%s's Export.csv", MakeSymbolFileName(name).GetString());
    // Asks before overwriting an existing file and leaves the process's current directory
    // unchanged.
    CFileDialogExt dialog(FALSE, "csv", fileName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                          kExportFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const TSolutionExportJob job = MakeJob(dialog.GetPathName());
    BOOL written = FALSE;
    const InvestmentHandle investment = QueryOpenInvestment(m_pProgMngr);
    const BOOL priceFormat = m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat == 1;
    // The writer runs inside the callback, while the investment is at hand, and its result comes
    // out through written. found tells only whether the investment was reached.
    const BOOL found =
        investment != 0 &&
        CZEVAPortfolioInvestment::WithInvestment(investment, [&](CZEVAPortfolioInvestment& inv) {
            written = WriteSolutionExport(job, &inv, priceFormat, *m_pCOMContainer);
        });
    // Without an open investment the file is still written, but with no investment and without the
    // data feed's price format. A failed write with an investment is not tried again here.
    if (!found) written = WriteSolutionExport(job, nullptr, FALSE, *m_pCOMContainer);
    if (!written) ShowAdvViewsMessage("Failed to Create File", MB_OK | MB_ICONEXCLAMATION);
}

void CViewSolutionExporter::OnViewAreaResized(int dx, int dy, int fromHost)
{
    // Only size changes reported by the host are applied; the busy state brackets the resizing.
    if (fromHost != 1) return;
    SetBusy(TRUE);
    CSize delta(dx, dy);
    ResizeBy(delta);
    SetBusy(FALSE);
}
